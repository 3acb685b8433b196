// ProbeLibrary.dll: a library that does nothing when loaded. Tests copy it into
// folders under names of their own and look at where a search loaded it from.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
