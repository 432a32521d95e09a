#!/bin/sh
# A PL/I program of three blocks of our own (the engine's road-test program
# make_blocks.py: its symbol tables from plisym, compiled by the back end,
# linked with the i386 run time) in dbgui on a virtual X display, as a person
# gets there: Alt+V, G and 11 in the dialog Go to line put the cursor on line
# 11 of ROAD ("PUT SKIP LIST (N, CODE);", N is 2), Alt+R, L runs to it, a
# stop without a box; Alt+M, E with N ^= 2 monitors it. Then line 21 of
# BUMP ("P = P + 1;", P the caller's N passed by reference) the same way,
# and a monitor of P. The window core dumps the program monitor when the
# dialog Go to line opens a third time: N ^= 2 is '0'B and P is 2. Screenshots
# go to OUT.
# pli_blocks_on_display.sh DBGUI PLISYM WCASM BACKEND ABBR_TABLE I386_TREE \
#   RUNTIME_PROGRAMS MAKE_BLOCKS OUT
set -u
dbgui=$1 plisym=$2 wcasm=$3 backend=$4 abbr=$5 tree=$6 programs=$7 make_blocks=$8 out=$9
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/pli_view_steps.sh"
screen=1280x800
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log

cd "$out" || exit 1
build_pli_program blocks "$plisym" "$wcasm" "$backend" "$abbr" "$tree" "$programs" "$make_blocks"

# A stop at line $1: the input script dumped the view once the status line
# ran and came back to Ready, the view's execution line is $1, and no box
# came with it.
stopped_at() {
  await 600 test -s "$out/stopped$1.txt" || fail "no stop at line $1: $(tail -3 "$log")"
  ! listed "Debug engine" || fail "a message box at the stop at line $1: $(grep 'Debug engine' "$log")"
  grep -q "item \"execution line $1\"" "$out/stopped$1.txt" ||
    fail "Run to location did not stop at line $1: $(grep 'item "execution' "$out/stopped$1.txt")"
}

# The view's dump at each stop, and the monitor's, written when the dialog
# Go to line opens the third time, once both expressions are monitored.
cat >"$out/dump.script" <<'STEPS'
shown "Debug session control"/"Running..." 120
wait "Debug session control"/"Ready" 120
dump "Source*" stopped11.txt
wait "Program Monitor*" 120
wait "Go to line" 120
gone "Go to line" 120
shown "Debug session control"/"Running..." 120
wait "Debug session control"/"Ready" 120
dump "Source*" stopped21.txt
wait "Go to line" 120
dump "Program Monitor*" monitor.txt
STEPS
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb ORX_CONSOLE_FILE="$out/console.txt" \
  ORX_INPUT_SCRIPT="$out/dump.script" "$dbgui" "$out/u" >"$log" 2>&1 &
pid=$!

find_view blocks.pli
# Run to location, and the stop at line $1.
run_to_cursor() {
  run_to_location
  stopped_at "$1"
}
go_to_line 11
run_to_cursor 11
monitor_expression 'N ^= 2'
shot 01_main
go_to_line 21
run_to_cursor 21
monitor_expression 'P'
shot 02_bump
dump_monitor

# The rows: name, tab, value (a bit string, a number right-aligned as PL/I
# lists it).
tab=$(printf '\t')
grep -qE "item \"N \\^= 2$tab'0'B *$tab" "$out/monitor.txt" ||
  fail "the monitor shows no N ^= 2 of '0'B: $(grep item "$out/monitor.txt")"
grep -qE "item \"P$tab +2$tab" "$out/monitor.txt" ||
  fail "the monitor shows no P of 2: $(grep item "$out/monitor.txt")"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed"
exit 0
