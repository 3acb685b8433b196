# Included by CTest when it lists the tests (a test include file of each
# Windows GoogleTest program; tests/CMakeLists.txt writes the variables below):
# one CTest test per GoogleTest suite, run as one process under Wine.
#
# Starting a Windows program under Wine costs a good part of a second, under
# user-mode emulation more; started once per test, that cost was most of the
# test pass. A suite's tests share their fixture and run one after another in
# its process, as GoogleTest runs them anywhere; each still reports on its own
# in the test's output.
#
#   YORVANE_SUITES_PROGRAM   the test program
#   YORVANE_SUITES_EMULATOR  its launcher (the build's wine-run)
#   YORVANE_SUITES_PREFIX    the build's prefix of test names ("win32.")
#   YORVANE_SUITES_LIST      where the list of suites is kept between runs
#   YORVANE_SUITES_LOCK      the resource lock of its tests, or empty
#   YORVANE_SUITES_SESSION   the Wine session its tests run in: "second" for
#                            the second session of scripts/wine-session when
#                            the run has one, else the first
#   YORVANE_SUITES_DIR       the working folder of its tests
#   YORVANE_SUITES_LOCALES   suites run once more under other locales, as
#                            "<suite>@<locale>" items: Wine takes the
#                            program's ANSI code page from its locale (the
#                            launcher's YORVANE_TEST_LOCALE); the test is
#                            named "<suite>@<locale>"

# The program's suites, asked of the program when it is newer than the list.
# A suite whose name ends in Child holds what other tests' child processes
# do: it is no test of its own.
if(NOT EXISTS "${YORVANE_SUITES_LIST}" OR "${YORVANE_SUITES_PROGRAM}" IS_NEWER_THAN "${YORVANE_SUITES_LIST}")
  execute_process(
    COMMAND "${YORVANE_SUITES_EMULATOR}" "${YORVANE_SUITES_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${YORVANE_SUITES_DIR}"
    TIMEOUT 120
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${YORVANE_SUITES_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
  endif()
  string(REPLACE "\r" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  foreach(line IN LISTS lines)
    # A suite's line: its name and a dot, from the first column; its tests'
    # lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT suite MATCHES "Child$")
        list(APPEND suites "${suite}")
      endif()
    endif()
  endforeach()
  file(WRITE "${YORVANE_SUITES_LIST}" "set(suites \"${suites}\")\n")
endif()
include("${YORVANE_SUITES_LIST}")

# One CTest test: a suite run as one process, with `environment` added to
# what the session gives it.
function(yorvane_suite_test test suite environment)
  add_test("${test}" "${YORVANE_SUITES_EMULATOR}" "${YORVANE_SUITES_PROGRAM}" "--gtest_filter=${suite}.*")
  # A suite runs longer than one test: the pass's default bound (scripts/test
  # gives 600 s) is one test's. Where no earlier run tells how long each test
  # takes, the suites start before the quick tests of the host, so that those
  # fill in beside the suites that share the desktop, one at a time, and the
  # pass ends with them.
  set_tests_properties("${test}" PROPERTIES WORKING_DIRECTORY "${YORVANE_SUITES_DIR}" TIMEOUT 1500 COST 100)
  # The two sessions share no window, key or named object: a suite of the
  # second takes the lock of that session's desktop and runs beside those of
  # the first.
  set(lock "${YORVANE_SUITES_LOCK}")
  if(YORVANE_SUITES_SESSION STREQUAL "second" AND NOT "$ENV{YORVANE_SECOND_WINEPREFIX}" STREQUAL "")
    list(APPEND environment "WINEPREFIX=$ENV{YORVANE_SECOND_WINEPREFIX}" "DISPLAY=$ENV{YORVANE_SECOND_DISPLAY}")
    if(NOT lock STREQUAL "")
      set(lock "${lock}-second")
    endif()
  endif()
  if(environment)
    set_tests_properties("${test}" PROPERTIES ENVIRONMENT "${environment}")
  endif()
  if(NOT lock STREQUAL "")
    set_tests_properties("${test}" PROPERTIES RESOURCE_LOCK "${lock}")
  endif()
  # How the Windows tests run (native x86, emulated x86, x64) is the
  # machine's, not the build's: scripts/test names it in YORVANE_WINDOWS_RUN,
  # and CTest's label summary says it in one line.
  if(NOT "$ENV{YORVANE_WINDOWS_RUN}" STREQUAL "")
    set_tests_properties("${test}" PROPERTIES LABELS "$ENV{YORVANE_WINDOWS_RUN}")
  endif()
endfunction()

foreach(suite IN LISTS suites)
  yorvane_suite_test("${YORVANE_SUITES_PREFIX}${suite}" "${suite}" "")
  foreach(run IN LISTS YORVANE_SUITES_LOCALES)
    if(run MATCHES "^${suite}@(.+)$")
      yorvane_suite_test("${YORVANE_SUITES_PREFIX}${run}" "${suite}" "YORVANE_TEST_LOCALE=${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
