#!/bin/sh
# A person's whole session in dbgui on a program of two files of its own
# (gcc -m32 -g -O0), on a virtual X display, with keys and clicks alone
# (xdotool), counted: the start, a breakpoint in the second file from the
# line dialog (second.c:4, a file the views do not show yet), Run, the local
# variables, three steps over from the tool bar, a member through a pointer
# (the pointer's row opened in the local variables), a changed value (a
# local edited in place), Run to the end, and the end of dbgui. At most 19
# actions, each of them shown on the screen (menus, tool-bar buttons, rows
# and fields). Each stop is told in the info areas (the session window's,
# the view's and the local variables'): the breakpoint, each step's end (the
# view's own shows the Step over button's long help while the pointer rests
# on it); the values are gdb's at the same line, and the end's
# exit code is gdb's after the same change. The end is told in the session
# window with its exit code, and the start-up dialog alone asks for an
# answer. Screenshots go to OUT.
# two_file_session_on_display.sh DBGUI OUT
set -u
dbgui=$1 out=$2
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/dbgui_steps.sh"
screen=1280x1024
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log pid=
: >"$log"

home_of_program=$(mktemp -d /tmp/orx-tf-XXXXXX)
trap 'status=$?; rm -rf "$home_of_program"; end_started; run_folder_end $status' EXIT
cat >"$home_of_program/shapes.h" <<'C'
struct shape {
  int width;
  int height;
};
int area(const struct shape *s);
C
cat >"$home_of_program/shapes.c" <<'C'
#include "shapes.h"
int main(void) {
  struct shape box = {3, 4};
  struct shape *p = &box;
  int total = area(p);
  return total;
}
C
cat >"$home_of_program/second.c" <<'C'
#include "shapes.h"
static int twice(int n) { return 2 * n; }
int area(const struct shape *s) {
  int w = s->width;
  int h = s->height;
  int a = w * h;
  a = twice(a) / 2;
  return a;
}
C
program=$home_of_program/shapes
(cd "$home_of_program" && gcc -m32 -g -O0 -o shapes shapes.c second.c) || fail "gcc -m32 made no program"
# What gdb sees at line 7 of second.c, and the exit code after a = 10 there.
gdb -batch -ex "break second.c:7" -ex run -ex 'printf "at7=%d %d %d %d %d\n", w, h, a, s->width, s->height' \
  -ex "set var a = 10" -ex continue "$program" >"$out/gdb.txt" 2>&1 </dev/null
