// The weekly repeat of a reservation, as mAgicTV5's record lays it out in
// dwContinue (magictv/VendorApi.h): the weekday mask in its low byte, the
// last date of the repeat above it.
#pragma once

#include "afx/Time.h"
#include "afx/Types.h"

namespace magictv
{

constexpr Time64 kDaySeconds = 86400;

// The repeat's last date, at its first second: from then on the repeat counts
// as ended. A date the calendar refuses raises CAtlException.
inline CTime RepeatLastDate(DWORD dwContinue)
{
    return CTime(static_cast<int>((dwContinue >> 8) & 0xFF) + 1970, static_cast<int>((dwContinue >> 16) & 0xFF),
                 static_cast<int>(dwContinue >> 24), 0, 0, 0);
}

} // namespace magictv
