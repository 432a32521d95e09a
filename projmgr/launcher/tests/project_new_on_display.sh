#!/bin/sh
# A new user at the project window on a virtual X display. CONFIG_PATH set
# empty: New project tells that no folders to search are set, the box takes
# Enter, Space and Esc, and the manager ends. From an empty folder, with no
# CONFIG_PATH or other variable of the system set (the person's editor is
# vi, EDITOR): phprep shows its initial dialog; New project starts the
# project guide, whose first page names the C solution the system delivers
# (drc.slx); Finish tells the project file's path as the file system has
# it and opens the new project in the project manager window, with the C
# solution's options file beside it. A source written into the project's
# folder shows after Edit > Refresh now; Project > Build shows gcc's error
# for the line of the fault and "The build ended with errors." in its
# console, still there two seconds after the end; Shift+click on gcc's
# message opens main.c at that line in the editor, where the line is mended
# and saved; Build makes the program calc and the window lists the seven
# files there are; Project > Run shows the program's output; an option set
# on the Options menu's build pages is kept in the options file and taken
# by the next Build; a long build stopped from its console (Ctrl+C bare,
# the window manager's close under openbox) leaves no process and no
# partial object. Project > New project makes a PL/I project with the
# guide's first kind, whose C source builds, is listed and runs.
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

menu_item() { # ALT-LETTER, then the keys that choose the item
  # The project window in front first, as a person brings it there (under
  # a window manager two project windows may lie on one another).
  managed && xdotool windowactivate --sync "$main"
  xdotool windowfocus --sync "$main" keydown alt key "$1" keyup alt
  await 50 menu_open || fail "Alt+$1 opened no pull-down"
  shift
  xdotool key "$@"
  await 50 no_menu || fail "the pull-down stayed open"
}
# The guide's window as it looks now, and whether it changed since.
guide_image() { import -window "$guide" "$out/guide-$1.png"; }
guide_changed() { guide_image now && ! cmp -s "$out/guide-now.png" "$out/guide-$1.png"; }
click() { xdotool mousemove $((gx + $1)) $((gy + $2)) click 1; }
# What this test's project manager runs below it, by name.
running() { for _p in $(descendants "$pid"); do ps -o comm= -p "$_p"; done 2>/dev/null; }
none_of() { ! running | grep -qx "$1"; }
compiling() { running | grep -qx cc1; }

cd "$work"
# With CONFIG_PATH set empty there is no solution: New project says so, the
# box answers Enter, Space and Esc, and the manager, with no window left, ends.
gone() { ! kill -0 "$pid" 2>/dev/null; }
for answer in Return space Escape; do
  env -u IPLIDIR -u IPLIFDIR CONFIG_PATH= HOME="$out/home" ORX_CONFIG_DIR="$out/home/config" \
    QT_QPA_PLATFORM=xcb ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-new-on-display-$$" \
    "$phprep" >"$log" 2>&1 &
  pid=$!
  dialog=$(window Plexhall 20) || fail "phprep without a project showed no initial dialog"
  xdotool windowfocus --sync "$dialog" keydown alt key n keyup alt
  box=$(window Message 20) || fail "New project without a solution path showed no message"
  [ "$answer" = Escape ] && shot 00-no-solution-path
  # The keys go to the box once the initial dialog is gone (under a window
  # manager its going moves the focus) and the box has them.
  await 50 unlisted Plexhall || fail "the initial dialog stayed after New project"
  xdotool windowfocus --sync "$box"
  await 50 has_focus "$box" || fail "the message about CONFIG_PATH did not take the keys"
  xdotool key "$answer"
  await 50 unlisted Message || fail "$answer left the message about CONFIG_PATH open"
  await 100 gone || fail "after the message about CONFIG_PATH ($answer) the manager runs on"
  wait "$pid"
done

# The person's editor is vi (EDITOR, which the desktop's sensible-editor
# takes); nothing else of the system is set.
env -u CONFIG_PATH -u IPLIDIR -u IPLIFDIR -u DRIVE -u PRJDIR -u ORX_DESKTOP_DIR -u VISUAL \
  EDITOR=vi HOME="$out/home" ORX_CONFIG_DIR="$out/home/config" QT_QPA_PLATFORM=xcb \
  ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-new-on-display-$$" \
  "$phprep" >"$log" 2>&1 &
