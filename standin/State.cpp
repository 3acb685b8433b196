/*
 * Reads and writes the scene's text form and converts its records to and from the fixed ANSI
 * records of the entry points. Both directions of the text form run on the same key tables:
 * ParseState drives a Parser, which looks up a key and lets ParseValue set the field behind it,
 * and FormatState walks the tables in order through WriteSection. The Kind in a table row decides
 * how the untyped field address is read, so table, reader and writer must agree. The remaining
 * functions answer questions about a loaded scene or renumber it, working on the State the caller
 * passes. What lives beyond a call is the random generator of DrawBusy, which has its own lock.
 */
#include "State.h"

#include "EntryNames.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <tuple>

namespace standin
{

namespace
{

// ---- text conversions -------------------------------------------------------

std::string Trim(const std::string& text)
{
    // Only blanks and tabs are cut. A carriage return is not, which is why Parser::Run removes it
    // from the end of a line before trimming.
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
    {
        return std::string();
    }
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Lowers ASCII letters alone and asks no locale, so the bytes of a multi-byte UTF-8 character pass
// through unchanged. The parameter is a copy, and the caller's text stays as it was.
std::string Lower(std::string text)
{
    for (char& ch : text)
    {
        if (ch >= 'A' && ch <= 'Z')
        {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return text;
}

// ---- writing ----------------------------------------------------------------

std::string Quote(const std::wstring& text)
{
    std::string utf8 = WideToUtf8(text);
    std::string out = "\"";
    // The bytes are taken as unsigned, because as signed characters those from 0x80 up would be
    // negative, pass the test for less than 0x20 and be written as escapes. As it is, Japanese
    // text goes into the file unescaped.
    for (unsigned char ch : utf8)
    {
        switch (ch)
        {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (ch < 0x20 || ch == 0x7F)
            {
                // Two digits are written even for small codes, since ParseText takes exactly two
                // after \x: the character 1 becomes \x01, and a digit that follows it in the text
                // is not drawn into the escape.
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", ch);
                out += hex;
            }
            else
            {
                out += static_cast<char>(ch);
            }
        }
    }
    return out + "\"";
}

// Gathers the file's text in memory, each line ended by CR LF. Parser::Run accepts that ending as
// well as a bare LF, so a file edited elsewhere reads back too.
class Writer
{
public:
    // The attribute lets the compiler check the arguments against the format. It counts the hidden
    // this pointer as argument 1, hence 2 for the format and 3 for the first value.
    void Line(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)))
    {
        // A line that needs more than 511 characters is cut here. Text therefore appends to m_text
        // directly: a record's text, with its escapes and its UTF-8 bytes, must not depend on this
        // size.
        char buffer[512];
        va_list args;
        va_start(args, pszFormat);
        std::vsnprintf(buffer, sizeof buffer, pszFormat, args);
        va_end(args);
        m_text += buffer;
        m_text += "\r\n";
    }
    // The inner parentheses make the first addition one of a literal and a std::string. Without
    // them two plain character pointers would be added, which does not compile.
    void Text(const char* pszKey, const std::wstring& value) { m_text += pszKey + (" = " + Quote(value)) + "\r\n"; }
    void Time(const char* pszKey, const SYSTEMTIME& st)
    {
        char buffer[128];
        int n = std::snprintf(buffer, sizeof buffer, "%s = %04u-%02u-%02u %02u:%02u:%02u", pszKey, st.wYear, st.wMonth,
                              st.wDay, st.wHour, st.wMinute, st.wSecond);
        // Milliseconds and weekday are left out when 0, the value ParseTime gives them when they
        // are missing, so nothing is lost. A start of 6 April 2009, 06:30 with weekday 1 is
        // written as 2009-04-06 06:30:00 dow 1. The count n marks where the next part is appended.
        if (st.wMilliseconds != 0)
        {
            n += std::snprintf(buffer + n, sizeof buffer - n, ".%03u", st.wMilliseconds);
        }
        if (st.wDayOfWeek != 0)
        {
            std::snprintf(buffer + n, sizeof buffer - n, " dow %u", st.wDayOfWeek);
        }
        Line("%s", buffer);
    }
    const std::string& Result() const { return m_text; }

private:
    std::string m_text;
};

// Hands back the caller's buffer so that the call can stand as an argument of Writer::Line. The
// words are the ones ParseAnswer understands and must change together with it.
const char* AnswerText(const Answer& answer, char* buffer, size_t cb)
{
    switch (answer.kind)
    {
    case Answer::Notify:
        std::snprintf(buffer, cb, "notify %lu", static_cast<unsigned long>(answer.dwCode));
        break;
    case Answer::Return:
        std::snprintf(buffer, cb, "return %lu", static_cast<unsigned long>(answer.dwCode));
        break;
    case Answer::None:
        std::snprintf(buffer, cb, "none");
        break;
    }
    return buffer;
}

// ---- reading ----------------------------------------------------------------

// Unsigned number, decimal or 0x-hexadecimal, no larger than max.
bool ParseUnsigned(const std::string& text, unsigned long long max, unsigned long long& value)
{
    std::string t = Trim(text);
    int base = 10;
    size_t i = 0;
    // The prefix counts only when something follows it. A bare 0x is taken as decimal and refused
    // at the letter x.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
    {
        base = 16;
        i = 2;
    }
    if (i >= t.size())
    {
        return false;
    }
    unsigned long long v = 0;
    for (; i < t.size(); ++i)
    {
        int digit;
        char ch = t[i];
        if (ch >= '0' && ch <= '9')
        {
            digit = ch - '0';
        }
        else if (base == 16 && ch >= 'a' && ch <= 'f')
        {
            digit = ch - 'a' + 10;
        }
        else if (base == 16 && ch >= 'A' && ch <= 'F')
        {
            digit = ch - 'A' + 10;
        }
        else
        {
            return false;
        }
        v = v * base + digit;
        // Testing after each digit also rules out overflow: v is at most max before the next
        // multiplication, and the largest max passed in this code is 0xFFFFFFFF, so v * 16 + 15
        // fits easily in 64 bits. With max 255 the text 256 passes 2 and 25 and is refused at its
        // last digit. The caller's value is untouched on failure.
        if (v > max)
        {
            return false;
        }
    }
    value = v;
    return true;
}

bool ParseSigned(const std::string& text, int& value)
{
    std::string t = Trim(text);
    bool negative = !t.empty() && t[0] == '-';
    unsigned long long v;
    // The negative side reaches one further than the positive, as an int does: -2147483648 has the
    // magnitude 0x80000000 and is accepted, while 2147483648 is refused. The sign is applied in
    // long long, where that magnitude can be negated without overflow.
    if (!ParseUnsigned(negative ? t.substr(1) : t, negative ? 0x80000000ull : 0x7FFFFFFFull, v))
    {
        return false;
    }
    value = negative ? static_cast<int>(-static_cast<long long>(v)) : static_cast<int>(v);
    return true;
}

bool ParseBool(const std::string& text, bool& value)
{
    std::string t = Lower(Trim(text));
    if (t == "yes" || t == "true" || t == "1")
    {
        value = true;
        return true;
    }
    if (t == "no" || t == "false" || t == "0")
    {
        value = false;
        return true;
    }
    return false;
}

// A quoted text with escapes, or an unquoted one taken as it stands.
bool ParseText(const std::string& text, std::wstring& value, std::string& why)
{
    std::string t = Trim(text);
    std::string utf8;
    if (t.empty() || t[0] != '"')
    {
        // Without an opening quotation mark nothing is unescaped, so a backslash stands for
        // itself. An empty value ends here too and gives an empty text.
        utf8 = t;
    }
    else
    {
        size_t i = 1;
        for (;; ++i)
        {
            if (i >= t.size())
            {
                why = "a quoted text has no closing quotation mark";
                return false;
            }
            // Going byte by byte is enough for UTF-8, because the bytes of a multi-byte character
            // are all 0x80 or above and cannot be mistaken for a quotation mark or a backslash.
            char ch = t[i];
            if (ch == '"')
            {
                break;
            }
            if (ch != '\\')
            {
                utf8 += ch;
                continue;
            }
            if (++i >= t.size())
            {
                why = "a quoted text ends inside an escape";
                return false;
            }
            switch (t[i])
            {
            case '\\':
                utf8 += '\\';
                break;
            case '"':
                utf8 += '"';
                break;
            case 'n':
                utf8 += '\n';
                break;
            case 'r':
                utf8 += '\r';
                break;
            case 't':
                utf8 += '\t';
                break;
            case 'x':
            {
                unsigned long long code;
                // The code stops at 7F because a single higher byte would not be valid UTF-8, and
                // 0 is refused because it would end the text early in a record's array. The size
                // test makes sure two characters follow the x before they are cut out.
                if (i + 2 >= t.size() || !ParseUnsigned("0x" + t.substr(i + 1, 2), 0x7F, code) || code == 0)
                {
                    why = "\\x needs two hexadecimal digits naming a character from 01 to 7F";
                    return false;
                }
                utf8 += static_cast<char>(code);
                // Moves from the x to the second digit; the loop's own step then goes past it. For
                // \x41 an A is added and reading continues right after the 1.
                i += 2;
                break;
            }
            default:
                why = "unknown escape in a quoted text";
                return false;
            }
        }
        // Here i stands on the closing quotation mark. Blanks may follow it, but nothing else, so
        // a remark behind a quoted value is an error and is not silently dropped.
        if (!Trim(t.substr(i + 1)).empty())
        {
            why = "text after the closing quotation mark";
            return false;
        }
    }
    bool valid = true;
    // The target is replaced even when the bytes are invalid, and is then empty. This does no harm
    // in a parse, since ParseState throws away the whole scene it was building when a value fails.
    value = Utf8ToWide(utf8, &valid);
    if (!valid)
    {
        why = "the text is not valid UTF-8";
        return false;
    }
    return true;
}

// "YYYY-MM-DD hh:mm[:ss[.mmm]] [dow N]": each field a WORD, not checked
// against the calendar, so that a scene may hold whatever mAgicTV5 could.
bool ParseTime(const std::string& text, SYSTEMTIME& st)
{
    std::string t = Trim(text);
    unsigned long long f[7] = {};
    // The character at index n must follow field n for the next field to be read: two hyphens
    // inside the date, a blank before the hour, colons up to the seconds and a point before the
    // milliseconds.
    const char separators[] = "-- ::.";
    size_t pos = 0;
    int count = 0;
    for (; count < 7; ++count)
    {
        size_t end = pos;
        while (end < t.size() && t[end] >= '0' && t[end] <= '9')
        {
            ++end;
        }
        if (end == pos || !ParseUnsigned(t.substr(pos, end - pos), 0xFFFF, f[count]))
        {
            return false;
        }
        pos = end;
        // Ends the reading at the last field or where the expected separator is missing, and
        // counts the field just read. In 2009-04-06 06:30 dow 1 the minute is followed by a blank
        // where a colon would lead to the seconds, so count becomes 5 and the rest, dow 1, is left
        // for below. A separator with no digits after it fails in the next round.
        if (count == 6 || pos >= t.size() || t[pos] != separators[count])
        {
            ++count;
            break;
        }
        ++pos;
    }
    // Date, hour and minute are required; seconds and milliseconds stay 0 when missing.
    if (count < 5)
    {
        return false;
    }
    unsigned long long dow = 0;
    std::string rest = Trim(t.substr(pos));
    if (!rest.empty())
    {
        // A rest shorter than three characters already fails the comparison, so the substr behind
        // it never starts past the end. The blank before the number is trimmed by ParseUnsigned.
        if (rest.compare(0, 3, "dow") != 0 || !ParseUnsigned(rest.substr(3), 0xFFFF, dow))
        {
            return false;
        }
    }
    // The result is written only once the whole text has been accepted, so a bad time leaves st as
    // it was.
    st.wYear = static_cast<WORD>(f[0]);
    st.wMonth = static_cast<WORD>(f[1]);
    st.wDay = static_cast<WORD>(f[2]);
    st.wHour = static_cast<WORD>(f[3]);
    st.wMinute = static_cast<WORD>(f[4]);
    st.wSecond = static_cast<WORD>(f[5]);
    // The digits after the point are a count of milliseconds, not a decimal fraction: .5 means 5
    // ms, and half a second is .500. Writer::Time pads to three digits to match.
    st.wMilliseconds = static_cast<WORD>(f[6]);
    st.wDayOfWeek = static_cast<WORD>(dow);
    return true;
}

// "YYYY-MM-DD" of the last repeat date: bytes 1 to 3 of dwContinue.
bool ParseUntil(const std::string& text, DWORD& dwContinue)
{
    std::string t = Trim(text);
    unsigned long long y, m, d;
    size_t a = t.find('-');
    size_t b = a == std::string::npos ? a : t.find('-', a + 1);
    // The year is stored as its distance from 1970 in one byte, which allows 1970 to 2225. Month
    // and day are limited only by their byte, so 1970-00-00, the written form of three zero bytes,
    // can be read back.
    if (b == std::string::npos || !ParseUnsigned(t.substr(0, a), 1970 + 255, y) || y < 1970 ||
        !ParseUnsigned(t.substr(a + 1, b - a - 1), 255, m) || !ParseUnsigned(t.substr(b + 1), 255, d))
    {
        return false;
    }
    // Byte 0 belongs to the weekdays key and is kept, so the two keys may come in either order.
    // For 2009-04-06 the year gives 39, or 0x27, and the result is 0x06042700 plus the old low
    // byte.
    dwContinue = (dwContinue & 0xFF) | static_cast<DWORD>(y - 1970) << 8 | static_cast<DWORD>(m) << 16 |
                 static_cast<DWORD>(d) << 24;
    return true;
}

bool ParseAnswer(const std::string& text, Answer& answer)
{
    std::string t = Lower(Trim(text));
    if (t == "none")
    {
        answer = {Answer::None, 0};
        return true;
    }
    unsigned long long code;
    if (t.compare(0, 6, "notify") == 0 && ParseUnsigned(t.substr(6), 0xFFFFFFFF, code))
    {
        answer = {Answer::Notify, static_cast<DWORD>(code)};
        return true;
    }
    // A return code of 0 is refused: Register hands the code back before it stores anything, and 0
    // would tell the caller that the registration succeeded. A notification may carry 0. Either
    // word without a number fails, as ParseUnsigned refuses an empty text.
    if (t.compare(0, 6, "return") == 0 && ParseUnsigned(t.substr(6), 0xFFFFFFFF, code) && code != 0)
    {
        answer = {Answer::Return, static_cast<DWORD>(code)};
        return true;
    }
    return false;
}

// ---- the keys of each section -------------------------------------------------

// What a key's value is: how it is read and how it is written.
enum class Kind
{
    Signed,     // int, decimal
    Word,       // WORD, decimal, at most the limit
    Byte,       // BYTE, decimal, at most the limit
    Dword,      // DWORD, decimal, at most the limit
    ChannelId,  // DWORD, written in hexadecimal
    Id,         // a reservation's DWORD ID, from 1; a reservation needs one
    Bool,       // yes/no
    Text,       // a record's text, in an array of the limit's size
    Time,       // SYSTEMTIME
    Weekdays,   // byte 0 of dwContinue, written in hexadecimal
    Until,      // bytes 1 to 3 of dwContinue
    Answer,     // Answer
    Dialogs,    // DialogAnswer
    Flags,      // Switches: two flags named by a list, or "none"
    Failing,    // std::vector<FailingCall>: one line per failing call
    Code,       // DWORD, an answer other than 0; written in hexadecimal from 0x10000
    CodeOrSame, // DWORD, as Code, or "same" for 0
    CodeOrNone, // DWORD, as Code, or "none" for 0
};

// The two flags of a Flags key and their names, as written.
struct FlagPair
{
    const char* pszFirst;
    // Pointers to members let ParseFlags and WriteValue serve both pairs with the same code. For
    // this reason a Flags key's accessor returns the whole Switches record and not one bool.
    bool Switches::*first;
    const char* pszSecond;
    bool Switches::*second;
};

const FlagPair kRefuseLoad = {"TvpAcs.dll", &Switches::bRefuseTvpAcs, "TvmCtl.dll", &Switches::bRefuseTvmCtl};
const FlagPair kRepeatNext = {"reservations", &Switches::bRepeatNextReservation, "inputs", &Switches::bRepeatNextInput};

// One key of a section of record type R: its name, its kind and the field of
// the record it sets. A missing key keeps the field's value in a newly made
// record (State.h gives it), which is the key's default. The writer writes the
// keys in the table's order.
template <typename R> struct Key
{
    const char* pszName;
    Kind kind;
    // Gives the field's address without its type, so that fields of different types, nested ones
    // included, fit in one table. ParseValue and WriteValue cast the address back by kind alone,
    // and the compiler cannot check the match: a Dword row on a WORD field would write beyond it.
    void* (*field)(R&);
    unsigned long long limit = 0; // the largest number, or a text's array size
    const FlagPair* pFlags = nullptr;
};

// A lambda without captures converts to the plain function pointer that Key holds, and a nested
// path such as channel.strName works as the member.
#define STATE_FIELD(R, member)                                                                                         \
    [](R& r) -> void* { return &r.member; }
#define STATE_RECORD(R)                                                                                                \
    [](R& r) -> void* { return &r; }

// The Signed rows give no limit because ParseSigned brings the range of int itself. The other
// number kinds need one where ParseValue passes limit on; left at 0 it would admit no number but
// 0.
const Key<State> kTopKeys[] = {
    {"area", Kind::Signed, STATE_FIELD(State, nArea)},
    {"area-second", Kind::Signed, STATE_FIELD(State, nAreaSecond)},
    {"next-id", Kind::Dword, STATE_FIELD(State, dwNextID), 0xFFFFFFFF},
};

// The delays are at most a minute: a longer pause is a typing error, not a
// scene.
const Key<Switches> kSwitchKeys[] = {
    {"refuse-load", Kind::Flags, STATE_RECORD(Switches), 0, &kRefuseLoad},
    {"fail", Kind::Failing, STATE_FIELD(Switches, failing)},
    {"call-log", Kind::Bool, STATE_FIELD(Switches, bCallLog)},
    {"dialogs", Kind::Dialogs, STATE_FIELD(Switches, dialogs)},
    {"dialog-delay", Kind::Dword, STATE_FIELD(Switches, dwDialogDelay), 60000},
    {"register-ok", Kind::Answer, STATE_FIELD(Switches, registerOk)},
    {"register-cancel", Kind::Answer, STATE_FIELD(Switches, registerCancel)},
    {"window-delay", Kind::Dword, STATE_FIELD(Switches, dwWindowDelay), 60000},
    {"notify-delay", Kind::Dword, STATE_FIELD(Switches, dwNotifyDelay), 60000},
    {"repeat-next", Kind::Flags, STATE_RECORD(Switches), 0, &kRepeatNext},
    {"fail-listing-next", Kind::Dword, STATE_FIELD(Switches, dwFailListingNext), 0xFFFFFFFF},
    {"fail-listing-one-in", Kind::Dword, STATE_FIELD(Switches, dwFailListingOneIn), 0xFFFFFFFF},
    {"seed", Kind::Dword, STATE_FIELD(Switches, dwSeed), 0xFFFFFFFF},
    {"list-end", Kind::Code, STATE_FIELD(Switches, dwListEnd)},
    {"list-busy", Kind::CodeOrSame, STATE_FIELD(Switches, dwListBusy)},
    {"stray-notify", Kind::CodeOrNone, STATE_FIELD(Switches, dwStrayNotify)},
    {"fail-inputs-next", Kind::Dword, STATE_FIELD(Switches, dwFailInputsNext), 0xFFFFFFFF},
    {"fail-inputs-one-in", Kind::Dword, STATE_FIELD(Switches, dwFailInputsOneIn), 0xFFFFFFFF},
    {"fail-preset-next", Kind::Dword, STATE_FIELD(Switches, dwFailPresetNext), 0xFFFFFFFF},
    {"fail-preset-one-in", Kind::Dword, STATE_FIELD(Switches, dwFailPresetOneIn), 0xFFFFFFFF},
    {"late-notify", Kind::CodeOrNone, STATE_FIELD(Switches, dwLateNotify)},
    {"ids-by-start", Kind::Bool, STATE_FIELD(Switches, bIdsByStart)},
    {"listing-delay", Kind::Dword, STATE_FIELD(Switches, dwListingDelay), 60000},
    {"edit-input", Kind::ChannelId, STATE_FIELD(Switches, dwEditInput), 0xFFFFFFFF},
    {"edit-shift", Kind::Signed, STATE_FIELD(Switches, nEditShift)},
    {"edit-end", Kind::Signed, STATE_FIELD(Switches, nEditEnd)},
    {"edit-title", Kind::Text, STATE_FIELD(Switches, strEditTitle), sizeof tagTVMRESERVEINFO().szTitle},
    {"edit-month", Kind::Byte, STATE_FIELD(Switches, bEditMonth), 0xFF},
};

// The text limits are taken from the record's own arrays with sizeof, which creates no object.
// They follow the record's declaration and include the terminator's byte.
const Key<Input> kInputKeys[] = {
    {"channel-no", Kind::Word, STATE_FIELD(Input, channel.wChannelNo), 0xFFFF},
    {"channel", Kind::ChannelId, STATE_FIELD(Input, channel.dwChannel), 0xFFFFFFFF},
    {"name", Kind::Text, STATE_FIELD(Input, channel.strName), sizeof tagTVCHANNELINFO().szName},
    {"usable", Kind::Bool, STATE_FIELD(Input, bUsable)},
    {"reserved1", Kind::Word, STATE_FIELD(Input, channel.wReserved1), 0xFFFF},
    {"reserved3", Kind::Dword, STATE_FIELD(Input, channel.dwReserved3), 0xFFFFFFFF},
    {"reserved4", Kind::Word, STATE_FIELD(Input, channel.wReserved4), 0xFFFF},
    {"reserved5", Kind::Word, STATE_FIELD(Input, channel.wReserved5), 0xFFFF},
};

// A field of Reservation without a row here is neither written nor read, so it falls back to its
// default once the scene has been saved and loaded. The weekdays and until rows share dwContinue,
// and their parsers each leave the other's bytes alone.
const Key<Reservation> kReservationKeys[] = {
    {"id", Kind::Id, STATE_FIELD(Reservation, dwReserveID), 0xFFFFFFFF},
    {"reserved", Kind::Dword, STATE_FIELD(Reservation, dwReserved), 0xFFFFFFFF},
    {"channel-no", Kind::Word, STATE_FIELD(Reservation, channel.wChannelNo), 0xFFFF},
    {"channel", Kind::ChannelId, STATE_FIELD(Reservation, channel.dwChannel), 0xFFFFFFFF},
    {"channel-name", Kind::Text, STATE_FIELD(Reservation, channel.strName), sizeof tagTVCHANNELINFO().szName},
    {"channel-reserved1", Kind::Word, STATE_FIELD(Reservation, channel.wReserved1), 0xFFFF},
    {"channel-reserved3", Kind::Dword, STATE_FIELD(Reservation, channel.dwReserved3), 0xFFFFFFFF},
    {"channel-reserved4", Kind::Word, STATE_FIELD(Reservation, channel.wReserved4), 0xFFFF},
    {"channel-reserved5", Kind::Word, STATE_FIELD(Reservation, channel.wReserved5), 0xFFFF},
    {"start", Kind::Time, STATE_FIELD(Reservation, stStart)},
    {"end", Kind::Time, STATE_FIELD(Reservation, stEnd)},
    {"mode", Kind::Dword, STATE_FIELD(Reservation, dwMode), 0xFFFFFFFF},
    {"title", Kind::Text, STATE_FIELD(Reservation, strTitle), sizeof tagTVMRESERVEINFO().szTitle},
    {"description", Kind::Text, STATE_FIELD(Reservation, strDescription), sizeof tagTVMRESERVEINFO().szDescription},
    {"weekdays", Kind::Weekdays, STATE_FIELD(Reservation, dwContinue)},
    {"until", Kind::Until, STATE_FIELD(Reservation, dwContinue)},
    {"reserved1", Kind::Byte, STATE_FIELD(Reservation, bReserved1), 0xFF},
    {"option", Kind::Byte, STATE_FIELD(Reservation, bOption), 0xFF},
    {"genre", Kind::Byte, STATE_FIELD(Reservation, bGenre), 0xFF},
    {"reserved2", Kind::Byte, STATE_FIELD(Reservation, bReserved2), 0xFF},
    {"stopped", Kind::Bool, STATE_FIELD(Reservation, bStopped)},
    {"hidden-until", Kind::Dword, STATE_FIELD(Reservation, dwHiddenUntil), 0xFFFFFFFF},
};

#undef STATE_FIELD
#undef STATE_RECORD

// Taking the table by reference lets the compiler deduce its length. The comparison is exact and
// Parser::Line lowers the key first, so the names in the tables must be in lower case to be found.
template <typename R, size_t N> const Key<R>* FindKey(const Key<R> (&table)[N], const std::string& name)
{
    for (const Key<R>& key : table)
    {
        if (name == key.pszName)
        {
            return &key;
        }
    }
    return nullptr;
}

// ---- writing a key ------------------------------------------------------------

void WriteValue(Writer& w, const char* pszKey, Kind kind, const FlagPair* pFlags, const void* field)
{
    switch (kind)
    {
    case Kind::Signed:
        w.Line("%s = %d", pszKey, *static_cast<const int*>(field));
        break;
    case Kind::Word:
        w.Line("%s = %u", pszKey, *static_cast<const WORD*>(field));
        break;
    case Kind::Byte:
        w.Line("%s = %u", pszKey, *static_cast<const BYTE*>(field));
        break;
    case Kind::Dword:
    case Kind::Id:
        w.Line("%s = %lu", pszKey, static_cast<unsigned long>(*static_cast<const DWORD*>(field)));
        break;
    case Kind::ChannelId:
        w.Line("%s = 0x%04lX", pszKey, static_cast<unsigned long>(*static_cast<const DWORD*>(field)));
        break;
    case Kind::Bool:
        w.Line("%s = %s", pszKey, *static_cast<const bool*>(field) ? "yes" : "no");
        break;
    case Kind::Text:
        w.Text(pszKey, *static_cast<const std::wstring*>(field));
        break;
    case Kind::Time:
        w.Time(pszKey, *static_cast<const SYSTEMTIME*>(field));
        break;
    case Kind::Weekdays:
        w.Line("%s = 0x%02lX", pszKey, static_cast<unsigned long>(*static_cast<const DWORD*>(field) & 0xFF));
        break;
    case Kind::Until:
    {
        const DWORD dwContinue = *static_cast<const DWORD*>(field);
        // The shift binds tighter than the mask, so each part is moved down first and then cut to
        // its byte. 0x0604277F gives 39, 4 and 6 and is written as 2009-04-06; the low byte 7F
        // goes out through the weekdays key.
        w.Line("%s = %04lu-%02lu-%02lu", pszKey, static_cast<unsigned long>(1970 + (dwContinue >> 8 & 0xFF)),
               static_cast<unsigned long>(dwContinue >> 16 & 0xFF), static_cast<unsigned long>(dwContinue >> 24));
        break;
    }
    case Kind::Answer:
    {
        char answer[32];
        w.Line("%s = %s", pszKey, AnswerText(*static_cast<const Answer*>(field), answer, sizeof answer));
        break;
    }
    case Kind::Dialogs:
    {
        const DialogAnswer dialogs = *static_cast<const DialogAnswer*>(field);
        w.Line("%s = %s", pszKey,
               dialogs == DialogAnswer::Ok       ? "ok"
               : dialogs == DialogAnswer::Cancel ? "cancel"
                                                 : "user");
        break;
    }
    case Kind::Flags:
    {
        const Switches& sw = *static_cast<const Switches*>(field);
        const bool first = sw.*pFlags->first;
        const bool second = sw.*pFlags->second;
        // With both flags set the two names are joined by a comma, with one set its name stands
        // alone, and with neither the word is none. ParseFlags reads each of these forms.
        w.Line("%s = %s%s%s", pszKey, first ? pFlags->pszFirst : "", first && second ? ", " : "",
               second  ? pFlags->pszSecond
               : first ? ""
                       : "none");
        break;
    }
    case Kind::Failing:
        // An empty list writes no line at all. The order is kept, because FindFailingCall takes
        // the first match when an entry is listed twice.
        for (const FailingCall& call : *static_cast<const std::vector<FailingCall>*>(field))
        {
            w.Line("%s = %s %lu", pszKey, call.strEntry.c_str(), static_cast<unsigned long>(call.dwCode));
        }
        break;
    case Kind::Code:
    case Kind::CodeOrSame:
    case Kind::CodeOrNone:
    {
        const unsigned long code = static_cast<unsigned long>(*static_cast<const DWORD*>(field));
        if (code == 0)
        {
            w.Line("%s = %s", pszKey, kind == Kind::CodeOrSame ? "same" : "none");
        }
        else
        {
            // Small codes are written in decimal and larger ones as eight hexadecimal digits:
            // 65535 stays 65535, and 65536 becomes 0x00010000. ParseUnsigned accepts both forms.
            w.Line(code < 0x10000 ? "%s = %lu" : "%s = 0x%08lX", pszKey, code);
        }
        break;
    }
    }
}

// A section's keys, in the table's order. The accessors hand out a field of a
// record they may change; the writer only reads it.
template <typename R, size_t N> void WriteSection(Writer& w, const Key<R> (&table)[N], const R& record)
{
    for (const Key<R>& key : table)
    {
        WriteValue(w, key.pszName, key.kind, key.pFlags, key.field(const_cast<R&>(record)));
    }
}

// ---- reading a key ------------------------------------------------------------

template <typename T> bool Number(const std::string& value, T& field, unsigned long long max)
{
    unsigned long long v;
    if (!ParseUnsigned(value, max, v))
    {
        return false;
    }
    // The cast loses nothing as long as max is within the range of T, which the limit in the key's
    // row must ensure.
    field = static_cast<T>(v);
    return true;
}

// Text that must fit a fixed array of the records.
bool RecordText(const std::string& value, std::wstring& field, size_t cbCapacity, std::string& why)
{
    if (!ParseText(value, field, why))
    {
        return false;
    }
    // A zero character would cut the text short in the record's array. The escape \x00 is refused
    // earlier, but a raw zero byte in the file could still bring one here. AnsiFits reserves a
    // byte for the terminator, hence the capacity less one in the message.
    if (field.find(L'\0') != std::wstring::npos || !AnsiFits(field, cbCapacity))
    {
        char text[128];
        std::snprintf(text, sizeof text, "the text must be written in the ANSI code page in at most %u bytes",
                      static_cast<unsigned>(cbCapacity - 1));
        why = text;
        return false;
    }
    return true;
}

// A list of the pair's names (any case, separated by commas or blanks) or
// "none".
bool ParseFlags(const std::string& value, const FlagPair& flags, Switches& sw, std::string& why)
{
    // Both flags are cleared first, so a line states the complete choice and a second line with
    // the same key replaces the first. An empty value has the same effect as none.
    sw.*flags.first = sw.*flags.second = false;
    std::string list = Lower(value);
    for (char& ch : list)
    {
        ch = ch == ',' ? ' ' : ch;
    }
    std::istringstream names(list);
    std::string name;
    while (names >> name)
    {
        if (name == Lower(flags.pszFirst))
        {
            sw.*flags.first = true;
        }
        else if (name == Lower(flags.pszSecond))
        {
            sw.*flags.second = true;
        }
        else if (name != "none")
        {
            why = std::string("names ") + flags.pszFirst + ", " + flags.pszSecond + " or none, not " + name;
            return false;
        }
    }
    return true;
}

// "<decorated name> [code]": one more failing call.
bool ParseFailing(const std::string& value, std::vector<FailingCall>& failing, std::string& why)
{
    std::string t = Trim(value);
    size_t blank = t.find_first_of(" \t");
    FailingCall call;
    call.strEntry = t.substr(0, blank);
    // The name is taken in its exact case, unlike keys and flag names, because FindFailingCall
    // later compares it exactly.
    if (!IsEntryName(call.strEntry.c_str()))
    {
        why = "no entry point is named " + call.strEntry;
        return false;
    }
    // The code may be left out and is then 1. With a bad number why stays empty, and SetKey falls
    // back to its general message about a bad value.
    unsigned long long code = 1;
    if (blank != std::string::npos && !ParseUnsigned(t.substr(blank), 0xFFFFFFFF, code))
    {
        return false;
    }
    if (code == 0)
    {
        why = "a failing call needs a code other than 0";
        return false;
    }
    call.dwCode = static_cast<DWORD>(code);
    failing.push_back(call);
    return true;
}

bool ParseDialogs(const std::string& value, DialogAnswer& dialogs)
{
    std::string t = Lower(Trim(value));
    if (t == "user")
    {
        dialogs = DialogAnswer::User;
    }
    else if (t == "ok")
    {
        dialogs = DialogAnswer::Ok;
    }
    else if (t == "cancel")
    {
        dialogs = DialogAnswer::Cancel;
    }
    else
    {
        return false;
    }
    return true;
}

// Sets the field from the value; on a fault false, with why set when there is
// more to say than that the value is bad.
bool ParseValue(const std::string& value, Kind kind, unsigned long long limit, const FlagPair* pFlags, void* field,
                std::string& why)
{
    switch (kind)
    {
    case Kind::Signed:
        return ParseSigned(value, *static_cast<int*>(field));
    case Kind::Word:
        return Number(value, *static_cast<WORD*>(field), limit);
    case Kind::Byte:
        return Number(value, *static_cast<BYTE*>(field), limit);
    case Kind::Dword:
    case Kind::ChannelId:
        return Number(value, *static_cast<DWORD*>(field), limit);
    case Kind::Id:
    {
        DWORD& dwID = *static_cast<DWORD*>(field);
        if (!Number(value, dwID, limit) || dwID == 0)
        {
            why = "a reservation ID is a number from 1";
            return false;
        }
        return true;
    }
    case Kind::Bool:
        return ParseBool(value, *static_cast<bool*>(field));
    case Kind::Text:
        return RecordText(value, *static_cast<std::wstring*>(field), static_cast<size_t>(limit), why);
    case Kind::Time:
        return ParseTime(value, *static_cast<SYSTEMTIME*>(field));
    case Kind::Weekdays:
    {
        BYTE mask;
        if (!Number(value, mask, 0xFF))
        {
            return false;
        }
        DWORD& dwContinue = *static_cast<DWORD*>(field);
        // Replaces byte 0 and keeps the three bytes of the until date, which may have been read
        // before.
        dwContinue = (dwContinue & ~0xFFu) | mask;
        return true;
    }
    case Kind::Until:
        return ParseUntil(value, *static_cast<DWORD*>(field));
    case Kind::Answer:
        return ParseAnswer(value, *static_cast<Answer*>(field));
    case Kind::Dialogs:
        return ParseDialogs(value, *static_cast<DialogAnswer*>(field));
    case Kind::Flags:
        return ParseFlags(value, *pFlags, *static_cast<Switches*>(field), why);
    case Kind::Failing:
        return ParseFailing(value, *static_cast<std::vector<FailingCall>*>(field), why);
    case Kind::Code:
    case Kind::CodeOrSame:
    case Kind::CodeOrNone:
    {
        DWORD& dwCode = *static_cast<DWORD*>(field);
        const std::string word = Lower(Trim(value));
        if ((kind == Kind::CodeOrSame && word == "same") || (kind == Kind::CodeOrNone && word == "none"))
        {
            dwCode = 0;
            return true;
        }
        // The number 0 is refused because a field value of 0 already stands for same or none and
        // has to be asked for by that word. The word itself is accepted only for its own kind:
        // none given to a list-busy key ends up here and fails as a number.
        if (!Number(value, dwCode, 0xFFFFFFFF) || dwCode == 0)
        {
            why = kind == Kind::CodeOrSame   ? "an answer is a number other than 0, or same"
                  : kind == Kind::CodeOrNone ? "an answer is a number other than 0, or none"
                                             : "an answer is a number other than 0";
            return false;
        }
        return true;
    }
    }
    return false;
}

// Reads one text into the State it refers to, line by line, and stops at the first fault. Section,
// line count and ID flag carry over from line to line and Run does not reset them, so a Parser is
// good for one Run.
class Parser
{
public:
    Parser(State& state, std::wstring& strError) : m_state(state), m_strError(strError) {}

    bool Run(const std::string& text)
    {
        // Starts from a newly made State, whose field values are the defaults of missing keys. The
        // inputs of DefaultScene are not among them: a file without an [input] section gives a
        // scene without inputs.
        m_state = State();
        size_t pos = 0;
        // Skips the byte order mark that some editors put before UTF-8 text. Left in place it
        // would become part of the first line, so that a comment or key there was not recognised.
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        {
            pos = 3;
        }
        while (pos < text.size())
        {
            ++m_nLine;
            size_t end = text.find('\n', pos);
            std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            // A last line without a line feed is still read; pos then goes to the end of the text
            // and the loop stops.
            pos = end == std::string::npos ? text.size() : end + 1;
            if (!line.empty() && line.back() == '\r')
            {
                line.pop_back();
            }
            if (!Line(Trim(line)))
            {
                return false;
            }
        }
        return Finish();
    }

private:
    enum class Section
    {
        Top,
        Switches,
        Input,
        Reservation,
    };

    bool Fail(const std::string& why)
    {
        char prefix[32] = "";
        if (m_nLine > 0)
        {
            // The number is added only while a line is being blamed. Finish sets m_nLine to 0 for
            // a fault that belongs to no single line.
            std::snprintf(prefix, sizeof prefix, "line %d: ", m_nLine);
        }
        m_strError = Utf8ToWide(prefix + why);
        return false;
    }

    bool Line(const std::string& line)
    {
        // A comment takes a whole line. A # further along belongs to the value, so a title may
        // contain one.
        if (line.empty() || line[0] == '#')
        {
            return true;
        }
        if (line[0] == '[')
        {
            // Whether a reservation lacks its ID is known only when the next heading opens, since
            // id may stand anywhere among its keys. The last reservation has no heading after it,
            // and Finish checks that one.
            if (m_section == Section::Reservation && !m_bHasID)
            {
                return Fail("the reservation above this line has no id");
            }
            std::string name = Lower(line);
            if (name == "[switches]")
            {
                // This heading may come again and goes on filling the same Switches, whereas each
                // [input] or [reservation] heading adds a new record. No heading leads back to the
                // top section, so its keys must precede the first one.
                m_section = Section::Switches;
            }
            else if (name == "[input]")
            {
                m_section = Section::Input;
                m_state.inputs.emplace_back();
            }
            else if (name == "[reservation]")
            {
                m_section = Section::Reservation;
                // The record is added with its defaults before any key is read, and the lines that
                // follow set fields of the last element. It has no valid ID until m_bHasID turns
                // true.
                m_state.reservations.emplace_back();
                m_bHasID = false;
            }
            else
            {
                return Fail("unknown section " + line);
            }
            return true;
        }
        // The line is split at its first equals sign, so a value may contain more of them.
        size_t eq = line.find('=');
        if (eq == std::string::npos)
        {
            return Fail("expected key = value");
        }
        std::string key = Lower(Trim(line.substr(0, eq)));
        std::string value = line.substr(eq + 1);
        switch (m_section)
        {
        case Section::Top:
            return SetKey(kTopKeys, key, value, m_state);
        case Section::Switches:
            return SetKey(kSwitchKeys, key, value, m_state.switches);
        case Section::Input:
            return SetKey(kInputKeys, key, value, m_state.inputs.back());
        case Section::Reservation:
            return SetKey(kReservationKeys, key, value, m_state.reservations.back());
        }
        return false;
    }

    template <typename R, size_t N>
    bool SetKey(const Key<R> (&table)[N], const std::string& name, const std::string& value, R& record)
    {
        const Key<R>* key = FindKey(table, name);
        if (key == nullptr)
        {
            return Fail("unknown key " + name);
        }
        std::string why;
        if (!ParseValue(value, key->kind, key->limit, key->pFlags, key->field(record), why))
        {
            return Fail(why.empty() ? "bad value for " + name : name + ": " + why);
        }
        if (key->kind == Kind::Id)
        {
            m_bHasID = true;
        }
        return true;
    }

    bool Finish()
    {
        if (m_section == Section::Reservation && !m_bHasID)
        {
            return Fail("the last reservation has no id");
        }
        std::vector<DWORD> ids;
        for (const Reservation& r : m_state.reservations)
        {
            ids.push_back(r.dwReserveID);
        }
        // Sorting puts equal IDs side by side, so comparing neighbours finds any duplicate, and it
        // leaves the largest ID at the end for the next step. IDs must be unique because
        // FindReservation stops at its first match.
        std::sort(ids.begin(), ids.end());
        for (size_t i = 0; i < ids.size(); ++i)
        {
            if (i > 0 && ids[i] == ids[i - 1])
            {
                m_nLine = 0;
                return Fail("two reservations have the id " + std::to_string(ids[i]));
            }
        }
        // The next ID is never one in use, whatever the file says.
        if (!ids.empty() && m_state.dwNextID <= ids.back())
        {
            // With the IDs 3 and 7 and a next-id of 5, the next ID becomes 8. If the largest ID is
            // 0xFFFFFFFF the sum wraps to 0, which Register takes as 1 and then counts on to a
            // free number.
            m_state.dwNextID = ids.back() + 1;
        }
        return true;
    }

    State& m_state;
    std::wstring& m_strError;
    Section m_section = Section::Top;
    int m_nLine = 0;
    bool m_bHasID = true;
};

} // namespace

// ---- conversions ------------------------------------------------------------

std::wstring Utf8ToWide(const std::string& text, bool* pbValid)
{
    if (pbValid)
    {
        *pbValid = true;
    }
    // The conversion function reports failure for a length of 0, so an empty text must leave
    // before it, as a valid one.
    if (text.empty())
    {
        return std::wstring();
    }
    // The flag makes malformed UTF-8 fail outright, where it would otherwise be replaced by
    // substitute characters. A caller that passes no pbValid gets an empty text and cannot tell it
    // from an empty input.
    int n =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0)
    {
        if (pbValid)
        {
            *pbValid = false;
        }
        return std::wstring();
    }
    // The length was passed explicitly, so n counts no terminator and is exactly the length of the
    // result.
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

std::string WideToUtf8(const std::wstring& text)
{
    if (text.empty())
    {
        return std::string();
    }
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
    {
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], n, nullptr, nullptr);
    }
    return utf8;
}

