#!/bin/sh
# No project replaced by surprise, on a virtual X display with keys alone:
# the project manager started in a folder A, its initial dialog's New
# project, and Enter on every page of the guide (the start-up logo takes no
# key) make the project Project in A/Project; the manager started again in a
# folder B, the same keys make B/Project; the first project's file and
# options file are unchanged, byte for byte, and the second's are its own.
# Then, from B's open project window, Project > New project and Enter on
# every page again: the guide proposes the open project's own files, says
# that it does not replace them (Enter takes the box away), and Esc ends it;
# the open project's files are unchanged. Screenshots of each step go to OUT.
# Usage: project_guide_twice_on_display.sh PHPREP OUT
set -u
phprep=$1
out=$2
. "$(dirname "$0")/../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/console_steps.sh"
on_xvfb "$0" "$@"

own_out_folder
mkdir -p "$out/home" "$out/A" "$out/B" "$out/kept"
log=$out/phprep.log
pid=
namespace="${ORX_OBJECT_NAMESPACE:-orx}-guide-twice-$$"

to() {
  managed && xdotool windowactivate --sync "$1" 2>/dev/null
  xdotool windowfocus --sync "$1"
}
picture() { import -window "$1" "$out/$2.png"; }
changed() { picture "$1" now && ! cmp -s "$out/now.png" "$out/$2.png"; }
manager_gone() { ! ps -o stat= -p "$pid" 2>/dev/null | grep -qv '^Z'; }

# The manager started in FOLDER, as a person starts it there.
start_in() {
  cd "$1"
  env -u CONFIG_PATH -u IPLIDIR -u IPLIFDIR -u DRIVE -u PRJDIR -u ORX_DESKTOP_DIR \
    HOME="$out/home" ORX_CONFIG_DIR="$out/home/config" QT_QPA_PLATFORM=xcb \
    ORX_OBJECT_NAMESPACE="$namespace" "$phprep" >>"$log" 2>&1 &
  pid=$!
}
# Enter on each of the guide's three pages: Next, Next, Finish. STEP names the screenshots.
enter_on_every_page() {
  guide=$(window "PL/I Project Guide" 20) || fail "$1: no guide"
  to "$guide"
  for page in kind location program; do
    picture "$guide" "$1-$page"
    shot "$1-$page"
    xdotool key Return
    [ $page = program ] || await 50 changed "$guide" "$1-$page" || fail "$1: Enter on the $page page did nothing"
  done
}
# The project made from the folder FOLDER with Enter alone, its window opened.
made_in() {
  start_in "$out/$1"
  dialog=$(window Plexhall 20) || fail "$1: no initial dialog"
  to "$dialog"
  xdotool keydown alt key n keyup alt
  enter_on_every_page "$1"
  box=$(window Message 20) || fail "$1: Finish showed no message"
  shot "$1-created"
  to "$box"
  xdotool key Return
  main=$(window "Project - Project" 20) || fail "$1: Finish opened no project window"
  [ -f "$out/$1/Project/Project.PXP" ] || fail "$1: no project file $1/Project/Project.PXP: $(find "$out/$1")"
  [ -f "$out/$1/Project/Project.PXO" ] || fail "$1: no options file $1/Project/Project.PXO"
  mkdir -p "$out/kept/$1"
  cp "$out/$1/Project/Project.PXP" "$out/$1/Project/Project.PXO" "$out/kept/$1/"
  shot "$1-window"
}
unchanged() {
  for file in Project.PXP Project.PXO; do
    cmp "$out/kept/$1/$file" "$out/$1/Project/$file" || fail "$2: $1/Project/$file changed"
  done
}
end_manager() {
  to "$main"
  xdotool keydown alt key p keyup alt
  await 50 menu_open || fail "Alt+P opened no pull-down"
  xdotool key a
  await 100 manager_gone || fail "Close all projects did not end the manager"
  wait "$pid" 2>/dev/null
}

made_in A
end_manager
made_in B
unchanged A "after the project of B"
cmp -s "$out/A/Project/Project.PXP" "$out/B/Project/Project.PXP" &&
  fail "the project of B is the file of A"
grep -q "$out/B/Project" "$out/B/Project/Project.PXP" || fail "B's project does not name its folder"

# From the open project: Project > New project, Enter on every page. The
# guide starts in the project's folder; whatever it proposes, the open
# project's files stay as they are.
to "$main"
xdotool keydown alt key p keyup alt
await 50 menu_open || fail "Alt+P opened no pull-down"
xdotool key p
enter_on_every_page again
box=$(window Message 20) || fail "Finish from the open project showed no message"
shot again-finished
to "$box"
xdotool key Return
await 50 unlisted Message || fail "Enter left the message"
if guide=$(window "PL/I Project Guide" 2); then
  to "$guide"
  xdotool key Escape
  await 100 unlisted "PL/I Project Guide" || fail "Esc did not end the guide"
fi
unchanged B "after New project from the open project"
unchanged A "after New project from the open project"
# The new project went into a folder of its own below the project's.
[ -f "$out/B/Project/Project/Project.PXP" ] ||
  fail "the new project is not in B/Project/Project: $(find "$out/B" -name '*.PXP')"
listed "Project - Project" || fail "the open project's window went"
shot again-window
end_manager
echo "passed; screenshots in $run_place/last"
