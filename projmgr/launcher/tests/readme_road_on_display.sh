#!/bin/sh
# The README's road, counted twice: a C program of three sources and a
# header (main.c, add.c, mul.c, calc.h) made, built, a compile error fixed,
# run, the header changed and built again, and closed, once from the
# project manager's windows on a virtual X display (keys and clicks with
# xdotool) and once in a terminal with vi and a makefile of the person's own
# (tmux, each send-keys one action). Each action of a person is counted: a
# key, a typed text, a click; the start of the manager and the opening of
# the terminal one each. The windows' road takes fewer actions than the
# terminal's; both counts go to OUT/actions.txt, the screenshots to OUT. An
# editor's console, whose vi ended with 0 leaving nothing on its main
# screen, goes by itself; a build's and the program's stay until a key.
# Usage: readme_road_on_display.sh PHPREP OUT
set -u
phprep=$1
out=$2
. "$(dirname "$0")/../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/console_steps.sh"
on_xvfb "$0" "$@"

own_out_folder
mkdir -p "$out/home" "$out/work" "$out/terminal"
work=$out/work
src=$work/Calc
log=$out/phprep.log
pid=
build="Build normal"

# The sources as the person types them; main.c misses the ";" of line 5.
header='#define SCALE 2
int add(int a, int b);
int mul(int a, int b);'
main_c='#include <stdio.h>
#include "calc.h"

int main(void) {
  printf("calc: %d\n", mul(add(1, 2), 7) * SCALE)
  return 0;
}'
add_c='#include "calc.h"
int add(int a, int b) { return a + b; }'
mul_c='#include "calc.h"
int mul(int a, int b) { return a * b; }'
makefile='calc: main.o add.o mul.o
	cc -o calc main.o add.o mul.o
main.o add.o mul.o: calc.h'

# ---- From the windows ----
actions=0
act() {
  actions=$((actions + 1))
  xdotool "$@"
}
to() {
  managed && xdotool windowactivate --sync "$1" 2>/dev/null
  xdotool windowfocus --sync "$1"
}
picture() { import -window "$1" "$out/$2.png"; }
changed() { picture "$1" now && ! cmp -s "$out/now.png" "$out/$2.png"; }
running() { for _p in $(descendants "$pid"); do ps -o comm= -p "$_p"; done 2>/dev/null; }
manager_gone() { ! ps -o stat= -p "$pid" 2>/dev/null | grep -qv '^Z'; }
# The sources a build's console says it compiled, sorted, on one line.
compiled() { console "$build" | sed -n 's/^gcc -g -c \.\/\([a-z]*\.c\) .*/\1/p' | sort | tr '\n' ' '; }
# A new source: Ctrl+N, the text typed in vi, written as NAME; the console goes with vi.
new_source() {
  to "$main"
  act key ctrl+n
  editor=$(window "New source file" 20) || fail "Ctrl+N opened no editor console"
  await 100 editing || fail "no editor runs for $1"
  to "$editor"
  act type "i$2"
  act key Escape
  act type ":wq $1"
  act key Return
  await 100 unlisted "New source file" || fail "the console of $1 stayed: $(console "New source file")"
  [ -f "$src/$1" ] || fail "the editor wrote no $1"
  refocused "$main"
}
# Under a window manager the window WINDOW the person worked in before has the
# keys again when a console goes: the person's next key needs no click first.
refocused() {
  ! managed || await 50 has_focus "$1" || fail "the window $1 did not get the keys back"
}
editing() { running | grep -qx 'vim*'; }

cd "$work"
env -u CONFIG_PATH -u IPLIDIR -u IPLIFDIR -u DRIVE -u PRJDIR -u ORX_DESKTOP_DIR -u VISUAL \
  EDITOR=vi HOME="$out/home" ORX_CONFIG_DIR="$out/home/config" QT_QPA_PLATFORM=xcb \
  ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-readme-road-$$" "$phprep" >"$log" 2>&1 &
