// What the stand-in's entry points answer. 0 is success, as in mAgicTV5; 5 is
// mAgicTV5's own answer for a station missing from the preset table. The other
// failure codes are the stand-in's, so that a test can tell its faults apart.
// What a listing call answers at the end of its list, or when busy, is a
// setting of the scene (State.h), not one of these: mAgicTV5 says only that it
// is not 0.
#pragma once

#include <windows.h>

namespace standin
{

constexpr DWORD kOk = 0;
constexpr DWORD kNoMore = 1;      // no such reservation or preset entry
constexpr DWORD kBadHandle = 2;   // the connection handle is not open
constexpr DWORD kBadArgument = 3; // a null pointer, or a text not terminated within its array
constexpr DWORD kStateError = 4;  // the state file cannot be read, is invalid, or cannot be written
constexpr DWORD kNotInTable = 5;  // the station has no entry in the preset table
constexpr DWORD kNoAnsiName = 6;  // a station name does not fit the caller's buffer in the ANSI code page
constexpr DWORD kNoWindow = 7;    // a window, or the thread that notifies, cannot be made
constexpr DWORD kCancelled = 8;   // the change window was cancelled
constexpr DWORD kNoHelper = 10;   // a helper library of the installation cannot be loaded
constexpr DWORD kInSentCall = 11; // called while the thread handles a message another thread sent

} // namespace standin
