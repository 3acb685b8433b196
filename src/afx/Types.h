// The Win32 base types the framework and the program are written in. On
// Windows they come from the platform's headers; the host build of the portable
// core gets equivalents of the same widths here. This is the one header that
// picks between the two.
#pragma once

#if defined(_WIN32)

#include <windows.h>

#else

#include <cstdint>

typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int32_t LONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int BOOL;
typedef unsigned int UINT;
typedef int32_t HRESULT;
typedef wchar_t WCHAR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCTSTR;
typedef wchar_t* LPTSTR;
typedef const char* LPCSTR;
typedef char* LPSTR;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define S_OK ((HRESULT)0)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)

#define CP_ACP 0
#define CP_UTF8 65001

#define MAX_PATH 260

#endif

// 64-bit seconds since 1970-01-01 00:00 UTC, as the C run time's 64-bit time
// functions count them.
typedef long long Time64;
