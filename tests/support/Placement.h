// Where a window stands on the screen, for the tests of where dialogs open.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

// The work area of the monitor nearest the point.
inline RECT WorkAreaAt(POINT pt)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

// The work area of the monitor under the cursor.
inline RECT WorkAreaAtCursor()
{
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    return WorkAreaAt(cursor);
}

// The window's rectangle has the same margin on either side of it within the
// area, give or take the pixel an odd difference leaves.
inline testing::AssertionResult IsCentredOn(HWND hwnd, const RECT& area)
{
    RECT rect = {};
    if (!::GetWindowRect(hwnd, &rect))
    {
        return testing::AssertionFailure() << "no window";
    }
    const LONG dx = (rect.left - area.left) - (area.right - rect.right);
    const LONG dy = (rect.top - area.top) - (area.bottom - rect.bottom);
    if (std::labs(dx) <= 1 && std::labs(dy) <= 1)
    {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "window (" << rect.left << "," << rect.top << ")-(" << rect.right << ","
                                       << rect.bottom << ") is not centred on (" << area.left << "," << area.top
                                       << ")-(" << area.right << "," << area.bottom << ")";
}
