/*
 * Implements a wide string with int lengths and indexes over a std::wstring. Outside formatting, a
 * null text pointer counts as empty text or leaves nothing to do, and counts and indexes out of
 * range are clamped, or give -1 in searches. Case mapping covers ASCII letters only, so it does
 * not depend on the locale. The trimming overloads end in the two that take a character set, and
 * Format and AppendFormat both run through FormatV. GetBuffer hands out the string's own storage,
 * which ReleaseBuffer afterwards cuts to the text written.
 */
#include "afx/String.h"

#include "afx/CodePage.h"

#include <cwchar>
#include <vector>

namespace
{

const wchar_t kWhiteSpace[] = L" \t\r\n\v\f";

wchar_t AsciiUpper(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') ? static_cast<wchar_t>(ch - L'a' + L'A') : ch;
}

wchar_t AsciiLower(wchar_t ch)
{
    return (ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch - L'A' + L'a') : ch;
}

// Turns a signed count into one from 0 to limit: with limit 5, -2 gives 0, 3 stays 3 and 9 gives
// 5. The substring and erase calls rely on it, since std::wstring throws for a start past the end.
size_t Clamp(int n, size_t limit)
{
    if (n < 0)
    {
        return 0;
    }
    return static_cast<size_t>(n) < limit ? static_cast<size_t>(n) : limit;
}

} // namespace

CString::CString(const wchar_t* psz)
{
    if (psz)
    {
        m_str = psz;
    }
}

CString::CString(const wchar_t* pch, int nLength)
{
    if (pch && nLength > 0)
    {
        m_str.assign(pch, static_cast<size_t>(nLength));
    }
}

CString::CString(wchar_t ch, int nRepeat)
{
    if (nRepeat > 0)
    {
        m_str.assign(static_cast<size_t>(nRepeat), ch);
    }
}

CString::CString(const char* psz)
{
    if (psz && *psz)
    {
        m_str = afx::AnsiToWide(psz);
    }
}

CString& CString::operator=(const wchar_t* psz)
{
    if (psz)
    {
        m_str = psz;
    }
    else
    {
        m_str.clear();
    }
    return *this;
}

CString& CString::operator=(wchar_t ch)
{
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& str)
{
    m_str += str.m_str;
    return *this;
}

CString& CString::operator+=(const wchar_t* psz)
{
    if (psz)
    {
        m_str += psz;
    }
    return *this;
}

CString& CString::operator+=(wchar_t ch)
{
    m_str += ch;
    return *this;
}

int CString::Compare(const wchar_t* psz) const
{
    return m_str.compare(psz ? psz : L"");
}

// A prefix compares lower: "ab" against "ABC" gives -1, as the terminator meets 'c'. Folding is to
// lower case, which puts '_' before the letters. A null inside the string ends the comparison,
// unlike in Compare.
int CString::CompareNoCase(const wchar_t* psz) const
{
    const wchar_t* a = m_str.c_str();
    const wchar_t* b = psz ? psz : L"";
    for (;; ++a, ++b)
    {
        const wchar_t ca = AsciiLower(*a);
        const wchar_t cb = AsciiLower(*b);
        if (ca != cb)
        {
            return ca < cb ? -1 : 1;
        }
        if (ca == 0)
        {
            return 0;
        }
    }
}

