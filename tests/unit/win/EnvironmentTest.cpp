#include "afx/Environment.h"

#include <gtest/gtest.h>

namespace
{

// A test may shorten a wait's bound through a variable, never lengthen it: a
// value that is no decimal number of milliseconds, or is more than the bound,
// leaves the bound.
TEST(EnvironmentTest, ABoundIsOnlyEverShortened)
{
    const wchar_t kVariable[] = L"YORVANE_ENVIRONMENT_TEST_MS";
    struct Case
    {
        const wchar_t* value; // null: not set
        DWORD bound;
    };
    const Case cases[] = {
        {nullptr, 10000},
        {L"1000", 1000},
        {L"0", 0},
        {L"10000", 10000},
        {L"10001", 10000},
        {L"60000", 10000},
        {L"4294967296", 10000},
        {L"12345678901234567", 10000},
        {L"", 10000},
        {L"1e3", 10000},
        {L"-5", 10000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.value ? std::wstring(c.value) : std::wstring(L"(not set)")));
        ASSERT_TRUE(::SetEnvironmentVariableW(kVariable, c.value) || c.value == nullptr);
        EXPECT_EQ(afx::ShortenedBound(kVariable, 10000), c.bound);
    }
    ::SetEnvironmentVariableW(kVariable, nullptr);
}

} // namespace

// A profile folder is the one its variable names when that is an absolute
// path; otherwise (not set, empty, relative) the shell's known folder. A
// relative value taken as it stands would put the queue and the schedule file
// under whatever folder a process was started in.
TEST(EnvironmentTest, AProfileFolderIsItsVariablesOnlyWhenThatIsAbsolute)
{
    const wchar_t kVariable[] = L"YORVANE_ENVIRONMENT_TEST_FOLDER";
    const CString strKnown = afx::KnownFolder(FOLDERID_LocalAppData);
    ASSERT_FALSE(strKnown.IsEmpty());
    struct Case
    {
        const wchar_t* value;    // null: not set
        const wchar_t* expected; // null: the known folder
    };
    const Case cases[] = {
        {L"D:\\Profiles\\user\\AppData\\Local", L"D:\\Profiles\\user\\AppData\\Local"},
        {L"\\\\server\\profiles\\user", L"\\\\server\\profiles\\user"},
        {nullptr, nullptr},
        {L"", nullptr},
        {L"AppData\\Local", nullptr},
        {L"C:", nullptr},
        {L"\\AppData", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.value ? std::wstring(c.value) : std::wstring(L"(not set)")));
        ASSERT_TRUE(::SetEnvironmentVariableW(kVariable, c.value) || c.value == nullptr);
        EXPECT_EQ(afx::ProfileFolder(kVariable, FOLDERID_LocalAppData), c.expected ? CString(c.expected) : strKnown);
    }
    ::SetEnvironmentVariableW(kVariable, nullptr);
}
