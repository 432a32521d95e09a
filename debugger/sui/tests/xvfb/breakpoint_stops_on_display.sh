#!/bin/sh
# A line breakpoint in a loop, on a virtual X display, as a person runs to
# it: three presses of r stop three times at its line, each without a box
# (the window list holds no "Debug engine" at any stop), and the view shows
# the line each time, its info area telling the stop; the input script sets
# the breakpoint (Go to line, then the toggle) and dumps the view at each
# stop. A fourth r runs the program to its end, which no box tells: the
# session window's info area says it with the exit code, and the one dialog
# that asks, the start-up dialog for the next program, is transient for the
# session window (its owner); under a window manager a click on the session
# window's title leaves the dialog above it in the manager's stacking order.
# Escape cancels the dialog, which gives the keys back to the session
# window, and its File > Exit ends dbgui with status 0. Screenshots go to
# OUT.
# breakpoint_stops_on_display.sh DBGUI PROGRAM SOURCE OUT
set -u
dbgui=$1 program=$2 source=$3 out=$4
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/dbgui_steps.sh"
screen=1280x900
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log

line=$(grep -n 'the breakpoint' "$source" | head -1 | cut -d: -f1)
# The script sets the breakpoint and then, at each stop (the status line
# runs and comes back to Ready), dumps the view.
{
  breakpoint_steps "$line"
  for stop in 1 2 3; do
    cat <<STEPS
shown "Debug session control"/"Running..." 120
wait "Debug session control"/"Ready" 120
dump "Source*" stop$stop.txt
STEPS
  done
  cat <<STEPS
wait "Start the program" 120
dump "Debug session control" ended.txt
STEPS
} >"$out/stops.script"

cd "$out"
# The window core logs each box that opens (dbgui writes none of its own
# output on a display).
modal_log=$out/modal.log
: >"$modal_log"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb ORX_MODAL_LOG="$modal_log" \
  ORX_INPUT_SCRIPT="$out/stops.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!
wait_for '"Source: .*breakpoint_loop.c' || fail "no program view"
await 600 test -s "$out/breakpoint.txt" || fail "the script set no breakpoint"
grep -q "item \"breakpoint line $line\"" "$out/breakpoint.txt" ||
  fail "no breakpoint on line $line: $(grep 'item "breakpoint' "$out/breakpoint.txt")"
! listed "Debug engine" || fail "a message box before the run: $(cat "$log")"
view=$(xdotool search --name '^Source: .*breakpoint_loop.c' | head -1)
eval "$(geometry_shell "$view")"
vx=$X vy=$Y vw=$WIDTH vh=$HEIGHT
xdotool mousemove $((vx + vw / 2)) $((vy + vh - 8)) click 1
await 50 has_focus "$view" || fail "a click on the program view did not make it take the keys"
shot 01_breakpoint

# Three presses of r, nothing else: each stops at the line, with no box.
for stop in 1 2 3; do
  xdotool key r
  await 600 test -s "$out/stop$stop.txt" || fail "r number $stop did not stop: $(tail -3 "$log")"
  ! listed "Debug engine" || fail "a message box at stop $stop: $(grep 'Debug engine' "$log")"
  grep -q "item \"execution line $line\"" "$out/stop$stop.txt" ||
    fail "stop $stop is not at line $line: $(grep 'item "execution' "$out/stop$stop.txt")"
  grep -q "IInfoArea .*text=\"Breakpoint at line $line of breakpoint_loop.c.\"" "$out/stop$stop.txt" ||
    fail "the view does not tell stop $stop: $(grep IInfoArea "$out/stop$stop.txt")"
  shot "0$((stop + 1))_stop$stop"
  await 50 has_focus "$view" || fail "the view lost the keys at stop $stop"
done
! grep -q "^box" "$modal_log" || fail "a box was shown: $(grep '^box' "$modal_log")"

# The fourth runs to the end: no box, the start-up dialog belongs to the
# session window.
xdotool key r
start=$(window "Start the program" 60) || fail "no start-up dialog at the program's end: $(tail -3 "$log")"
session=$(window "Debug session control" 60) || fail "no session window"
sleep 0.5
shot 05_ended
! listed "Debug engine" || fail "a box at the program's end: $(grep 'Debug engine' "$log")"
is_transient_for "$start" "$session" ||
  fail "the start-up dialog is transient for '$(transient_for "$start")', not the session window $(printf '0x%x' "$session")"
await 100 test -s "$out/ended.txt" || fail "the script dumped no session window at the end"
grep -q 'IInfoArea .*text="The program has ended with exit code [0-9A-F]*."' "$out/ended.txt" ||
  fail "the session window does not tell the end: $(grep IInfoArea "$out/ended.txt")"
# The window manager's stacking, bottom first: whether A lies above B.
stacked_above() {
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  a=$(printf '0x%x' "$1") b=$(printf '0x%x' "$2") i=0 at_a=-1 at_b=-1
  for id in $order; do
    [ "$(printf '0x%x' "$id")" = "$a" ] && at_a=$i
    [ "$(printf '0x%x' "$id")" = "$b" ] && at_b=$i
    i=$((i + 1))
  done
  [ "$at_a" -gt "$at_b" ] && [ "$at_b" -ge 0 ]
}
if managed; then
  await 50 stacked_above "$start" "$session" || fail "the start-up dialog opened below the session window"
  # The manager's title bar, above the session window's screen window.
  eval "$(geometry_shell "$session")"
  top=$(xwininfo -id "$session" | awk '/Absolute upper-left Y:/ {print $4}')
  xdotool mousemove $((X + WIDTH / 2)) $((top - 10)) click 1
  sleep 0.5
  shot 06_title_clicked
  await 50 stacked_above "$start" "$session" ||
    fail "a click on the session window's title put it above its dialog: $(xprop -root _NET_CLIENT_LIST_STACKING)"
  # The keys back to the dialog: a click on its title.
  eval "$(geometry_shell "$start")"
  top=$(xwininfo -id "$start" | awk '/Absolute upper-left Y:/ {print $4}')
  xdotool mousemove $((X + WIDTH / 2)) $((top - 10)) click 1
else
  xdotool windowfocus --sync "$start"
fi
await 100 keys_still || true
[ "$(keys_window)" = "$(printf '0x%x' "$start")" ] || fail "the start-up dialog does not have the keys"
xdotool key Escape
await 100 unlisted "Start the program" || fail "Escape left the start-up dialog open"
# The keys are back with the session window, the dialog's owner.
await 100 keys_still || true
[ "$(keys_window)" = "$(printf '0x%x' "$session")" ] ||
  fail "the keys are with '$(xdotool getwindowname "$(keys_window)" 2>/dev/null)', not the session window"
xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down in the session window"
xdotool key x
program_ends "File > Exit"
! grep -q "^box" "$modal_log" || fail "boxes: $(grep '^box' "$modal_log")"
# dbgui's output is the program's alone (which the program writes run on
# its own): dbgui writes nothing of its own there.
[ "$(cat "$log")" = "$(qemu-i386 "$program")" ] ||
  fail "dbgui's output is not the program's alone: $(cat "$log")"
echo "passed"
exit 0
