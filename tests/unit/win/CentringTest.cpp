#include "afx/Centring.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A primary monitor with the task bar at its foot, one of another size to its
// right, and one to its left that reaches above it (negative coordinates).
const afx::MonitorArea kPrimary = {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
const afx::MonitorArea kRight = {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}};
const afx::MonitorArea kLeft = {{-1280, -200, 0, 824}, {-1280, -200, 0, 784}};

constexpr SIZE kDialog = {400, 300};
// Where a hidden main dialog stands: at the origin, on the primary monitor.
constexpr RECT kHiddenAtOrigin = {0, 0, 342, 174};
constexpr RECT kOwnerOnTheRight = {2000, 100, 2600, 600};

} // namespace

// The layouts of two and three monitors a test desktop of one cannot show.
TEST(CentringTest, CentresWhereTheUserIsAndInsideOneWorkArea)
{
    struct Case
    {
        const char* name;
        std::vector<afx::MonitorArea> monitors;
        afx::OwnerState owner;
        RECT rcOwner;
        POINT cursor;
        SIZE size;
        POINT want;
    } cases[] = {
        {"no owner: the cursor's monitor",
         {kPrimary, kRight},
         afx::OwnerState::None,
         {},
         {2500, 500},
         kDialog,
         {2360, 362}},
        // A start with a file: the dialogs of the import are owned by the
        // main dialog, which is never shown.
        {"a hidden owner counts as none",
         {kPrimary, kRight},
         afx::OwnerState::Hidden,
         kHiddenAtOrigin,
         {2500, 500},
         kDialog,
         {2360, 362}},
        {"a hidden owner, the cursor left of and above the primary",
         {kPrimary, kRight, kLeft},
         afx::OwnerState::Hidden,
         kHiddenAtOrigin,
         {-600, -100},
         kDialog,
         {-840, 142}},
        {"a shown owner on another monitor than the cursor",
         {kPrimary, kRight},
         afx::OwnerState::Shown,
         kOwnerOnTheRight,
         {100, 100},
         kDialog,
         {2100, 200}},
        {"a shown owner across two monitors: the one with most of it, inside its work area",
         {kPrimary, kRight},
         afx::OwnerState::Shown,
         {1500, 400, 2100, 800},
         {100, 100},
         kDialog,
         {1520, 450}},
        {"a minimised owner: the work area of the monitor where it was",
         {kPrimary, kRight},
         afx::OwnerState::Minimised,
         kOwnerOnTheRight,
         {100, 100},
         kDialog,
         {2360, 362}},
        {"the cursor off every monitor: the nearest",
         {kPrimary, kRight},
         afx::OwnerState::None,
         {},
         {2500, 1060},
         kDialog,
         {2360, 362}},
        {"larger than the work area: its corner at the work area's",
         {kPrimary, kRight},
         afx::OwnerState::Shown,
         kOwnerOnTheRight,
         {100, 100},
         {1400, 1100},
         {1920, 0}},
        {"above the task bar",
         {kPrimary},
         afx::OwnerState::Shown,
         {1400, 900, 1800, 1070},
         {100, 100},
         kDialog,
         {1400, 740}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const afx::CentringLayout layout = {c.size, c.owner, c.rcOwner, c.cursor, c.monitors};
        const POINT got = afx::CentredPosition(layout);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
    }
}
