#!/bin/sh
# A whole session of a person in dbgui on a program of its own (gcc -m32 -g
# -O0), on a virtual X display, counted: a line breakpoint by a double click
# on the line's number, an address breakpoint (Breakpoints > Address...) at
# the first instruction of total's first line, Run to it, the local
# variables, a step over, Run to the line breakpoint (sum changed from 0 to
# 6), an expression monitored and a storage window over stock from one
# expression dialog, the registers and the call stack from the tool bar,
# Run to the end, which the session window's info area tells (no box), and
# Enter in the dialog Start the program that the end opens (the newest
# window has the keys: Enter goes to whatever has them once they are
# still), which starts
# the program again with its breakpoints, its program
# monitor and its local variables, the monitor's value read from the new
# process (the loop counts stock up, so the first process's value differs):
# each value as gdb prints it at the same place. Every key, typed text and
# click is one action (act): at most 25. No window shows without a title of
# its own. The window core dumps the windows (an input script that only
# waits and dumps); dbgui ends with status 0. Screenshots go to OUT.
# session_actions_on_display.sh DBGUI OUT
set -u
dbgui=$1 out=$2
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1280x1024
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log pid=

home_of_program=$(mktemp -d /tmp/orx-sa-XXXXXX)
trap 'status=$?; rm -rf "$home_of_program"; end_started; run_folder_end $status' EXIT
source=$home_of_program/inventory.c
cat >"$source" <<'C'
struct item { int count; double price; };
struct item stock[3] = {{1, 2.5}, {2, 3.5}, {3, 4.5}};
int total(int n) {
  int sum = 0;
  int i;
  for (i = 0; i < n; i++)
    sum += stock[i].count++;
  return sum;
}
int main(void) {
  int t = total(3);
  return t == 0;
}
C
program=$home_of_program/inventory
gcc -m32 -g -O0 -fno-pie -no-pie -o "$program" "$source" || fail "gcc -m32 made no program"
# The first instruction of total's first line, as gdb has it.
address=$(gdb -batch -ex "info line 4" "$program" | sed -n 's/.*starts at address \(0x[0-9a-f]*\).*/\1/p')
[ -n "$address" ] || fail "gdb gave no address of line 4"
after_loop=$(gdb -batch -ex "info line 8" "$program" | sed -n 's/.*starts at address \(0x[0-9a-f]*\).*/\1/p')
[ -n "$after_loop" ] || fail "gdb gave no address of line 8"

# What gdb prints of stock at main's first instruction (where a start
# stops) and on line 8, through a socket of this run's own.
socket=$home_of_program/gdb.socket
qemu-i386 -g "$socket" "$program" &
qemu=$!
await 600 test -S "$socket" || fail "qemu-i386 -g made no socket $socket"
gdb -batch -ex "set remotetimeout 60" -ex "target remote $socket" -ex "break *main" -ex continue \
  -ex 'printf "start=%d\n", stock[1].count' -ex "break *$after_loop" -ex continue \
  -ex 'printf "line8=%d %d\n", stock[1].count, stock[0].count' -ex kill "$program" \
  >"$out/gdb.txt" 2>&1
kill $qemu 2>/dev/null
at_start=$(sed -n 's/^start=//p' "$out/gdb.txt")
set -- $(sed -n 's/^line8=//p' "$out/gdb.txt")
at_line8=${1:-} first_count=${2:-}
[ -n "$at_start" ] && [ -n "$at_line8" ] && [ -n "$first_count" ] ||
  fail "gdb printed no stock: $(cat "$out/gdb.txt")"
[ "$at_start" != "$at_line8" ] || fail "stock[1].count is $at_start at both places"

# The dumps, each once the state it shows is there: the view at the first
# stop; the view once the locals window is up (at the address breakpoint's
# stop); the view and the locals once the expression dialog is up (at the
# line breakpoint's); the data windows once the call stack is up; the view
# of the second start.
{
  cat <<'STEPS'
wait "Debug session control"/"Ready" 120
dump "Source: *" view0.txt
wait "Address breakpoint" 120
gone "Address breakpoint" 120
wait "Local Variables*" 120
wait "Debug session control"/"Ready" 120
dump "Source: *" at_address.txt
wait "Monitor Expression" 120
dump "Source: *" at_line8.txt
dump "Local Variables*" locals.txt
wait "Call Stack*" 120
wait "Debug session control"/"Ready" 120
dump "Call Stack*" stack.txt
dump "Registers*" registers.txt
dump "Program Monitor" monitor.txt
dump "&stock*" storage.txt
wait "Start the program" 300
dump "Debug session control" ended.txt
gone "Start the program" 120
wait "Source: *" 120
wait "Debug session control"/"Ready" 120
dump "Source: *" again.txt
dump "Program Monitor" monitor_again.txt
dump "Local Variables*" locals_again.txt
STEPS
} >"$out/first.script"
cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/first.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!

