// TvmCore.dll of the stand-in: a library TvmCtl.dll imports from its own
// folder, as the recorder's control library imports its own.
#include "Helpers.h"

DWORD TvmCoreMark()
{
    return standin::kTvmCoreMark;
}
