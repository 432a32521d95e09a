#!/bin/sh
# Every way the project manager's last window goes, on a virtual X display:
# none leaves a phprep (process lists) or a shared-memory segment of its
# own (/dev/shm) behind. With CONFIG_PATH set empty, New project tells that
# no folders to search are set and the manager ends; with CONFIG_PATH a
# folder without the solution, New project tells so and the initial dialog
# comes back (the manager runs on: a window shows it), whose Esc ends the
# manager. The project guide ended by Esc or by its Cancel button brings
# the initial dialog back too. Close project of the only project window
# brings it back as well; Close all projects ends the manager. A manager
# ended by SIGTERM removes its segments; one ended by SIGKILL leaves them,
# and the next manager of the same user and namespace removes them when it
# starts. The guide's PL/I project (its first kind), built by Project >
# Build's mnemonic, builds its C source and ends with the one message that
# names the missing PL/I compiler, with a return code not 0. Screenshots of each step go to OUT.
# Usage: manager_end_on_display.sh PHPREP OUT
set -u
phprep=$1
out=$2
. "$(dirname "$0")/../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/console_steps.sh"
on_xvfb "$0" "$@"

own_out_folder
mkdir -p "$out/home" "$out/work" "$out/empty"
work=$out/work
log=$out/phprep.log
pid=
namespace="${ORX_OBJECT_NAMESPACE:-orx}-manager-end-$$"
segments="orx-$(id -u)-$(echo "$namespace" | tr -c 'A-Za-z0-9_.\n-' '_')"
cd "$work"

to() {
  managed && xdotool windowactivate --sync "$1" 2>/dev/null
  xdotool windowfocus --sync "$1"
}
# Starts phprep in the test's namespace with the variables VARIABLES...
# (NAME=VALUE words), on the project $project when one is set.
project=
start() {
  env -u IPLIDIR -u IPLIFDIR -u VISUAL EDITOR=vi HOME="$out/home" \
    ORX_CONFIG_DIR="$out/home/config" QT_QPA_PLATFORM=xcb ORX_OBJECT_NAMESPACE="$namespace" \
    "$@" "$phprep" $project >"$log" 2>&1 &
  pid=$!
}
# The processes of the test's namespace that run (phprep, the guide, what
# they started), one "PID COMMAND" a line.
namespace_processes() {
  for _p in $(ps -eo pid=); do
    { tr '\0' '\n' <"/proc/$_p/environ"; } 2>/dev/null | grep -qx "ORX_OBJECT_NAMESPACE=$namespace" &&
      echo "$_p $(ps -o comm= -p "$_p")"
  done
}
# Whether the manager started last has ended (console_steps.sh's ended is a console's).
manager_ended() { ! kill -0 "$pid" 2>/dev/null; }
no_namespace_processes() { [ -z "$(namespace_processes)" ]; }
segments_left() { ls /dev/shm | grep -F "$segments" || true; }
# After WHAT: the manager has ended, nothing of the namespace runs and no
# segment of it is left.
nothing_left() {
  await 100 manager_ended || fail "the manager runs on after $1"
  wait "$pid" 2>/dev/null
  _status=$?
  await 100 no_namespace_processes || fail "after $1 these still run: $(namespace_processes)"
  [ -z "$(segments_left)" ] || fail "after $1 these segments are left: $(segments_left)"
}
# Waits for the initial dialog and ends the manager with Esc there.
dialog_ends_it() {
  dialog=$(window Plexhall 20) || fail "after $1 no initial dialog shows the manager"
  to "$dialog"
  await 50 has_focus "$dialog" || fail "the initial dialog after $1 has not the keys"
  xdotool key Escape
  nothing_left "$1 and Esc in the initial dialog"
}
# New project in the initial dialog, to the guide's kind page.
new_project() {
  dialog=$(window Plexhall 20) || fail "phprep showed no initial dialog"
  to "$dialog"
  xdotool keydown alt key n keyup alt
  # The guide's start-up logo, when it shows, takes no key: the guide has them.
  guide=$(window "PL/I Project Guide" 20) || fail "New project started no project guide"
  to "$guide"
}

# CONFIG_PATH set empty: no solution can be found, the box says so, and the
# manager ends (nothing is open).
start CONFIG_PATH=
dialog=$(window Plexhall 20) || fail "phprep without a project showed no initial dialog"
to "$dialog"
xdotool keydown alt key n keyup alt
box=$(window Message 20) || fail "New project without a solution path showed no message"
shot 01-no-solution-path
to "$box"
xdotool key Return
nothing_left "the message about CONFIG_PATH"

