#!/bin/sh
# A person's whole session in dbgui on a program of two files of its own
# (gcc -m32 -g -O0), on a virtual X display, with keys and clicks alone
# (xdotool), counted: the start, a breakpoint in the second file from the
# line dialog (second.c:4, a file the views do not show yet), Run and three
# steps over by the one-letter keys the Run menu shows beside its items (R,
# O), the local variables (the first row has the keyboard cursor), a member
# through a pointer (the pointer's row opened, *s under it), a changed value
# (a's row, then Enter, which the menu shows beside Change value), Run to the
# end from the tool bar, and the end of dbgui by the session window's close
# button. At most 19 actions, each of them shown on the screen (menus and
# the keys they show, tool-bar buttons, rows and fields). Each stop is told
# in the info areas (the session window's, the view's and the local
# variables'): the breakpoint, each step's end; the values are gdb's at the
# same line, and the end's exit code is gdb's after the same change. The end
# is told in the session window with its exit code, and the start-up dialog
# alone asks for an answer. dbgui's standard output and error stay empty.
# Screenshots go to OUT.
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
# stop and each step's end (told in the view's info area), the local
# variables as they open and once Change value edits a's value (12, its
# value at line 7), and the session window once the start-up dialog asks
# for the next program.
view='Source: second.c - Thread:1'
{
  cat <<STEPS
wait "Debug session control"/"Ready" 120
wait "Line breakpoint" 120
gone "Line breakpoint" 120
wait "$view"/"Breakpoint at line 4 of second.c." 300
dump "$view" at_breakpoint.txt
dump "Debug session control" session_at_breakpoint.txt
STEPS
  for line in 5 6 7; do
    cat <<STEPS
wait "Debug session control"/"The step ended at line $line of second.c." 120
dump "$view" step$line.txt
STEPS
  done
  cat <<STEPS
wait "Local Variables*" 120
dump "Local Variables*" locals_opened.txt
wait "Local Variables*"/"$gdb_a*" 120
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
# Run (the key R): the stop at the breakpoint, in the second file's view.
act key r
dump_of at_breakpoint.txt
[ "$(execution_of at_breakpoint.txt)" = 4 ] ||
  fail "the run stopped at line $(execution_of at_breakpoint.txt), not at the breakpoint"
grep -q 'item "breakpoint line 4"' "$out/at_breakpoint.txt" || fail "no breakpoint mark on line 4"
[ "$(info_of session_at_breakpoint.txt)" = "Breakpoint at line 4 of second.c." ] ||
  fail "the session window says \"$(info_of session_at_breakpoint.txt)\" at the breakpoint"
no_box "the breakpoint's stop"
# The view's Run menu shows the one-letter keys beside its items.
for item in "&Run > &Run\tR (2505)" "&Run > Step &over\tO (2501)"; do
  grep -qF "item \"menu $(printf "$item")\"" "$out/at_breakpoint.txt" ||
    fail "the view's Run menu does not show $item: $(grep 'menu &Run' "$out/at_breakpoint.txt")"
done
vid=$(window "Source: .*second.c - Thread:1" 60) || fail "no view of second.c"
shot 02_breakpoint
# Three steps over (O), the keys in the view of second.c.
keys_to "$vid" "the view of second.c"
for line in 5 6 7; do
  act key o
  dump_of "step$line.txt"
  [ "$(execution_of "step$line.txt")" = "$line" ] ||
    fail "the step stopped at line $(execution_of "step$line.txt"), not $line"
  no_box "the step to line $line"
done
# The local variables: Monitors > Local variables, the keyboard cursor on
# their first row.
act keydown alt key m keyup alt
await 50 menu_open || fail "Alt+M opened no pull-down"
act key l
lid=$(window "Local Variables.*" 60) || fail "Alt+M, L opened no local variables"
dump_of locals_opened.txt
grep -qF "item \"menu &Monitors > &Change value$tab""Enter (5610)\"" "$out/locals_opened.txt" ||
  fail "the local variables' menu does not show Change value with Enter"
grep -q '^  MonitorContainer .* selection=0$' "$out/locals_opened.txt" ||
  fail "the first row of the local variables has not the keyboard cursor: $(grep '^  MonitorContainer' "$out/locals_opened.txt")"
keys_to "$lid" "the local variables"
eval "$(geometry_shell "$lid")"
# The pointer s: its row opened by a double click shows *s and its members.
rows_before
act mousemove $((X + 30)) $((Y + 68)) click --repeat 2 --delay 80 1
await 100 rows_changed || fail "the double click on the row of s opened nothing"
# A changed value: a's row (the last, below s, *s, width, height, w and h),
# Enter (Change value), 10 and Return.
act mousemove $((X + 30)) $((Y + 68 + 19 * 6)) click 1
act key Return
dump_of locals7.txt
shot 03_line7
[ "$(info_of locals7.txt)" = "The step ended at line 7 of second.c." ] ||
  fail "the local variables say \"$(info_of locals7.txt)\" after the third step"
for row in "w $tab$gdb_w " "h $tab$gdb_h " "a $tab$gdb_a " "  - \*s " "      width$tab$gdb_width " \
  "      height$tab$gdb_height "; do
  grep -q "item \"$row" "$out/locals7.txt" ||
    fail "the local variables have no row '$row': $(grep item "$out/locals7.txt")"
done
# Change value edits the value of a's row, with the keys, all of it selected.
grep -q '^  MonitorContainer .* selection=6$' "$out/locals7.txt" ||
  fail "the row of a is not the one chosen: $(grep '^  MonitorContainer' "$out/locals7.txt")"
grep -q "CnrEditField .*text=\"$gdb_a *\" .* focus=1 .* selection=0-" "$out/locals7.txt" ||
  fail "Enter (Change value) opened no edit of a's value: $(grep -i edit "$out/locals7.txt")"
act type "10"
rows_before
act key Return
await 100 rows_changed || fail "Return did not show the changed value of a"
still_shot 04_changed
# Run to the end, from the view's tool bar (its Run button).
set -- $(awk '/IToolBarButton id=2505 / {
  match($0, /rect=\([0-9]+,[0-9]+\)-\([0-9]+,[0-9]+\)/); r = substr($0, RSTART + 6, RLENGTH - 7)
  gsub(/\)-\(/, ",", r); split(r, p, ","); print (p[1] + p[3]) / 2, (p[2] + p[4]) / 2 }' "$out/at_breakpoint.txt")
[ $# = 2 ] || fail "the view's tool bar has no Run"
bar=$(sed -n 's/^  IToolBar id=2950 .*rect=(\([0-9]*\),\([0-9]*\)).*/\1 \2/p' "$out/at_breakpoint.txt")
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
# The end of dbgui: the dialog cancelled, then the session window's close
# button (the window manager's under one, as wmctrl -c closes).
keys_to "$start" "the dialog Start the program"
act key Escape
await 100 unlisted "Start the program" || fail "Escape left the dialog Start the program open"
if managed; then
  actions=$((actions + 1))
  echo "action $actions: the close button of the session window" >>"$out/actions.txt"
  wm_close "$session"
else
  eval "$(geometry_shell "$session")"
  act mousemove $((X + WIDTH - 13)) $((Y + 12)) click 1
fi
program_ends "the close button of the session window"
# The program writes nothing, and dbgui nothing of its own.
[ ! -s "$log" ] || fail "dbgui wrote on its standard output or error: $(head -5 "$log")"
echo "$actions actions"
[ "$actions" -le 19 ] || fail "the session took $actions actions, more than 19"
echo "passed"
exit 0
