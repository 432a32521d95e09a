#!/bin/sh
# A window program whose display goes ends at once, as Qt ends it (status 1),
# and ends cleanly: the presenter's thread, which ends the process then, does
# not wait for itself. The display is an X server of the script's own, which
# it ends.
# Usage: display_gone.sh DRIVER
set -u
driver=$1
command -v Xvfb >/dev/null 2>&1 || {
  echo "missing Xvfb (Debian package xvfb)"
  exit 1
}
out=$(mktemp -d)
server= pid=
trap 'kill $server $pid 2>/dev/null; rm -rf "$out"' EXIT
fail() {
  echo "FAILED: $*"
  echo "--- program output:"
  cat "$out/log" "$out/err"
  exit 1
}

# The server names its display once it listens.
Xvfb -displayfd 3 -screen 0 800x600x24 3>"$out/display" >"$out/server.log" 2>&1 &
server=$!
n=0
until [ -s "$out/display" ]; do
  n=$((n + 1))
  [ $n -gt 300 ] && fail "Xvfb did not start: $(cat "$out/server.log")"
  sleep 0.1
done

DISPLAY=:$(cat "$out/display") QT_QPA_PLATFORM=xcb "$driver" >"$out/log" 2>"$out/err" &
pid=$!
n=0
until grep -qx ready "$out/log"; do
  n=$((n + 1))
  [ $n -gt 300 ] && fail "the driver did not start"
  sleep 0.1
done

kill "$server"
wait "$server"
server=
n=0
while kill -0 "$pid" 2>/dev/null; do
  n=$((n + 1))
  [ $n -gt 100 ] && fail "the program outlived its display by 10 s"
  sleep 0.1
done
wait "$pid"
status=$?
pid=
[ $status -eq 1 ] || fail "the program ended with status $status, not 1"
grep -q "terminate called\|Aborted\|Segmentation" "$out/err" && fail "the program crashed at its end"
echo passed