std::wstring AnsiToWide(const char* psz, size_t cb)
{
    if (cb == 0)
    {
        return std::wstring();
    }
    // Reads cb bytes in the system's ANSI code page, without needing a terminator. Which
    // characters they become therefore depends on the system's setting.
    int n = ::MultiByteToWideChar(CP_ACP, 0, psz, static_cast<int>(cb), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
    {
        ::MultiByteToWideChar(CP_ACP, 0, psz, static_cast<int>(cb), &wide[0], n);
    }
    return wide;
}

namespace
{

// The ANSI form of a text, or false when a character has none.
bool ToAnsi(const std::wstring& text, std::string& ansi)
{
    ansi.clear();
    if (text.empty())
    {
        return true;
    }
    BOOL usedDefault = FALSE;
    int n =
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, &usedDefault);
    // The system reports through usedDefault that it had to put a default character in place of
    // one the code page lacks. Accepting that would change the text unnoticed. The output is left
    // empty on failure.
    if (n <= 0 || usedDefault)
    {
        return false;
    }
    ansi.assign(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &ansi[0], n, nullptr, nullptr);
    return true;
}

} // namespace

// The comparison is strict so that a byte remains for the terminator. The count is in bytes: in a
// double-byte code page an array of 8 holds three two-byte characters, but not four.
bool AnsiFits(const std::wstring& text, size_t cbCapacity)
{
    std::string ansi;
    return ToAnsi(text, ansi) && ansi.size() < cbCapacity;
}

