#!/bin/sh
# A call gcc inlined, and the frames of a recursion five calls deep, in dbgui
# on a virtual X display, as a person works, each place as gdb's next, step
# and finish have it: from the first stop, at main's entry, two steps over
# (Alt+R, O) go to the line that calls the inlined function, whose code
# starts there; a step into (Alt+R, I) enters it without running, and the
# call stack (Alt+M, C) lists it above main, which stands at the line of the
# call; a step return (Alt+R, U) comes back out, and a step over goes to the
# next line, where the local variables (Alt+M, L) are main's. Run to the
# innermost call's line (Alt+R, L), the call stack lists five frames of
# descend and main's. Enter on the row of the second level shows its line in
# the program view; the local variables are that level's, and Monitors >
# Expression... shows that level's n and here in the program monitor, as
# gdb's "up 3" prints them. The window core dumps the windows (an input
# script that only waits and dumps). Screenshots go to OUT.
# inlined_frames_on_display.sh DBGUI PROGRAM SOURCE OUT
set -u
dbgui=$1 program=$2 source=$3 out=$4
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/dbgui_steps.sh"
screen=1600x900
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log
: >"$log"

# The program view's place and size: vx, vy, vw, vh.
view_place() {
  w=$(xdotool search --name '^Source: .*inlined_frames.c' | head -1)
  eval "$(geometry_shell "$w")"
  vx=$X vy=$Y vw=$WIDTH vh=$HEIGHT
}
at() { xdotool mousemove $((vx + $1)) $((vy + $2)) click 1; sleep 0.3; }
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
  sleep 0.8
  at $((vw / 2 - 3)) $((vh / 2 - 60))
  xdotool key --repeat 16 BackSpace
  xdotool type "$expression"
  xdotool key Return
  sleep 1.5
  ! listed "Debug engine" || fail "the expression $expression was refused: $(tail -1 "$log")"
}
dump_of() { await 150 test -s "$out/$1" || fail "the window core wrote no $1"; }

call=$(line_of 'int doubled = twice(start);')
body=$(line_of 'int t = v + v;')
after=$(line_of 'int total = descend(1);')
inner=$(line_of 'return here;')
caller=$(line_of 'return descend(n + 1)')
start=$(line_of 'int main(void)')

cat >"$out/dump.script" <<'STEPS'
wait "Call Stack*" 120
wait "Debug session control"/"Ready"
dump "Call Stack*" inlined_stack.txt
dump "Source: *" inlined.txt
wait "Local Variables*" 120
wait "Debug session control"/"Ready"
dump "Source: *" steps.txt
dump "Local Variables*" main_locals.txt
wait "Program Monitor" 120
dump "Call Stack*" stack.txt
wait "Registers*" 120
wait "Debug session control"/"Ready"
dump "Source: *" context.txt
dump "Local Variables*" level_locals.txt
dump "Program Monitor" monitor.txt
STEPS
cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/dump.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!
wait_for '"Source: .*inlined_frames.c' || fail "no program view"
view_place
tab=$(printf '\t')
colour_at() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -1 | sed 's/.*#\([0-9A-F]*\).*/\1/'; }
# The program view draws the execution line across its width, and the
# cursor line's number, in one colour; its lines are 17 pixels high below
# the tool bar, the first ones in view.
marked() { [ "$(colour_at $((vx + $1)) $((vy + 60 + 17 * $2)))" = 664D00 ]; }
# Run > KEY in the program view, and the stop on LINE.
run_key() {
  at $((vw / 2)) $((vh - 8))
  keys r "$1"
  await 150 marked $((vw - 120)) "$2" || fail "Run > $1 did not stop on line $2"
  shot "$3"
}

await 150 marked $((vw - 120)) "$start" || fail "the first stop is not at main's entry, line $start"
listed "Debug engine" && fail "a message box at the first stop: $(cat "$log")"
shot 01_first_stop
run_key o $((start + 1)) 02_step_over
run_key o $call 03_at_the_call
run_key i $body 04_into_the_inlined_call
keys m c
wait_for '"Call Stack - Thread:1"' || fail "Alt+M, C opened no call stack"
dump_of inlined_stack.txt
dump_of inlined.txt
shot 05_inlined_stack
grep -q "item \"execution line $body\"" "$out/inlined.txt" ||
  fail "the step into did not enter twice at line $body: $(grep 'item "execution' "$out/inlined.txt")"