tab=$(printf '\t')
actions=0
# One action of the person: a key, typed text or a click (xdotool's words).
act() {
  actions=$((actions + 1))
  echo "action $actions: $*" >>"$out/actions.txt"
  xdotool "$@"
}
dump_of() { await 150 test -s "$out/$1" || fail "the window core wrote no $1"; }
execution_of() { sed -n 's/.*item "execution line \([0-9]*\)".*/\1/p' "$out/$1" | head -1; }
alive() { kill -0 "$pid" 2>/dev/null || fail "dbgui ended after $1"; }
# The keys go where the person looks: to window TITLE once they are still.
keys_to() {
  await 100 keys_still || true
  [ "$(keys_window)" = "$(printf '0x%x' "$(window "$1" 60)")" ] ||
    fail "the keys are with \"$(xdotool getwindowname "$(keys_window)" 2>/dev/null)\", not \"$1\""
}
# No window without a title of its own on the screen at STEP.
all_titled() {
  untitled=$(untitled_windows)
  [ -z "$untitled" ] || fail "a window without a title at $1: $untitled"
}

view='Source: .*inventory.c.*'
wait_for '"Source: .*inventory.c' || fail "no program view"
dump_of view0.txt
vid=$(window "$view" 60) || fail "no program view"
eval "$(geometry_shell "$vid")"
vx=$X vy=$Y
first=$(sed -n 's/.*item "lines \([0-9]*\)-.*/\1/p' "$out/view0.txt" | head -1)
shot 01_first_stop
# The place of line LINE's number and of tool bar button K in the view.
row_y() { echo $((vy + 76 + ($1 - first) * 17)); }
# Whether the view shows the execution line (its dark yellow bar) on LINE.
executes() {
  [ "$(import -window root -crop "1x1+$((vx + 300))+$(row_y "$1")" -depth 8 txt:- | tail -1 |
    sed 's/.*#\([0-9A-F]*\).*/\1/')" = 664D00 ]
}
button() { act mousemove $((vx + 15 + 26 * $1)) $((vy + 57)) click 1; }
# Its buttons: the storage, registers and stack windows, the expression
# dialog; Run; Step over.
storage=2 registers=3 stack=4 expression=5 run=8 over=12

# A line breakpoint on line 8, after the loop: a double click on its number.
act mousemove $((vx + 20)) "$(row_y 8)" click --repeat 2 1
# An address breakpoint at total's first line.
act keydown alt key b keyup alt
await 50 menu_open || fail "Alt+B opened no pull-down"
act key a
wait_for '"Address breakpoint"' || fail "Alt+B, A opened no address dialog"
keys_to "Address breakpoint"
act type "$address"
act key Return
await 50 unlisted "Address breakpoint" || fail "Enter left the address dialog open"
# Run: the address breakpoint's stop, in total; its locals.
button $run
await 300 executes 4 || fail "Run did not stop at the address breakpoint on line 4"
act keydown alt key m keyup alt
await 50 menu_open || fail "Alt+M opened no pull-down"
act key l
wait_for '"Local Variables' || fail "Alt+M, L opened no local variables"
dump_of at_address.txt
[ "$(execution_of at_address.txt)" = 4 ] ||
  fail "the view does not show the stop on line 4: $(execution_of at_address.txt)"
shot 02_address_stop
# A step over, then Run to the line breakpoint: sum changes to 6.
button $over
await 300 executes 6 || fail "the step over did not stop at line 6"
button $run
await 300 executes 8 || fail "Run did not stop at the line breakpoint on line 8"
# The expression dialog: stock[1].count in the program monitor (Monitor
# leaves the dialog open), then &stock in a storage window.
button $expression
wait_for '"Monitor Expression"' || fail "the tool bar opened no dialog Monitor Expression"
dump_of locals.txt
[ "$(execution_of at_line8.txt)" = 8 ] ||
  fail "the view does not show the stop on line 8: $(execution_of at_line8.txt)"