pid=$!
actions=1 # the person starts phprep
dialog=$(window Plexhall 20) || fail "no initial dialog"
to "$dialog"
act keydown alt key n keyup alt
guide=$(window "PL/I Project Guide" 20) || fail "New project showed no guide"
to "$guide"
picture "$guide" guide-kind
act key End
await 50 changed "$guide" guide-kind || fail "End chose no other kind"
picture "$guide" guide-c
act key Return
await 50 changed "$guide" guide-c || fail "Enter did not turn to the location page"
act type Calc
picture "$guide" guide-location
act key Return
await 50 changed "$guide" guide-location || fail "Enter did not turn to the program page"
shot w01-program
act key Return
box=$(window Message 20) || fail "Finish showed no message"
to "$box"
act key Return
main=$(window "Project - Calc" 20) || fail "Finish opened no project window"
tr -d '\r' <"$src/Calc.PXP" | grep -qx "+target=Calc" || fail "the program is not Calc: $(cat "$src/Calc.PXP")"
shot w02-project

new_source calc.h "$header"
new_source main.c "$main_c"
new_source add.c "$add_c"
new_source mul.c "$mul_c"
shot w03-sources

# Build: gcc's error on line 5; Shift+click on it, the line mended in vi.
to "$main"
act key ctrl+b
await 300 ended "$build" 2 || fail "the first Build did not end with 2: $(console "$build")"
message=$(console "$build" | grep -m1 '^\./main\.c:5:[0-9]*: error: ') ||
  fail "no gcc error on line 5 of main.c: $(console "$build")"
shot w04-error
choose_line "$build" "$message" || fail "gcc's message is not in the Build console"
actions=$((actions + 1))
edit=$(window Edit 20) || fail "Shift+click opened no editor"
at_line() { ps -eo args= | grep -F -- "vi +5 $src/main.c" | grep -qv grep; }
await 100 at_line || fail "no editor on main.c at line 5"
to "$edit"
act type 'A;'
act key Escape
act type ':wq'
act key Return
await 100 unlisted Edit || fail "the editor's console stayed: $(console Edit)"
refocused "$(xdotool search --name "^$build\$" | tail -1)"
grep -q 'SCALE);$' "$src/main.c" || fail "main.c was not mended: $(cat "$src/main.c")"
dismiss "$build"
actions=$((actions + 1))

to "$main"
act key ctrl+b
await 300 ended "$build" 0 || fail "the Build after the mend did not end with 0: $(console "$build")"
[ -x "$src/Calc" ] || fail "no program Calc"
dismiss "$build"
actions=$((actions + 1))

to "$main"
act key ctrl+r
run="Run : $src/Calc"
await 50 shows "$run" "calc: 42" || fail "Run did not show calc: 42: $(console "$run")"
shot w05-ran
# The output stays in its window; the person goes on in the project window.

# The header: a double click on calc.h in the list (rows 39 pixels apart,
# the first 28 below the list's top) opens it in the editor. The list:
# add.c add.o add.o.d Calc calc.DEP calc.h ...
eval "$(geometry_shell "$main")"
top=126
managed && top=105
row=$(ls "$src" | grep -v '^\.' | sort -f | grep -nx 'calc.h' | cut -d: -f1)
[ -n "$row" ] || fail "calc.h is not among the files: $(ls "$src")"
act mousemove $((X + 40)) $((Y + top + 28 + (row - 1) * 39)) click --repeat 2 --delay 80 1
edit=$(window Edit 20) || fail "the double click on calc.h opened no editor: $(ls "$src" | sort -f | tr '\n' ' ')"
to "$edit"
act type ':1s/2/3/'
act key Return
act type ':wq'
act key Return
await 100 unlisted Edit || fail "the console of calc.h's editor stayed: $(console Edit)"
refocused "$main"
grep -qx '#define SCALE 3' "$src/calc.h" || fail "calc.h was not changed: $(cat "$src/calc.h")"

to "$main"
act key ctrl+b
await 300 ended "$build" 0 || fail "the Build after calc.h did not end with 0"
[ "$(compiled)" = "add.c main.c mul.c " ] ||
  fail "after calc.h the build compiled '$(compiled)', not the three sources"
shot w06-rebuilt
dismiss "$build"
actions=$((actions + 1))
dismiss "$run"
actions=$((actions + 1))

# Closed: the window's close, as a person closes a window (Alt+F4); the
# first dialog it brings back goes with Esc, and the manager with it.
to "$main"
act key alt+F4
dialog=$(window Plexhall 20) || fail "closing the last window did not bring the first dialog back"
to "$dialog"
act key Escape
await 100 manager_gone || fail "Esc in the first dialog did not end the manager"
windows_actions=$actions

