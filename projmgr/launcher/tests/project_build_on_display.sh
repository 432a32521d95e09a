#!/bin/sh
# A person builds a C program from the project window on a virtual X
# display, with GNU make and gcc: the example project (two sources and a
# header) copied to "Work/My Projects/Hello World", its solution given a
# Build action (the build program) and a Run action (the project's target)
# on the Project menu. main.c selected, Selected > Compile compiles it
# alone, its console going with gcc, which ended with 0 and wrote nothing;
# Project > Build compiles greet.c, and main.c again (no list of the
# headers it read), and links; the files it made appear in the window's
# list; Project > Run runs the program, whose output shows in a console
# window of its own titled after the action; after greet.c changes Build
# compiles it alone, after greet.h changes both sources, which include it;
# a compile error's gcc message and "The build ended with errors." stay in
# the Build console after its end; Edit > Open project opens a second
# project in "Work/Other Place". Each other action's console stays after its
# program's end, telling how it ended, until it is closed (a key pressed in
# it, or the window manager's close); its text is read as a person takes
# it, selected with the mouse. No xterm setting of the test's own. Each
# step's screenshot goes to OUTDIR.
# Usage: project_build_on_display.sh PHPREP BINDIR EXAMPLE OUTDIR
set -u
phprep=$1
bin=$2
example=$3
out=$4
. "$(dirname "$0")/../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/console_steps.sh"
on_xvfb "$0" "$@"

own_out_folder
mkdir -p "$out/home" "$out/Work/My Projects" "$out/Work/Other Place"
proj="$out/Work/My Projects/Hello World"
src="$proj/Src"
cp -r "$example" "$proj"
sed -i "s|@SRC@|$src|" "$proj/hello.pxp"
cat >>"$proj/Config/demo.slx" <<'EOF'
-ProjectTools::Build
+title=Build
+program=qtrwbld1
+parm=/project %p /make "make -f %%makefile%%"
-ProjectTools::Run
+title=Run
+program=*
-ProjectMenu::Item1
+tool=Build
-ProjectMenu::Item2
+tool=Run
EOF
# The second project: its own folder with capitals, the same solution.
other="$out/Work/Other Place/Second"
mkdir -p "$other/Src"
cp "$example/Src/greet.c" "$other/Src/"
sed -e "s|@SRC@|$other/Src|" -e "s|=Hello|=Second|" "$example/hello.pxp" >"$other/Second.pxp"
log=$out/phprep.log
pid=

# The sources the compiler compiled, as the Build console shows them.
compiled() { console Build | sed -n 's/^gcc \(-g \)*-c "*[^ ]*\/\([^/" ]*\.c\)"* .*/\2/p' | sort | tr '\n' ' '; }
# Project menu item N (1 Build, 2 Run), by keyboard.
project_item() {
  xdotool windowfocus --sync "$main" keydown alt key p keyup alt
  await 50 menu_open || fail "Alt+P opened no pull-down"
  [ "$1" -gt 1 ] && xdotool key --repeat $(($1 - 1)) Down
  xdotool key Return
  await 50 no_menu || fail "the Project pull-down stayed open"
}
build_ended() { shows Build "The build ended successfully." && ended Build 0; }

cd "$proj"
HOME=$out/home ORX_CONFIG_DIR="$proj" CONFIG_PATH="$proj/Config" QT_QPA_PLATFORM=xcb \
  ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-build-on-display-$$" PATH="$bin:$PATH" \
  "$phprep" hello.pxp >"$log" 2>&1 &
pid=$!
await 200 listed "Project - Hello" || fail "no window Project - Hello"
main=$(window "Project - Hello")
sleep 0.5
shot 01-project-window

