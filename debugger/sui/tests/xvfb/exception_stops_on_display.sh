#!/bin/sh
# Programs that fail, run in dbgui on a virtual X display as a person runs
# them (gcc -m32 -g -O0; keys and clicks by xdotool): a store through a null
# pointer, an integer divide by zero and abort (). r, and the program stops
# where it fails: the exception dialog names the exception, the signal as
# Linux names it (SIGSEGV (Segmentation fault)) and the addresses with 0x,
# its answers each have a letter and Examine has the keys; the session
# window says the program stopped while it asks. Enter (Examine) keeps the
# program there (its emulator still runs): the view shows the failing line
# (abort's: the instruction in the C library), the info area says it, the
# call stack lists main at its line and the local variables show a local's
# value; on a bare display one title bar looks active, that of the window
# with the keys. r then delivers the signal, the program ends of it, and the
# session window says so with the signal and the exit code, with the start-up
# dialog alone to answer; dbgui wrote nothing of its own (qemu-i386 tells the
# signal that ended the program). The null store again with
# its first chance chosen (and its last chance left to the program) in the
# dialog Exception handling: the first chance stops, a click on Examine, r
# ends it. Each program's place is judged by gdb at the same failure.
# exception_stops_on_display.sh DBGUI OUT
set -u
dbgui=$1 out=$2
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1280x1024
on_xvfb "$0" "$@"
own_out_folder
log=$out/dbgui.log pid=
: >"$log"

programs=$(mktemp -d /tmp/orx-ex-XXXXXX)
trap 'status=$?; rm -rf "$programs"; end_started; run_folder_end $status' EXIT
cat >"$programs/crash.c" <<'C'
int main(void) {
  int *p = 0;
  *p = 42;
  return 0;
}
C
cat >"$programs/divide.c" <<'C'
int divide(int a, int b) { return a / b; }
int main(void) {
  int zero = 0;
  return divide(7, zero);
}
C
cat >"$programs/aborts.c" <<'C'
#include <stdlib.h>
int main(void) {
  int n = 3;
  if (n == 3)
    abort();
  return n;
}
C
for name in crash divide aborts; do
  gcc -m32 -g -O0 -o "$programs/$name" "$programs/$name.c" || fail "gcc -m32 made no $name"
done
# Where gdb sees each program fail: the signal and the line of the
# innermost frame with source.
for name in crash divide aborts; do
  gdb -batch -ex run -ex bt "$programs/$name" >"$out/gdb_$name.txt" 2>&1 </dev/null
done
gdb_line() { sed -n "s/.* at .*\/$1.c:\([0-9]*\)$/\1/p" "$out/gdb_$1.txt" | head -1; }
# The line main calls from in gdb's backtrace of NAME.
gdb_caller_line() { sed -n "s/.* in main () at .*\/$1.c:\([0-9]*\)$/\1/p" "$out/gdb_$1.txt" | head -1; }
grep -q "SIGSEGV" "$out/gdb_crash.txt" || fail "gdb saw no SIGSEGV: $(cat "$out/gdb_crash.txt")"
grep -q "SIGFPE" "$out/gdb_divide.txt" || fail "gdb saw no SIGFPE: $(cat "$out/gdb_divide.txt")"
grep -q "SIGABRT" "$out/gdb_aborts.txt" || fail "gdb saw no SIGABRT: $(cat "$out/gdb_aborts.txt")"

