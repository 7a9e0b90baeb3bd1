#!/bin/sh
# The viewer on a virtual X server that goes away under it: it ends with status 1 and a word
# on why, not with a crash. It runs as nobody where it can (so that it starts no helper beside
# the other tests' own); skipped (77) without a virtual X server or a user to run it as.
#
#   lost_display.sh VIEWER
viewer=$1
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null || exit 77
run=""
if [ "$(id -u)" = 0 ]; then
  as_nobody="setpriv --reuid=65534 --regid=65534 --clear-groups"
  $as_nobody test -x "$viewer" || exit 77
  run=$as_nobody
fi
work=$(mktemp -d)
chmod 755 "$work"
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
read -r number <"$work/display"
cleanup() { kill "$server" 2>/dev/null; [ -n "${viewer_pid:-}" ] && kill -9 "$viewer_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
# On X itself, whatever platform the test suite set for its offscreen windows.
DISPLAY=:$number QT_QPA_PLATFORM=xcb HOME=$work XDG_RUNTIME_DIR=$work $run "$viewer" >"$work/out" 2>&1 &
viewer_pid=$!
# Up once it has a window (the main one, or its question about incomplete information).
shown=0
for _ in $(seq 300); do
  if DISPLAY=:$number xwininfo -root -children 2>/dev/null | grep -q '"Vantorel\|"NT Vantorel'; then
    shown=1
    break
  fi
  sleep 0.1
done
[ "$shown" = 1 ] || { echo "the viewer showed no window"; cat "$work/out"; exit 1; }
kill "$server"
wait "$viewer_pid"
status=$?
viewer_pid=""
if [ "$status" -ne 1 ] || ! grep -q "the display went away" "$work/out"; then
  echo "the viewer ended with status $status when its display went away:"
  cat "$work/out"
  exit 1
fi
echo "the viewer ended with status 1 when its display went away"