bool WideToAnsi(const std::wstring& text, char* buffer, size_t cbCapacity)
{
    // Clearing the whole array first terminates the text and leaves no old bytes behind it. When
    // the text does not fit, the array stays an empty string; the text is not cut, which could
    // split a two-byte character.
    std::memset(buffer, 0, cbCapacity);
    std::string ansi;
    if (!ToAnsi(text, ansi) || ansi.size() >= cbCapacity)
    {
        return false;
    }
    std::memcpy(buffer, ansi.data(), ansi.size());
    return true;
}

namespace
{

// The text of a record's array, or false when it has no terminator there.
bool FromArray(const char* array, size_t cbCapacity, std::wstring& text)
{
    // The search is bounded by the array, so a record filled without a terminator is refused and
    // not read past its end. Whatever follows the first zero byte is dropped.
    const void* nul = std::memchr(array, 0, cbCapacity);
    if (nul == nullptr)
    {
        return false;
    }
    text = AnsiToWide(array, static_cast<const char*>(nul) - array);
    // Bytes the code page does not know widen to a replacement character,
    // which may take more room than they did: what cannot be written back
    // into the array is refused, so the state file stays valid.
    return AnsiFits(text, cbCapacity);
}

} // namespace

void ToRecord(const Channel& channel, tagTVCHANNELINFO& record)
{
    // Clears the padding between fields as well, so the caller's buffer keeps nothing of its
    // former contents.
    std::memset(&record, 0, sizeof record);
    record.wReserved1 = channel.wReserved1;
    record.wChannelNo = channel.wChannelNo;
    record.dwChannel = channel.dwChannel;
    WideToAnsi(channel.strName, record.szName, sizeof record.szName);
    record.dwReserved3 = channel.dwReserved3;
    record.wReserved4 = channel.wReserved4;
    record.wReserved5 = channel.wReserved5;
}

