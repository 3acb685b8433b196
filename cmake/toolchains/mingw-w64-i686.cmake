# 32-bit Windows build: the program users install. mAgicTV5's libraries are
# 32-bit, so Yorvane.exe must be too. Its tests run under 32-bit Wine wherever
# the machine runs 32-bit programs (scripts/test).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)
set(YORVANE_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
