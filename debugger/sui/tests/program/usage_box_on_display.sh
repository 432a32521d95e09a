#!/bin/sh
# dbgui -? on a virtual X display: the usage box "Information" is a
# top-level window of its own and the program waits until its OK button is
# clicked (xdotool), then ends with 0; the modal log has the box answered
# OK. Screenshots of each step go to OUTDIR.
# Usage: usage_box_on_display.sh DBGUI FAKE_TOOLKIT_DIR PRESENTER_TEST_DIR OUTDIR
set -u
dbgui=$1
fake=$2
steps=$3
out=$4
. "$steps/display_steps.sh"
on_xvfb "$0" "$@"

own_out_folder
mkdir -p "$out/config"
log=$out/boxes.log
: >"$log"
pid=

QT_QPA_PLATFORM=xcb LD_LIBRARY_PATH=$fake TKUIFAKE_LOG=$out/tk.log TKUIFAKE_SCRIPT=/dev/null \
  ORX_MODAL_LOG=$log ORX_CONFIG_DIR=$out/config "$dbgui" -? 2>"$out/stderr.txt" &
pid=$!
box=$(window Information)
[ -n "$box" ] || fail "no box Information on the display"
listed Information || fail "the box is not a top-level window"
shot 01-usage-box
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "dbgui ended without a click"
grep -q "^box" "$log" && fail "the box was answered without a click"
# OK: one button 75 by 23, centred at the bottom with a margin of 12.
eval "$(geometry_shell "$box")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 23)) click 1
wait "$pid"
status=$?
shot 02-after-ok
[ $status -eq 0 ] || fail "dbgui ended with $status"
grep -q "^box	0x0	0x40	1	Information	dbgui \[options\]" "$log" ||
  fail "the modal log has no usage box answered OK"
listed Information && fail "the box is still shown"
echo "passed; screenshots in $run_place/last"