grep -q "item \"2${tab}twice${tab}" "$out/inlined_stack.txt" ||
  fail "the stack does not list twice innermost: $(grep item "$out/inlined_stack.txt")"
grep -q "item \"1${tab}main${tab}[^$tab]*${tab}Line $call${tab}" "$out/inlined_stack.txt" ||
  fail "main does not stand at line $call: $(grep item "$out/inlined_stack.txt")"
view_place
run_key u $call 06_out_of_the_inlined_call
run_key o $after 07_over_the_next_line
at $((vw / 2)) $((vh - 8))
keys m l
wait_for '"Local Variables' || fail "Alt+M, L opened no local variables"
dump_of steps.txt
dump_of main_locals.txt
grep -q "item \"execution line $after\"" "$out/steps.txt" ||
  fail "out of twice and over the line the step did not go to line $after: $(grep 'item "execution' "$out/steps.txt")"
for name in start doubled total; do
  grep -q "item \"$name " "$out/main_locals.txt" ||
    fail "main's local $name is not listed: $(grep item "$out/main_locals.txt")"
done
grep -q "item \"doubled ${tab}8 " "$out/main_locals.txt" ||
  fail "doubled is not 8: $(grep item "$out/main_locals.txt")"

# To the innermost call: the cursor (on the execution line) up to its line,
# Run > Run to location.
view_place
at $((vw / 2)) $((vh - 8))
xdotool key --repeat $((after - inner)) Up
keys r l
await 150 marked $((vw - 120)) "$inner" || fail "Run > Run to location did not stop on line $inner"
! listed "Debug engine" || fail "a message box at the run to line $inner: $(grep 'Debug engine' "$log")"
shot 08_innermost_and_its_stack
# Enter on the third row (entry 3): descend's second level, at its call.
stack=$(xdotool search --name '^Call Stack - Thread:1$' | head -1)
eval "$(geometry_shell "$stack")"
xdotool mousemove $((X + 60)) $((Y + 41 + 21 + 2 * 16 + 8)) click 1
xdotool key Return
view_place
await 150 marked 20 "$caller" || fail "Enter on the second level did not show its line $caller"
shot 09_second_level
view_place
monitor n
monitor here
wait_for '"Program Monitor"' || fail "no program monitor"
at $((vw / 2)) $((vh - 8))
keys m r
dump_of stack.txt
[ "$(grep -c "item \"[0-9]*${tab}descend${tab}" "$out/stack.txt")" = 5 ] ||
  fail "the stack lists not five frames of descend: $(grep item "$out/stack.txt")"
grep -q "item \"1${tab}main${tab}" "$out/stack.txt" ||
  fail "main's frame is not the outermost: $(grep item "$out/stack.txt")"
dump_of monitor.txt
dump_of level_locals.txt
dump_of context.txt
shot 10_second_level_values
grep -q "item \"cursor line $caller\"" "$out/context.txt" ||
  fail "Enter on the second level left the cursor elsewhere: $(grep 'item "cursor' "$out/context.txt")"
for row in "n ${tab}2 " "here ${tab}20 "; do
  grep -qF "item \"$row" "$out/monitor.txt" ||
    fail "the monitor has no row '$row': $(grep item "$out/monitor.txt")"
  grep -qF "item \"$row" "$out/level_locals.txt" ||
    fail "the local variables have no row '$row': $(grep item "$out/level_locals.txt")"
done

# gdb agrees: three frames up from the innermost call, n and here.
socket=$out/gdb.socket
qemu-i386 -g "$socket" "$program" &
qemu=$!
await 100 test -S "$socket" || fail "qemu-i386 opened no stub"
gdb -batch -ex "set remotetimeout 60" -ex "target remote $socket" -ex "break $inner" -ex continue -ex 'up 3' \
  -ex 'printf "n=%d here=%d\n", n, here' -ex kill "$program" >"$out/gdb.txt" 2>&1
kill $qemu 2>/dev/null
grep -q "^n=2 here=20$" "$out/gdb.txt" || fail "gdb reads otherwise: $(cat "$out/gdb.txt")"

at $((vw / 2)) $((vh - 8))
keys f x
sleep 1
listed "Debug engine" && xdotool key Return
await 100 ended || fail "File > Exit did not end dbgui"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "the session ended with status $status"
grep -q "severe" "$log" && fail "a severe error in the session"
echo "passed"
exit 0
