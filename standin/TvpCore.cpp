// TvpCore.dll of the stand-in: a library TvpAcs.dll loads by its bare name
// when a connection opens, as the recorder's access library loads its own.
#include "Helpers.h"

DWORD TvpCoreMark()
{
    return standin::kTvpCoreMark;
}
