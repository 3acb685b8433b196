// What the tests of this folder share: a scene of the mAgicTV5 stand-in that
// belongs to one test (its own state folder through MAGICTV_STANDIN_DIR, and
// the preset-table entries it adds), removed again when the test ends.
#pragma once

#include "State.h"
#include "afx/Handles.h"
#include "magictv/VendorApi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class StandinScene : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the state file through the stand-in's own writer.
    void WriteState(const standin::State& state);
    // The state file read by the stand-in's own parser; throws when the file
    // holds a fault, so that the test fails with it.
    standin::State ReadState() const;
    // The reservation the state file holds under an ID; when it holds none
    // the test fails and gets an empty one.
    standin::Reservation SavedReservation(DWORD dwReserveID) const;
    // The state file's text, UTF-8, as a test writes or the stand-in left it:
    // for the tests whose subject is the text itself.
    void WriteStateText(const std::string& text);
    std::string ReadStateText() const;
    bool StateExists() const;
    // The call log's lines (written when the scene says "call-log = yes"),
    // each cut down to the entry point's name and its answer: "_TVP_Open@8 = 0".
    std::vector<std::string> ReadCalls() const;

    // Adds an entry to mAgicTV5's preset table in the registry; the test's
    // entries are removed when it ends.
    void SetPreset(const std::wstring& station, DWORD dwChannel);
    // Adds a value of another type under a station's name.
    void SetPresetString(const std::wstring& station, const std::wstring& value);

    std::wstring m_strFolder;

private:
    std::vector<std::wstring> m_presets;
    bool m_bTableExisted = false;
};

// The lines of a state file that a test writes by hand, each ended by LF.
std::string StateText(std::initializer_list<const char*> lines);

// A scene of the given inputs and reservations: area code 13, no switches.
standin::State Scene(std::vector<standin::Input> inputs, std::vector<standin::Reservation> reservations = {});
// A usable external input; the name is UTF-8.
standin::Input Input(int nChannelNo, DWORD dwChannel, const char* pszName);

// One switch of a scene, so that a test lists the switches it sets; an empty
// one sets nothing.
using Switch = std::function<void(standin::Switches&)>;
Switch CallLog();
Switch Dialogs(standin::DialogAnswer answer);
Switch DialogDelay(DWORD dwMilliseconds);
Switch WindowDelay(DWORD dwMilliseconds);
Switch NotifyDelay(DWORD dwMilliseconds);
Switch RegisterOk(standin::Answer::Kind kind, DWORD dwCode = 0);
Switch RegisterCancel(standin::Answer::Kind kind, DWORD dwCode = 0);
Switch Fail(const char* pszEntry, DWORD dwCode = 1);
// The next calls that list reservations answer "busy".
Switch FailListingNext(DWORD dwCalls);
// What listing calls answer at the end of a list, and when busy.
Switch ListEnd(DWORD dwCode);
Switch ListBusy(DWORD dwCode);
// Every walk over the reservations is met by a notification with this code.
Switch StrayNotify(DWORD dwCode);
// The next calls that list the inputs, or look a station's preset up,
// answer "busy"; or one such call in N does, drawn from the seed.
Switch FailInputsNext(DWORD dwCalls);
Switch FailInputsOneIn(DWORD dwOneIn, DWORD dwSeed);
Switch FailPresetNext(DWORD dwCalls);
// Every registration is first met by an earlier registration's late answer.
Switch LateNotify(DWORD dwCode);
// Reservations numbered by place in start order.
Switch IdsByStart();
// A new reservation shows in the listing this long after it was stored.
Switch ListingDelay(DWORD dwMilliseconds);
// The reservations' list never ends.
Switch RepeatNextReservations();
// The user's changes in "新規予約": the input with that identifier (0: none),
// start and end moved by minutes, a title of their own (null: none).
Switch EditNew(DWORD dwInput, int nShiftMinutes, const wchar_t* pszTitle = nullptr);
// The state with the switches set.
standin::State Switched(standin::State state, const std::vector<Switch>& switches);

// A state as the stand-in's writer lays it out: two states are equal field for
// field when these are, and a failure shows where they differ.
inline std::string Fields(const standin::State& state)
{
    return standin::FormatState(state);
}

// A library loaded for the length of a test (by name: the stand-in's libraries
// lie beside the test program).
using Library = afx::LibraryModule;
inline Library LoadStandin(const wchar_t* pszName)
{
    return Library(::LoadLibraryW(pszName));
}

// An entry point of a loaded library; a missing one fails the test (and is
// null).
template <typename E> typename E::Fn* Entry(const Library& library)
{
    typename E::Fn* fn = tv::GetEntry<E>(library.get());
    EXPECT_NE(fn, nullptr) << E::Name;
    return fn;
}

// Every stored reservation, as TvmCtl.dll lists them on the connection.
std::vector<tagTVMRESERVEINFO> ListReservations(const Library& tvmCtl, DWORD hTvm);

// Whether a library of that name is loaded in this process.
inline bool IsLoaded(const wchar_t* pszName)
{
    return ::GetModuleHandleW(pszName) != nullptr;
}
