#!/bin/sh
# Entry breakpoints on optimised code, on a virtual X display, as a person
# sets them (Alt+B, E, the name, Enter): on main, where dbgui's first stop
# stands, r stops there at the breakpoint; on lex, which gcc split in two
# (lex and its clone lex.part.0, both named lex), no list asks which lex is
# meant, and two presses of r stop at lex's first line and then at the
# clone's, each told as a breakpoint's stop. Screenshots go to OUT.
# clone_breakpoints_on_display.sh DBGUI PROGRAM SOURCE OUT
set -u
dbgui=$1 program=$2 source=$3 out=$4
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/dbgui_steps.sh"
screen=1280x900
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log

# The line of SOURCE whose text holds TEXT.
line_of() { grep -n "$1" "$source" | head -1 | cut -d: -f1; }
main_line=$(line_of 'struct token t = {0, 0, 0};')
lex_line=$(line_of "if (text\[0\] == '#')")
part_line=$(line_of 'for (const char \*at = text; \*at != 0; ++at)')

# The script dumps the view at each stop: once the status line has run and
# come back to Ready.
{
  echo 'wait "Debug session control"/"Ready" 120'
  for stop in 1 2 3; do
    cat <<STEPS
shown "Debug session control"/"Running..." 120
wait "Debug session control"/"Ready" 120
dump "Source*" stop$stop.txt
STEPS
  done
} >"$out/stops.script"

cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/stops.script" "$dbgui" "$program" 41 >"$log" 2>&1 &
pid=$!
wait_for '"Source: .*entries.c' || fail "no program view"
! listed "Debug engine" || fail "a message box at the first stop"
shot 01_first_stop

# An entry breakpoint NAME, set as a person sets it: no list asks which is meant.
entry_breakpoint() {
  in_view
  keys b e
  wait_for '"Entry breakpoint"' || fail "Alt+B, E opened no dialog Entry breakpoint"
  xdotool type "$1"
  xdotool key Return
  await 50 unlisted "Entry breakpoint" || fail "Enter left the dialog Entry breakpoint open"
  ! listed "Select an entry" || fail "a list asks which $1 is meant"
}
# Stop N of the script is at LINE, told as a breakpoint's stop.
stops_at() {
  await 600 test -s "$out/stop$1.txt" || fail "r number $1 did not stop: $(tail -3 "$log")"
  grep -q "item \"execution line $2\"" "$out/stop$1.txt" ||
    fail "stop $1 is not at line $2: $(grep 'item "execution' "$out/stop$1.txt")"
  grep -q "IInfoArea .*text=\"Breakpoint at line $2 of entries.c.\"" "$out/stop$1.txt" ||
    fail "stop $1 is not told as a breakpoint's: $(grep IInfoArea "$out/stop$1.txt")"
  ! listed "Debug engine" || fail "a message box at stop $1: $(grep 'Debug engine' "$log")"
}

entry_breakpoint main
in_view
xdotool key r
stops_at 1 "$main_line"
shot 02_main
entry_breakpoint lex
shot 03_lex_set
in_view
xdotool key r
stops_at 2 "$lex_line"
shot 04_lex
xdotool key r
stops_at 3 "$part_line"
shot 05_lex_part
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed"
exit 0
