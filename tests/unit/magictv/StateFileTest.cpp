// The stand-in's state file as its own module reads and writes it: the layout
// it writes for every key, the same state read back, and the faults it reports.
// These tests hold the file's text itself, as the format is what they check.
#include "State.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using standin::Answer;
using standin::DialogAnswer;
using standin::FormatState;
using standin::ParseState;
using standin::State;

// Ends each line with CR LF, the last one included, so the result can be compared byte for byte
// with what FormatState returns. Lines({"a", ""}) gives "a\r\n\r\n": an empty string stands for a
// blank line.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
    {
        text += line;
        text += "\r\n";
    }
    return text;
}

// A state with every key away from its default.
State EveryKeySet()
{
    State state;
    state.nArea = -7;
    state.nAreaSecond = 42;
    state.dwNextID = 900;
    standin::Switches& sw = state.switches;
    // These two flags share one key, refuse-load, which lists TvpAcs.dll before TvmCtl.dll
    // whatever order they are set in.
    sw.bRefuseTvpAcs = sw.bRefuseTvmCtl = true;
    // Each entry becomes a fail line of its own, in the order held here. The second code is the
    // largest 32-bit value and must come out unsigned, as 4294967295 and not -1.
    sw.failing = {{"_TVM_Open@8", 7}, {"_TVP_GetAreaCode@12", 4294967295u}};
    sw.bCallLog = true;
    sw.dialogs = DialogAnswer::Cancel;
    // The longest delay the reader takes: the fault table below has 60001 refused.
    sw.dwDialogDelay = 60000;
    // An answer that returns is written with its code, "return 9"; the None of the next line is
    // written as the bare word, without its 0.
    sw.registerOk = {Answer::Return, 9};
    sw.registerCancel = {Answer::None, 0};
    sw.dwWindowDelay = 1;
    sw.dwNotifyDelay = 59999;
    sw.bRepeatNextReservation = sw.bRepeatNextInput = true;
    sw.dwFailListingNext = 3;
    sw.dwFailListingOneIn = 5;
    sw.dwSeed = 4294967295u;
    // Written in hexadecimal, unlike dwListBusy on the next line, which comes out as a plain 9.
    sw.dwListEnd = 0x80004005u;
    sw.dwListBusy = 9;
    sw.dwStrayNotify = 1;
    sw.dwFailInputsNext = 2;
    sw.dwFailInputsOneIn = 3;
    sw.dwFailPresetNext = 4;
    sw.dwFailPresetOneIn = 6;
    sw.dwLateNotify = 2;
    sw.bIdsByStart = true;
    sw.dwListingDelay = 60000;
    // The leading zero is kept: channel values are padded to four hexadecimal digits, and longer
    // ones such as 0x123456 are written in full.
    sw.dwEditInput = 0x0102;
    sw.nEditShift = -30;
    sw.nEditEnd = 15;
    sw.strEditTitle = L"編集\"題\"";
    // No month of the calendar: the number is carried through writing and reading as it stands.
    sw.bEditMonth = 13;

    standin::Input input;
    input.bUsable = false;
    // The first number is written as reserved1 and the second as channel-no; the last three are
    // reserved3 to reserved5. The name holds what a quoted text must escape: tab, quotation marks,
    // backslash, CR, LF, and the control characters 01 and 7F as \x with two digits. Japanese text
    // stays unescaped.
    input.channel = {65535, 2, 0x123456, L"tab\there \"q\" back\\slash\r\n\x01\x7F 日本", 0xFFFFFFFF, 4, 5};
    state.inputs = {input};

    standin::Reservation r;
    r.dwReserveID = 12;
    r.dwReserved = 3;
    r.channel = {1, 9, 0xABCDEF01, L"局", 3, 4, 5};
    // The weekday stands third, before the day: 1 is Monday and 6 the day of the month. The file
    // gets "2009-04-06 06:30:15.123 dow 1". The end below has 0 for both weekday and milliseconds,
    // and neither is written.
    r.stStart = {2009, 4, 1, 6, 6, 30, 15, 123};
    r.stEnd = {2009, 4, 0, 6, 7, 0, 0, 0};
    r.dwMode = 77;
    r.strTitle = L"タイトル";
    // The line break must be written as \n inside the quotes, since a key and its value take one
    // line of the file.
    r.strDescription = L"一行目\n二行目";
    // The low byte 0x7F is the weekdays; above it come the year counted from 1970 (0x27 = 39, so
    // 2009), the month (0x04) and the day (0x0F = 15). A value of 0 therefore reads 1970-00-00, as
    // the plain reservation shows, and 2226 is the first year that no longer fits its byte.
    r.dwContinue = 0x0F04277Fu; // every weekday until 2009-04-15
    r.bReserved1 = 1;
    r.bOption = 1;
    r.bGenre = 200;
    r.bReserved2 = 255;
    r.bStopped = true;
    r.dwHiddenUntil = 4294967295;
    standin::Reservation plain;
    // Only the ID is set, which shows that keys at their defaults are written out too, not left
    // away.
    plain.dwReserveID = 5;
    // Put in with 12 before 5 on purpose for the check: the expected text has 5 first, so the
    // order must come from the writer and not from this list.
    state.reservations = {r, plain};
    return state;
}

