#!/bin/sh
# Two sessions of dbgui on one program, on a virtual X display, as a person
# works: the first stop opens the program view with no box; the cursor four
# lines up and Alt+R, L run to the innermost call of a recursion five calls
# deep, with no box either; Alt+M, C shows the call stack: every frame with its function, the
# callers with the line they call from, the innermost with the line it
# stopped on, under
# headings that name the columns; Enter on main's row shows main's source at
# its line. Monitors > Expression... puts a long, a double, a string of 60
# characters and a local in the program monitor, which shows every value
# whole at its default size under its headings; Breakpoints > Address...
# sets a breakpoint inside the recursive function, not at its start; File >
# Exit keeps them in the program's profile. The second session reopens the
# program monitor, runs to the kept breakpoint's exact address (EIP there)
# and shows the global and the local as gdb prints them at that address.
# Closing the session window while the program is stopped ends dbgui with
# status 0 and no severe error. The window core dumps the windows (input
# scripts that only wait, dump and open the register display style); pictures of the
# monitor and of the stack's headings are compared with the references
# (ORX_SUI_REGENERATE=1 writes them). Screenshots go to OUT.
# session_windows_on_display.sh DBGUI PROGRAM SOURCE REFERENCES OUT
set -u
dbgui=$1 program=$2 source=$3 references=$4 out=$5
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1600x900
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log

# The stop: the input script dumped the view to FILE ($2) once the status
# line ran and came back to Ready; no box came with it.
stopped_without_box() {
  await 600 test -s "$out/$2" || fail "no stop for the $1: $(tail -3 "$log")"
  ! listed "Debug engine" || fail "a message box at the $1: $(grep 'Debug engine' "$log")"
}
# The program view's place and size: vx, vy, vw, vh.
view_place() {
  w=$(xdotool search --name '^Source: .*session_windows.c' | head -1)
  eval "$(geometry_shell "$w")"
  vx=$X vy=$Y vw=$WIDTH vh=$HEIGHT view_id=$w
}
at() { xdotool mousemove $((vx + $1)) $((vy + $2)) click 1; sleep 0.3; }
# Alt+$1, then $2, in the program view once the keys go there: a click on it
# (at) makes it active, under a window manager once the manager has seen the
# click.
keys() {
  await 50 has_focus "$view_id" || fail "the program view did not take the keys for Alt+$1"
  xdotool keydown alt key "$1" keyup alt
  await 50 menu_open || fail "Alt+$1 opened no pull-down"
  xdotool key "$2"
}
line_of() { grep -n "$1" "$source" | head -1 | cut -d: -f1; }
# Monitors > Expression... (the pull-down's first item) in the program
# monitor, the dialog's default; the dialog is drawn centred in the view.
monitor() {
  expression=$1
  at $((vw / 2)) $((vh - 8))
  at 181 31
  await 50 menu_open || fail "a click on Monitors opened no pull-down"
  set -- $(menu_place)
  xdotool mousemove $(($1 + 30)) $(($2 + 2 + 9)) click 1
  dialog=$(window "Monitor Expression") || fail "Expression... opened no dialog Monitor Expression"
  at $((vw / 2 - 3)) $((vh / 2 - 60))
  await 50 has_focus "$dialog" || fail "the dialog Monitor Expression did not take the keys"
  xdotool key --repeat 16 BackSpace
  xdotool type "$expression"
  xdotool key Return
  await 50 unlisted "Monitor Expression" ||
    fail "the expression $expression left the dialog open: $(tail -1 "$log")"
  ! listed "Debug engine" || fail "the expression $expression was refused: $(tail -1 "$log")"
}
dump_of() { await 150 test -s "$out/$1" || fail "the window core wrote no $1"; }
compare_with() {
  if [ -n "${ORX_SUI_REGENERATE:-}" ]; then
    cp "$out/$1" "$references/$1"
  fi
  differ=$(compare -metric AE "$out/$1" "$references/$1" "$out/diff-$1" 2>&1)
  [ "$differ" = 0 ] || fail "$1 differs from the reference in $differ pixels"
}

# The program runs from a folder whose name has a fixed length: the module
# column shows its path, and the headings' picture stays the same.
home_of_program=$(mktemp -d /tmp/orx-sw-XXXXXX)
trap 'status=$?; rm -rf "$home_of_program"; end_started; run_folder_end $status' EXIT
cp "$program" "$home_of_program/session_windows"
program=$home_of_program/session_windows

