// Where a window is centred, as a function of the rectangles involved alone:
// the window's size, its owner and the owner's state, the cursor and the
// monitors' work areas. CWnd::CenterWindow reads them from the system; tests
// hand in layouts of several monitors that a test desktop cannot show.
#pragma once

#include "afx/Types.h"

#include <vector>

namespace afx
{

// One monitor, in virtual-screen coordinates: the whole of it and the part
// that windows may use (without the task bar).
struct MonitorArea
{
    RECT rcMonitor;
    RECT rcWork;
};

enum class OwnerState
{
    None,      // no owner
    Hidden,    // an owner that is not shown: where it stands means nothing
    Minimised, // its rectangle is where it was before it was minimised
    Shown,
};

struct CentringLayout
{
    SIZE size;                         // the window's
    OwnerState owner;                  // and, unless None, its rectangle:
    RECT rcOwner;                      //
    POINT ptCursor;                    //
    std::vector<MonitorArea> monitors; // at least one
};

// The top-left corner of the window: centred on a shown owner, else on the
// work area of the monitor that holds the owner (a minimised owner counts
// where it was), or, without an owner or with a hidden one, of the monitor
// under the cursor, where the user is; in every case kept inside that
// monitor's work area, with its top-left corner (its caption) inside it when
// the window is larger.
POINT CentredPosition(const CentringLayout& layout);

} // namespace afx
