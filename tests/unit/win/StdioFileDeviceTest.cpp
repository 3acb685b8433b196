#include "afx/StdioFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

// Any program on the desktop can hand over a path. Only a file on disk is
// opened: a pipe (whose server could answer with text of its choosing, or
// nothing, ever) and a device are refused at once.
TEST(StdioFileDeviceTest, OpensFilesOnDiskOnly)
{
    const std::wstring pipe = L"\\\\.\\pipe\\yorvane-unit-" + std::to_wstring(::GetCurrentProcessId());
    HANDLE server =
        ::CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    // Hands whoever connects an iEPG file's first line.
    std::thread serving(
        [server]
        {
            if (::ConnectNamedPipe(server, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED)
            {
                const char text[] = "Content-type: application/x-tv-program-digital-info; charset=shift_jis\r\n";
                DWORD written = 0;
                ::WriteFile(server, text, sizeof text - 1, &written, nullptr);
                ::FlushFileBuffers(server);
                ::DisconnectNamedPipe(server);
            }
        });

    CStdioFile file;
    EXPECT_FALSE(file.Open(pipe.c_str())) << "a pipe was opened as a file";
    // Whatever the open did, the server stops waiting for a client.
    ::CloseHandle(::CreateFileW(pipe.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    serving.join();
    ::CloseHandle(server);

    EXPECT_FALSE(file.Open(L"\\\\.\\NUL")) << "a device was opened as a file";

    TempDir dir;
    EXPECT_TRUE(file.Open(dir.Write("on disk.tvpid", "x").wstring().c_str()));
}
