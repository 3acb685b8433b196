// The C run time's 64-bit local-time functions, one twin per platform. Both
// twins accept only what the Windows run time accepts: times from 1970-01-01
// 00:00 UTC to the end of the year 3000 UTC.
#pragma once

#include "afx/Types.h"

#include <ctime>

namespace afx
{

constexpr Time64 kMinTime64 = 0;
constexpr Time64 kMaxTime64 = 32535215999LL; // 3000-12-31 23:59:59 UTC

// Local fields to seconds (tm_isdst as given; -1 lets the run time decide).
// False when the run time refuses the date.
bool MakeTime64(struct tm* fields, Time64* result);

// Seconds to local fields. False when the run time cannot convert the time.
bool LocalTime64(Time64 time, struct tm* fields);

// The system clock.
Time64 SystemTime64();

} // namespace afx
