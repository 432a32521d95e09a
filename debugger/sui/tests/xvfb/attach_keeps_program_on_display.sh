#!/bin/sh
# File > Attach... while a program is being debugged, on a virtual X display
# as a person does it (keys by xdotool): the program stops at a breakpoint
# (r), Alt+F A opens the dialog Attach to a process, the row of a running
# program (a sleep the script started) is chosen with the arrow keys and
# Enter attaches. Under qemu-i386 no running program can be attached to: a
# box says so in the words of the engine's refusal, and the program being
# debugged is not let go for it: after OK and Escape the view still stands
# at the breakpoint's line, the local variables show kept = 41, the sleep
# runs on untouched, and r runs the program to its end with exit code 7,
# which the session window tells. No other box is shown. Screenshots go to
# OUT.
# attach_keeps_program_on_display.sh DBGUI PROGRAM SOURCE OUT
set -u
dbgui=$1 program=$2 source=$3 out=$4
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/dbgui_steps.sh"
screen=1280x900
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log pid=
: >"$log"
refusal="The debugger cannot attach to a running process: it debugs the programs it starts under qemu-i386 (File > Startup)."

# The running program a person would attach to.
sleep 600 &
sleeper=$!

line=$(grep -n 'the breakpoint' "$source" | head -1 | cut -d: -f1)
{
  breakpoint_steps "$line"
  cat <<STEPS
shown "Debug session control"/"Running..." 120
wait "Debug session control"/"Ready" 120
dump "Source*" stopped.txt
wait "Attach to a process" 120
dump "Attach to a process" attach.txt
wait "Information" 120
gone "Information" 120
dump "Attach to a process" after_refusal.txt
gone "Attach to a process" 120
wait "Debug session control"/"Ready" 120
dump "Source*" kept.txt
wait "Local Variables*" 120
wait "Debug session control"/"Ready" 120
dump "Local Variables*" locals.txt
wait "Start the program" 300
dump "Debug session control" ended.txt
STEPS
} >"$out/steps.script"

cd "$out" || exit 1
modal_log=$out/modal.log
: >"$modal_log"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb ORX_MODAL_LOG="$modal_log" \
  ORX_INPUT_SCRIPT="$out/steps.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!
wait_for '"Source: .*attach_keeps_program.c' || fail "no program view"
dump_of breakpoint.txt
grep -q "item \"breakpoint line $line\"" "$out/breakpoint.txt" ||
  fail "no breakpoint on line $line: $(grep 'item "breakpoint' "$out/breakpoint.txt")"
view=$(window "Source: .*attach_keeps_program.c.*" 60) || fail "no program view"
eval "$(geometry_shell "$view")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 8)) click 1
await 50 has_focus "$view" || managed || true

# r: the program stops at the breakpoint.
xdotool key r
dump_of stopped.txt
[ "$(execution_of stopped.txt)" = "$line" ] ||
  fail "the run stopped at line $(execution_of stopped.txt), not at the breakpoint's $line"
shot 01_stopped

# File > Attach...: the sleep's row, chosen with the keys, and Enter.
keys_to "$view" "the program view"
xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down"
xdotool key a
dump_of attach.txt
dialog=$(window "Attach to a process" 60) || fail "no dialog Attach to a process"
rows=$(grep -c '^ *item "' "$out/attach.txt")
at=$(grep '^ *item "' "$out/attach.txt" | grep -n "\"$sleeper	\|	$sleeper	\|	$sleeper\"" | head -1 | cut -d: -f1)
[ -n "$at" ] || fail "the dialog does not list the sleep $sleeper among its $rows rows"
managed || xdotool windowfocus --sync "$dialog"
keys_to "$dialog" "the dialog Attach to a process"
xdotool key Home
n=1
while [ "$n" -lt "$at" ]; do
  xdotool key Down
  n=$((n + 1))
done
shot 02_attach_chosen
xdotool key Return

# The refusal, in the engine's words, over the dialog (the window core logs
# a box with its text once it is answered).
window "Information" 60 >/dev/null || fail "no box Information: $(tail -3 "$log")"
still_shot 03_refused
# The box has the keys as it opens: Enter is its OK.
await 100 keys_still || true
xdotool key Return
await 100 unlisted "Information" || fail "Enter left the box open"
await 50 grep -q '^box' "$modal_log" || fail "the window core logged no box"
grep '^box' "$modal_log" | grep -qF "	Information	$refusal" ||
  fail "the box does not say \"$refusal\": $(grep '^box' "$modal_log")"
dump_of after_refusal.txt
grep -q 'IPushButton id=16002 .* enabled=1' "$out/after_refusal.txt" ||
  fail "the dialog's Attach is not enabled again after the refusal"
managed || xdotool windowfocus --sync "$dialog"
keys_to "$dialog" "the dialog Attach to a process"
xdotool key Escape
await 100 unlisted "Attach to a process" || fail "Escape left the dialog Attach to a process open"

# The program is still there, stopped at its line, with its locals.
dump_of kept.txt
vid=$(window "Source: .*attach_keeps_program.c.*" 60) || fail "the program view is gone after the refusal"
[ "$(execution_of kept.txt)" = "$line" ] ||
  fail "after the refusal the view stands at line $(execution_of kept.txt), not $line"
kill -0 "$sleeper" 2>/dev/null || fail "the sleep $sleeper ended"
eval "$(geometry_shell "$vid")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 8)) click 1
keys_to "$vid" "the program view"
xdotool keydown alt key m keyup alt
await 50 menu_open || fail "Alt+M opened no pull-down"
xdotool key l
dump_of locals.txt
tab=$(printf '\t')
grep -q "item \"\(> \)\?kept[ ${tab}][^${tab}]*${tab}41" "$out/locals.txt" ||
  fail "the local variables do not show kept = 41: $(grep item "$out/locals.txt")"
still_shot 04_kept

# r: the program runs to its end, told with its exit code.
eval "$(geometry_shell "$vid")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 8)) click 1
keys_to "$vid" "the program view"
xdotool key r
dump_of ended.txt
grep -q 'IInfoArea .*text="The program has ended with exit code 7."' "$out/ended.txt" ||
  fail "the session window does not tell the end with exit code 7: $(grep IInfoArea "$out/ended.txt")"
still_shot 05_ended
start=$(window "Start the program" 60) || fail "the end opened no dialog Start the program"
managed || xdotool windowfocus --sync "$start"
keys_to "$start" "the dialog Start the program"
xdotool key Escape
await 100 unlisted "Start the program" || fail "Escape left the start-up dialog open"
session=$(window "Debug session control" 60) || fail "no session window"
keys_to "$session" "the session window"
xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down in the session window"
xdotool key x
program_ends "File > Exit"
# One box, the refusal's: no engine message, no other question.
[ "$(grep -c '^box' "$modal_log")" = 1 ] || fail "boxes besides the refusal: $(grep '^box' "$modal_log")"
kill -0 "$sleeper" 2>/dev/null || fail "the sleep $sleeper ended with the session"
kill "$sleeper"
echo "passed"
exit 0
