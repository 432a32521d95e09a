#!/bin/sh
# A PL/I program of our own (the engine's road-test program: its symbol
# tables from plisym, compiled by the back end, linked with the i386 run
# time) in dbgui on a virtual X display, as a person gets there: the first
# stop shows no box; Alt+V, G and 10 in the dialog Go to line put the
# cursor on line 10 ("S.F = S.F + I;", in the loop), Alt+R, L runs to it,
# a stop without a box; Alt+M, E with A(I) and again with S monitors the
# two, and a double click on S shows its members. The window core dumps the
# program monitor (an input script that waits for the dialog Go to line,
# opened then, and dumps): A(I) is 10 (I is 1 on the first round) and S's
# members F and G are 0 and 'ABC'. Screenshots go to OUT.
# pli_monitor_on_display.sh DBGUI PLISYM WCASM BACKEND ABBR_TABLE I386_TREE \
#   RUNTIME_PROGRAMS MAKE_PROGRAM OUT
set -u
dbgui=$1 plisym=$2 wcasm=$3 backend=$4 abbr=$5 tree=$6 programs=$7 make_program=$8 out=$9
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1280x800
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log

cd "$out" || exit 1
[ -e "$tree/bin/orxws20.so" ] || fail "no i386 tree at $tree (./build.sh builds it)"
/usr/bin/python3 -B "$make_program" "$plisym" "$programs" . &&
  "$wcasm" counter.wca u && "$backend" -F u -S counter.pli -T S -I 0 -O u.o >backend.out 2>&1 &&
  gcc -m32 -c "$abbr" -o abbr.o &&
  gcc -m32 -g -no-pie -Wl,-z,noexecstack -o u u.o abbr.o -L"$tree/lib" -lorxcgrt \
    "$tree/bin/orxws20.so" "$tree/bin/KBRWS20.so" -Wl,-rpath,"$tree/bin" ||
  fail "the program did not build"

# The stop: the input script dumped the view once the status line ran and
# came back to Ready; no box came with it.
stopped_without_box() {
  await 600 test -s "$out/stopped.txt" || fail "no stop for the $1: $(tail -3 "$log")"
  ! listed "Debug engine" || fail "a message box at the $1: $(grep 'Debug engine' "$log")"
}

# The monitor's dump, written when the dialog Go to line opens once both
# expressions are monitored.
cat >"$out/dump.script" <<'STEPS'
shown "Debug session control"/"Running..." 120
wait "Debug session control"/"Ready" 120
dump "Source*" stopped.txt
wait "Program Monitor*" 120
wait "Go to line" 120
dump "Program Monitor*" monitor.txt
STEPS
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb ORX_CONSOLE_FILE="$out/console.txt" \
  ORX_INPUT_SCRIPT="$out/dump.script" "$dbgui" "$out/u" >"$log" 2>&1 &
pid=$!

view='"Source: .*counter.pli'
wait_for "$view" || fail "no program view"
sleep 0.5
set -- $(geometry_of "$view")
vx=$3 vy=$4
view_id=$(xdotool search --name '^Source: .*counter.pli' | head -1)
# A click on the view's text, and the keys go there once the view has them
# (under a window manager once the manager has seen the click).
click_view() {
  xdotool mousemove $((vx + 400)) $((vy + 400)) click 1
  await 50 has_focus "$view_id" || fail "a click on the program view did not give it the keys"
}
# View's G runs "Go to line...": a dialog of its own over the view; 10 and
# Enter put the cursor on line 10.
click_view
xdotool keydown alt key v keyup alt
await 50 menu_open || fail "Alt+V opened no pull-down"
xdotool key g
wait_for '"Go to line"' || fail "G opened no dialog Go to line"
sleep 0.3
xdotool type 10
xdotool key Return
await 50 unlisted "Go to line" || fail "Enter left the dialog Go to line open"
click_view
# Run's L runs "Run to location", in the view that has the keys.
await 50 has_focus "$view_id" || fail "the program view did not keep the keys"
xdotool keydown alt key r keyup alt
await 50 menu_open || fail "Alt+R opened no pull-down"
xdotool key l
stopped_without_box "stop at line 10"
shot 01_stopped
grep -q 'item "execution line 10"' "$out/stopped.txt" ||
  fail "Run to location did not stop at line 10: $(grep 'item "execution' "$out/stopped.txt")"

# Monitors' E: the dialog Monitor expression, centred on the view, its field
# holding the last expression; a click in the field, the old text erased,
# the expression and Enter monitor it.
monitor_expression() {
  click_view
  xdotool keydown alt key m keyup alt
  await 50 menu_open || fail "Alt+M opened no pull-down"
  xdotool key e
  dialog=$(window "Monitor Expression") || fail "E opened no dialog Monitor Expression"
  xdotool mousemove $((vx + 446)) $((vy + 180)) click 1
  await 50 has_focus "$dialog" || fail "the dialog Monitor Expression did not take the keys"
  xdotool key End key --repeat 20 BackSpace
  xdotool type "$1"
  xdotool key Return
  await 50 unlisted "Monitor Expression" || fail "$1 left the dialog Monitor Expression open"
}
monitor_expression 'A(I)'
monitor_expression 'S'
# A double click on S's row (the second, below the monitor's column heads)
# shows its members.
set -- $(geometry_of '"Program Monitor"')
xdotool mousemove $(($3 + $1 - 100)) $(($4 + 89)) click --repeat 2 1
sleep 1
shot 02_expanded
click_view
xdotool keydown alt key v keyup alt
await 50 menu_open || fail "Alt+V opened no pull-down"
xdotool key g
await 200 test -s "$out/monitor.txt" || fail "the window core wrote no dump of the monitor"
xdotool key Escape
sleep 0.5
shot 02_monitor

# The rows: name, tab, value (a number as PL/I lists it, right-aligned).
tab=$(printf '\t')
for row in "A(I)$tab            10$tab" "- S$tab" "    F$tab             0$tab" \
  "    G$tab'ABC'     $tab"; do
  grep -qF "item \"$row" "$out/monitor.txt" ||
    fail "the monitor has no row '$row': $(grep item "$out/monitor.txt")"
done

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed"
exit 0
