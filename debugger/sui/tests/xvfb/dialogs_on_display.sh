#!/bin/sh
# A person opens every dialog of dbgui's menus on a virtual X display, from
# the keyboard (Alt and the bar item's letter, then the item's letter or
# arrows), at the first stop of a program built with gcc -m32 -g: the window
# core's dump of each (written by the input script as the dialog shows) has
# a title and a text on every shown static text, button, radio button, check
# box and group box (but the two frames of the expression dialog, blank by
# design); Esc closes it. Then Ctrl+A, Ctrl+C in the line breakpoint
# dialog's field over a typed 4711 and Ctrl+V in the Find dialog's field
# copy the text from one dialog to the other. Screenshots go to OUT.
# dialogs_on_display.sh DBGUI PROGRAM OUT
set -u
dbgui=$1 program=$2 out=$3
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1280x800
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log

# The dialogs in the order they are opened: the dump's name, the dialog's
# title, the keys that open it from the program view.
cat >"$out/dialogs.txt" <<'LIST'
d2101|Modules|alt+f m
d2109|Locate entry|alt+f c
d2201|Find|alt+v f
d2203|Go to line|alt+v g
d2205|Source file name|alt+v Down Down Down Down Return
d2301|Line breakpoint|alt+b l
d2302|Entry breakpoint|alt+b e
d2303|Address breakpoint|alt+b a
d2304|Storage change breakpoint|alt+b s
d2305|Load breakpoint|alt+b o
d2401|Monitor Expression|alt+m e
d2621|Program view settings|alt+o d p
d2622|Monitor Options|alt+o d m
d2625|Exception handling|alt+o d e
d2631|Profile|alt+o r p
d2632|Profile directory|alt+o r d
d2805|Product Information|alt+h p
LIST

# The input script dumps each dialog once it shows, then waits for it to go;
# then the Find dialog once its field holds the pasted text.
{
  echo 'wait "Source*" 120'
  while IFS='|' read -r name title keys; do
    echo "wait \"$title\" 60"
    echo "dump \"$title\" $name.txt"
    echo "gone \"$title\" 60"
  done <"$out/dialogs.txt"
  echo 'wait "Line breakpoint" 60'
  echo 'wait "Line breakpoint"/"4711" 60'
  echo 'gone "Line breakpoint" 60'
  echo 'wait "Find" 60'
  echo 'wait "Find"/"4711" 60'
  echo 'dump "Find" pasted.txt'
  echo 'gone "Find" 60'
  echo 'wait "Attach to a process" 60'
  echo 'dump "Attach to a process" d2107.txt'
} >"$out/dump.script"

cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/dump.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!

view='"Source: .*monitor_values.c'
wait_for "$view" || fail "no program view"
sleep 0.5
! listed "Debug engine" || fail "a message box at the first stop"
set -- $(geometry_of "$view")
vx=$3 vy=$4

# KEYS from the program view: the first word with Alt held, the rest after.
press() {
  xdotool mousemove $((vx + 400)) $((vy + 300)) click 1
  sleep 0.2
  first=$1
  shift
  xdotool keydown alt key "${first#alt+}" keyup alt
  await 50 menu_open || fail "$first opened no pull-down"
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.1
  done
}

while IFS='|' read -r name title keys; do
  press $keys
  await 100 test -s "$out/$name.txt" || fail "$keys opened no dialog \"$title\""
  shot "$name"
  xdotool key Escape
  await 50 unlisted "$title" || fail "Esc left \"$title\" open"
done <"$out/dialogs.txt"

# The clipboard from one dialog's field to another's.
press alt+b l
wait_for '"Line breakpoint"' || fail "no dialog Line breakpoint"
sleep 0.3
xdotool key ctrl+a
xdotool type 4711
sleep 0.3
xdotool key ctrl+a ctrl+c
sleep 0.3
shot copied
xdotool key Escape
await 50 unlisted "Line breakpoint" || fail "Esc left the line breakpoint dialog open"
press alt+v f
wait_for '"Find"' || fail "no dialog Find"
sleep 0.3
xdotool key ctrl+a ctrl+v
await 100 test -s "$out/pasted.txt" || fail "the Find field never read 4711"
shot pasted
grep -q 'IEntryField id=16422 .* text="4711" ' "$out/pasted.txt" ||
  fail "Ctrl+V did not paste 4711: $(grep IEntryField "$out/pasted.txt")"
xdotool key Escape
await 50 unlisted "Find" || fail "Esc left the Find dialog open"

# The attach dialog, which has no modal loop, last.
press alt+f a
await 100 test -s "$out/d2107.txt" || fail "alt+f a opened no dialog \"Attach to a process\""
shot d2107

# Each dump: the dialog's title, and no labelled control without text.
for dump in d*.txt; do
  head -1 "$dump" | grep -q ' text="" ' && fail "$dump: the dialog has no title"
  blank=$(grep -E '^ +(IStaticText|IPushButton|IRadioButton|ICheckBox|I3StateCheckBox|IGroupBox) .* text="" visible=1' "$dump" |
    grep -vE 'IGroupBox id=(16203|16208) ')
  [ -z "$blank" ] || fail "$dump: controls without text: $blank"
done

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed"
exit 0