int CString::Find(wchar_t ch, int iStart) const
{
    if (iStart < 0 || static_cast<size_t>(iStart) > m_str.size())
    {
        return -1;
    }
    const size_t pos = m_str.find(ch, static_cast<size_t>(iStart));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const wchar_t* pszSub, int iStart) const
{
    // A start equal to the length passes: an empty pszSub is found there, other text gives -1.
    if (!pszSub || iStart < 0 || static_cast<size_t>(iStart) > m_str.size())
    {
        return -1;
    }
    const size_t pos = m_str.find(pszSub, static_cast<size_t>(iStart));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(wchar_t ch) const
{
    const size_t pos = m_str.rfind(ch);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const wchar_t* pszCharSet) const
{
    if (!pszCharSet)
    {
        return -1;
    }
    const size_t pos = m_str.find_first_of(pszCharSet);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

CString CString::Left(int nCount) const
{
    return CString(m_str.substr(0, Clamp(nCount, m_str.size())));
}

CString CString::Mid(int iFirst) const
{
    const size_t first = Clamp(iFirst, m_str.size());
    return CString(m_str.substr(first));
}

CString CString::Mid(int iFirst, int nCount) const
{
    const size_t first = Clamp(iFirst, m_str.size());
    // The count is clamped to what is left after first, not to the whole length: Mid(3, 10) on
    // "abcde" gives "de".
    return CString(m_str.substr(first, Clamp(nCount, m_str.size() - first)));
}

CString CString::Right(int nCount) const
{
    const size_t count = Clamp(nCount, m_str.size());
    return CString(m_str.substr(m_str.size() - count));
}

int CString::Replace(wchar_t chOld, wchar_t chNew)
{
    int n = 0;
    for (wchar_t& ch : m_str)
    {
        if (ch == chOld)
        {
            ch = chNew;
            ++n;
        }
    }
    return n;
}

int CString::Replace(const wchar_t* pszOld, const wchar_t* pszNew)
{
    // An empty pszOld would match at start without moving it on, so the loop below would not end.
    if (!pszOld || !*pszOld)
    {
        return 0;
    }
    const std::wstring from(pszOld);
    const std::wstring to(pszNew ? pszNew : L"");
    int n = 0;
    std::wstring out;
    size_t start = 0;
    // The search resumes behind each match in the old text, so inserted text is never matched
    // again: replacing "a" with "aa" in "aba" gives "aabaa" and returns 2.
    for (size_t pos; (pos = m_str.find(from, start)) != std::wstring::npos; start = pos + from.size())
    {
        out.append(m_str, start, pos - start);
        out += to;
        ++n;
    }
    if (n)
    {
        out.append(m_str, start, std::wstring::npos);
        m_str.swap(out);
    }
    return n;
}

int CString::Remove(wchar_t ch)
{
    const size_t before = m_str.size();
    std::wstring out;
    out.reserve(before);
    for (wchar_t c : m_str)
    {
        if (c != ch)
        {
            out += c;
        }
    }
    m_str.swap(out);
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int iIndex, const wchar_t* psz)
{
    if (psz)
    {
        // An index past the end appends, and a negative one inserts at the front.
        m_str.insert(Clamp(iIndex, m_str.size()), psz);
    }
    return GetLength();
}

int CString::Delete(int iIndex, int nCount)
{
    const size_t first = Clamp(iIndex, m_str.size());
    m_str.erase(first, Clamp(nCount, m_str.size() - first));
    return GetLength();
}

CString& CString::Trim()
{
    return Trim(kWhiteSpace);
}

CString& CString::Trim(wchar_t chTarget)
{
    // The second element ends the one-character set; a chTarget of 0 makes the set empty, and
    // nothing is trimmed.
    const wchar_t set[2] = {chTarget, 0};
    return Trim(set);
}

CString& CString::Trim(const wchar_t* pszTargets)
{
    TrimRight(pszTargets);
    return TrimLeft(pszTargets);
}

CString& CString::TrimLeft()
{
    return TrimLeft(kWhiteSpace);
}

CString& CString::TrimLeft(wchar_t chTarget)
{
    const wchar_t set[2] = {chTarget, 0};
    return TrimLeft(set);
}

CString& CString::TrimLeft(const wchar_t* pszTargets)
{
    if (pszTargets && *pszTargets)
    {
        const size_t pos = m_str.find_first_not_of(pszTargets);
        // When no other character is found, the whole string is made of targets, so all of it
        // goes.
        m_str.erase(0, pos == std::wstring::npos ? m_str.size() : pos);
    }
    return *this;
}

CString& CString::TrimRight()
{
    return TrimRight(kWhiteSpace);
}

CString& CString::TrimRight(wchar_t chTarget)
{
    const wchar_t set[2] = {chTarget, 0};
    return TrimRight(set);
}

CString& CString::TrimRight(const wchar_t* pszTargets)
{
    if (pszTargets && *pszTargets)
    {
        const size_t pos = m_str.find_last_not_of(pszTargets);
        // pos is the last character kept, hence pos + 1: trimming spaces from "ab  " finds 1 and
        // erases from 2. With none kept, erasing starts at 0.
        m_str.erase(pos == std::wstring::npos ? 0 : pos + 1);
    }
    return *this;
}

CString& CString::MakeUpper()
{
    for (wchar_t& ch : m_str)
    {
        ch = AsciiUpper(ch);
    }
    return *this;
}

CString& CString::MakeLower()
{
    for (wchar_t& ch : m_str)
    {
        ch = AsciiLower(ch);
    }
    return *this;
}

void CString::Format(const wchar_t* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(const wchar_t* pszFormat, va_list args)
{
    // vswprintf reports a short buffer only as failure, never the size it
    // needs: grow until the text fits.
    std::vector<wchar_t> buffer(256);
    for (;;)
    {
        // Formatting uses up a va_list, so each attempt takes a fresh copy; args itself stays
        // usable for the next, larger buffer.
        va_list copy;
        va_copy(copy, args);
        const int n = std::vswprintf(buffer.data(), buffer.size(), pszFormat, copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size())
        {
            m_str.assign(buffer.data(), static_cast<size_t>(n));
            return;
        }
        // The buffer grows fourfold from 256, so the last try has 16777216 characters.
        if (buffer.size() >= (1u << 24))
        {
            // A format that cannot be written (a bad conversion) fails at
            // every size; leave the string empty rather than loop.
            m_str.clear();
            return;
        }
        buffer.resize(buffer.size() * 4);
    }
}

void CString::AppendFormat(const wchar_t* pszFormat, ...)
{
    // The tail is formatted in a separate string, so arguments may point into this one's text.
    CString tail;
    va_list args;
    va_start(args, pszFormat);
    tail.FormatV(pszFormat, args);
    va_end(args);
    m_str += tail.m_str;
}

// The pointer reaches into m_str and holds until the string is next changed. Growth fills with
// nulls, so ReleaseBuffer with a negative length can find where the written text ends. Until then
// GetLength reports the grown size.
wchar_t* CString::GetBuffer(int nMinBufferLength)
{
    if (nMinBufferLength > GetLength())
    {
        m_str.resize(static_cast<size_t>(nMinBufferLength));
    }
    return &m_str[0];
}

wchar_t* CString::GetBufferSetLength(int nLength)
{
    m_str.resize(nLength > 0 ? static_cast<size_t>(nLength) : 0);
    return &m_str[0];
}

void CString::ReleaseBuffer(int nNewLength)
{
    // A negative length measures up to the first null. A longer one is clamped to the current
    // size, since resize would otherwise pad the text with nulls.
    if (nNewLength < 0)
    {
        nNewLength = static_cast<int>(std::wcslen(m_str.c_str()));
    }
    m_str.resize(Clamp(nNewLength, m_str.size()));
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.m_str + b.m_str);
}

CString operator+(const CString& a, const wchar_t* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const wchar_t* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, wchar_t b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(wchar_t a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
