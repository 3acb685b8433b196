// Settings that the environment may give the program: for now the bounds of
// its waits, which tests shorten.
#pragma once

#include "afx/Types.h"

namespace afx
{

// The bound a test may shorten through an environment variable: its value in
// milliseconds when it holds a decimal number no greater than dwBound, else
// dwBound. Never longer than dwBound, so a stray variable cannot make a wait
// endless.
DWORD ShortenedBound(const wchar_t* pszVariable, DWORD dwBound);

} // namespace afx