# CONFIG_PATH a folder without the solution: the box, then the initial
# dialog again.
start CONFIG_PATH="$out/empty"
dialog=$(window Plexhall 20) || fail "phprep showed no initial dialog"
to "$dialog"
xdotool keydown alt key n keyup alt
box=$(window Message 20) || fail "New project without the solution showed no message"
shot 02-no-solution
to "$box"
xdotool key Return
await 50 unlisted Message || fail "Enter left the message open"
dialog_ends_it "the message that the solution is not there"

# The guide ended by Esc, then by its Cancel button.
start
new_project
shot 03-guide
xdotool key Escape
await 50 unlisted "PL/I Project Guide" || fail "Esc left the guide open"
dialog_ends_it "the guide's Esc"
start
new_project
eval "$(geometry_shell "$guide")"
xdotool mousemove $((X + 545)) $((Y + 431)) click 1
await 50 unlisted "PL/I Project Guide" || fail "Cancel left the guide open"
dialog_ends_it "the guide's Cancel"

# The guide's PL/I project: its first kind, the empty PL/I project.
start
new_project
eval "$(geometry_shell "$guide")"
gx=$X gy=$Y
xdotool key Return
await 50 wait_for '"PL/I Project Guide - Empty PL/I project' || fail "Enter did not turn to the location page"
sums=$work/Sums
# The name names the project's folder below the start folder and its file there.
xdotool type Sums
xdotool key Return
sleep 0.5
xdotool type sums
xdotool key Return
box=$(window Message 20) || fail "Finish of the PL/I project showed no message"
to "$box"
xdotool key Return
main=$(window "Project - Sums" 20) || fail "Finish opened no project window Project - Sums"
tr -d '\r' <"$sums/Sums.PXP" | grep -qix "+type=drpli.slx" ||
  fail "the guide's project is not of the PL/I solution: $(cat "$sums/Sums.PXP")"
printf "SUMS: PROC OPTIONS(MAIN);\n  PUT LIST(ADD(1, 2));\nEND;\n" >"$sums/sums.pli"
printf 'int add(int a, int b) { return a + b; }\n' >"$sums/add.c"
# Project > Build by its mnemonic.
to "$main"
xdotool keydown alt key p keyup alt
await 50 menu_open || fail "Alt+P opened no pull-down"
xdotool key b
await 300 ended "Build normal" 2 || fail "the PL/I project's Build did not end with 2: $(console "Build normal")"
text=$(console "Build normal")
said="The program pli of the action Compile PL/I is not on this system: what it makes is not built."
[ "$(echo "$text" | grep -cxF "$said")" = 1 ] || fail "the Build console does not name the PL/I compiler once: $text"
[ -f "$sums/add.o" ] || fail "the PL/I project's C source was not compiled: $text"
shot 04-pli-build
dismiss "Build normal"
# Close all projects ends the manager.
to "$main"
xdotool keydown alt key p keyup alt
await 50 menu_open || fail "Alt+P opened no pull-down"
xdotool key a
nothing_left "Close all projects"

# Close project of the only project window: the initial dialog again.
project=$sums/Sums.PXP
start
main=$(window "Project - Sums" 20) || fail "phprep Sums.PXP opened no project window"
to "$main"
xdotool keydown alt key p keyup alt
await 50 menu_open || fail "Alt+P opened no pull-down"
xdotool key c
shot 05-closed
dialog_ends_it "Close project"

# SIGTERM: the manager ends through its message loop, its segments with it.
start
window "Project - Sums" 20 >/dev/null || fail "phprep Sums.PXP opened no project window"
[ -n "$(segments_left)" ] || fail "a running manager has no segment of $segments"
kill -TERM "$pid"
nothing_left "SIGTERM"
[ "$_status" = 143 ] || fail "a manager ended by SIGTERM ended with $_status"

# SIGKILL leaves the segments; the next manager's start removes them.
start
window "Project - Sums" 20 >/dev/null || fail "phprep Sums.PXP opened no project window"
killed=$(segments_left)
kill -KILL "$pid"
await 50 manager_ended || fail "SIGKILL did not end the manager"
wait "$pid" 2>/dev/null
[ -n "$(segments_left)" ] || fail "the killed manager left no segment to test with"
project=
start
dialog=$(window Plexhall 20) || fail "the manager after the killed one showed no initial dialog"
for segment in $killed; do
  case "$segment" in
  *-m[0-9]*-[0-9]*)
    ls /dev/shm | grep -qxF "$segment" && fail "the next manager left the killed one's $segment"
    ;;
  esac
done
to "$dialog"
xdotool key Escape
nothing_left "Esc after a manager killed by SIGKILL"
echo "passed; screenshots in $run_place/last"
