#!/bin/sh
# A person builds a C program from the project window on a virtual X
# display, with GNU make and gcc: the example project (two sources and a
# header) copied to "Work/My Projects/Hello World", its solution given a
# Build action (the build program) and a Run action (the project's target)
# on the Project menu. main.c selected, Selected > Compile compiles it
# alone; Project > Build compiles greet.c, and main.c again (no list of the
# headers it read), and links; Project > Run runs the program, whose output
# shows in a console window of its own titled after the action; after
# greet.c changes Build compiles it alone, after greet.h changes both
# sources, which include it; Edit > Open project opens a second project in
# "Work/Other Place". The actions run in consoles of their own (xterm), whose
# contents xterm's logging records; the Run action's console is kept open
# after the program's end (xterm's hold) for its screenshot. Each step's
# screenshot goes to OUTDIR.
# Usage: project_build_on_display.sh PHPREP BINDIR EXAMPLE OUTDIR
set -u
phprep=$1
bin=$2
example=$3
out=$4
. "$(dirname "$0")/../../../platform/win32/tests/presenter/display_steps.sh"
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
# The consoles' record, through xterm's resources.
record=$out/consoles.log
: >"$record"
resources() {
  printf 'XTerm*logging: true\nXTerm*logFile: %s\nXTerm*hold: %s\n' "$record" "$1" \
    >"$out/xterm-resources"
}
resources false

# The consoles' record from line FROM on: what the last step printed.
since() { tail -n +"$1" "$record" | tr -d '\r'; }
lines() { wc -l <"$record"; }
# The sources the compiler compiled in the log from line FROM on.
compiled() { since "$1" | sed -n 's/^gcc -c "*[^ ]*\/\([^/" ]*\.c\)"* .*/\1/p' | sort | tr '\n' ' '; }
# Project menu item N (1 Build, 2 Run), by keyboard.
project_item() {
  xdotool windowfocus --sync "$main" keydown alt key p keyup alt
  await 50 menu_open || fail "Alt+P opened no pull-down"
  [ "$1" -gt 1 ] && xdotool key --repeat $(($1 - 1)) Down
  xdotool key Return
  await 50 no_menu || fail "the Project pull-down stayed open"
}
build_ended() { since "$1" | grep -qx "The build ended successfully."; }

cd "$proj"
HOME=$out/home XENVIRONMENT="$out/xterm-resources" ORX_CONFIG_DIR="$proj" CONFIG_PATH="$proj/Config" QT_QPA_PLATFORM=xcb \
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
shot 03-compiled
[ -f "$src/greet.o" ] && fail "Selected > Compile compiled greet.c too"

at=$(($(lines) + 1))
project_item 1
await 300 build_ended "$at" || fail "Project > Build did not end successfully"
shot 04-built
# main.o, compiled without the list of the headers it read, is compiled
# again with it.
[ "$(compiled "$at")" = "greet.c main.c " ] ||
  fail "Build compiled '$(compiled "$at")', not greet.c and main.c"
[ -x "$src/hello" ] || fail "Build made no program hello"

at=$(($(lines) + 1))
resources true
project_item 2
console=$(window "Run : $src/hello")
[ -n "$console" ] || fail "Project > Run opened no console titled Run : $src/hello"
await 50 sh -c "tail -n +$at '$record' | tr -d '\r' | grep -qx 'hello, world'" ||
  fail "Project > Run did not print hello, world in its console"
shot 05-ran
grep -q "hello, world" "$log" && fail "the program's output came out with the project manager's"
xdotool windowkill "$console"
await 50 sh -c "! xdotool search --name '^Run : ' >/dev/null" || fail "the Run console stayed"
resources false

# A source changes: it alone is compiled again.
touch -d "+5 seconds" "$src/greet.c"
at=$(($(lines) + 1))
project_item 1
await 300 build_ended "$at" || fail "Build after greet.c changed did not end successfully"
[ "$(compiled "$at")" = "greet.c " ] ||
  fail "after greet.c changed Build compiled '$(compiled "$at")', not greet.c alone"

# The header changes: both sources include it.
touch -d "+10 seconds" "$src/greet.h"
at=$(($(lines) + 1))
project_item 1
await 300 build_ended "$at" || fail "Build after greet.h changed did not end successfully"
[ "$(compiled "$at")" = "greet.c main.c " ] ||
  fail "after greet.h changed Build compiled '$(compiled "$at")', not greet.c and main.c"
shot 06-rebuilt

# Edit > Open project, the second project's path typed in the dialog.
xdotool windowfocus --sync "$main" keydown alt key e keyup alt
await 50 menu_open || fail "Alt+E opened no pull-down"
xdotool key o
dialog=$(window "Open project")
[ -n "$dialog" ] || fail "O opened no window Open project"
xdotool windowfocus --sync "$dialog" type "$other/Second.pxp"
shot 07-open-project
xdotool key Return
await 50 unlisted "Open project" || fail "Enter left the dialog Open project open"
await 100 listed "Project - Second" || fail "no window Project - Second"
sleep 0.5
shot 08-second-project
listed "Project - Hello" || fail "the first project's window went"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed; screenshots in $run_place/last"