inner=$(line_of 'return here;')
caller=$(line_of 'return depth(n - 1)')
call=$(line_of 'int result = depth(5)')
start=$(line_of 'int main(void)')
# The breakpoint's address: the second instruction of the caller's line,
# inside the function and inside the line.
range=$(gdb -batch -ex "info line $caller" "$program" | sed -n 's/.*starts at address \(0x[0-9a-f]*\).*ends at \(0x[0-9a-f]*\).*/\1 \2/p')
set -- $range
address=$(objdump -d --start-address="$1" --stop-address="$2" "$program" |
  sed -n 's/^ *\([0-9a-f]*\):.*/0x\1/p' | sed -n 2p)
[ -n "$address" ] || fail "no second instruction on line $caller"

# ---- Session 1 ----
cat >"$out/first.script" <<'STEPS'
shown "Debug session control"/"Running..." 120
wait "Debug session control"/"Ready" 120
dump "Source*" stopped.txt
wait "Call Stack*" 120
wait "Debug session control"/"Ready"
dump "Call Stack*" stack.txt
image "Call Stack*" stack.png
wait "Program Monitor" 120
dump "Source: *" view.txt
wait "Address breakpoint" 120
dump "Program Monitor" monitor.txt
image "Program Monitor" monitor.png
STEPS
cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/first.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!
wait_for '"Source: .*session_windows.c' || fail "no program view"
wait_for '"Ready"\|Debug session control' || true
sleep 1
listed "Debug engine" && fail "a message box at the first stop: $(cat "$log")"
shot 01_first_stop
view_place
at $((vw / 2)) $((vh - 8))
await 50 has_focus "$view_id" || fail "a click on the program view did not make it take the keys"
xdotool key --repeat $((start - inner)) Up
keys r l
stopped_without_box "run to line $inner" stopped.txt
grep -q "item \"execution line $inner\"" "$out/stopped.txt" ||
  fail "the run did not stop on line $inner: $(grep 'item "execution' "$out/stopped.txt")"
shot 02_innermost

at $((vw / 2)) $((vh - 8))
keys m c
wait_for '"Call Stack - Thread:1"' || fail "Alt+M, C opened no call stack"
dump_of stack.txt
sleep 0.5
shot 03_stack
tab=$(printf '\t')
[ "$(grep -c "item \"[0-9]*${tab}depth${tab}" "$out/stack.txt")" = 5 ] ||
  fail "the stack lists not five frames of depth: $(grep item "$out/stack.txt")"
[ "$(grep -c "item \"[0-9]*${tab}depth${tab}[^$tab]*${tab}Line $caller${tab}" "$out/stack.txt")" = 4 ] ||
  fail "the callers do not say line $caller: $(grep item "$out/stack.txt")"
grep -q "item \"6${tab}depth${tab}[^$tab]*${tab}Line $inner${tab}4${tab}" "$out/stack.txt" ||
  fail "the innermost frame does not show its stop on line $inner or no recursion level 4"
grep -q "item \"1${tab}main${tab}[^$tab]*${tab}Line $call${tab}" "$out/stack.txt" ||
  fail "main's frame does not say line $call"
# The headings: the strip above the rows, as drawn.
convert "$out/stack.png" -crop 640x21+3+41 +repage "$out/stack_headings.png"
compare_with stack_headings.png
# Enter on main's row: the program view shows main's source at its line.
stack=$(xdotool search --name '^Call Stack - Thread:1$' | head -1)
eval "$(geometry_shell "$stack")"
xdotool mousemove $((X + 60)) $((Y + 41 + 21 + 8)) click 1
sleep 0.3
xdotool key Return
sleep 1.5
shot 04_context
view_place

monitor total
dump_of view.txt
grep -q "item \"cursor line $call\"" "$out/view.txt" ||
  fail "Enter on main's row left the cursor elsewhere: $(grep 'item "cursor' "$out/view.txt")"
monitor ratio
monitor phrase
# The local in its function's context: the cursor back on its line.
at $((vw / 2)) $((vh - 8))
xdotool key --repeat $((call - inner)) Up
monitor here
wait_for '"Program Monitor"' || fail "no program monitor"
shot 05_monitor

