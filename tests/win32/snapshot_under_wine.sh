#!/bin/sh
# The cross-built snapshot command on Wine's own processes: it lists them, itself among them,
# and the DLLs they use, ntdll.dll and kernel32.dll among them; every command exits 0.
# Usage: snapshot_under_wine.sh EMULATOR... vantorel-snapshot.exe
set -e
[ $# -ge 1 ] || { echo "usage: $0 EMULATOR... vantorel-snapshot.exe" >&2; exit 2; }
out=$("$@" processes)
rows=$(printf '%s\n' "$out" | tail -n +2 | wc -l)
printf '%s\n' "$out" | grep -q '	vantorel-snapshot\.exe	' || {
  echo "processes does not list vantorel-snapshot.exe itself:" >&2
  printf '%s\n' "$out" >&2
  exit 1
}
[ "$rows" -ge 3 ] || { echo "processes lists only $rows processes" >&2; exit 1; }
dlls=$("$@" dlls)
for dll in ntdll.dll kernel32.dll; do
  printf '%s\n' "$dlls" | grep -qi "^$dll	" || {
    echo "dlls does not list $dll:" >&2
    printf '%s\n' "$dlls" | head -20 >&2
    exit 1
  }
done
echo "vantorel-snapshot.exe: $rows processes; ntdll.dll and kernel32.dll in use"