TEST(StateFileTest, WritesEveryKeyInItsLayoutAndReadsItBack)
{
    const std::string expected = Lines({
        "# mAgicTV5 stand-in state (format: standin/README.md). The stand-in rewrites",
        "# this file in this layout whenever it changes the scene.",
        "area = -7",
        "area-second = 42",
        "next-id = 900",
        "",
        "[switches]",
        "refuse-load = TvpAcs.dll, TvmCtl.dll",
        "fail = _TVM_Open@8 7",
        "fail = _TVP_GetAreaCode@12 4294967295",
        "call-log = yes",
        "dialogs = cancel",
        "dialog-delay = 60000",
        "register-ok = return 9",
        "register-cancel = none",
        "window-delay = 1",
        "notify-delay = 59999",
        "repeat-next = reservations, inputs",
        "fail-listing-next = 3",
        "fail-listing-one-in = 5",
        "seed = 4294967295",
        "list-end = 0x80004005",
        "list-busy = 9",
        "stray-notify = 1",
        "fail-inputs-next = 2",
        "fail-inputs-one-in = 3",
        "fail-preset-next = 4",
        "fail-preset-one-in = 6",
        "late-notify = 2",
        "ids-by-start = yes",
        "listing-delay = 60000",
        "edit-input = 0x0102",
        "edit-shift = -30",
        "edit-end = 15",
        "edit-title = \"編集\\\"題\\\"\"",
        "edit-month = 13",
        "",
        "[input]",
        "channel-no = 2",
        "channel = 0x123456",
        "name = \"tab\\there \\\"q\\\" back\\\\slash\\r\\n\\x01\\x7F 日本\"",
        "usable = no",
        "reserved1 = 65535",
        "reserved3 = 4294967295",
        "reserved4 = 4",
        "reserved5 = 5",
        "",
        "[reservation]", // in the order of the IDs
        "id = 5",
        "reserved = 0",
        "channel-no = 0",
        "channel = 0x0000",
        "channel-name = \"\"",
        "channel-reserved1 = 0",
        "channel-reserved3 = 0",
        "channel-reserved4 = 0",
        "channel-reserved5 = 0",
        "start = 0000-00-00 00:00:00",
        "end = 0000-00-00 00:00:00",
        "mode = 0",
        "title = \"\"",
        "description = \"\"",
        "weekdays = 0x00",
        "until = 1970-00-00",
        "reserved1 = 0",
        "option = 0",
        "genre = 0",
        "reserved2 = 0",
        "stopped = no",
        "hidden-until = 0",
        "",
        "[reservation]",
        "id = 12",
        "reserved = 3",
        "channel-no = 9",
        "channel = 0xABCDEF01",
        "channel-name = \"局\"",
        "channel-reserved1 = 1",
        "channel-reserved3 = 3",
        "channel-reserved4 = 4",
        "channel-reserved5 = 5",
        "start = 2009-04-06 06:30:15.123 dow 1",
        "end = 2009-04-06 07:00:00",
        "mode = 77",
        "title = \"タイトル\"",
        "description = \"一行目\\n二行目\"",
        "weekdays = 0x7F",
        "until = 2009-04-15",
        "reserved1 = 1",
        "option = 1",
        "genre = 200",
        "reserved2 = 255",
        "stopped = yes",
        "hidden-until = 4294967295",
    });
    EXPECT_EQ(FormatState(EveryKeySet()), expected);

    // Read back, every key lands in its field: the state writes the same text.
    State parsed;
    std::wstring error;
    // The text starts with comment lines and has blank lines between its sections, so this also
    // checks that the reader passes over both. A failed parse stops the test, as the comparison
    // after it would say nothing.
    ASSERT_TRUE(ParseState(expected, parsed, error)) << testing::PrintToString(error);
    // The parsed state began with defaults, so a key that the reader dropped would be written with
    // its default here and no longer match, as next-id would without its 900.
    EXPECT_EQ(FormatState(parsed), expected);
}

TEST(StateFileTest, ReadsListsAndWordsInAnyCaseAndBlanks)
{
    State state;
    std::wstring error;
    // The text also differs from the written layout in its line ends, a bare LF. The two DLL names
    // are parted by a tab alone, and the comma after Inputs has no name behind it: neither is a
    // fault.
    ASSERT_TRUE(ParseState("[switches]\nrefuse-load =\tTVPACS.DLL\ttvmctl.dll\nrepeat-next = Inputs ,\n"
                           "dialogs = OK\ncall-log = TRUE\nlist-busy = SAME\nstray-notify = None\n",
                           state, error))
        << testing::PrintToString(error);
    EXPECT_TRUE(state.switches.bRefuseTvpAcs);
    EXPECT_TRUE(state.switches.bRefuseTvmCtl);
    EXPECT_TRUE(state.switches.bRepeatNextInput);
    // A list sets only the flags of the names in it.
    EXPECT_FALSE(state.switches.bRepeatNextReservation);
    EXPECT_EQ(state.switches.dialogs, DialogAnswer::Ok);
    EXPECT_TRUE(state.switches.bCallLog);
    // The words same and none are both held as 0. That is why a written 0 is no valid answer:
    // "stray-notify = 0" is refused in the fault table below.
    EXPECT_EQ(state.switches.dwListBusy, 0u);
    EXPECT_EQ(state.switches.dwStrayNotify, 0u);
    // The text has no list-end key, so the default must survive the parse.
    EXPECT_EQ(state.switches.dwListEnd, standin::kDefaultListEnd);
}