// The record has no place for bStopped and dwHiddenUntil, so a reservation that goes out through
// here and comes back through FromRecord has lost both. Change copies bStopped from the stored
// reservation for that reason.
void ToRecord(const Reservation& r, tagTVMRESERVEINFO& record)
{
    std::memset(&record, 0, sizeof record);
    record.dwReserveID = r.dwReserveID;
    record.dwReserved = r.dwReserved;
    ToRecord(r.channel, record.ChannelInfo);
    record.stStart = r.stStart;
    record.stEnd = r.stEnd;
    record.dwMode = r.dwMode;
    WideToAnsi(r.strTitle, record.szTitle, sizeof record.szTitle);
    WideToAnsi(r.strDescription, record.szDescription, sizeof record.szDescription);
    record.dwContinue = r.dwContinue;
    record.bReserved1 = r.bReserved1;
    record.bOption = r.bOption;
    record.bGenre = r.bGenre;
    record.bReserved2 = r.bReserved2;
}

bool FromRecord(const tagTVCHANNELINFO& record, Channel& channel)
{
    // Filled aside and assigned at the end, so the caller's channel is unchanged when the name is
    // refused.
    Channel c;
    if (!FromArray(record.szName, sizeof record.szName, c.strName))
    {
        return false;
    }
    c.wReserved1 = record.wReserved1;
    c.wChannelNo = record.wChannelNo;
    c.dwChannel = record.dwChannel;
    c.dwReserved3 = record.dwReserved3;
    c.wReserved4 = record.wReserved4;
    c.wReserved5 = record.wReserved5;
    channel = c;
    return true;
}