pid=$!
dialog=$(window Plexhall 20) || fail "phprep without a project showed no initial dialog"
shot 01-initial-dialog
xdotool windowfocus --sync "$dialog" keydown alt key n keyup alt
# The guide's product information comes first. Return held down on it (its
# press to the focus, as a person's keys go) closes it, and neither the
# press nor its repeats turn the guide's page: the guide opens at its first
# page, the kind of project, its title naming no kind yet.
info=$(window "Product Information" 20) || fail "New project showed no product information"
await 50 has_focus "$info" || fail "the product information did not take the keys"
shot 02-product-information
xdotool keydown Return
await 50 unlisted "Product Information" || fail "Return left the product information open"
# The key stays down a second, as a slow hand holds it: the screen repeats it.
sleep 1
xdotool keyup Return
guide=$(window "PL/I Project Guide" 20) ||
  fail "after the product information the guide is not at its kind page: $(xwininfo -root -tree | grep -o '"PL/I Project Guide[^"]*"\|"Project - [^"]*"')"
await 50 unlisted Plexhall || fail "the initial dialog stayed after New project"
sleep 0.5
listed "PL/I Project Guide" || fail "Return on the product information turned the guide's page"
shot 02-guide
eval "$(geometry_shell "$guide")"
gx=$X gy=$Y

# A C project: the kind page's choice of a solution file, the C solution
# the system delivers named in its field.
guide_image kind
click 43 274
await 50 guide_changed kind || fail "a click on the solution file choice selected nothing"
click 401 274
xdotool type drc.slx
guide_image named
shot 03-c-solution
# Next >: the location page, its fields filled in: the project goes below
# the folder phprep was started in, and the drive box shows the one root of
# the Linux file tree (looked at in the screenshot).
click 113 431
await 50 guide_changed named || fail "Next > did not turn to the location page"
shot 04-location
xdotool type Calc
click 283 159
xdotool key ctrl+a ctrl+c
await 50 sh -c 'xclip -o -selection clipboard 2>/dev/null | grep -q .' ||
  fail "the project directory could not be copied"
shown=$(xclip -o -selection clipboard)
[ "$shown" = "$work/MAIN" ] || fail "the project directory starts at $shown, not in $work"
xdotool type "$src"
click 358 264
xdotool key ctrl+a
xdotool type calc
guide_image location
click 113 431
await 50 guide_changed location || fail "Next > did not turn to the program page"
xdotool key ctrl+a
xdotool type calc
shot 05-program
click 613 431
box=$(window Message 20) || fail "Finish showed no message"
shot 06-created
xdotool windowfocus --sync "$box" key Return
main=$(window "Project - Calc" 20) || fail "Finish opened no project window Project - Calc"
sleep 0.5
shot 07-project-window
project=$work/calc.PXP
delivered=$(dirname "$phprep")/../share/orx/solutions
[ -f "$project" ] || fail "the project file is not in the start folder, where the location page's tree pointed: $(ls "$work")"
tr -d '\r' <"$project" | grep -qx "+dirs=$src" || fail "the project's folder is not $src: $(cat "$project")"
tr -d '\r' <"$project" | grep -qix "+type=drc.slx" || fail "the project is not of the C solution: $(cat "$project")"
tr -d '\r' <"$project" | grep -qx "+target=calc" || fail "the project's program is not calc: $(cat "$project")"
cmp -s "$work/calc.PXO" "$delivered/drc.pxo" ||
  fail "the guide did not copy the C solution's options file: $(cat "$work/calc.PXO")"

# The person writes the program with a fault on line 4.
printf '#include <stdio.h>\n\nint main(void) {\n  printf("calc: %%d\\n", 6 * 7)\n  return 0;\n}\n' \
  >"$src/main.c"
