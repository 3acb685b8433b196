# Fails when code outside the framework layer releases a system handle by hand
# (a library, a kernel object, a registry key, a file search): the owners of
# afx/Handles.h release them, on every way out of a function, and everything
# else, the stand-in's libraries included, holds its handles in them.
# Run with -DSOURCE_DIR=<the source tree>.
file(GLOB_RECURSE sources
  ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h
  ${SOURCE_DIR}/standin/*.cpp ${SOURCE_DIR}/standin/*.h)
set(found "")
foreach(source IN LISTS sources)
  if(source MATCHES "/src/afx/")
    continue()
  endif()
  file(STRINGS ${source} lines REGEX "(FreeLibrary|CloseHandle|RegCloseKey|FindClose)[ \t]*\\(")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    string(APPEND found "  ${name}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "handles released by hand outside src/afx:\n${found}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources checked: every handle outside src/afx is released by its owner")
