#!/bin/sh
# A new user's first project from the windows alone, on a virtual X display,
# with keys and the mouse: from an empty folder, with no CONFIG_PATH or other
# variable of the system set (the person's editor is vi, EDITOR), phprep
# shows its initial dialog; New project starts the project guide, whose kind
# page lists the C project of the solution the system delivers (drc.slx)
# below the PL/I kinds; the project name typed on the location page names
# its folder below the start folder and its project file there, the program
# page takes the program's name, and
# Finish opens the project window, with the C solution's options file
# beside the project file. Project > New source file (Ctrl+N) starts the
# editor in the project's folder; the program typed there and written as
# main.c shows in the list when the editor ends, whose console goes with it
# (vi ended with 0, nothing left on the console's main screen; the consoles
# of builds and of the program stay until a key). Ctrl+B (Build) shows gcc's
# error for the line of the fault and "The build ended with errors." in its
# console, and the project window's info line tells the same; Shift+click
# on gcc's message opens main.c at that line in the editor, where the line
# is mended; Ctrl+B builds the program calc and the list shows the files
# there are (no record file of the makefile generator among them); Ctrl+R
# (Run) shows its output. A long build stopped from its console (Ctrl+C
# bare, the window manager's close under openbox) leaves no process of it
# and no partial object, and the info line tells that it was stopped.
# Project > Close project shows the initial dialog again, whose Open starts
# in the project's folder, where the project is chosen and opens again. The
# person's actions (each key, typed text and click) are counted: at most 40.
# No xterm setting of the test's own: a console's text is read as a person
# takes it, selected with the mouse. Screenshots of each step go to OUT.
# Usage: project_new_on_display.sh PHPREP OUT
set -u
phprep=$1
out=$2
. "$(dirname "$0")/../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/console_steps.sh"
on_xvfb "$0" "$@"

own_out_folder
mkdir -p "$out/home" "$out/work"
work=$out/work
src=$work/Calc
log=$out/phprep.log
pid=
namespace="${ORX_OBJECT_NAMESPACE:-orx}-new-on-display-$$"
# The console of the build: titled after the action, the solution's normal build.
build="Build normal"

# A person's action: xdotool's keys, typed text or a click, counted.
actions=0
act() {
  actions=$((actions + 1))
  xdotool "$@"
}
# A click at X, Y of the window whose corner is at $wx, $wy.
click_at() { act mousemove $((wx + $1)) $((wy + $2)) click 1; }
# The keys go to WINDOW, as a person's go to the window in front (a window
# manager gives it the focus; on a bare display the test does).
to() {
  managed && xdotool windowactivate --sync "$1" 2>/dev/null
  xdotool windowfocus --sync "$1"
}
# The window's picture, and whether it changed since the one named NAME.
picture() { import -window "$1" "$out/$2.png"; }
changed() { picture "$1" now && ! cmp -s "$out/now.png" "$out/$2.png"; }
# What this test's project manager runs below it, by name.
running() { for _p in $(descendants "$pid"); do ps -o comm= -p "$_p"; done 2>/dev/null; }
none_of() { ! running | grep -qx "$1"; }
compiling() { running | grep -qx cc1; }
# The rows the project window's file list shows, counted in its picture:
# the runs of lines of the list's area (below the tool bars, 126 pixels from
# the window's top, 105 from its client's under a window manager) that hold
# something darker than the white, those less than 9 lines apart in one run.
list_rows() {
  import -window "$main" "$out/list-now.png" 2>/dev/null || return 1
  _top=126
  managed && _top=105
  convert "$out/list-now.png" -crop 300x330+5+$_top +repage -colorspace gray -resize '1x330!' \
    -depth 8 txt:- | awk -F'[(),:]' 'NR > 1 && $4 < 250 {if (!n || $2 - last > 8) n++; last = $2}
    END {print n + 0}'
}
shows_rows() { [ "$(list_rows)" = "$1" ]; }
# The info line at the project window's foot, as a picture: NAME.png.
info_line() {
  import -window "$main" "$out/info-whole.png" 2>/dev/null || return 1
  convert "$out/info-whole.png" -gravity South -crop 100%x16+0+2 +repage "$out/$1.png"
}
# Whether the info line shows a text (dark pixels) other than the one of NAME.
info_shows_other_than() {
  info_line info-now && [ "$(convert "$out/info-now.png" -colorspace gray -threshold 50% \
    -negate -format '%[fx:mean>0]' info:)" = 1 ] && ! cmp -s "$out/info-now.png" "$out/$1.png"
}

cd "$work"
env -u CONFIG_PATH -u IPLIDIR -u IPLIFDIR -u DRIVE -u PRJDIR -u ORX_DESKTOP_DIR -u VISUAL \
  EDITOR=vi HOME="$out/home" ORX_CONFIG_DIR="$out/home/config" QT_QPA_PLATFORM=xcb \
  ORX_OBJECT_NAMESPACE="$namespace" "$phprep" >"$log" 2>&1 &
