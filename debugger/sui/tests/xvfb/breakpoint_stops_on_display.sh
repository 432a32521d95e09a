#!/bin/sh
# A line breakpoint in a loop, on a virtual X display, as a person runs to
# it: three presses of r stop three times at its line, each without a box
# (the window list holds no "Debug engine" at any stop), and the view shows
# the line each time; the input script sets the breakpoint (Go to line, then
# the toggle) and dumps the view at each stop. A fourth r runs the program
# to its end: the box that says so is transient for the view, where r was
# pressed, and under a window manager a click on the view's title leaves it
# above the view in the manager's stacking order. Return answers it, the
# start-up dialog for the next program is cancelled and dbgui ends with
# status 0. Screenshots go to OUT.
# breakpoint_stops_on_display.sh DBGUI PROGRAM SOURCE OUT
set -u
dbgui=$1 program=$2 source=$3 out=$4
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1280x900
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log

line=$(grep -n 'the breakpoint' "$source" | head -1 | cut -d: -f1)
# The script sets the breakpoint and then, at each stop (the status line
# runs and comes back to Ready), dumps the view.
{
  cat <<STEPS
wait "Debug session control"/"Ready" 120
wait "Source*" 120
command "Source*" 2203
wait "Go to line"
click "Go to line"/#16417
type $line
click "Go to line"/#16010
gone "Go to line"
command "Source*" 2307
wait "Debug session control"/"Ready"
dump "Source*" breakpoint.txt
STEPS
  for stop in 1 2 3; do
    cat <<STEPS
shown "Debug session control"/"Running..." 120
wait "Debug session control"/"Ready" 120
dump "Source*" stop$stop.txt
STEPS
  done
  cat <<STEPS
wait "Start the program" 120
command "Start the program" 2
gone "Start the program"
command "Debug session control" 1108
STEPS
} >"$out/stops.script"

cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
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
  shot "0$((stop + 1))_stop$stop"
  await 50 has_focus "$view" || fail "the view lost the keys at stop $stop"
done
! grep -q "Debug engine" "$log" || fail "a box was shown: $(grep 'Debug engine' "$log")"

# The fourth runs to the end: the engine's box belongs to the view.
xdotool key r
box=$(window "Debug engine" 60) || fail "no box at the program's end: $(tail -3 "$log")"
shot 05_ended
is_transient_for "$box" "$view" ||
  fail "the box is transient for '$(transient_for "$box")', not the view $(printf '0x%x' "$view")"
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
  await 50 stacked_above "$box" "$view" || fail "the box opened below the view"
  # The manager's title bar, above the view's screen window.
  top=$(xwininfo -id "$view" | awk '/Absolute upper-left Y:/ {print $4}')
  xdotool mousemove $((vx + vw / 2)) $((top - 10)) click 1
  sleep 0.5
  shot 06_title_clicked
  await 50 stacked_above "$box" "$view" ||
    fail "a click on the view's title put it above its box: $(xprop -root _NET_CLIENT_LIST_STACKING)"
fi
xdotool windowfocus "$box" 2>/dev/null
xdotool key Return
await 100 unlisted "Debug engine" || fail "Return left the box open"
await 300 ended || fail "dbgui did not end after the start-up dialog was cancelled"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "dbgui ended with status $status"
[ "$(grep -c '^Debug engine: ' "$log")" = 1 ] || fail "boxes: $(grep 'Debug engine' "$log")"
echo "passed"
exit 0
