#!/bin/sh
# What the locals monitor of dbgui shows, on a virtual X display, as a person
# gets there: the first stop shows no box; Alt+V, G and 15 in the dialog
# Go to line put the cursor on line 15 of monitor_values.c, Alt+R, L runs to
# it, a stop without a box; Alt+M, L opens the local variables. The
# window core dumps the monitor's tree (an input script that only waits and
# dumps): the bit fields read -3 and 17, the buffer "hello", the enumeration
# variable its enumerator's name; the first row has the keyboard cursor.
# The monitor's picture is compared with the
# reference pixel for pixel (ORX_SUI_REGENERATE=1 writes the reference
# instead). Screenshots of the screen go to OUT.
# monitor_values_on_display.sh DBGUI PROGRAM REFERENCE OUT
set -u
dbgui=$1 program=$2 reference=$3 out=$4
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

# The monitor's dump, written once it is shown and the session is ready.
cat >"$out/dump.script" <<'STEPS'
shown "Debug session control"/"Running..." 120
wait "Debug session control"/"Ready" 120
dump "Source*" stopped.txt
wait "Local Variables*" 120
wait "Debug session control"/"Ready"
dump "Local Variables*" locals.txt
STEPS
cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/dump.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!

view='"Source: .*monitor_values.c'
wait_for "$view" || fail "no program view"
sleep 0.5
! xwininfo -root -tree | grep -q '"Debug engine"' || fail "a message box at the first stop"
set -- $(geometry_of "$view")
vx=$3 vy=$4
# View's G runs "Go to line...": a dialog of its own over the view; 15 typed
# over its field's text and Enter put the cursor on line 15.
xdotool mousemove $((vx + 400)) $((vy + 400)) click 1
xdotool keydown alt key v keyup alt
await 50 menu_open || fail "Alt+V opened no pull-down"
xdotool key g
wait_for '"Go to line"' || fail "G opened no dialog Go to line"
sleep 0.3
xdotool type 15
xdotool key Return
await 50 unlisted "Go to line" || fail "Enter left the dialog Go to line open"
# Run's L runs "Run to location".
xdotool keydown alt key r keyup alt
await 50 menu_open || fail "Alt+R opened no pull-down"
xdotool key l
stopped_without_box "stop at line 15"
shot 01_stopped
grep -q 'item "execution line 15"' "$out/stopped.txt" ||
  fail "Run to location did not stop at line 15: $(grep 'item "execution' "$out/stopped.txt")"

xdotool keydown alt key m keyup alt
await 50 menu_open || fail "Alt+M opened no pull-down"
xdotool key l
wait_for '"Local Variables' || fail "Alt+M, L opened no local variables"
await 200 test -s "$out/locals.txt" || fail "the window core wrote no dump of the monitor"
sleep 0.5
shot 02_locals
monitor=$(xdotool search --name '^Local Variables' | head -1)
import -window "$monitor" "$out/locals.png"

# The rows: name, tab, value padded to 10, the tabs of the hidden columns.
tab=$(printf '\t')
for row in "word $tab\"hello\"   $tab" "    below$tab-3        $tab" "    above${tab}17        $tab" \
  "shade ${tab}1  /* GREEN */$tab"; do
  grep -qF "item \"$row" "$out/locals.txt" ||
    fail "the monitor has no row '$row': $(grep item "$out/locals.txt")"
done
if [ -n "${ORX_SUI_REGENERATE:-}" ]; then
  cp "$out/locals.png" "$reference"
fi
# Under a window manager the screen shows the window without its own frame.
shown_part "$reference" "$monitor" "$out/locals-reference.png"
differ=$(compare -metric AE "$out/locals.png" "$out/locals-reference.png" \
  "$out/locals-difference.png" 2>&1)
[ "$differ" = 0 ] || fail "the monitor's picture differs from $reference in $differ pixels"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed"
exit 0
