#include "afx/Centring.h"

#include <algorithm>

namespace afx
{

namespace
{

long long OverlapArea(const RECT& a, const RECT& b)
{
    const long long cx = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long cy = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return cx > 0 && cy > 0 ? cx * cy : 0;
}

// The square of the distance between two rectangles; 0 when they touch.
long long Distance2(const RECT& a, const RECT& b)
{
    const long long dx = std::max({0L, static_cast<long>(b.left - a.right), static_cast<long>(a.left - b.right)});
    const long long dy = std::max({0L, static_cast<long>(b.top - a.bottom), static_cast<long>(a.top - b.bottom)});
    return dx * dx + dy * dy;
}

// The monitor that holds most of the rectangle; when none holds any of it,
// the nearest one. The first of equals (the system lists the primary first).
const MonitorArea& MonitorOf(const std::vector<MonitorArea>& monitors, const RECT& rect)
{
    const MonitorArea* pBest = &monitors.front();
    long long bestArea = -1;
    for (const MonitorArea& monitor : monitors)
    {
        const long long area = OverlapArea(monitor.rcMonitor, rect);
        if (area > bestArea)
        {
            bestArea = area;
            pBest = &monitor;
        }
    }
    if (bestArea > 0)
    {
        return *pBest;
    }
    long long bestDistance = -1;
    for (const MonitorArea& monitor : monitors)
    {
        const long long distance = Distance2(monitor.rcMonitor, rect);
        if (bestDistance < 0 || distance < bestDistance)
        {
            bestDistance = distance;
            pBest = &monitor;
        }
    }
    return *pBest;
}

} // namespace

POINT CentredPosition(const CentringLayout& layout)
{
    const RECT rcCursor = {layout.ptCursor.x, layout.ptCursor.y, layout.ptCursor.x + 1, layout.ptCursor.y + 1};
    // A hidden owner counts as none: a start with a file runs its import
    // inside a main dialog that is never shown, and stands where it was made.
    const bool bOwnerCounts = layout.owner == OwnerState::Shown || layout.owner == OwnerState::Minimised;
    const RECT& work = MonitorOf(layout.monitors, bOwnerCounts ? layout.rcOwner : rcCursor).rcWork;
    const RECT& around = layout.owner == OwnerState::Shown ? layout.rcOwner : work;

    LONG left = around.left + (around.right - around.left - layout.size.cx) / 2;
    LONG top = around.top + (around.bottom - around.top - layout.size.cy) / 2;
    left = std::max(work.left, std::min(left, work.right - layout.size.cx));
    top = std::max(work.top, std::min(top, work.bottom - layout.size.cy));
    return POINT{left, top};
}

} // namespace afx
