/*
 * Runs the driver against a message box shown by this same program, a title that is never found,
 * and a short cmd.exe process.
 */
#include "driver/UiDriver.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

const wchar_t kTitle[] = L"UiDriverTest \u30C6\u30B9\u30C8";

} // namespace

TEST(UiDriverTest, ReadsAndAnswersAMessageBox)
{
    int answer = 0;
    // MessageBoxW blocks until it is answered, so it needs a thread of its own.
    std::thread owner(
        [&] { answer = ::MessageBoxW(nullptr, L"\u4E88\u7D04\u3057\u307E\u3059", kTitle, MB_ICONINFORMATION); });

    HWND box = ui::WaitForWindow(kTitle, 10000);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(ui::IsMessageBox(box));
    EXPECT_EQ(ui::MessageBoxText(box), L"\u4E88\u7D04\u3057\u307E\u3059");
    EXPECT_TRUE(ui::HasIcon(box));
    EXPECT_TRUE(ui::PressButton(box, IDOK));
    EXPECT_TRUE(ui::WaitForWindowGone(box, 10000));
    // The join makes the write to answer visible here.
    owner.join();
    EXPECT_EQ(answer, IDOK);
}

TEST(UiDriverTest, GivesUpAfterItsTimeBound)
{
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(ui::WaitForWindow(L"no window has this title", 200), nullptr);
    // The deadline is computed after start on the same clock, so at least 200 ms have passed.
    EXPECT_GE(::GetTickCount64() - start, 200u);
}

TEST(UiDriverTest, StartsAProgramAndReadsItsExitCode)
{
    ui::Process p;
    ASSERT_TRUE(p.Start(L"cmd.exe /c exit 3"));
    ASSERT_TRUE(p.WaitForExit(30000));
    // Before the exit this would read STILL_ACTIVE (259).
    EXPECT_EQ(p.ExitCode(), 3u);
}
