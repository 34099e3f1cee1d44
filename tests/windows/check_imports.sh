#!/usr/bin/env bash
# Passes when a Windows program imports only Windows' own DLLs (and the C runtime that comes
# with Windows), so that it starts from a folder holding nothing but itself.
# Usage: check_imports.sh OBJDUMP PROGRAM.exe
set -euo pipefail
objdump=$1
program=$2

# KERNEL32 ... ADVAPI32: what SDL and the game call; msvcrt: the C runtime mingw-w64 links to.
allowed=" kernel32.dll user32.dll gdi32.dll winmm.dll imm32.dll ole32.dll oleaut32.dll version.dll \
setupapi.dll shell32.dll advapi32.dll msvcrt.dll "

imports=$("$objdump" -p "$program" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
if [ -z "$imports" ]; then
  echo "$program: no imported DLLs found in '$objdump -p' (not a Windows program?)"
  exit 1
fi
foreign=()
for dll in $imports; do
  case "$allowed" in
    *" $dll "*) ;;
    *) foreign+=("$dll") ;;
  esac
done
echo "$program imports:" $imports
if [ ${#foreign[@]} -gt 0 ]; then
  echo "$program imports DLLs that Windows does not have: ${foreign[*]}"
  exit 1
fi
