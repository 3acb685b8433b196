// The stand-in's helper libraries, which give it the shape of an installed
// mAgicTV5: TvmCore.dll, which TvmCtl.dll imports, and TvpCore.dll, which
// TvpAcs.dll loads by its bare name when a connection opens. Both are found
// only in the folder of the library that wants them (or where the program's
// own search leads). Each answers one call with its mark.
#pragma once

#include <windows.h>

namespace standin
{

// The file TvpAcs.dll loads at TVP_Open, and the entry it calls there.
constexpr wchar_t kTvpCoreFile[] = L"TvpCore.dll";
constexpr char kTvpCoreEntry[] = "TvpCoreMark";
// What each helper's entry answers.
constexpr DWORD kTvpCoreMark = 0x54504330; // "TPC0"
constexpr DWORD kTvmCoreMark = 0x544D4330; // "TMC0"

} // namespace standin

// The entries are plain C calls, so that their exported names are undecorated
// in both Windows builds.
#ifdef STANDIN_BUILDING_HELPER
#define STANDIN_HELPER_ENTRY extern "C" __declspec(dllexport)
#else
#define STANDIN_HELPER_ENTRY extern "C" __declspec(dllimport)
#endif

// TvmCore.dll's entry, which TvmCtl.dll imports.
STANDIN_HELPER_ENTRY DWORD TvmCoreMark();
// TvpCore.dll's entry, which TvpAcs.dll looks up by name.
STANDIN_HELPER_ENTRY DWORD TvpCoreMark();