TEST(StateFileTest, ReportsEachFaultWithItsLine)
{
    // Lines count from 1, with comments and section headers included. A missing ID shows only when
    // its section ends, so it is reported at the next header or at the last line; a duplicate ID
    // is reported without a line. Several values lie just past a limit: 65536 for 16 bits, 256 for
    // a byte, 128 and 2048 characters for texts of 127 and 2047 bytes.
    const struct
    {
        // A string of its own, not a pointer, since the cases with overlong texts are put together
        // at run time.
        std::string text;
        const wchar_t* error;
    } cases[] = {
        {"area = thirteen", L"line 1: bad value for area"},
        {"# a comment\nnext-id = 0x100000000", L"line 2: bad value for next-id"},
        {"colour = blue", L"line 1: unknown key colour"},
        {"[nope]", L"line 1: unknown section [nope]"},
        {"just text", L"line 1: expected key = value"},
        {"[switches]\nrefuse-load = other.dll",
         L"line 2: refuse-load: names TvpAcs.dll, TvmCtl.dll or none, not other.dll"},
        {"[switches]\nrepeat-next = inputs, x", L"line 2: repeat-next: names reservations, inputs or none, not x"},
        {"[switches]\nfail = _X@8", L"line 2: fail: no entry point is named _X@8"},
        {"[switches]\nfail = _TVM_Open@8 0", L"line 2: fail: a failing call needs a code other than 0"},
        {"[switches]\ndialogs = maybe", L"line 2: bad value for dialogs"},
        {"[switches]\ndialog-delay = 60001", L"line 2: bad value for dialog-delay"},
        {"[switches]\nregister-ok = return 0", L"line 2: bad value for register-ok"},
        {"[switches]\nlist-end = 0", L"line 2: list-end: an answer is a number other than 0"},
        {"[switches]\nlist-end = same", L"line 2: list-end: an answer is a number other than 0"},
        {"[switches]\nlist-busy = none", L"line 2: list-busy: an answer is a number other than 0, or same"},
        {"[switches]\nstray-notify = 0", L"line 2: stray-notify: an answer is a number other than 0, or none"},
        {"[switches]\nusable = yes", L"line 2: unknown key usable"},
        {"[input]\nchannel-no = 65536", L"line 2: bad value for channel-no"},
        {"[input]\nname = \"unterminated", L"line 2: name: a quoted text has no closing quotation mark"},
        {"[input]\nname = \"\\x80\"",
         L"line 2: name: \\x needs two hexadecimal digits naming a character from 01 to 7F"},
        {"[input]\nname = " + std::string(128, 'x'),
         L"line 2: name: the text must be written in the ANSI code page in at most 127 bytes"},
        {"[input]\nchannel-name = x", L"line 2: unknown key channel-name"},
        {"[reservation]\nid = 0", L"line 2: id: a reservation ID is a number from 1"},
        {"[reservation]\nstart = 2009-04-05 21:00", L"line 2: the last reservation has no id"},
        {"[reservation]\nmode = 1\n[input]", L"line 3: the reservation above this line has no id"},
        {"[reservation]\nid = 4\n[reservation]\nid = 4", L"two reservations have the id 4"},
        {"[reservation]\nid = 3\nstart = 2009-04-01", L"line 3: bad value for start"},
        {"[reservation]\nid = 3\nuntil = 2226-01-01", L"line 3: bad value for until"},
        {"[reservation]\nid = 3\nweekdays = 256", L"line 3: bad value for weekdays"},
        {"[reservation]\nid = 3\ndescription = " + std::string(2048, 'z'),
         L"line 3: description: the text must be written in the ANSI code page in at most 2047 bytes"},
        {"[reservation]\nid = 3\nchannel-usable = yes", L"line 3: unknown key channel-usable"},
        {"[reservation]\nid = 3\nchannel-channel-no = 3", L"line 3: unknown key channel-channel-no"},
    };
    for (const auto& c : cases)
    {
        // Cut to 80 characters, so that a failure in the case of 2048 characters stays readable.
        SCOPED_TRACE(c.text.substr(0, 80));
        // New for each case, so that no section, ID or message of an earlier one can affect the
        // result.
        State state;
        std::wstring error;
        // A case that fails does not end the loop: the remaining ones still run and report under
        // their own trace.
        EXPECT_FALSE(ParseState(c.text, state, error));
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
