#!/usr/bin/env bash
# check_imports.sh: the Windows executable imports only KERNEL32, USER32, GDI32, comdlg32 and
# the C runtime (msvcrt). Usage: check_imports.sh vitrane2.exe
set -euo pipefail
exe=${1:?executable}
allowed="kernel32.dll user32.dll gdi32.dll comdlg32.dll msvcrt.dll"
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}')
[ -n "$imports" ] || { echo "FAIL: no imports found in $exe" >&2; exit 1; }
bad=0
for dll in $imports; do
    case " $allowed " in
    *" $dll "*) ;;
    *) echo "FAIL: $exe imports $dll" >&2; bad=1 ;;
    esac
done
[ $bad -eq 0 ] && echo "imports: $(echo $imports | tr '\n' ' ')- all allowed"
exit $bad