# ---- In a terminal, with vi and a makefile ----
# A tmux server of this test's own (its own socket), ended with the test.
session="orx-readme-road-$$"
T() { tmux -L "$session" -f /dev/null "$@"; }
trap '_own_status=$?; T kill-server 2>/dev/null; end_started; run_folder_end $_own_status' EXIT
actions=1 # the person opens a terminal
T new-session -d -s road -x 120 -y 40 -c "$out/terminal" \
  "env -i HOME='$out/home' PATH='$PATH' TERM=xterm LANG=C.UTF-8 sh"
key() {
  actions=$((actions + 1))
  T send-keys -t road "$@"
}
typed() {
  actions=$((actions + 1))
  # A ";" that ends an argument would end tmux's command: escaped, it is typed.
  case $1 in
  *\;) T send-keys -t road -l "${1%;}\\;" ;;
  *) T send-keys -t road -l "$1" ;;
  esac
}
screen() { T capture-pane -p -t road -S -200; }
screen_has() { screen | grep -q "$1"; }
compiles() { [ "$(screen | grep -c '^cc  *-c ')" -ge "$1" ]; }
prompt() { screen | sed '/^ *$/d' | tail -1 | grep -q '^[$#] *$'; }
# vi runs and shows its file: keys typed before it has drawn its screen can be lost.
in_vi() {
  ps -eo args= | grep -q "^vi $1\$" && T capture-pane -p -t road | grep -q "^\"${1##* }\""
}
tdir=$out/terminal/calc
await 100 prompt || fail "the terminal shows no prompt: $(screen)"
typed 'mkdir calc && cd calc'
key Enter
edit_new() {
  await 100 prompt || fail "no prompt before $1: $(screen)"
  typed "vi $1"
  key Enter
  await 100 in_vi "$1" || fail "vi did not start on $1"
  typed "i$2"
  key Escape
  typed ':wq'
  key Enter
  await 100 test -f "$tdir/$1" || fail "vi wrote no $1"
}
edit_new calc.h "$header"
edit_new main.c "$main_c"
edit_new add.c "$add_c"
edit_new mul.c "$mul_c"
edit_new makefile "$makefile"
await 100 prompt || fail "no prompt after the makefile"
typed make
key Enter
await 300 screen_has 'main.c:5:' ||
  fail "make showed no error on line 5: $(screen)"
await 100 prompt || fail "no prompt after make"
typed 'vi +5 main.c'
key Enter
await 100 in_vi '+5 main.c' || fail "vi did not start at line 5"
typed 'A;'
key Escape
typed ':wq'
key Enter
await 100 prompt || fail "no prompt after the mend: $(screen)"
typed make
key Enter
await 300 test -x "$tdir/calc" || fail "make made no calc: $(screen)"
await 100 prompt || fail "no prompt after the build"
typed ./calc
key Enter
await 100 screen_has '^calc: 42$' ||
  fail "./calc did not show calc: 42: $(screen)"
typed 'vi calc.h'
key Enter
await 100 in_vi calc.h || fail "vi did not start on calc.h"
typed ':1s/2/3/'
key Enter
typed ':wq'
key Enter
await 100 prompt || fail "no prompt after calc.h: $(screen)"
grep -qx '#define SCALE 3' "$tdir/calc.h" || fail "calc.h was not changed in the terminal"
typed make
key Enter
await 300 compiles 7 ||
  fail "make did not compile the three sources again: $(screen)"
await 100 prompt || fail "no prompt after the last make"
key C-d
terminal_gone() { ! T has-session -t road 2>/dev/null; }
await 100 terminal_gone || fail "Ctrl+D did not close the terminal"
terminal_actions=$actions

echo "windows $windows_actions, terminal $terminal_actions" >"$out/actions.txt"
# The windows take fewer than the terminal (48 against 54 when this was written: no makefile
# and no command typed, the editors' consoles gone by themselves).
[ "$windows_actions" -lt "$terminal_actions" ] ||
  fail "the windows took $windows_actions actions, the terminal $terminal_actions"
echo "passed: windows $windows_actions actions, terminal $terminal_actions; screenshots in $run_place/last"
