/*
 * Converts between UTC seconds and local calendar fields with the run time's 64-bit functions,
 * within the header's limits.
 */
#include "afx/LocalTime.h"

#include <time.h>

namespace afx
{

bool MakeTime64(struct tm* fields, Time64* result)
{
    const __time64_t t = _mktime64(fields);
    // *result is left untouched when the date is refused.
    if (t == -1 || t < kMinTime64 || t > kMaxTime64)
    {
        return false;
    }
    *result = t;
    return true;
}

bool LocalTime64(Time64 time, struct tm* fields)
{
    if (time < kMinTime64 || time > kMaxTime64)
    {
        return false;
    }
    const __time64_t t = time;
    return _localtime64_s(fields, &t) == 0;
}

Time64 SystemTime64()
{
    return _time64(nullptr);
}

} // namespace afx
