#!/bin/sh
# The cross-built snapshot command on Wine's own processes: it lists them, itself among them,
# the DLLs they use, ntdll.dll and kernel32.dll among them, and a process's modules with their
# addresses in eight hexadecimal digits (32-bit pointers); every command exits 0.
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
# Wine's service manager lives for the whole run.
pid=$(printf '%s\n' "$out" | awk -F '\t' '$4 == "services.exe" { print $1; exit }')
[ -n "$pid" ] || { echo "processes does not list services.exe" >&2; exit 1; }
modules=$("$@" modules "$pid")
count=$(printf '%s\n' "$modules" | tail -n +2 | wc -l)
[ "$count" -ge 2 ] || { echo "services.exe has only $count modules" >&2; exit 1; }
wrong=$(printf '%s\n' "$modules" | tail -n +2 |
  awk -F '\t' 'length($3) != 10 || $3 !~ /^0x[0-9a-f]+$/ || length($5) != 10 || $5 !~ /^0x[0-9a-f]+$/')
[ -z "$wrong" ] || { echo "addresses not in eight hexadecimal digits:" >&2; echo "$wrong" >&2; exit 1; }
echo "vantorel-snapshot.exe: $rows processes; ntdll.dll and kernel32.dll in use;" \
  "$count modules of services.exe at 8-digit addresses"
