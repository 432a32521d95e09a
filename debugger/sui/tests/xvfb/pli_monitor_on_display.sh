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
. "$(dirname "$0")/pli_view_steps.sh"
screen=1280x800
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log

cd "$out" || exit 1
build_pli_program counter "$plisym" "$wcasm" "$backend" "$abbr" "$tree" "$programs" "$make_program"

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

find_view counter.pli
# Line 10 from the dialog Go to line, and Run to location.
go_to_line 10
run_to_location
stopped_without_box "stop at line 10"
shot 01_stopped
grep -q 'item "execution line 10"' "$out/stopped.txt" ||
  fail "Run to location did not stop at line 10: $(grep 'item "execution' "$out/stopped.txt")"

monitor_expression 'A(I)'
monitor_expression 'S'
# A double click on S's row (the second, below the monitor's column heads)
# shows its members.
set -- $(geometry_of '"Program Monitor"')
xdotool mousemove $(($3 + $1 - 100)) $(($4 + 89)) click --repeat 2 1
sleep 1
shot 02_expanded
dump_monitor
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