bool FromRecord(const tagTVMRESERVEINFO& record, Reservation& reservation)
{
    // The stopped flag and the hiding time keep the defaults of a new Reservation, as the record
    // does not carry them. Dates and numbers are copied without a check; only the three texts can
    // make this fail.
    Reservation r;
    if (!FromRecord(record.ChannelInfo, r.channel) || !FromArray(record.szTitle, sizeof record.szTitle, r.strTitle) ||
        !FromArray(record.szDescription, sizeof record.szDescription, r.strDescription))
    {
        return false;
    }
    r.dwReserveID = record.dwReserveID;
    r.dwReserved = record.dwReserved;
    r.stStart = record.stStart;
    r.stEnd = record.stEnd;
    r.dwMode = record.dwMode;
    r.dwContinue = record.dwContinue;
    r.bReserved1 = record.bReserved1;
    r.bOption = record.bOption;
    r.bGenre = record.bGenre;
    r.bReserved2 = record.bReserved2;
    reservation = r;
    return true;
}

// ---- the state --------------------------------------------------------------

State DefaultScene()
{
    State state;
    Input first;
    first.channel.wChannelNo = 1;
    first.channel.dwChannel = 0x0101;
    first.channel.strName = L"外部入力1";
    Input second;
    second.channel.wChannelNo = 2;
    second.channel.dwChannel = 0x0102;
    second.channel.strName = L"外部入力2";
    state.inputs = {first, second};
    return state;
}