grep -q "item \"sum ${tab}6 " "$out/locals.txt" ||
  fail "the locals do not show sum changed to 6: $(grep item "$out/locals.txt")"
shot 03_changed
keys_to "Monitor Expression"
act type "stock[1].count"
act keydown alt key m keyup alt
wait_for '"Program Monitor"' || fail "Monitor put no program monitor up"
keys_to "Monitor Expression"
act key ctrl+a
act type "&stock"
act keydown alt key s keyup alt
act key Return
await 50 unlisted "Monitor Expression" || fail "Enter left the dialog Monitor Expression open"
wait_for '"&stock' || fail "no storage window over &stock"
# The registers and the call stack.
button $registers
wait_for '"Registers' || fail "the tool bar opened no registers window"
button $stack
dump_of storage.txt
shot 04_windows
for row in EIP EFLAGS EAX; do
  grep -q "item \"$row${tab}" "$out/registers.txt" || fail "the registers window has no $row"
done
grep -q "item \"1${tab}main${tab}$program${tab}Line 11${tab}" "$out/stack.txt" ||
  fail "the call stack does not show main calling on line 11: $(grep item "$out/stack.txt")"
grep -q "item \"2${tab}total${tab}$program${tab}" "$out/stack.txt" ||
  fail "the call stack does not show total: $(grep item "$out/stack.txt")"
grep -q "item \"stock\[1\].count ${tab}$at_line8 " "$out/monitor.txt" ||
  fail "the program monitor does not show stock[1].count $at_line8: $(grep item "$out/monitor.txt")"
stock=$(nm "$program" | sed -n 's/^\([0-9a-f]*\) [DdBb] stock$/\1/p' | tr a-f A-F)
word=$(printf '%02X000000' "$first_count")
grep -q "item \"$stock${tab}$word${tab}" "$out/storage.txt" ||
  fail "the storage window does not show $word at stock ($stock): $(grep item "$out/storage.txt" | head -3)"
all_titled "the data windows"
# Run to the end.
button $run
dump_of ended.txt
grep -q 'IInfoArea .*text="The program has ended with exit code 0."' "$out/ended.txt" ||
  fail "the session window does not tell the end: $(grep IInfoArea "$out/ended.txt")"
! listed "Debug engine" || fail "a box at the program's end"
shot 05_ended
# Start again: Enter in the dialog Start the program, which the end opens,
# with the same program. A person presses it once the windows are still,
# into whatever has the keys then: no window is chosen for it.
start=$(window "Start the program" 60) || fail "the end opened no dialog Start the program"
await 100 keys_still || fail "the keys never came to rest after the end"
keys=$(keys_window)
shot 06_start_again
act key Return
[ "$keys" = "$(printf '0x%x' "$start")" ] ||
  fail "Enter went to \"$(xdotool getwindowname "$keys" 2>/dev/null)\", not to the dialog Start the program"
wait_for "\"$view" || fail "Enter in Start the program did not start the program again"
dump_of again.txt
shot 07_again
[ "$(execution_of again.txt)" = "$(execution_of view0.txt)" ] ||
  fail "the new start did not stop where the first did: $(execution_of again.txt)"
# With both breakpoints (the address one on line 4).
for line in 4 8; do
  grep -q "item \"breakpoint line $line\"" "$out/again.txt" ||
    fail "the new start has no breakpoint on line $line: $(grep 'item "breakpoint' "$out/again.txt")"
done
# The program monitor and the local variables come back: the monitor's
# value is the new process's, as gdb prints it where the start stops. At a
# function's first instruction its frame is not made yet: t is listed, its
# value whatever the engine says there.
grep -q "item \"stock\[1\].count ${tab}$at_start " "$out/monitor_again.txt" ||
  fail "the new start's program monitor does not show stock[1].count $at_start: $(grep 'item "[^m]' "$out/monitor_again.txt")"
grep -q "item \"t[ ${tab}]" "$out/locals_again.txt" ||
  fail "the new start's local variables do not list t: $(grep 'item "[^m]' "$out/locals_again.txt")"
all_titled "the new start"
alive "the new start"
echo "$actions actions"
[ "$actions" -le 25 ] || fail "the session took $actions actions, more than 25"

# File > Exit (the session's end, not counted).
xdotool mousemove $((vx + 400)) $((vy + 300)) click 1
await 100 keys_still || true
xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down"
xdotool key x
program_ends "File > Exit"
echo "passed"
exit 0