# main.c is the third file of the list (rows of 39 below the container's
# top at 126 in the window).
# The window's own place, also where a window manager draws its frame.
eval "$(geometry_shell "$main")"
wx=$X wy=$Y
xdotool mousemove $((wx + 30)) $((wy + 229)) click 1
sleep 0.3
xdotool windowfocus --sync "$main" keydown alt key s keyup alt
await 50 menu_open || fail "Alt+S opened no pull-down"
shot 02-selected-menu
# Compile is the last item, after the separator.
xdotool key Up Return
await 100 test -f "$src/main.o" || fail "Selected > Compile wrote no main.o"
compile_console() { xwininfo -root -tree | grep '"Compile[^"]*": ("xterm"'; }
no_compile_console() { [ -z "$(compile_console)" ]; }
await 100 no_compile_console || fail "the Compile console stayed after gcc's end: $(compile_console)"
shot 03-compiled
[ -f "$src/greet.o" ] && fail "Selected > Compile compiled greet.c too"

project_item 1
await 300 build_ended || fail "Project > Build did not end successfully"
shot 04-built
# main.o, compiled without the list of the headers it read, is compiled
# again with it.
[ "$(compiled)" = "greet.c main.c " ] ||
  fail "Build compiled '$(compiled)', not greet.c and main.c"
[ -x "$src/hello" ] || fail "Build made no program hello"
dismiss Build

project_item 2
console=$(window "Run : $src/hello")
[ -n "$console" ] || fail "Project > Run opened no console titled Run : $src/hello"
await 50 shows "Run : $src/hello" "hello, world" ||
  fail "Project > Run did not show hello, world in its console"
await 50 ended "Run : $src/hello" 0 || fail "the Run console did not say that the program ended"
shot 05-ran
grep -q "hello, world" "$log" && fail "the program's output came out with the project manager's"
dismiss "Run : $src/hello"

# A source changes: it alone is compiled again.
touch -d "+5 seconds" "$src/greet.c"
project_item 1
await 300 build_ended || fail "Build after greet.c changed did not end successfully"
[ "$(compiled)" = "greet.c " ] ||
  fail "after greet.c changed Build compiled '$(compiled)', not greet.c alone"
dismiss Build

# The header changes: both sources include it.
touch -d "+10 seconds" "$src/greet.h"
project_item 1
await 300 build_ended || fail "Build after greet.h changed did not end successfully"
[ "$(compiled)" = "greet.c main.c " ] ||
  fail "after greet.h changed Build compiled '$(compiled)', not greet.c and main.c"
shot 06-rebuilt
dismiss Build

# A compile error: gcc's message and the build's end stay in the console.
cp "$src/main.c" "$out/main.c.good"
sed -i 's/;$//' "$src/main.c"
touch -d "+15 seconds" "$src/main.c"
project_item 1
await 300 ended Build 2 || fail "the failed Build's console did not say that it ended with 2"
sleep 2 # what the person reads must still be there a while after the end
text=$(console Build)
echo "$text" | grep -q 'main\.c:[0-9]*:[0-9]*: error: ' ||
  fail "the Build console shows no gcc error for main.c: $text"
echo "$text" | grep -qxF "The build ended with errors." ||
  fail "the Build console does not say that the build ended with errors"
shot 07-compile-error
dismiss Build
cp "$out/main.c.good" "$src/main.c"
touch -d "+20 seconds" "$src/main.c"

# Edit > Open project, the second project's path typed in the dialog.
xdotool windowfocus --sync "$main" keydown alt key e keyup alt
await 50 menu_open || fail "Alt+E opened no pull-down"
xdotool key o
dialog=$(window "Open project")
[ -n "$dialog" ] || fail "O opened no window Open project"
xdotool windowfocus --sync "$dialog" type "$other/Second.pxp"
shot 08-open-project
xdotool key Return
await 50 unlisted "Open project" || fail "Enter left the dialog Open project open"
await 100 listed "Project - Second" || fail "no window Project - Second"
sleep 0.5
shot 09-second-project
listed "Project - Hello" || fail "the first project's window went"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed; screenshots in $run_place/last"