pid=$!
actions=1 # the person starts phprep
dialog=$(window Plexhall 20) || fail "phprep without a project showed no initial dialog"
shot 01-initial-dialog
to "$dialog"
act keydown alt key n keyup alt
# The start-up logo comes and goes by itself: the keys are the guide's.
guide=$(window "PL/I Project Guide" 20) || fail "New project showed no guide"
eval "$(geometry_shell "$guide")"
wx=$X wy=$Y
to "$guide"
picture "$guide" guide-kind
shot 02-guide-kinds
# The kind page lists the C project last: End chooses it, Enter turns to
# the next page (the description box takes no keys).
act key End
await 50 changed "$guide" guide-kind || fail "End chose no other kind"
await 50 wait_for '"PL/I Project Guide - C project (drc.slx)' ||
  fail "the guide's title names no C project: $(xwininfo -root -tree | grep -o '"PL/I Project Guide[^"]*"')"
picture "$guide" guide-c
shot 03-c-project
act key Return
await 50 changed "$guide" guide-c || fail "Enter did not turn to the location page"
shot 04-location
# The project's name names its directory below the start folder and its
# project file there, Calc.PXP.
act type Calc
picture "$guide" guide-location
act key Return
await 50 changed "$guide" guide-location || fail "Enter did not turn to the program page"
act type calc
shot 05-program
act key Return
box=$(window Message 20) || fail "Finish showed no message"
shot 06-created
to "$box"
act key Return
main=$(window "Project - Calc" 20) || fail "Finish opened no project window Project - Calc"
project=$src/Calc.PXP
delivered=$(dirname "$phprep")/../share/orx/solutions
[ -f "$project" ] || fail "the project file is not in the project's folder: $(ls -R "$work")"
tr -d '\r' <"$project" | grep -qx "+dirs=$src" || fail "the project's folder is not $src: $(cat "$project")"
tr -d '\r' <"$project" | grep -qix "+type=drc.slx" || fail "the project is not of the C solution: $(cat "$project")"
tr -d '\r' <"$project" | grep -qx "+target=calc" || fail "the project's program is not calc: $(cat "$project")"
cmp -s "$src/Calc.PXO" "$delivered/drc.pxo" ||
  fail "the guide did not copy the C solution's options file: $(cat "$src/Calc.PXO")"
# The project's options file, beside its project file.
await 50 shows_rows 1 || fail "the new project's list shows $(list_rows) rows"
shot 07-project-window

# A new source file: Ctrl+N starts the editor on no file, in the project's
# folder; the person types the program, with a fault on line 4, and writes
# it as main.c.
to "$main"
act key ctrl+n
editor=$(window "New source file" 20) || fail "Ctrl+N opened no editor console New source file"
editing() { running | grep -qx 'vim*'; }
await 100 editing || fail "no editor runs: $(running | tr '\n' ' ')"
to "$editor"
act type 'i#include <stdio.h>

int main(void) {
  printf("calc: %d\n", 6 * 7)
  return 0;
}'
act key Escape
shot 08-new-source
act type ':wq main.c'
act key Return
await 100 unlisted "New source file" ||
  fail "the editor's console stayed after vi's end: $(console "New source file")"
[ -f "$src/main.c" ] || fail "the editor wrote no main.c in $src: $(ls -a "$src")"
# The editor's end refreshed the list.
await 100 shows_rows 2 || fail "after the editor the list shows $(list_rows) rows, not main.c and Calc.PXO"
info_line info-before
shot 09-main-listed

# Ctrl+B: the build fails at line 4, as its console and the info line tell.
to "$main"
act key ctrl+b
await 300 ended "$build" 2 || fail "the failed Build's console did not tell its end with 2: $(console "$build")"
text=$(console "$build")
message=$(echo "$text" | grep -m1 '^\.*/*main\.c:[0-9]*:[0-9]*: error: ')
line=$(echo "$message" | sed -n 's/^[^:]*:\([0-9]*\):.*/\1/p')
[ "$line" = 4 ] || fail "the Build console shows no gcc error on line 4 of main.c: $text"
echo "$text" | grep -qxF "The build ended with errors." ||
  fail "the Build console does not say that the build ended with errors: $text"
echo "$text" | grep -qx 'make -f calc.MAK' || fail "the build did not run the make command shown: $text"
echo "$text" | grep -qxF "Shift+click on a compiler's message opens its file at its line." ||
  fail "the Build console does not tell how to reach the message's line: $text"
await 50 info_shows_other_than info-before || fail "the info line tells nothing of the build's end (window $main: $(xwininfo -id "$main" 2>&1 | grep -m1 -e 'Map State' -e error))"
info_line info-errors
shot 10-compile-error

# Shift+click on gcc's message: the editor opens main.c at line 4, where the
# person ends the line with its ";" and saves.
choose_line "$build" "$message" || fail "gcc's message is not in the Build console"
actions=$((actions + 1))
edit=$(window Edit 20) || fail "Shift+click on gcc's message opened no editor window Edit"
at_line() { ps -eo args= | grep -F -- "vi +$line $src/main.c" | grep -qv grep; }
await 100 at_line || fail "no editor runs on main.c at line $line: $(ps -eo args= | grep -F main.c)"
shot 11-editor
to "$edit"
act type 'A;'
act key Escape
act type ':wq'
act key Return
await 100 unlisted Edit || fail "the editor's console stayed after vi's end: $(console Edit)"
sed -n 4p "$src/main.c" | grep -qF 'printf("calc: %d\n", 6 * 7);' ||
  fail "the editor did not mend line 4: $(cat "$src/main.c")"
dismiss "$build"
actions=$((actions + 1))

to "$main"
act key ctrl+b
await 300 ended "$build" 0 || fail "Build after the mend did not end with 0: $(console "$build")"
shows "$build" "The build ended successfully." || fail "the Build console does not say that the build ended successfully"
[ -x "$src/calc" ] || fail "Build made no program calc"
await 50 info_shows_other_than info-errors || fail "the info line still tells of the errors"
info_line info-success
dismiss "$build"
actions=$((actions + 1))
# calc, calc.DEP, calc.MAK, Calc.PXO, main.c, main.o and main.o.d; the
# makefile generator's records are hidden.
await 100 shows_rows 7 ||
  fail "after the build the file list shows $(list_rows) rows, not the 7 files of $(ls "$src")"
ls -a "$src" | grep -qx '\.calc\.\$mm' || fail "no hidden records file .calc.\$mm: $(ls -a "$src")"
tr -d '\r' <"$src/.calc.\$mm" | grep -q '\\' && fail "the records file has backslashes: $(cat "$src/.calc.\$mm")"
shot 12-built

to "$main"
act key ctrl+r
run="Run : $src/calc"
await 50 shows "$run" "calc: 42" || fail "Ctrl+R did not show the program's output"
await 50 ended "$run" 0 || fail "the Run console did not tell the program's end"
shot 13-ran
dismiss "$run"
actions=$((actions + 1))

# A long build, stopped from its console while gcc compiles (the source is
# the test's, as if copied in).
python3 -c "
for i in range(20000):
    print('int f%d(int x){int s=0;for(int i=0;i<x;i++)s+=i*%d^(s>>3);return s;}' % (i, i))
" >"$src/long.c"
to "$main"
act key ctrl+b
await 600 compiling || fail "the long build started no compiler"
shot 14-long-build
if managed; then
  wmctrl -c "$build"
  actions=$((actions + 1))
  await 50 unlisted "$build" || fail "the window manager's close left the Build console"
else
  to "$(xdotool search --name "^$build\$" | tail -1)"
  act key ctrl+c
fi
for program in cc1 gcc make qtrwbld1; do
  await 100 none_of $program || fail "$program still runs after the build was stopped"
done
[ -e "$src/long.o" ] && fail "the stopped build left a partial long.o"
if ! managed; then
  dismiss "$build"
  actions=$((actions + 1))
fi
await 50 info_shows_other_than info-success || fail "the info line does not tell that the build was stopped"
info_line info-stopped
cmp -s "$out/info-stopped.png" "$out/info-errors.png" && fail "the info line tells of errors, not of the stop"
shot 15-stopped
rm "$src/long.c"

# Close project: the initial dialog comes again; its Open starts in the
# project's folder, Calc, where the person chooses the
# project file.
to "$main"
act keydown alt key p keyup alt
await 50 menu_open || fail "Alt+P opened no pull-down"
act key c
dialog=$(window Plexhall 20) || fail "Close project of the last window showed no initial dialog"
await 50 unlisted "Project - Calc" || fail "Close project left the project window"
shot 16-closed
to "$dialog"
act keydown alt key o keyup alt
open=$(window "Open project" 20) || fail "Open in the initial dialog showed no file dialog"
sleep 0.5
shot 17-open
to "$open"
act type Calc.PXP
act key Return
main=$(window "Project - Calc" 20) || fail "the file dialog did not open the project from its folder"
await 100 shows_rows 7 || fail "the project opened again shows $(list_rows) rows"
shot 18-opened-again

echo "$actions actions" >"$out/actions.txt"
[ "$actions" -le 40 ] || fail "the road took $actions actions, more than 40"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed in $actions actions; screenshots in $run_place/last"
