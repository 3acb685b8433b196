// The program's entry for -municode GUI builds. A program compiles this file
// in itself: from a library the linker would not take it, as the C run time
// asks for wWinMain only after the libraries have been searched.
#include "afx/WinApp.h"

extern "C" int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, lpCmdLine, nCmdShow);
}