std::string FormatState(const State& state)
{
    Writer w;
    w.Line("# mAgicTV5 stand-in state (format: standin/README.md). The stand-in rewrites");
    w.Line("# this file in this layout whenever it changes the scene.");
    WriteSection(w, kTopKeys, state);

    // Writes a blank line. The empty text is passed as an argument because compilers that check
    // formats warn about an empty format string.
    w.Line("%s", "");
    w.Line("[switches]");
    WriteSection(w, kSwitchKeys, state.switches);

    for (const Input& input : state.inputs)
    {
        w.Line("%s", "");
        w.Line("[input]");
        WriteSection(w, kInputKeys, input);
    }

    // Pointers are sorted in place of the reservations themselves, which leaves the const state
    // alone and copies no texts. The order by ID makes the file independent of the order in
    // memory, but a reload then brings the reservations in ID order.
    std::vector<const Reservation*> sorted;
    for (const Reservation& r : state.reservations)
    {
        sorted.push_back(&r);
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const Reservation* a, const Reservation* b) { return a->dwReserveID < b->dwReserveID; });
    for (const Reservation* pr : sorted)
    {
        w.Line("%s", "");
        w.Line("[reservation]");
        WriteSection(w, kReservationKeys, *pr);
    }
    return w.Result();
}

bool ParseState(const std::string& text, State& state, std::wstring& strError)
{
    // Parsing goes into a separate State, so the caller's one is replaced as a whole or, on a
    // fault, not at all. In that case strError tells why.
    State parsed;
    Parser parser(parsed, strError);
    if (!parser.Run(text))
    {
        return false;
    }
    state = parsed;
    return true;
}

