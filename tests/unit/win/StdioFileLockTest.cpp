#include "afx/StdioFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

// How a file is held while it is read, for how long, and what the reader gets.
struct HeldCase
{
    const char* name;
    DWORD share;        // the holder's sharing
    DWORD releaseAfter; // ms; INFINITE: held until the reader has given up
    bool opens;
};

} // namespace

// A file another program holds open is read when the holder shares reading (a
// scanner, an indexer, a browser), and waited for briefly when it shares
// nothing.
TEST(StdioFileLockTest, ReadsAFileThatAnotherProgramHolds)
{
    const HeldCase cases[] = {
        {"shared for reading", FILE_SHARE_READ, INFINITE, true},
        {"shared for everything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, INFINITE, true},
        {"unshared, let go soon", 0, 600, true},
        {"unshared for good", 0, INFINITE, false},
    };
    for (const HeldCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::wstring path = dir.Write("held.tvpid", "Content-type: x\r\n").wstring();
        HANDLE other =
            ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        std::thread holder(
            [&]
            {
                if (c.releaseAfter != INFINITE)
                {
                    ::Sleep(c.releaseAfter);
                    ::CloseHandle(other);
                }
            });

        CStdioFile f;
        const ULONGLONG started = ::GetTickCount64();
        const bool opened = f.Open(path.c_str());
        const ULONGLONG took = ::GetTickCount64() - started;
        holder.join();
        if (c.releaseAfter == INFINITE)
        {
            ::CloseHandle(other);
        }

        EXPECT_EQ(opened, c.opens);
        if (opened)
        {
            char text[8] = {};
            EXPECT_EQ(f.Read(text, 7), 7u);
            EXPECT_STREQ(text, "Content");
        }
        else
        {
            // About two seconds, then the reader gives up.
            EXPECT_GE(took, 1900u);
            EXPECT_LT(took, 4000u);
        }
        f.Close();
    }
}
