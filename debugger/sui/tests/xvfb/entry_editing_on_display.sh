#!/bin/sh
# A person edits the fields of dbgui's dialog Line breakpoint on a virtual X
# display: the first stop shows no box; Alt+B, L opens the dialog with
# the cursor's line in its field; Home, Shift+End and 15 replace it; Left,
# Delete and Backspace edit in the middle of a longer number typed over it
# (1234: Left Left Delete Backspace gives 14, then End, Backspace, 5 gives
# 15), which the window core's dump of the dialog shows; Enter sets the
# breakpoint and Run stops there, a second stop, with no box. Screenshots go to OUT.
# entry_editing_on_display.sh DBGUI PROGRAM OUT
set -u
dbgui=$1 program=$2 out=$3
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1280x800
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log

# The stop: the input script dumped the view once the status line ran and
# came back to Ready; no box came with it.
stopped_without_box() {
  await 600 test -s "$out/stopped.txt" || fail "no stop for the $1: $(tail -3 "$log")"
  ! listed "Debug engine" || fail "a message box at the $1: $(grep 'Debug engine' "$log")"
}

# The dialog's tree once its field reads 15.
cat >"$out/dump.script" <<'STEPS'
wait "Line breakpoint" 120
wait "Line breakpoint"/"15" 60
dump "Line breakpoint" dialog.txt
shown "Debug session control"/"Running..." 120
wait "Debug session control"/"Ready" 120
dump "Source*" stopped.txt
STEPS
cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/dump.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!

view='"Source: .*monitor_values.c'
wait_for "$view" || fail "no program view"
sleep 0.5
set -- $(geometry_of "$view")
vx=$3 vy=$4
xdotool mousemove $((vx + 400)) $((vy + 400)) click 1
xdotool keydown alt key b keyup alt
await 50 menu_open || fail "Alt+B opened no pull-down"
xdotool key l
wait_for '"Line breakpoint"' || fail "Alt+B, L opened no dialog Line breakpoint"
sleep 0.5
shot 01_opened
xdotool key Home shift+End
xdotool type 1234
sleep 0.3
shot 02_typed_1234
xdotool key Left Left Delete BackSpace End BackSpace
xdotool type 5
sleep 0.3
shot 03_edited_15
await 100 test -s "$out/dialog.txt" || fail "the window core wrote no dump of the dialog"
grep -q 'IEntryField id=16052 .* text="15" .* focus=1 .* selection=2-2' "$out/dialog.txt" ||
  fail "the line field does not read 15 with the caret at its end: $(grep IEntryField "$out/dialog.txt")"
xdotool key Return
await 50 unlisted "Line breakpoint" || fail "Enter left the dialog open"
xdotool keydown alt key r keyup alt
await 50 menu_open || fail "Alt+R opened no pull-down"
xdotool key r
stopped_without_box "stop at the breakpoint"
shot 04_stopped
grep -q 'item "execution line 15"' "$out/stopped.txt" ||
  fail "Run did not stop at the breakpoint: $(grep 'item "execution' "$out/stopped.txt")"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed"
exit 0
