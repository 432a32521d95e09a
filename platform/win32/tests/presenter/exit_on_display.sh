#!/bin/sh
# A program that returns from main as soon as its windows are shown and
# painted ends with its own status, however far the display has come with
# their screen windows (a first drawing may come while the program exits),
# and leaves no window behind. Run many times, with one window and with
# three; a screenshot of the display after the last run in OUTDIR.
# Usage: exit_on_display.sh EXIT_DRIVER OUTDIR
set -u
driver=$1
out=$2
. "$(dirname "$0")/display_steps.sh"
on_xvfb "$0" "$@"

own_out_folder
log=$out/driver.log
pid=
: >"$log"
runs=0
for windows in 1 3 1 3 1 3 1 3 1 3 1 3 1 3 1 3 1 3 1 3 1 3 1 3 1 3 1 3 1 3; do
  runs=$((runs + 1))
  "$driver" "$windows" >"$out/run.log" 2>&1
  status=$?
  cat "$out/run.log" >>"$log"
  [ "$status" -eq 0 ] || fail "run $runs ($windows windows) ended with status $status, not 0"
  [ ! -s "$out/run.log" ] || fail "run $runs ($windows windows) printed: $(cat "$out/run.log")"
done
# Each program's windows went with it.
listed "Exit Driver" && fail "a window of an ended program is still on the display"
shot after-last-run
echo "PASS: $runs programs ended at once with status 0, no window left"
