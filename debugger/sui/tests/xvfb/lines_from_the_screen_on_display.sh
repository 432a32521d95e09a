#!/bin/sh
# Any line of a program of two files reached from the screen, on a virtual X
# display, with keys and clicks (xdotool): a breakpoint at second.c:7 from
# the line dialog of the first file's view, the second file not opened yet;
# the module tree opened by its expanders and a double click on the entry
# twice, no thread row clicked: the view of second.c opens at twice's line,
# showing the first breakpoint, and a double click on that line's number
# sets the second; neither opens a box. File > Modules... and File >
# Command... of the session window open their dialogs with no row chosen;
# the Modules dialog lists the program's module by its name (its screenshot,
# modules.png, is looked at). Run stops at each breakpoint, told in the
# session window. File > Exit ends dbgui and the program with it.
# Then the same program with second.c gone: the entry area, double-clicked
# in the module tree, asks for the source file (the dialog Source file not
# found); Escape shows the part's disassembly at area's first instruction,
# with no box. Screenshots go to OUT.
# lines_from_the_screen_on_display.sh DBGUI OUT
set -u
dbgui=$1 out=$2
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1280x1024
on_xvfb "$0" "$@"
own_out_folder
log=$out/dbgui.log pid=

home_of_program=$(mktemp -d /tmp/orx-ls-XXXXXX)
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
  return total == 0;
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
(cd "$home_of_program" && gcc -m32 -g -O0 -o shapes shapes.c second.c) || fail "gcc -m32 made no program"
mkdir "$home_of_program/gone"
cp "$home_of_program/shapes.h" "$home_of_program/shapes.c" "$home_of_program/second.c" "$home_of_program/gone/"
(cd "$home_of_program/gone" && gcc -m32 -g -O0 -o shapes shapes.c second.c && rm second.c) ||
  fail "gcc -m32 made no second program"
# The disassembly of second.c begins at its first function, twice: area's
# first instruction is its line number the instructions of twice and one.
before_area=$(objdump -d --no-show-raw-insn "$home_of_program/gone/shapes" |
  awk '/<twice>:$/ { on = 1; next } /<area>:$/ { on = 0 } on && /^ *[0-9a-f]+:\t/ { n++ } END { print n + 0 }')
[ "$before_area" -gt 0 ] || fail "objdump shows no instructions of twice"
area_line=$((before_area + 1))

