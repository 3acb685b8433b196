// What the tests of this folder share: a scene of the mAgicTV5 stand-in that
// belongs to one test (its own state folder through MAGICTV_STANDIN_DIR, and
// the preset-table entries it adds), removed again when the test ends.
#pragma once

#include "afx/Handles.h"
#include "magictv/VendorApi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class StandinScene : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The state file's text, UTF-8, as a test writes or the stand-in left it.
    void WriteState(const std::string& text);
    std::string ReadState() const;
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

// The scene's lines of a state file that a test puts together.
std::string Scene(std::initializer_list<const char*> lines);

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
