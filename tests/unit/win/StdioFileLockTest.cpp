#include "afx/StdioFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

// A file that another program holds open cannot be read: the reader opens it
// without sharing.
TEST(StdioFileLockTest, DoesNotOpenAFileHeldByAnotherProgram)
{
    TempDir dir;
    const std::wstring path = dir.Write("held.tvpid", "Content-type: x\r\n").wstring();
    HANDLE other = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);

    CStdioFile f;
    EXPECT_FALSE(f.Open(path.c_str()));
    ::CloseHandle(other);
    EXPECT_TRUE(f.Open(path.c_str()));
}