menu_item e r
# The rows the project window's file list shows, counted in its picture:
# the runs of lines of the list's area (below the tool bars, 126 pixels
# from the window's top, 105 from its client's) that hold something darker than the white, those
# less than 9 lines apart in one run (a row's name).
list_rows() {
  import -window "$main" "$out/list-now.png" 2>/dev/null || return 1
  # Under a window manager the picture has no title bar of the window's own.
  _top=126
  managed && _top=105
  convert "$out/list-now.png" -crop 300x330+5+$_top +repage -colorspace gray -resize '1x330!' \
    -depth 8 txt:- | awk -F'[(),:]' 'NR > 1 && $4 < 250 {if (!n || $2 - last > 8) n++; last = $2}
    END {print n + 0}'
}
shows_rows() { [ "$(list_rows)" = "$1" ]; }
await 50 shows_rows 1 || fail "after Edit > Refresh the list shows $(list_rows) rows, not main.c alone"

menu_item p Return
await 300 ended Build 2 || fail "the failed Build's console did not tell its end with 2"
sleep 2 # what the person reads must still be there a while after the end
text=$(console Build)
message=$(echo "$text" | grep -m1 '^\.*/*main\.c:[0-9]*:[0-9]*: error: ')
line=$(echo "$message" | sed -n 's/^[^:]*:\([0-9]*\):.*/\1/p')
[ "$line" = 4 ] || fail "the Build console shows no gcc error on line 4 of main.c: $text"
echo "$text" | grep -qxF "The build ended with errors." ||
  fail "the Build console does not say that the build ended with errors: $text"
shot 08-compile-error

# Shift+click on gcc's message: the editor opens main.c at line 4, where
# the person ends the line with its ";" and saves.
choose_line Build "$message" || fail "gcc's message is not in the Build console"
edit=$(window Edit 20) || fail "Shift+click on gcc's message opened no editor window Edit"
editing() { ps -eo args= | grep -F -- "vi +$line $src/main.c" | grep -qv grep; }
await 100 editing || fail "no editor runs on main.c at line $line: $(ps -eo args= | grep -F main.c)"
shot 09-editor
managed && xdotool windowactivate --sync "$edit"
xdotool windowfocus --sync "$edit" type 'A;'
xdotool key Escape colon w q Return
await 100 ended Edit 0 || fail "the editor's console did not tell the editor's end: $(console Edit)"
sed -n 4p "$src/main.c" | grep -qF 'printf("calc: %d\n", 6 * 7);' ||
  fail "the editor did not mend line 4: $(cat "$src/main.c")"
dismiss Edit
dismiss Build

menu_item p Return
await 300 ended Build 0 || fail "Build after the mend did not end with 0"
shows Build "The build ended successfully." || fail "the Build console does not say that the build ended successfully"
[ -x "$src/calc" ] || fail "Build made no program calc"
dismiss Build
# calc, calc.$mm, calc.DEP, calc.MAK, main.c, main.o and main.o.d.
await 100 shows_rows 7 ||
  fail "after the build the file list shows $(list_rows) rows, not the 7 files of $(ls "$src")"
shot 10-built

menu_item p Down Return
run="Run : $src/calc"
await 50 shows "$run" "calc: 42" || fail "Project > Run did not show the program's output"
await 50 ended "$run" 0 || fail "the Run console did not tell the program's end"
shot 11-ran
dismiss "$run"

# An option set through the Options pages: Options > Build, the Makefile
# page's "Generate it even when unchanged", OK. The options file keeps it,
# and the next Build, with nothing changed, makes the makefile again.
menu_item o Return
title="Options of project action Build - Build options"
options=$(window "$title" 20) || fail "Options > Build showed no build options"
eval "$(geometry_shell "$options")"
ox=$X oy=$Y
options_image() { import -window "$options" "$out/options-$1.png"; }
options_changed() { options_image now && ! cmp -s "$out/options-now.png" "$out/options-$1.png"; }
options_image actions
xdotool mousemove $((ox + 162)) $((oy + 46)) click 1
await 50 options_changed actions || fail "a click on the Makefile tab turned no page"
options_image makefile
xdotool mousemove $((ox + 30)) $((oy + 134)) click 1
await 50 options_changed makefile || fail "a click on Generate it even when unchanged checked nothing"
shot 12-options
xdotool mousemove $((ox + 32)) $((oy + 442)) click 1
await 50 unlisted "$title" || fail "OK left the build options open"
tr -d '\r' <"$work/calc.PXO" | grep -q '^+data=.* /genForce ' ||
  fail "OK wrote no /genForce into the options file: $(cat "$work/calc.PXO")"
