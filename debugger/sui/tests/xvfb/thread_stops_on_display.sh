#!/bin/sh
# A person's session in dbgui on a program that starts a worker thread,
# joins it and starts a second one (gcc -m32 -g -pthread, as a user builds
# it), on a virtual X display, with keys alone (xdotool): a breakpoint in
# the worker from the line dialog, then Run three times. The first Run stops
# in thread 2 and the second in thread 3, each in a view titled with its
# thread, at the breakpoint's line, the threads gdb names at the same hits;
# the info areas tell each stop with its thread and which threads started
# and ended since the last; the session window lists the threads alive at
# each stop, and the call stack of the second stop is thread 3's, titled so,
# with the worker at its top. The third Run ends the program: the end and
# thread 3's end are told, and no thread is listed any more. Screenshots go
# to OUT.
# thread_stops_on_display.sh DBGUI PROGRAM SOURCE OUT
set -u
dbgui=$1 program=$2 source=$3 out=$4
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1280x1024
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log pid=
: >"$log"

file=$(basename "$source")
line=$(grep -n 'int \*slot = arg;' "$source" | head -1 | cut -d: -f1)
[ -n "$line" ] || fail "no first line of the worker in $source"
# The threads gdb names at the two hits of the same breakpoint.
gdb -batch -ex "break $file:$line" -ex run -ex continue -ex continue "$program" \
  >"$out/gdb.txt" 2>&1 </dev/null
set -- $(sed -n "s/^Thread \([0-9]*\) .*hit Breakpoint 1, worker .*at .*$file:$line\$/\1/p" \
  "$out/gdb.txt")
[ $# = 2 ] || fail "gdb did not stop twice in the worker: $(cat "$out/gdb.txt")"
first=$1 second=$2
[ "$first" != "$second" ] || fail "gdb stopped twice in thread $first"

# The window core dumps the windows as each state comes: each stop told in
# its thread's view, the call stack of the second, and the session window
# once the start-up dialog asks for the next program.
{
  for thread in $first $second; do
    view="Source: $file - Thread:$thread"
    cat <<STEPS
wait "$view"/"*in thread $thread." 300
dump "$view" stop$thread.txt
dump "Debug session control" session$thread.txt
STEPS
  done
  cat <<STEPS
wait "Call Stack - Thread:$second" 120
dump "Call Stack - Thread:$second" stack.txt
wait "Start the program" 300
dump "Debug session control" ended.txt
STEPS
} >"$out/session.script"
cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/session.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!

dump_of() { await 300 test -s "$out/$1" || fail "the window core wrote no $1"; }
execution_of() { sed -n 's/.*item "execution line \([0-9]*\)".*/\1/p' "$out/$1" | head -1; }
info_of() { sed -n 's/^  IInfoArea .* text="\([^"]*\)".*/\1/p' "$out/$1" | head -1; }
threads_of() {
  sed -n '/SessionThreadsContainer/,/SessionComponentsContainer/s/^ *item "Thread \([0-9]*\)"$/\1/p' \
    "$out/$1" | tr '\n' ' '
}
no_box() {
  for asking in "Debug engine" "Warning" "Exception" "Information"; do
    ! listed "$asking" || fail "a box \"$asking\" at $1"
  done
}
keys_to() {
  await 100 keys_still || true
  [ "$(keys_window)" = "$(printf '0x%x' "$1")" ] ||
    fail "the keys are with \"$(xdotool getwindowname "$(keys_window)" 2>/dev/null)\", not $2"
}

start=$(window "Source: $file - Thread:1" 120) || fail "no program view of thread 1"
keys_to "$start" "the program view"
shot 01_started
# The breakpoint: Breakpoints > Line..., FILE:LINE.
xdotool keydown alt key b keyup alt
await 50 menu_open || fail "Alt+B opened no pull-down"
xdotool key l
dialog=$(window "Line breakpoint" 60) || fail "Alt+B, L opened no dialog Line breakpoint"
keys_to "$dialog" "the dialog Line breakpoint"
xdotool type "$file:$line"
xdotool key Return
await 100 unlisted "Line breakpoint" || fail "Return left the dialog Line breakpoint open"
no_box "the breakpoint"
keys_to "$start" "the program view after the dialog"

# Run: each stop in its own thread's view, told with its thread.
threads_before="1"
for thread in $first $second; do
  xdotool key r
  dump_of "stop$thread.txt"
  dump_of "session$thread.txt"
  view=$(window "Source: $file - Thread:$thread" 60) || fail "no view of thread $thread"
  [ "$(execution_of "stop$thread.txt")" = "$line" ] ||
    fail "thread $thread stopped at line $(execution_of "stop$thread.txt"), not $line"
  grep -q "item \"breakpoint line $line\"" "$out/stop$thread.txt" ||
    fail "no breakpoint mark on line $line in the view of thread $thread"
  if [ "$thread" = "$first" ]; then
    told="Thread $thread started. Breakpoint at line $line of $file in thread $thread."
  else
    told="Thread $first ended. Thread $thread started. Breakpoint at line $line of $file in thread $thread."
  fi
  for dumped in "stop$thread.txt" "session$thread.txt"; do
    [ "$(info_of "$dumped")" = "$told" ] ||
      fail "the stop of thread $thread is told \"$(info_of "$dumped")\" in $dumped, not \"$told\""
  done
  [ "$(threads_of "session$thread.txt")" = "1 $thread " ] ||
    fail "the session window lists threads $(threads_of "session$thread.txt")at the stop of thread $thread"
  no_box "the stop of thread $thread"
  shot "0${thread}_thread$thread"
  keys_to "$view" "the view of thread $thread"
done
! listed "Source: $file - Thread:$first" || fail "the view of thread $first outlived its thread"

# The call stack of the second stop: thread 3's, the worker on top.
xdotool keydown alt key m keyup alt
await 50 menu_open || fail "Alt+M opened no pull-down"
xdotool key c
dump_of stack.txt
window "Call Stack - Thread:$second" 60 >/dev/null || fail "no call stack of thread $second"
# Its rows from the outermost, each "number, function, ...": the innermost last.
innermost=$(sed -n '/StackContainer/,/IInfoArea/s/^    item "[0-9]*\t\([^\t]*\)\t.*/\1/p' \
  "$out/stack.txt" | tail -1)
[ "$innermost" = worker ] ||
  fail "the innermost frame of thread $second's call stack is \"$innermost\", not the worker"
shot 05_stack

# The end: told with thread 3's, no thread listed, the start-up dialog asks.
# Back to the view with a click on its info area, then Run.
view=$(window "Source: $file - Thread:$second" 60) || fail "no view of thread $second"
eval "$(geometry_shell "$view")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 8)) click 1
keys_to "$view" "the view of thread $second"
xdotool key r
dump_of ended.txt
[ "$(info_of ended.txt)" = "Thread $second ended. The program has ended with exit code 0." ] ||
  fail "the session window says \"$(info_of ended.txt)\" at the end"
[ -z "$(threads_of ended.txt)" ] || fail "threads $(threads_of ended.txt)are listed after the end"
sleep 0.5
shot 06_ended
no_box "the end"
start=$(window "Start the program" 60) || fail "the end opened no dialog Start the program"
session=$(window "Debug session control" 60)
keys_to "$start" "the dialog Start the program"
xdotool key Escape
await 100 unlisted "Start the program" || fail "Escape left the dialog Start the program open"
keys_to "$session" "the session window"
xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down"
xdotool key x
program_ends "File > Exit"
echo "passed"
exit 0
