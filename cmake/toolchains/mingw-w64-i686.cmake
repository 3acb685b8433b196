# 32-bit Windows build: the program users install. mAgicTV5's libraries are
# 32-bit, so Yorvane.exe must be too. This machine cannot run 32-bit code, so
# this build is compiled, linked and inspected, never executed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)
set(YORVANE_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