menu_item p Return
await 300 ended Build 0 || fail "Build with the new option did not end with 0"
shows Build "The makefile was made." ||
  fail "Build with /genForce did not make the makefile again: $(console Build)"
console Build | grep -q '^gcc ' && fail "Build with nothing changed compiled: $(console Build)"
shot 13-option-built
dismiss Build

# A long build, stopped from its console while gcc compiles.
python3 -c "
for i in range(20000):
    print('int f%d(int x){int s=0;for(int i=0;i<x;i++)s+=i*%d^(s>>3);return s;}' % (i, i))
" >"$src/long.c"
menu_item p Return
await 600 compiling || fail "the long build started no compiler"
shot 14-long-build
if managed; then
  wmctrl -c Build
  await 50 unlisted Build || fail "the window manager's close left the Build console"
else
  xdotool windowfocus --sync "$(xdotool search --name '^Build$' | tail -1)" key ctrl+c
fi
for program in cc1 gcc make qtrwbld1; do
  await 100 none_of $program || fail "$program still runs after the build was stopped"
done
[ -e "$src/long.o" ] && fail "the stopped build left a partial long.o"
shot 15-stopped
managed || dismiss Build
rm "$src/long.c"

# A PL/I project beside it: Project > New project starts the guide, whose
# first kind is the empty PL/I project of the PL/I solution.
menu_item p Down Down Return
guide=$(window "PL/I Project Guide" 20) || fail "Project > New project started no PL/I project guide"
sleep 0.5
eval "$(geometry_shell "$guide")"
gx=$X gy=$Y
sums=$work/Sums
guide_image kind
click 113 431
await 50 guide_changed kind || fail "Next > did not turn to the location page"
await 50 wait_for '"PL/I Project Guide - Empty PL/I project' || fail "the guide's title names no kind"
xdotool type Sums
click 283 159
xdotool key ctrl+a
xdotool type "$sums"
click 358 264
xdotool key ctrl+a
xdotool type sums
guide_image location
click 113 431
await 50 guide_changed location || fail "Next > did not turn to the program page"
xdotool key ctrl+a
xdotool type sums
click 613 431
box=$(window Message 20) || fail "Finish of the PL/I project showed no message"
xdotool windowfocus --sync "$box" key Return
main=$(window "Project - Sums" 20) || fail "Finish opened no project window Project - Sums"
sleep 0.5
shot 16-pli-project
tr -d '\r' <"$work/sums.PXP" | grep -qix "+type=drpli.slx" ||
  fail "the second project is not of the PL/I solution: $(cat "$work/sums.PXP")"
cmp -s "$work/sums.PXO" "$delivered/drpli.pxo" ||
  fail "the guide did not copy the PL/I solution's options file"
listed "Project - Calc" || fail "the C project's window went"

# Its C part, built and run.
printf '#include <stdio.h>\n\nint main(void) {\n  printf("sums: %%d\\n", 1 + 2 + 3);\n  return 0;\n}\n' \
  >"$sums/sums.c"
menu_item e r
menu_item p Return
await 300 ended Build 0 || fail "the PL/I project's Build did not end with 0: $(console Build)"
[ -x "$sums/sums" ] || fail "the PL/I project's Build made no program sums"
dismiss Build
await 100 shows_rows 7 ||
  fail "after the build the PL/I project's list shows $(list_rows) rows, not the 7 files of $(ls "$sums")"
menu_item p Down Return
run="Run : $sums/sums"
await 50 shows "$run" "sums: 6" || fail "Run in the PL/I project did not show the program's output"
shot 17-pli-ran
dismiss "$run"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed; screenshots in $run_place/last"
