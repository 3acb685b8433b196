#!/usr/bin/env bash
# Checks that Yorvane.exe exports the family's classes in both Windows builds,
# so that the sibling tools can call their methods: one public and, where the
# class has them, one private method of each (and every way of reading
# mAgicTV5's reservations that the tools use), read from the export table and
# demangled.
#
# usage: check-family-exports.sh CXXFILT OBJDUMP EXE [OBJDUMP EXE]...
set -uo pipefail

expected='CmAgicTV::Open(HWND__*, unsigned int)
CmAgicTV::GetReserveList()
CmAgicTV::FindReserve(PROGRAMINFO*)
CmAgicTV::_GetExSchedule(RESERVEINFO*)
CmAgicTV::_GetFirstReservation(unsigned long*, RESERVEINFO*)
CmAgicTV::_GetNextReservation(unsigned long*, RESERVEINFO*)
CmAgicTV::_FindReservation(RESERVEINFO*)
CmAgicTV::_FindReservation(unsigned long, RESERVEINFO*)
CMoji::SplitCSV(CString&)
CMoji::SjisToUnicode(char const*)
CTollam::GetDatasFolder()
CTollam::_GetFolders(wchar_t const*)
PROGRAMINFO::PROGRAMINFO()
PROGRAMINFO::operator=(PROGRAMINFO const&)
KEYWORDINFO::KEYWORDINFO()
KEYWORDINFO::operator=(KEYWORDINFO const&)'

if [ $# -lt 3 ] || [ $((($# - 1) % 2)) -ne 0 ]; then
  echo "usage: $0 CXXFILT OBJDUMP EXE [OBJDUMP EXE]..." >&2
  exit 2
fi
cxxfilt=$1
shift

failures=0
while [ $# -gt 0 ]; do
  objdump=$1 exe=$2
  shift 2
  if [ ! -f "$exe" ]; then
    echo "FAIL: $exe is missing (build that build first)"
    failures=$((failures + 1))
    continue
  fi
  if ! dump=$("$objdump" -p "$exe"); then
    echo "FAIL: $objdump cannot read $exe"
    failures=$((failures + 1))
    continue
  fi
  # The named exports, demangled (the 32-bit build's names carry no extra
  # underscore in the export table, so one demangler serves both).
  exports=$(printf '%s\n' "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] \(.*\)$/\1/p' | "$cxxfilt")
  while IFS= read -r name; do
    if ! grep -qxF -- "$name" <<<"$exports"; then
      echo "FAIL: $exe does not export $name"
      failures=$((failures + 1))
    fi
  done <<<"$expected"
  echo "checked $exe ($(wc -l <<<"$exports") exports)"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the family's classes are exported"
