#!/bin/sh
# A person at the monitor's process list on a virtual X display: a click on
# the drop-down button opens the list as a window of its own below the
# field; Down twice and Enter choose another process (the field changes)
# and close it; F4 opens it again and Esc closes it, the field unchanged;
# a press on the frame outside the open list closes it, and so does one on
# the screen beside the program's windows. Screenshots of each step go to
# OUTDIR.
# Usage: process_list_on_display.sh MSGMON OUTDIR
set -u
msgmon=$1
out=$2
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
on_xvfb "$0" "$@"

own_out_folder
mkdir -p "$out/home" "$out/config"
log=$out/msgmon.log
pid=

cd "$out"
HOME=$out/home ORX_CONFIG_DIR=$out/config QT_QPA_PLATFORM=xcb "$msgmon" >"$log" 2>&1 &
pid=$!
await 100 listed "Window Message Monitor" || fail "no window Window Message Monitor"
main=$(window "Window Message Monitor")
sleep 0.5
shot 01-monitor
eval "$(geometry_shell "$main")"
wx=$X wy=$Y
# The field, 392 wide and one row high (the rest of the 62 pixels the box
# is given is its list's), spans the client below the prompt; its drop-down
# button is its right end.
button_x=$((wx + 393)) button_y=$((wy + 78))
field() { import -window root -crop 360x14+$((wx + 14))+$((wy + 71)) "$out/$1.png"; }
field 02-field-before

xdotool mousemove $button_x $button_y click 1
await 50 menu_open || fail "a click on the drop-down button opened no list"
set -- $(menu_place)
[ "$1" -ge "$wx" ] && [ "$2" -gt "$button_y" ] || fail "the list is not below the field: $*"
shot 03-list-open
xdotool key Down Down Return
await 50 no_menu || fail "Enter left the list open"
sleep 0.3
field 04-field-chosen
same_but_caret "$out/02-field-before.png" "$out/04-field-chosen.png" &&
  fail "Down, Down and Enter did not change the field"
shot 04-chosen

xdotool windowfocus --sync "$main" key F4
await 50 menu_open || fail "F4 opened no list"
xdotool key Down Escape
await 50 no_menu || fail "Esc left the list open"
sleep 0.3
field 05-field-after-escape
same_but_caret "$out/04-field-chosen.png" "$out/05-field-after-escape.png" ||
  fail "Esc changed the field"
listed "Window Message Monitor" || fail "Esc closed the monitor"

xdotool mousemove $button_x $button_y click 1
await 50 menu_open || fail "the second click opened no list"
# Below the prompt, left of the field's end: the frame, not the list.
xdotool mousemove $((wx + 100)) $((wy + 45)) click 1
await 50 no_menu || fail "a press outside the list left it open"
shot 06-closed-by-press
# A press on the screen beside every window of the program closes it too.
xdotool mousemove $button_x $button_y click 1
await 50 menu_open || fail "the third click opened no list"
xdotool mousemove 900 700 click 1
await 50 no_menu || fail "a press beside the program's windows left the list open"
listed "Window Message Monitor" || fail "the monitor went"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed; screenshots in $run_place/last"