// The first entry with exactly this name decides. The code is left untouched when there is none,
// so the caller may set it beforehand.
bool FindFailingCall(const State& state, const char* pszEntry, DWORD& dwCode)
{
    for (const FailingCall& call : state.switches.failing)
    {
        if (call.strEntry == pszEntry)
        {
            dwCode = call.dwCode;
            return true;
        }
    }
    return false;
}

// Returns a pointer into the vector, or null. It becomes invalid when reservations are added or
// removed, and after NumberByStart it belongs to storage that no longer exists.
Reservation* FindReservation(State& state, DWORD dwReserveID)
{
    for (Reservation& r : state.reservations)
    {
        if (r.dwReserveID == dwReserveID)
        {
            return &r;
        }
    }
    return nullptr;
}

// Gives the reservations new IDs from 1 in the order of their starts and returns the new ID of the
// one at index nMarked. With 09:00 at index 0 and 06:30 at index 1, marking 1 returns 1: 06:30
// gets ID 1, 09:00 gets ID 2 and the next ID is 3. Earlier IDs and indexes no longer hold
// afterwards.
DWORD NumberByStart(State& state, size_t nMarked)
{
    std::vector<Reservation>& all = state.reservations;
    const auto startOf = [](const Reservation& r)
    {
        const SYSTEMTIME& st = r.stStart;
        // Tuples compare field by field from the year down. Milliseconds and weekday are left out,
        // so reservations that differ only there count as simultaneous, and the stable sort keeps
        // them in their stored order.
        return std::make_tuple(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    };
    std::vector<size_t> order(all.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return startOf(all[a]) < startOf(all[b]); });
    std::vector<Reservation> numbered;
    numbered.reserve(all.size());
    DWORD dwMarked = 0;
    for (size_t i : order)
    {
        numbered.push_back(all[i]);
        // The size after adding is the position counted from 1. The old vector is read until the
        // loop ends, so the new one is swapped in only after it.
        numbered.back().dwReserveID = static_cast<DWORD>(numbered.size());
        if (i == nMarked)
        {
            dwMarked = numbered.back().dwReserveID;
        }
    }
    all.swap(numbered);
    state.dwNextID = static_cast<DWORD>(all.size()) + 1;
    return dwMarked;
}

