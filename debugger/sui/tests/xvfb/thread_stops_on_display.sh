#!/bin/sh
# A person's session in dbgui on a program that starts a worker thread,
# joins it and starts a second one (gcc -m32 -g -pthread, as a user builds
# it), on a virtual X display, with keys and clicks alone (xdotool): a
# breakpoint in the worker and one after the loop in main from the line
# dialog, then Run. The first Run stops in thread 2 and the second in
# thread 3, each in a view titled with its thread, at the worker's line, the
# threads gdb names at the same hits; the call stack of thread 3 is titled
# with it, the worker innermost; a step over ends in thread 3; the next Run
# stops in the main thread once more, in its own view. Each stop is told in
# the info areas with its thread, after the threads that started and ended
# since the last, and the session window lists the threads alive at each
# stop. The last Run ends the program: no thread is listed any more.
# Screenshots go to OUT.
# thread_stops_on_display.sh DBGUI PROGRAM SOURCE OUT
set -u
dbgui=$1 program=$2 source=$3 out=$4
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/dbgui_steps.sh"
screen=1280x1024
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log pid=
: >"$log"

file=$(basename "$source")
line=$(grep -n 'int \*slot = arg;' "$source" | head -1 | cut -d: -f1)
after=$(grep -n 'printf(' "$source" | head -1 | cut -d: -f1)
[ -n "$line" ] && [ -n "$after" ] || fail "no worker's first line or no printf in $source"
# The threads gdb names at the two hits of the worker's breakpoint.
gdb -batch -ex "break $file:$line" -ex run -ex continue -ex continue "$program" \
  >"$out/gdb.txt" 2>&1 </dev/null
set -- $(sed -n "s/^Thread \([0-9]*\) .*hit Breakpoint 1, worker .*at .*$file:$line\$/\1/p" \
  "$out/gdb.txt")
[ $# = 2 ] || fail "gdb did not stop twice in the worker: $(cat "$out/gdb.txt")"
first=$1 second=$2
[ "$first" != "$second" ] || fail "gdb stopped twice in thread $first"

# The window core dumps the windows as each state comes: each stop told in
# its thread's view (the session window beside it), the call stack of the
# second, the step, the stop in main, and the session window once the
# start-up dialog asks for the next program.
main_view="Source: $file - Thread:1"
second_view="Source: $file - Thread:$second"
{
  echo "wait \"Line breakpoint\" 120"
  echo "gone \"Line breakpoint\" 120"
  echo "wait \"Line breakpoint\" 120"
  echo "gone \"Line breakpoint\" 120"
  for thread in $first $second; do
    cat <<STEPS
wait "Source: $file - Thread:$thread"/"*in thread $thread." 300
dump "Source: $file - Thread:$thread" stop$thread.txt
dump "Debug session control" session$thread.txt
STEPS
  done
  cat <<STEPS
wait "Call Stack - Thread:$second" 120
dump "Call Stack - Thread:$second" stack.txt
wait "$second_view"/"The step ended at*" 300
dump "$second_view" step.txt
wait "$main_view"/"*Breakpoint at line $after of $file." 300
dump "$main_view" main.txt
dump "Debug session control" session_main.txt
wait "Start the program" 300
dump "Debug session control" ended.txt
STEPS
} >"$out/session.script"
cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/session.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!

# The threads the session window's dump lists, each followed by a blank.
threads_of() {
  sed -n '/SessionThreadsContainer/,/SessionComponentsContainer/s/^ *item "Thread \([0-9]*\)"$/\1/p' \
    "$out/$1" | tr '\n' ' '
}
# A click on the info area of the view titled TITLE, which gives it the keys.
click_view() {
  _view=$(window "$1" 60) || fail "no view $1"
  eval "$(geometry_shell "$_view")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 8)) click 1
  keys_to "$_view" "the view $1"
}
# The view's dump DUMP stands at line LINE and tells TOLD, and so does the
# session window (its dump SESSION, when given) with THREADS listed.
check_stop() {
  _dump=$1 _line=$2 _told=$3 _session=${4:-} _threads=${5:-}
  [ "$(execution_of "$_dump")" = "$_line" ] ||
    fail "the stop of $_dump is at line $(execution_of "$_dump"), not $_line"
  [ "$(info_of "$_dump")" = "$_told" ] ||
    fail "the view tells \"$(info_of "$_dump")\" in $_dump, not \"$_told\""
  [ -z "$_session" ] && return 0
  [ "$(info_of "$_session")" = "$_told" ] ||
    fail "the session window tells \"$(info_of "$_session")\" in $_session, not \"$_told\""
  [ "$(threads_of "$_session")" = "$_threads" ] ||
    fail "the session window lists threads \"$(threads_of "$_session")\" in $_session, not \"$_threads\""
}

start=$(window "$main_view" 120) || fail "no program view of thread 1"
keys_to "$start" "the program view"
shot 01_started
# The breakpoints: Breakpoints > Line..., FILE:LINE, twice.
for at in $line $after; do
  xdotool keydown alt key b keyup alt
  await 50 menu_open || fail "Alt+B opened no pull-down"
  xdotool key l
  dialog=$(window "Line breakpoint" 60) || fail "Alt+B, L opened no dialog Line breakpoint"
  keys_to "$dialog" "the dialog Line breakpoint"
  xdotool type "$file:$at"
  xdotool key Return
  await 100 unlisted "Line breakpoint" || fail "Return left the dialog Line breakpoint open"
  no_box "the breakpoint at line $at"
  keys_to "$start" "the program view after the dialog"
done

# Run: each worker's stop in its own thread's view, told with its thread.
told="Thread $first started. Breakpoint at line $line of $file in thread $first."
for thread in $first $second; do
  xdotool key r
  dump_of "stop$thread.txt"
  dump_of "session$thread.txt"
  check_stop "stop$thread.txt" "$line" "$told" "session$thread.txt" "1 $thread "
  grep -q "item \"breakpoint line $line\"" "$out/stop$thread.txt" ||
    fail "no breakpoint mark on line $line in the view of thread $thread"
  no_box "the stop of thread $thread"
  shot "0${thread}_thread$thread"
  keys_to "$(window "Source: $file - Thread:$thread" 60)" "the view of thread $thread"
  told="Thread $thread ended. Thread $second started. Breakpoint at line $line of $file in thread $second."
done
! listed "Source: $file - Thread:$first" || fail "the view of thread $first outlived its thread"

# The call stack of the second stop: thread 3's, the worker innermost.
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

# A step over in the view of thread 3 ends in thread 3.
click_view "$second_view"
xdotool key o
dump_of step.txt
check_stop step.txt $((line + 1)) "The step ended at line $((line + 1)) of $file in thread $second."
shot 06_step

# Run: the stop after the loop is the main thread's, in its own view; the
# second worker has ended, and the main thread alone is not named.
xdotool key r
dump_of main.txt
dump_of session_main.txt
check_stop main.txt "$after" "Thread $second ended. Breakpoint at line $after of $file." \
  session_main.txt "1 "
! listed "$second_view" || fail "the view of thread $second outlived its thread"
no_box "the stop in main"
shot 07_main

# The end: no thread listed, the start-up dialog asks.
click_view "$main_view"
xdotool key r
dump_of ended.txt
[ "$(info_of ended.txt)" = "The program has ended with exit code 0." ] ||
  fail "the session window says \"$(info_of ended.txt)\" at the end"
[ -z "$(threads_of ended.txt)" ] || fail "threads $(threads_of ended.txt)are listed after the end"
sleep 0.5
shot 08_ended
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
