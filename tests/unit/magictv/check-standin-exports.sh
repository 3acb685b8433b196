#!/usr/bin/env bash
# Checks the stand-in's export and import tables in both Windows builds:
# TvpAcs.dll and TvmCtl.dll export exactly mAgicTV5's named entry points, under
# their decorated names, and import nothing but system libraries (no MinGW
# run-time DLL) and, for TvmCtl.dll, its own helper TvmCore.dll.
#
# usage: check-standin-exports.sh OBJDUMP DLL_FOLDER [OBJDUMP DLL_FOLDER]...
set -uo pipefail

tvpacs_names='_TVP_Close@4
_TVP_GetAreaCode@12
_TVP_GetExternalPreset@12
_TVP_GetExternalPresetFromIndex@16
_TVP_GetFirstExternalInfo@12
_TVP_GetNextExternalInfo@12
_TVP_GetNumOfExternalPreset@8
_TVP_GetNumofEnableExternalInputs@8
_TVP_Open@8'
tvmctl_names='_TVM_Close@8
_TVM_DeleteReservation@8
_TVM_GetFirstReservation@12
_TVM_GetNextReservation@12
_TVM_ModifyReservation@12
_TVM_ModifyRunningReservation@16
_TVM_Open@8
_TVM_OpenModifyReservationDialog@12
_TVM_SetReservation@12
_TVM_StopReservation@12'
system_dlls=' kernel32.dll user32.dll gdi32.dll advapi32.dll msvcrt.dll comctl32.dll shell32.dll ole32.dll '

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

check_dll() {
  local objdump=$1 dll=$2 expected=$3 helpers=${4:-}
  if [ ! -f "$dll" ]; then
    fail "$dll is missing (build that build first)"
    return
  fi
  local dump
  if ! dump=$("$objdump" -p "$dll"); then
    fail "$objdump cannot read $dll"
    return
  fi
  # The named exports: the lines of the name pointer table.
  local names
  names=$(printf '%s\n' "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] \(.*\)$/\1/p' | LC_ALL=C sort)
  if [ "$names" != "$(printf '%s\n' "$expected" | LC_ALL=C sort)" ]; then
    fail "$dll exports other names than expected:"
    diff <(printf '%s\n' "$expected" | LC_ALL=C sort) <(printf '%s\n' "$names") | sed 's/^/    /'
  fi
  local import
  while read -r import; do
    case "$system_dlls$helpers " in
    *" ${import,,} "*) ;;
    *) fail "$dll imports $import, which is no system library" ;;
    esac
  done < <(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p')
}

if [ $# -lt 2 ] || [ $(($# % 2)) -ne 0 ]; then
  echo "usage: $0 OBJDUMP DLL_FOLDER [OBJDUMP DLL_FOLDER]..." >&2
  exit 2
fi
while [ $# -gt 0 ]; do
  check_dll "$1" "$2/TvpAcs.dll" "$tvpacs_names"
  check_dll "$1" "$2/TvmCtl.dll" "$tvmctl_names" "tvmcore.dll"
  echo "checked $2"
  shift 2
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "export and import tables as expected"
