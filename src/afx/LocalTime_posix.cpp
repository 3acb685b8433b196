/*
 * Converts between UTC seconds and local calendar fields with mktime and localtime_r, within the
 * header's limits.
 */
#include "afx/LocalTime.h"

namespace afx
{

bool MakeTime64(struct tm* fields, Time64* result)
{
    const time_t t = mktime(fields);
    if (t == static_cast<time_t>(-1) || t < kMinTime64 || t > kMaxTime64)
    {
        return false;
    }
    *result = t;
    return true;
}

bool LocalTime64(Time64 time, struct tm* fields)
{
    // localtime_r would also take times before 1970, so the range is checked here.
    if (time < kMinTime64 || time > kMaxTime64)
    {
        return false;
    }
    const time_t t = static_cast<time_t>(time);
    return localtime_r(&t, fields) != nullptr;
}

Time64 SystemTime64()
{
    return static_cast<Time64>(time(nullptr));
}

} // namespace afx