# Breakpoints > Address... at the address inside the function.
at $((vw / 2)) $((vh - 8))
keys b a
wait_for '"Address breakpoint"' || fail "Alt+B, A opened no address dialog"
xdotool type "$address"
xdotool key Return
await 50 unlisted "Address breakpoint" || fail "Enter left the address dialog open"
dump_of monitor.txt
sleep 0.5
shot 06_breakpoint
for row in "total ${tab}1234567890" "ratio ${tab}3.14159" "phrase ${tab}\"$(sed -n 's/.*phrase = "\(.*\)".*/\1/p' "$source")\"" \
  "here ${tab}10 "; do
  grep -qF "item \"$row" "$out/monitor.txt" || fail "the monitor has no row '$row': $(grep item "$out/monitor.txt")"
done
compare_with monitor.png

at $((vw / 2)) $((vh - 8))
keys f x
sleep 1
listed "Debug engine" && xdotool key Return
await 100 ended || fail "File > Exit did not end dbgui"
wait "$pid"
first_status=$?
[ "$first_status" = 0 ] || fail "the first session ended with status $first_status"
grep -q "severe" "$log" && fail "a severe error in the first session"

# ---- gdb at the kept address ----
# Through a socket of this run's own (a short path), once qemu listens on it.
socket=$home_of_program/gdb.socket
qemu-i386 -g "$socket" "$program" &
qemu=$!
await 600 test -S "$socket" || fail "qemu-i386 -g made no socket $socket"
gdb -batch -ex "set remotetimeout 60" -ex "target remote $socket" -ex "break *$address" -ex continue \
  -ex 'printf "pc=%#x\n", $pc' -ex 'printf "total=%ld\n", total' -ex 'printf "here=%d\n", here' \
  -ex kill "$program" >"$out/gdb.txt" 2>&1
kill $qemu 2>/dev/null
gdb_total=$(sed -n 's/^total=//p' "$out/gdb.txt")
gdb_here=$(sed -n 's/^here=//p' "$out/gdb.txt")
[ "$(sed -n 's/^pc=//p' "$out/gdb.txt")" = "$address" ] && [ -n "$gdb_total" ] && [ -n "$gdb_here" ] ||
  fail "gdb did not stop at $address: $(cat "$out/gdb.txt")"

# ---- Session 2 ----
log=$out/dbgui2.log
cat >"$out/second.script" <<'STEPS'
wait "Program Monitor" 120
shown "Debug session control"/"Running..." 120
wait "Debug session control"/"Ready" 120
dump "Source*" stopped2.txt
wait "Registers*" 120
wait "Debug session control"/"Ready"
command "Registers*" 6202
wait "Register display style"
command "Register display style" 16010
gone "Register display style"
wait "Debug session control"/"Ready"
dump "Registers*" registers.txt
dump "Program Monitor" monitor2.txt
image "Program Monitor" monitor2.png
close "Debug session control"
STEPS
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/second.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!
wait_for '"Source: .*session_windows.c' || fail "no program view in the second session"
wait_for '"Program Monitor"' || fail "the second session did not reopen the program monitor"
sleep 1
listed "Debug engine" && fail "a message box at the second start: $(cat "$log")"
shot 07_second_start
view_place
at $((vw / 2)) $((vh - 8))
keys r r
stopped_without_box "kept breakpoint" stopped2.txt
shot 08_at_breakpoint
at $((vw / 2)) $((vh - 8))
keys m r
dump_of registers.txt
dump_of monitor2.txt
shot 09_registers
grep -qi "item \"EIP${tab}0*$(echo "${address#0x}" | tr a-f A-F)\"" "$out/registers.txt" ||
  fail "EIP is not at $address: $(grep -i 'item "EIP' "$out/registers.txt")"
grep -qF "item \"total ${tab}$gdb_total" "$out/monitor2.txt" ||
  fail "total is not $gdb_total: $(grep item "$out/monitor2.txt")"
grep -qF "item \"here ${tab}$gdb_here " "$out/monitor2.txt" ||
  fail "here is not $gdb_here: $(grep item "$out/monitor2.txt")"
await 150 ended || fail "closing the session window did not end dbgui"
wait "$pid"
second_status=$?
[ "$second_status" = 0 ] || fail "the second session ended with status $second_status"
! grep -q "severe\|CV1.11" "$log" || fail "closing the session: $(cat "$log")"
echo "passed"
exit 0