bool IsHidden(const Reservation& reservation)
{
    // The unsigned difference read as signed stays right when the tick count wraps, for spans
    // below 2^31 ms, about 24 days. A mark of 0x10 seen at 0xFFFFFFF0 gives 0x20, so 32 ms remain.
    // A mark of 0 means not hidden, which is why Register sets the lowest bit of the marks it
    // makes.
    return reservation.dwHiddenUntil != 0 && static_cast<LONG>(reservation.dwHiddenUntil - ::GetTickCount()) > 0;
}

namespace
{

// The generator of the random busy answers: one per process, started from
// the scene's seed and started again whenever the seed changes.
SRWLOCK g_drawLock = SRWLOCK_INIT;
// Needed beside g_dwSeed because 0 is a seed like any other, and the initial 0 does not show
// whether the generator was started.
bool g_bSeeded = false;
DWORD g_dwSeed = 0;
unsigned long long g_ullDraw = 0;

} // namespace

// Decides whether a call answers busy: first by the countdown, then by chance. The countdown is
// part of the scene, so changed tells the caller that dwNext was altered; it is never set to false
// here and must be initialised by the caller.
bool DrawBusy(DWORD& dwNext, DWORD dwOneIn, DWORD dwSeed, bool& changed)
{
    // A countdown of 2 makes this call and the next one busy, whatever the odds. It takes no
    // number from the generator, so the random sequence is not shifted.
    if (dwNext != 0)
    {
        --dwNext;
        changed = true;
        return true;
    }
    // Odds of 0 switch the random answers off, and leaving here also keeps the remainder below
    // from dividing by 0.
    if (dwOneIn == 0)
    {
        return false;
    }
    ::AcquireSRWLockExclusive(&g_drawLock);
    // The same seed goes on with the running sequence, and a different one begins its own.
    // Returning to an earlier seed starts that sequence from its beginning again.
    if (!g_bSeeded || g_dwSeed != dwSeed)
    {
        g_bSeeded = true;
        g_dwSeed = dwSeed;
        g_ullDraw = dwSeed;
    }
    // splitmix64: every seed, 0 among them, gives a sequence of its own.
    g_ullDraw += 0x9E3779B97F4A7C15ULL;
    // The mixing works on a copy. The shared value moves only by the fixed step, so the next draw
    // does not depend on the mixed result.
    unsigned long long z = g_ullDraw;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    ::ReleaseSRWLockExclusive(&g_drawLock);
    // Uses only the local z, so the lock is no longer needed. Odds of 1 make each such call busy,
    // and 4 makes about one in four busy.
    return z % dwOneIn == 0;
}

// A list-busy value of 0, written as same in the file, yields the code of the list's end. A caller
// then cannot tell a busy answer from a finished list by the code.
DWORD BusyAnswer(const State& state)
{
    return state.switches.dwListBusy != 0 ? state.switches.dwListBusy : state.switches.dwListEnd;
}

} // namespace standin