set -- $(sed -n 's/^at7=//p' "$out/gdb.txt")
[ $# = 5 ] || fail "gdb printed no values at line 7: $(cat "$out/gdb.txt")"
gdb_w=$1 gdb_h=$2 gdb_a=$3 gdb_width=$4 gdb_height=$5
gdb_exit=$(sed -n 's/.*exited with code \([0-7]*\)\]$/\1/p' "$out/gdb.txt")
[ -n "$gdb_exit" ] || fail "gdb gave no exit code: $(cat "$out/gdb.txt")"
gdb_exit=$((0$gdb_exit))

# The window core dumps the windows as each state comes: the breakpoint's
# stop and each step's end (told in the view's info area), and the session
# window once the start-up dialog asks for the next program.
view='Source: second.c - Thread:1'
{
  cat <<STEPS
wait "Debug session control"/"Ready" 120
wait "Line breakpoint" 120
gone "Line breakpoint" 120
wait "$view"/"Breakpoint at line 4 of second.c." 300
dump "$view" at_breakpoint.txt
dump "Debug session control" session_at_breakpoint.txt
wait "Local Variables*" 120
STEPS
  for line in 5 6 7; do
    cat <<STEPS
wait "Debug session control"/"The step ended at line $line of second.c." 120
dump "$view" step$line.txt
STEPS
  done
  cat <<STEPS
dump "Local Variables*" locals7.txt
wait "Start the program" 300
dump "Debug session control" ended.txt
STEPS
} >"$out/session.script"
cd "$out"
# The start is the person's first action.
actions=1
echo "action 1: dbgui $program" >"$out/actions.txt"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/session.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!

tab=$(printf '\t')
# One action of the person: a key, typed text or a click (xdotool's words).
act() {
  actions=$((actions + 1))
  echo "action $actions: $*" >>"$out/actions.txt"
  xdotool "$@"
}
# The rows of the local variables on the screen, and whether they differ
# from the last look before a click or key (but for a caret): what it
# changed has been drawn.
rows_picture() {
  eval "$(geometry_shell "$lid")"
  import -window root -crop "$((WIDTH - 20))x150+$X+$((Y + 60))" +repage "$1" 2>/dev/null
}
rows_before() { rows_picture "$out/rows-before.png"; }
rows_changed() { rows_picture "$out/rows-after.png" && ! same_but_caret "$out/rows-before.png" "$out/rows-after.png"; }

wait_for '"Source: .*shapes.c' || fail "no program view"
first=$(window "Source: .*shapes.c.*" 60) || fail "no program view"
keys_to "$first" "the program view"
shot 01_started

# A breakpoint in the second file: Breakpoints > Line..., second.c:4.
act keydown alt key b keyup alt
await 50 menu_open || fail "Alt+B opened no pull-down"
act key l
dialog=$(window "Line breakpoint" 60) || fail "Alt+B, L opened no dialog Line breakpoint"
keys_to "$dialog" "the dialog Line breakpoint"
act type "second.c:4"
act key Return
await 100 unlisted "Line breakpoint" || fail "Return left the dialog Line breakpoint open"
no_box "the breakpoint"
keys_to "$first" "the program view after the dialog"
# Run: the stop at the breakpoint, in the second file's view.
act key r
dump_of at_breakpoint.txt
[ "$(execution_of at_breakpoint.txt)" = 4 ] ||
  fail "the run stopped at line $(execution_of at_breakpoint.txt), not at the breakpoint"
grep -q 'item "breakpoint line 4"' "$out/at_breakpoint.txt" || fail "no breakpoint mark on line 4"
[ "$(info_of session_at_breakpoint.txt)" = "Breakpoint at line 4 of second.c." ] ||
  fail "the session window says \"$(info_of session_at_breakpoint.txt)\" at the breakpoint"
no_box "the breakpoint's stop"
vid=$(window "Source: .*second.c - Thread:1" 60) || fail "no view of second.c"
eval "$(geometry_shell "$vid")"
vx=$X vy=$Y
shot 02_breakpoint
# The local variables: Monitors > Local variables.
keys_to "$vid" "the view of second.c"
act keydown alt key m keyup alt
await 50 menu_open || fail "Alt+M opened no pull-down"
act key l
lid=$(window "Local Variables.*" 60) || fail "Alt+M, L opened no local variables"
# Three steps over, from the view's tool bar (its last button), the pointer's
# row opened after the second.
eval "$(geometry_shell "$vid")"
dump_of at_breakpoint.txt
set -- $(awk '/IToolBarButton id=2501 / {
  match($0, /rect=\([0-9]+,[0-9]+\)-\([0-9]+,[0-9]+\)/); r = substr($0, RSTART + 6, RLENGTH - 7)
  gsub(/\)-\(/, ",", r); split(r, p, ","); print (p[1] + p[3]) / 2, (p[2] + p[4]) / 2 }' "$out/at_breakpoint.txt")
[ $# = 2 ] || fail "the view's tool bar has no Step over"
bar=$(sed -n 's/^  IToolBar id=2950 .*rect=(\([0-9]*\),\([0-9]*\)).*/\1 \2/p' "$out/at_breakpoint.txt")
set -- $((X + $1 + ${bar% *})) $((Y + $2 + ${bar#* }))
over_x=$1 over_y=$2
for line in 5 6 7; do
  act mousemove "$over_x" "$over_y" click 1
  dump_of "step$line.txt"
  [ "$(execution_of "step$line.txt")" = "$line" ] ||
    fail "the step stopped at line $(execution_of "step$line.txt"), not $line"
  no_box "the step to line $line"
  if [ "$line" = 6 ]; then
    # The pointer s: its row opened by a double click shows *s's members.
    rows_before
    act mousemove $((X + 30)) $((Y + 68)) click --repeat 2 --delay 80 1
    await 100 rows_changed || fail "the double click on the row of s opened nothing"
  fi
done
dump_of locals7.txt
shot 03_line7
[ "$(info_of locals7.txt)" = "The step ended at line 7 of second.c." ] ||
  fail "the local variables say \"$(info_of locals7.txt)\" after the third step"
for row in "w $tab$gdb_w " "h $tab$gdb_h " "a $tab$gdb_a " "    width$tab$gdb_width " \
  "    height$tab$gdb_height "; do
  grep -qF "item \"$row" "$out/locals7.txt" ||
    fail "the local variables have no row '$row': $(grep item "$out/locals7.txt")"
done
# A changed value: a set to 10 in place, a double click on its value.
a_row=$(grep -n 'item "a ' "$out/locals7.txt" | head -1 | cut -d: -f1)
first_row=$(grep -n '^    item "' "$out/locals7.txt" | head -1 | cut -d: -f1)
rows_before
act mousemove $((X + 260)) $((Y + 68 + 19 * (a_row - first_row))) click --repeat 2 --delay 80 1
await 100 rows_changed || fail "the double click on the value of a changed nothing"
act type "10"
rows_before
act key Return
await 100 rows_changed || fail "Return did not show the changed value of a"
still_shot 04_changed
# Run to the end, from the view's tool bar (its Run button).
set -- $(awk '/IToolBarButton id=2505 / {
  match($0, /rect=\([0-9]+,[0-9]+\)-\([0-9]+,[0-9]+\)/); r = substr($0, RSTART + 6, RLENGTH - 7)
  gsub(/\)-\(/, ",", r); split(r, p, ","); print (p[1] + p[3]) / 2, (p[2] + p[4]) / 2 }' "$out/at_breakpoint.txt")
eval "$(geometry_shell "$vid")"
act mousemove $((X + $1 + ${bar% *})) $((Y + $2 + ${bar#* })) click 1
dump_of ended.txt
[ "$(info_of ended.txt)" = "The program has ended with exit code $gdb_exit." ] ||
  fail "the session window says \"$(info_of ended.txt)\" at the end, gdb's exit code is $gdb_exit"
still_shot 05_ended
no_box "the end"
start=$(window "Start the program" 60) || fail "the end opened no dialog Start the program"
session=$(window "Debug session control" 60)
is_transient_for "$start" "$session" || fail "the start-up dialog is transient for $(transient_for "$start")"
# The end of dbgui: the dialog cancelled, then File > Exit.
keys_to "$start" "the dialog Start the program"
act key Escape
await 100 unlisted "Start the program" || fail "Escape left the dialog Start the program open"
keys_to "$session" "the session window"
act keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down"
act key x
program_ends "File > Exit"
echo "$actions actions"
[ "$actions" -le 19 ] || fail "the session took $actions actions, more than 19"
echo "passed"
exit 0