tab=$(printf '\t')
# The place of the control ID in the dump FILE of a top-level window, from
# the window's origin: its centre "X Y".
control_center() {
  awk -v want="id=$2 " '
    {
      match($0, /^ */)
      depth = RLENGTH / 2
      if (!match($0, /rect=\([0-9-]+,[0-9-]+\)-\([0-9-]+,[0-9-]+\)/))
        next
      r = substr($0, RSTART + 6, RLENGTH - 7)
      gsub(/\)-\(/, ",", r)
      split(r, p, ",")
      ox[depth] = depth == 0 ? 0 : ox[depth - 1] + p[1]
      oy[depth] = depth == 0 ? 0 : oy[depth - 1] + p[2]
      if (index($0, want) && depth > 0) {
        printf "%d %d\n", ox[depth - 1] + (p[1] + p[3]) / 2, oy[depth - 1] + (p[2] + p[4]) / 2
        exit
      }
    }' "$1"
}
dump_of() { await 300 test -s "$out/$1" || fail "the window core wrote no $1"; }
execution_of() { sed -n 's/.*item "execution line \([0-9]*\)".*/\1/p' "$out/$1" | head -1; }
text_of() { sed -n "s/.*id=$2 .* text=\"\([^\"]*\)\".*/\1/p" "$out/$1" | head -1; }
# The emulator of the program: a descendant of dbgui.
emulated() { descendants "$pid" | xargs -r ps -o args= -p 2>/dev/null | grep -q "qemu-i386.*$1"; }
no_emulator() { ! emulated "$programs/$name"; }
# A click on the control ID of window TITLE, its dump in FILE.
click_control() {
  wid=$(window "$1" 60) || fail "no window $1"
  eval "$(geometry_shell "$wid")"
  set -- $(control_center "$out/$2" "$3")
  [ $# = 2 ] || fail "no control $3 in $2"
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
}

# One run: program NAME with first-chance handling chosen when FIRST is 1;
# the exception's name, whether the view shows source (1) or not, the local
# the locals show and its value, the line main calls from (0: main fails),
# and the signal named beside the exception (none when its name is the
# signal's).
run_case() {
  name=$1 first=$2 exception=$3 source=$4 local=$5 value=$6 calls=$7 signal=$8
  case_out=$out/$name$first
  mkdir -p "$case_out/config" "$case_out/home"
  line=$(gdb_line "$name")
  [ -n "$line" ] || fail "gdb gave no line of $name: $(cat "$out/gdb_$name.txt")"
  {
    if [ "$first" = 1 ]; then
      echo 'wait "Exception handling" 120'
      echo 'dump "Exception handling" handling.txt'
      echo 'gone "Exception handling" 120'
    fi
    cat <<STEPS
wait "Exception" 300
dump "Exception" exception.txt
dump "Debug session control" stopped_session.txt
gone "Exception" 120
wait "Debug session control"/"Ready" 120
dump "*Thread:1" view.txt
wait "Call Stack*" 120
wait "Debug session control"/"Ready" 120
dump "Call Stack*" stack.txt
wait "Local Variables*" 120
wait "Debug session control"/"Ready" 120
dump "Local Variables*" locals.txt
wait "Start the program" 300
dump "Debug session control" ended.txt
STEPS
  } >"$case_out/steps.script"
  log=$case_out/dbgui.log
  (cd "$case_out" && HOME="$case_out/home" ORX_CONFIG_DIR="$case_out/config" QT_QPA_PLATFORM=xcb \
    ORX_INPUT_SCRIPT="$case_out/steps.script" exec "$dbgui" "$programs/$name") >"$log" 2>&1 &
  pid=$!
  wait_for "\"Source: .*$name.c" || fail "no program view of $name"
  vid=$(window "Source: .*$name.c.*" 60) || fail "no program view of $name"
  eval "$(geometry_shell "$vid")"
  xdotool mousemove $((X + 400)) $((Y + 300)) click 1
  await 50 has_focus "$vid" || managed || true
  if [ "$first" = 1 ]; then
    # Options > Debugger settings > Exceptions...: the first chance of an
    # access violation chosen, its last chance left to the program.
    xdotool keydown alt key o keyup alt
    await 50 menu_open || fail "Alt+O opened no pull-down"
    xdotool key d
    await 50 menus_open 2 || fail "D opened no submenu Debugger settings"
    xdotool key e
    dump_of "$name$first/handling.txt"
    grep -q 'item "Access violation (last chance)"' "$case_out/handling.txt" ||
      fail "the dialog lists no last chance of an access violation"
    hid=$(window "Exception handling" 60) || fail "no dialog Exception handling"
    managed || xdotool windowfocus --sync "$hid"
    await 50 has_focus "$hid" || fail "the dialog Exception handling has not the keys"
    xdotool key Home space Down space
    still_shot "${name}${first}_01_handling"
    xdotool key Return
    await 100 unlisted "Exception handling" || fail "Return left the dialog Exception handling open"
    await 50 has_focus "$vid" || managed || xdotool mousemove $((X + 400)) $((Y + 300)) click 1
  fi
  xdotool key r
  dump_of "$name$first/exception.txt"
  shot "${name}${first}_02_exception"
  message=$(text_of "$name$first/exception.txt" 16152)
  # The default settings stop at the last chance, the choice at the first.
  stopped="$exception (last chance)"
  [ "$first" = 1 ] && stopped=$exception
  case "$message" in
  "$stopped at 0x"[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]*) ;;
  *) fail "the exception dialog says \"$message\", not $stopped at an address with 0x" ;;
  esac
  if [ -n "$signal" ]; then
    case "$message" in
    *" Signal $signal.") ;;
    *) fail "the exception dialog says \"$message\", not the signal $signal" ;;
    esac
  fi
  # Each answer has its letter; Examine, which keeps the program, has the keys.
  for answer in "16154 &Step" "16156 &Run" "16158 &Examine" "16007 &Help"; do
    [ "$(text_of "$name$first/exception.txt" "${answer%% *}")" = "${answer#* }" ] ||
      fail "the answer ${answer%% *} reads \"$(text_of "$name$first/exception.txt" "${answer%% *}")\", not ${answer#* }"
  done
  grep -q 'id=16158 .* focus=1' "$case_out/exception.txt" || fail "Examine has not the keys in the dialog"
  grep -q "IInfoArea .*text=\"$message\"" "$case_out/stopped_session.txt" ||
    fail "the session window's info area does not say it: $(grep IInfoArea "$case_out/stopped_session.txt")"
  [ "$(text_of "$name$first/stopped_session.txt" 1002)" = "The program stopped." ] ||
    fail "the session window says \"$(text_of "$name$first/stopped_session.txt" 1002)\" while the dialog asks"
  # Examine: the program stays where it failed. Enter answers it, the first
  # key a person tries; the run with the first chance clicks it.
  if [ "$first" = 1 ]; then
    click_control "Exception" "$name$first/exception.txt" 16158
  else
    keys_to "$(window "Exception" 60)" "the dialog Exception"
    xdotool key Return
  fi
  dump_of "$name$first/view.txt"
  # The view of the stop: its source's, or the disassembly's in its place.
  vid=$(window "(Source|Disassembly): .*" 60) || fail "no program view at the stop of $name"
  emulated "$programs/$name" || fail "Examine let $name end"
  # One title looks active, the window's with the keys (on a bare display
  # the titles are the program's own).
  check_one_active_title "after Examine"
  if [ "$source" = 1 ]; then
    [ "$(execution_of "$name$first/view.txt")" = "$line" ] ||
      fail "the view stands at line $(execution_of "$name$first/view.txt"), gdb at $line"
  else
    grep -q 'text="Disassembly: ' "$case_out/view.txt" || fail "the view of abort's stop is no disassembly"
  fi
  grep -q "IInfoArea .*text=\"$exception " "$case_out/view.txt" ||
    fail "the view's info area does not name the exception: $(grep IInfoArea "$case_out/view.txt")"
  # The call stack and the local variables, from the view's menus.
  xdotool keydown alt key m keyup alt
  await 50 menu_open || fail "Alt+M opened no pull-down"
  xdotool key c
  dump_of "$name$first/stack.txt"
  main_line=$line
  [ "$calls" != 0 ] && main_line=$calls
  grep -q "item \"[0-9]*${tab}main${tab}[^${tab}]*${tab}Line $main_line${tab}" "$case_out/stack.txt" ||
    fail "the call stack does not list main at line $main_line: $(grep item "$case_out/stack.txt")"
  if [ "$source" = 0 ]; then
    # Enter on main's row: that frame's source and locals.
    sid=$(window "Call Stack - Thread:1" 60)
    eval "$(geometry_shell "$sid")"
    xdotool mousemove $((X + 60)) $((Y + 72)) click 1
    xdotool key Return
    window "Source: .*$name.c.*" 60 >/dev/null || fail "Enter on main's row showed no source of $name"
  fi
  eval "$(geometry_shell "$vid")"
  xdotool mousemove $((X + 400)) $((Y + 300)) click 1
  await 100 keys_still || true
  xdotool keydown alt key m keyup alt
  await 50 menu_open || fail "Alt+M opened no pull-down"
  xdotool key l
  dump_of "$name$first/locals.txt"
  grep -q "item \"\(> \)\?$local[ ${tab}][^${tab}]*${tab}$value" "$case_out/locals.txt" ||
    fail "the local variables do not show $local = $value: $(grep item "$case_out/locals.txt")"
  check_one_active_title "with the local variables open"
  shot "${name}${first}_03_examined"
  # Run on: the signal ends the program, as gdb's continue does.
  eval "$(geometry_shell "$vid")"
  xdotool mousemove $((X + 400)) $((Y + 300)) click 1
  await 50 has_focus "$vid" || managed || true
  xdotool key r
  dump_of "$name$first/ended.txt"
  ended_by=$exception
  [ -n "$signal" ] && ended_by="$exception, $signal"
  grep -q "IInfoArea .*text=\"The program has ended: $ended_by (exit code [0-9A-F]*).\"" "$case_out/ended.txt" ||
    fail "the session window does not say that $ended_by ended the program: $(grep IInfoArea "$case_out/ended.txt")"
  await 100 no_emulator || fail "the program's emulator outlived its end"
  still_shot "${name}${first}_04_ended"
  for asking in "Exception" "Debug engine" "Warning"; do
    ! listed "$asking" || fail "\"$asking\" asks besides the start-up dialog at the end"
  done
  start=$(window "Start the program" 60) || fail "the end opened no dialog Start the program"
  session=$(window "Debug session control" 60)
  is_transient_for "$start" "$session" || fail "the start-up dialog is transient for $(transient_for "$start")"
  # Cancel, then File > Exit of the session window.
  managed || xdotool windowfocus --sync "$start"
  await 50 has_focus "$start" || managed || true
  xdotool key Escape
  await 100 unlisted "Start the program" || fail "Escape left the start-up dialog open"
  eval "$(geometry_shell "$session")"
  xdotool mousemove $((X + 200)) $((Y + 200)) click 1
  await 100 keys_still || true
  xdotool keydown alt key f keyup alt
  await 50 menu_open || fail "Alt+F opened no pull-down in the session window"
  xdotool key x
  program_ends "the exit of $name"
  # The program writes nothing, and dbgui nothing of its own: its standard
  # output and error hold at most qemu-i386's line of the signal that ended
  # the program (as a shell tells it of a program of its own).
  ! grep -qv "^qemu: uncaught target signal [0-9]* (.*)" "$log" ||
    fail "dbgui wrote on its standard output or error: $(head -5 "$log")"
  pid=
}

run_case crash 0 "Access violation" 1 p 0x00000000 0 "SIGSEGV (Segmentation fault)"
run_case crash 1 "Access violation" 1 p 0x00000000 0 "SIGSEGV (Segmentation fault)"
run_case divide 0 "Integer divide by zero" 1 b 0 "$(gdb_caller_line divide)" \
  "SIGFPE (Floating point exception)"
run_case aborts 0 "Signal SIGABRT (Aborted)" 0 n 3 "$(gdb_caller_line aborts)" ""
echo "passed"
exit 0
