// The decorated names of the 19 entry points, for the switches that name one.
#pragma once

#include "magictv/VendorApi.h"

#include <cstring>

namespace standin
{

// The match is exact, letter case and decoration included, and psz must not be null, since strcmp
// reads it at once.
inline bool IsEntryName(const char* psz)
{
    // A new entry point has to be added here by hand. ParseFailing asks this list about a "fail"
    // line, so a name left out would make the reader refuse a scene that uses it.
    static const char* const names[] = {
        tv::TvpOpen::Name,
        tv::TvpClose::Name,
        tv::TvpGetAreaCode::Name,
        tv::TvpGetNumofEnableExternalInputs::Name,
        tv::TvpGetNumOfExternalPreset::Name,
        tv::TvpGetFirstExternalInfo::Name,
        tv::TvpGetNextExternalInfo::Name,
        tv::TvpGetExternalPresetFromIndex::Name,
        tv::TvpGetExternalPreset::Name,
        tv::TvmOpen::Name,
        tv::TvmClose::Name,
        tv::TvmGetFirstReservation::Name,
        tv::TvmGetNextReservation::Name,
        tv::TvmSetReservation::Name,
        tv::TvmOpenModifyReservationDialog::Name,
        tv::TvmModifyReservation::Name,
        tv::TvmModifyRunningReservation::Name,
        tv::TvmStopReservation::Name,
        tv::TvmDeleteReservation::Name,
    };
    for (const char* name : names)
    {
        if (std::strcmp(name, psz) == 0)
        {
            return true;
        }
    }
    return false;
}

} // namespace standin