# The rows of the module tree, each 19 pixels high below the container's
# top (its dump's rect), and their levels' expanders.
row_y() { echo $((cy + 9 + 19 * $1)); }
expander_x() { echo $((cx + 10 + 16 * $1)); }
# No emulator of PROGRAM left on the machine (its folder is this run's own).
no_emulator() { ! ps -eo args= | grep -v grep | grep -q "qemu-i386.*$1"; }
dump_of() { await 300 test -s "$out/$1" || fail "the window core wrote no $1"; }
no_box() {
  for asking in "Debug engine" "Warning" "Error" "Information"; do
    ! listed "$asking" || fail "a box \"$asking\" at $1"
  done
}
# The keys go where the person looks: to a window once it is still.
keys_to() {
  await 100 keys_still || true
  [ "$(keys_window)" = "$(printf '0x%x' "$1")" ] ||
    fail "the keys are with \"$(xdotool getwindowname "$(keys_window)" 2>/dev/null)\", not $2"
}
# The session window, its components container's place on the screen.
find_tree() {
  tree_dump=$out/$1
  session=$(window "Debug session control" 60) || fail "no session window"
  eval "$(geometry_shell "$session")"
  split=$(sed -n 's/^  ISplitCanvas .*rect=(\([0-9]*\),\([0-9]*\)).*/\1 \2/p' "$tree_dump")
  status_y=$(sed -n 's/^  SessionStatusLine .*rect=([0-9]*,\([0-9]*\)).*/\1/p' "$tree_dump")
  set -- $(sed -n 's/^    SessionComponentsContainer .*rect=(\([0-9]*\),\([0-9]*\)).*/\1 \2/p' "$tree_dump")
  [ $# = 2 ] && [ -n "$split" ] && [ -n "$status_y" ] || fail "the dump $tree_dump has no components container"
  cx=$((X + ${split% *} + $1)) cy=$((Y + ${split#* } + $2))
  # Its status line, where a click makes it active and chooses no row.
  status_y=$((status_y + 8))
}
# The tree's rows on the screen, and whether they differ from what they
# were before the last click (but for a caret).
tree_picture() { import -window root -crop "360x150+$cx+$cy" +repage "$1" 2>/dev/null; }
tree_changed() { tree_picture "$out/tree-after.png" && ! same_but_caret "$out/tree-before.png" "$out/tree-after.png"; }
# A click on the expander of row ROW at level LEVEL, once its rows are drawn.
expand() {
  tree_picture "$out/tree-before.png"
  xdotool mousemove "$(expander_x "$1")" "$(row_y "$2")" click 1
  await 100 tree_changed || fail "the expander of row $2 opened no rows"
}
start_dbgui() {
  mkdir -p "$out/$1/config" "$out/$1/home"
  (cd "$out" && HOME="$out/$1/home" ORX_CONFIG_DIR="$out/$1/config" QT_QPA_PLATFORM=xcb \
    ORX_INPUT_SCRIPT="$out/$1.script" "$dbgui" "$2" >"$log" 2>&1) &
  pid=$!
}

# The first program: the dumps as each state comes.
cat >"$out/first.script" <<'STEPS'
wait "Debug session control"/"Ready" 120
dump "Debug session control" session.txt
wait "Line breakpoint" 120
gone "Line breakpoint" 120
wait "Source: second.c - Thread:1" 120
dump "Source: second.c - Thread:1" opened.txt
wait "Modules" 120
dump "Modules" modules.txt
dump "Source: second.c - Thread:1" two_breakpoints.txt
gone "Modules" 120
wait "Locate entry" 120
gone "Locate entry" 120
wait "Debug session control"/"Breakpoint at line 7 of second.c." 300
dump "Source: second.c - Thread:1" stop7.txt
wait "Debug session control"/"Breakpoint at line 2 of second.c." 300
dump "Source: second.c - Thread:1" stop2.txt
STEPS
program=$home_of_program/shapes
start_dbgui first "$program"
wait_for '"Source: .*shapes.c' || fail "no program view"
view=$(window "Source: .*shapes.c.*" 60) || fail "no program view"
dump_of session.txt
keys_to "$view" "the program view"
shot 01_started

# The line dialog: a file and a line.
xdotool keydown alt key b keyup alt
await 50 menu_open || fail "Alt+B opened no pull-down"
xdotool key l
dialog=$(window "Line breakpoint" 60) || fail "Alt+B, L opened no dialog Line breakpoint"
keys_to "$dialog" "the dialog Line breakpoint"
xdotool type "second.c:7"
shot 02_line_dialog
xdotool key Return
await 100 unlisted "Line breakpoint" || fail "Return left the dialog Line breakpoint open"
keys_to "$view" "the program view after the dialog"
no_box "the breakpoint at second.c:7"
! listed "Source: second.c" || fail "the line dialog opened the view of second.c"

# The module tree: the module's and second.c's expanders, then a double
# click on the entry twice (rows: shapes, second.c, area, twice).
find_tree session.txt
expand 0 0
expand 1 1
shot 03_tree
xdotool mousemove $(($(expander_x 2) + 30)) "$(row_y 3)" click --repeat 2 --delay 80 1
second=$(window "Source: second.c - Thread:1" 60) || fail "the double click on twice opened no view of second.c"
dump_of opened.txt
no_box "the double click on twice"
grep -q 'item "cursor line 2"' "$out/opened.txt" ||
  fail "the view of second.c is not at twice's line 2: $(grep 'item "cursor' "$out/opened.txt")"
grep -q 'item "breakpoint line 7"' "$out/opened.txt" ||
  fail "the view of second.c shows no breakpoint on line 7: $(grep 'item "breakpoint' "$out/opened.txt")"
still_shot 04_second_view
# A double click on line 2's number: the second breakpoint.
eval "$(geometry_shell "$second")"
first_line=$(sed -n 's/.*item "lines \([0-9]*\)-.*/\1/p' "$out/opened.txt" | head -1)
# The line numbers' column, drawn anew with the breakpoint's mark.
numbers() { import -window root -crop "40x200+$X+$((Y + 60))" +repage "$1" 2>/dev/null; }
numbers_marked() { numbers "$out/numbers-after.png" && ! same_but_caret "$out/numbers-before.png" "$out/numbers-after.png"; }
numbers "$out/numbers-before.png"
xdotool mousemove $((X + 20)) $((Y + 76 + (2 - first_line) * 17)) click --repeat 2 --delay 80 1
await 100 numbers_marked || fail "the double click on line 2's number drew no mark"
no_box "the double click on line 2's number"

# File > Modules... and File > Command... of the session window, no row of
# the threads chosen.
eval "$(geometry_shell "$session")"
xdotool mousemove $((X + 300)) $((Y + status_y)) click 1
keys_to "$session" "the session window"
xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down in the session window"
xdotool key m
modules=$(window "Modules" 60) || fail "File > Modules... opened no dialog Modules"
dump_of modules.txt
await 50 dialog_still "$modules" "$out/modules.png" || fail "the dialog Modules is never drawn whole"
shot 05_modules
grep -q "item \"\(shapes\|$program\)\"" "$out/modules.txt" ||
  fail "the Modules dialog does not list the module shapes: $(grep item "$out/modules.txt")"
no_box "the Modules dialog"
dump_of two_breakpoints.txt
grep -q 'item "breakpoint line 2"' "$out/two_breakpoints.txt" ||
  fail "the double click on line 2's number set no breakpoint: $(grep 'item "breakpoint' "$out/two_breakpoints.txt")"
keys_to "$modules" "the dialog Modules"
xdotool key Escape
await 100 unlisted "Modules" || fail "Escape left the dialog Modules open"
keys_to "$session" "the session window after the dialog Modules"
xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down in the session window"
xdotool key c
command=$(window "Locate entry" 60) || fail "File > Command... opened no dialog"
shot 06_command
keys_to "$command" "the dialog of File > Command..."
xdotool key Escape
await 100 unlisted "Locate entry" || fail "Escape left the dialog of File > Command... open"
no_box "the dialog of File > Command..."

# Run to each breakpoint, from the view of second.c.
eval "$(geometry_shell "$second")"
xdotool mousemove $((X + 400)) $((Y + 300)) click 1
keys_to "$second" "the view of second.c"
xdotool key r
dump_of stop7.txt
grep -q 'item "execution line 7"' "$out/stop7.txt" || fail "the run did not stop at second.c:7"
no_box "the stop at second.c:7"
xdotool key r
dump_of stop2.txt
grep -q 'item "execution line 2"' "$out/stop2.txt" || fail "the run did not stop at second.c:2"
no_box "the stop at second.c:2"
shot 07_stop2
# File > Exit with the program stopped: dbgui ends, and the program with it.
eval "$(geometry_shell "$session")"
xdotool mousemove $((X + 300)) $((Y + status_y)) click 1
keys_to "$session" "the session window at the end"
xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down in the session window"
xdotool key x
program_ends "File > Exit"
await 100 no_emulator "$program" || fail "the program outlived dbgui"

# The second program: its second file gone.
cat >"$out/second.script" <<'STEPS'
wait "Debug session control"/"Ready" 120
dump "Debug session control" session2.txt
wait "Source file not found" 120
gone "Source file not found" 120
wait "Disassembly: second.c - Thread:1" 120
dump "Disassembly: second.c - Thread:1" disassembly.txt
STEPS
start_dbgui second "$home_of_program/gone/shapes"
wait_for '"Source: .*shapes.c' || fail "no program view of the second program"
dump_of session2.txt
find_tree session2.txt
expand 0 0
expand 1 1
xdotool mousemove $(($(expander_x 2) + 30)) "$(row_y 2)" click --repeat 2 --delay 80 1
prompt=$(window "Source file not found" 60) || fail "the entry area without its source asked for no file"
still_shot 08_not_found
keys_to "$prompt" "the dialog Source file not found"
xdotool key Escape
await 100 unlisted "Source file not found" || fail "Escape left the dialog Source file not found open"
window "Disassembly: second.c - Thread:1" 60 >/dev/null || fail "no disassembly of second.c"
dump_of disassembly.txt
still_shot 09_disassembly
no_box "the disassembly of second.c"
grep -q "item \"cursor line $area_line\"" "$out/disassembly.txt" ||
  fail "the disassembly is not at area's first instruction (line $area_line): $(grep 'item "cursor' "$out/disassembly.txt")"
session=$(window "Debug session control" 60)
eval "$(geometry_shell "$session")"
xdotool mousemove $((X + 300)) $((Y + status_y)) click 1
keys_to "$session" "the session window at the second end"
xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down in the session window"
xdotool key x
program_ends "File > Exit of the second program"
await 100 no_emulator "$home_of_program/gone/shapes" || fail "the second program outlived dbgui"
echo "passed"
exit 0
