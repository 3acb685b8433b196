#include "app/HandOff.h"

#include "afx/ObjectSecurity.h"

#include <bcrypt.h>

#include <cwchar>

namespace handoff
{

const wchar_t kCaption[] = L"Yorvane";

namespace
{

// The word that marks an offer (COPYDATASTRUCT::dwData) and the marked dialog.
constexpr ULONG_PTR kOfferMark = 0x59525646; // "YRVF"
const wchar_t kTakingProperty[] = L"Yorvane.TakesFiles";
const wchar_t kDialogClass[] = L"#32770";
// Every claim's name starts so; the receiver opens no other object.
const wchar_t kClaimPrefix[] = L"Local\\Yorvane hand-off ";
// How many new names a later start tries before it gives up on an offer.
constexpr int kClaimNameTries = 8;

// A window's class name or text is compared whole: one character more than
// the wanted text is read, so a longer one does not match.
bool HasClass(HWND hWnd, LPCWSTR pszClass)
{
    wchar_t szText[16] = {};
    const int cch = ::GetClassNameW(hWnd, szText, 16);
    return cch > 0 && std::wcscmp(szText, pszClass) == 0;
}

bool HasCaption(HWND hWnd, LPCWSTR pszCaption)
{
    wchar_t szText[16] = {};
    const int cch = ::GetWindowTextW(hWnd, szText, 16);
    return cch > 0 && std::wcscmp(szText, pszCaption) == 0;
}

BOOL CALLBACK CollectTaking(HWND hWnd, LPARAM lParam)
{
    if (HasClass(hWnd, kDialogClass) && HasCaption(hWnd, kCaption) &&
        reinterpret_cast<ULONG_PTR>(::GetPropW(hWnd, kTakingProperty)) == kOfferMark)
    {
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    }
    return TRUE;
}

// The prefix and 128 random bits in hexadecimal, which no other process can
// know beforehand; empty when the system gives no random bits.
CString NewClaimName()
{
    BYTE bits[16] = {};
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bits, sizeof bits, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    {
        return CString();
    }
    CString strName(kClaimPrefix);
    for (const BYTE b : bits)
    {
        CString strByte;
        strByte.Format(L"%02x", b);
        strName += strByte;
    }
    return strName;
}

// The pieces of data another process sent, read no further than the bytes it
// sent: each ends at a null, an unended last piece at the end of the data.
std::vector<CString> PiecesOf(const COPYDATASTRUCT& data)
{
    std::vector<CString> pieces;
    if (!data.lpData)
    {
        return pieces;
    }
    const wchar_t* pText = static_cast<const wchar_t*>(data.lpData);
    const size_t nMax = data.cbData / sizeof(wchar_t);
    size_t nStart = 0;
    for (size_t i = 0; i <= nMax; ++i)
    {
        if (i == nMax || pText[i] == L'\0')
        {
            if (i > nStart || i < nMax)
            {
                pieces.emplace_back(pText + nStart, static_cast<int>(i - nStart));
            }
            nStart = i + 1;
        }
    }
    return pieces;
}

} // namespace

UINT QueuedMessage()
{
    static const UINT uMessage = ::RegisterWindowMessageW(L"Yorvane.FilesQueued");
    return uMessage;
}

void MarkTaking(HWND hDialog, bool bTaking, MessageFilter filter)
{
    if (bTaking)
    {
        ::SetPropW(hDialog, kTakingProperty, reinterpret_cast<HANDLE>(kOfferMark));
        for (const UINT uMessage : {static_cast<UINT>(WM_COPYDATA), QueuedMessage()})
        {
            filter(hDialog, uMessage, MSGFLT_ALLOW, nullptr);
        }
    }
    else
    {
        ::RemovePropW(hDialog, kTakingProperty);
    }
}

std::vector<HWND> FindTakingDialogs()
{
    std::vector<HWND> found;
    ::EnumWindows(CollectTaking, reinterpret_cast<LPARAM>(&found));
    return found;
}

afx::KernelHandle CreateClaim(const std::function<CString()>& nextName, CString& strName)
{
    for (int i = 0; i < kClaimNameTries; ++i)
    {
        const CString strTry = nextName();
        if (strTry.IsEmpty())
        {
            break;
        }
        // An object of that name already there (of any kind) is another's:
        // its count, if it has one, is not this offer's to give. This user's
        // security: a running copy with other rights than this start's
        // opens it all the same.
        afx::KernelHandle claim(afx::CreateUserSemaphore(strTry, 1, 1));
        if (claim && ::GetLastError() != ERROR_ALREADY_EXISTS)
        {
            strName = strTry;
            return claim;
        }
    }
    return afx::KernelHandle();
}

Offer OfferFiles(HWND hDialog, const std::vector<CString>& paths, DWORD timeoutMs)
{
    CString strClaim;
    const afx::KernelHandle claim = CreateClaim(NewClaimName, strClaim);
    if (!claim)
    {
        return Offer::NoAnswer;
    }

    // The claim's name, then each path, each ended by a null.
    std::vector<wchar_t> data(strClaim.GetString(), strClaim.GetString() + strClaim.GetLength() + 1);
    for (const CString& strPath : paths)
    {
        data.insert(data.end(), strPath.GetString(), strPath.GetString() + strPath.GetLength() + 1);
    }
    COPYDATASTRUCT cds = {};
    cds.dwData = kOfferMark;
    cds.cbData = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    cds.lpData = data.data();

    // The running copy shows its windows for the file: it may come to the
    // front, which Windows otherwise allows only the program the user works in.
    DWORD dwProcessId = 0;
    ::GetWindowThreadProcessId(hDialog, &dwProcessId);
    ::AllowSetForegroundWindow(dwProcessId);

    DWORD_PTR dwResult = FALSE;
    const LRESULT lSent = ::SendMessageTimeoutW(hDialog, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds),
                                                SMTO_NORMAL | SMTO_ERRORONEXIT, timeoutMs, &dwResult);

    // Whoever holds the claim's count owns the files. Taken back here, it
    // can no longer be taken by a receiver that reads the offer late.
    if (::WaitForSingleObject(claim.get(), 0) != WAIT_OBJECT_0)
    {
        return Offer::Taken;
    }
    return lSent ? Offer::Refused : Offer::NoAnswer;
}

bool TakeOffer(const COPYDATASTRUCT* pData, std::vector<CString>& paths)
{
    paths.clear();
    if (!pData || pData->dwData != kOfferMark)
    {
        return false;
    }
    const std::vector<CString> pieces = PiecesOf(*pData);
    if (pieces.empty() || pieces.front().Left(static_cast<int>(std::wcslen(kClaimPrefix))) != kClaimPrefix)
    {
        return false;
    }

    const afx::KernelHandle claim(::OpenSemaphoreW(SYNCHRONIZE, FALSE, pieces.front()));
    if (!claim || ::WaitForSingleObject(claim.get(), 0) != WAIT_OBJECT_0)
    {
        return false; // the sender has ended, or has taken its files back
    }
    for (size_t i = 1; i < pieces.size(); ++i)
    {
        // An empty path is ignored, as at start-up.
        if (!pieces[i].IsEmpty())
        {
            paths.push_back(pieces[i]);
        }
    }
    return true;
}

bool TakeCommandLine(const COPYDATASTRUCT* pData, CString& strCommandLine)
{
    strCommandLine.Empty();
    if (!pData || pData->dwData != 0)
    {
        return false;
    }
    const std::vector<CString> pieces = PiecesOf(*pData);
    if (!pieces.empty())
    {
        strCommandLine = pieces.front();
    }
    return true;
}

} // namespace handoff
