#!/bin/sh
# A person monitors a program with msgmon on a virtual X display, by keys:
# the image converter runs; in msgmon's process box (which has the focus)
# the letters "imgc" choose it, and Alt+F, Enter (File > Monitor) open the
# message queue window; clicks in the converter then show there as lines
# whose message and class names are whole ("WM_LBUTTONDOWN", the
# converter's main window class "Convert"), read from the queue window's
# tree (dumped by the window core's input script while Options > Font... is
# open) and seen in the screenshots.
# monitor_road_on_display.sh MSGMON IMGCONV STEPS_DIR OUT
set -u
msgmon=$1 imgconv=$2 steps=$3 out=$4
. "$steps/display_steps.sh"
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/work" "$out/config" "$out/home"
log=$out/msgmon.log
space="${ORX_OBJECT_NAMESPACE:-orx}-msgmon-road-$$"
title="Window Message Monitor"
converter="Resource Image Conversion Utility"

(cd "$out/work" && exec env -u LANG -u LC_ALL HOME="$out/home" ORX_CONFIG_DIR="$out/config" \
  ORX_OBJECT_NAMESPACE="$space" QT_QPA_PLATFORM=xcb "$imgconv") >"$out/imgconv.log" 2>&1 &
# The subshell and env exec the converter: it keeps the subshell's number.
converter_pid=$!
shown=$(window "$converter") || true
[ -n "$shown" ] || fail "no window \"$converter\""

cat >"$out/msgmon.script" <<EOF
wait "$title" 60
dump "$title" 01_listed.txt
wait "Message Queue" 60
dump "$title" 02_chosen.txt
wait "Font" 60
dump "Message Queue" 04_queue.txt
EOF
(cd "$out/work" && exec env -u LANG -u LC_ALL HOME="$out/home" ORX_CONFIG_DIR="$out/config" \
  ORX_OBJECT_NAMESPACE="$space" QT_QPA_PLATFORM=xcb ORX_INPUT_SCRIPT="$out/msgmon.script" \
  "$msgmon") >"$log" 2>&1 &
pid=$!
main=$(window "$title") || true
[ -n "$main" ] || fail "no window \"$title\""
managed || xdotool windowfocus --sync "$main"
await 50 has_focus "$main" || fail "msgmon's window has not the focus"
shot 01_started

# Letters typed in the process box choose the program they begin; other
# converters of the machine (another run's) may come first, and Down steps
# over them to this one, as a person does.
await 100 test -s "$out/01_listed.txt" || fail "the window core wrote no dump of the process box"
grep -q "item \"imgconv ($converter_pid)\"" "$out/01_listed.txt" ||
  fail "the process box does not list imgconv ($converter_pid)"
before=$(grep -o 'item "imgconv ([0-9]*)"' "$out/01_listed.txt" |
  sed -n "/($converter_pid)/q;p" | wc -l)
xdotool type --delay 50 imgc
[ "$before" = 0 ] || xdotool key --delay 50 $(yes Down | head -n "$before")
xdotool key alt+f
await 50 menu_open || fail "Alt+F opened no pull-down"
shot 02_file_menu
xdotool key Return
queue=$(window "Message Queue") || true
[ -n "$queue" ] || fail "File > Monitor opened no window \"Message Queue\""
await 100 test -s "$out/02_chosen.txt" || fail "the window core wrote no dump of msgmon's window"
grep -q "text=\"imgconv ($converter_pid)\"" "$out/02_chosen.txt" ||
  fail "typing imgc did not choose imgconv ($converter_pid): $(grep IComboBox "$out/02_chosen.txt")"
# The queue window beside the converter, wide enough for the columns.
xdotool windowmove --sync "$queue" 0 400 windowsize --sync "$queue" 1000 360
sleep 0.5
shot 03_queue

# Presses in the converter's window are its messages.
set -- $(geometry_of "\"$converter\"")
# Below msgmon's window, which lies over the converter's.
cx=$(($3 + 300)) cy=$(($4 + 320))
xdotool mousemove $cx $cy click 1 mousemove $((cx + 40)) $((cy + 20)) click 1
# Options > Font... of the queue window, by its keys: the dump is taken
# while its dialog is open.
# A click on the queue window's empty rows gives it the focus.
set -- $(geometry_of "\"Message Queue\"")
xdotool mousemove $(($3 + $1 - 100)) $(($4 + $2 - 60)) click 1
await 50 has_focus "$queue" || fail "the queue window has not the focus"
xdotool key alt+o
await 50 menu_open || fail "Alt+O opened no pull-down in the queue window"
xdotool key f
font=$(window "Font") || true
[ -n "$font" ] || fail "Options > Font... showed no window \"Font\""
await 100 test -s "$out/04_queue.txt" || fail "the window core wrote no dump of the queue window"
xdotool key Escape
await 50 unlisted "Font" || fail "Esc did not leave the font dialog"
sleep 0.5
shot 05_lines

# Lines of the converter's main window (class Convert), whole names.
tab=$(printf '\t')
for name in WM_LBUTTONDOWN WM_LBUTTONUP; do
  grep -q "item \"Convert${tab}0x[0-9A-F]*${tab}${name}${tab}" "$out/04_queue.txt" ||
    fail "the queue window shows no line \"Convert ... $name\": $(grep item "$out/04_queue.txt")"
done
kill "$pid" 2>/dev/null
echo "passed; screenshots in $run_place/last"
