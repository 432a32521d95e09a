#!/bin/sh
# A person at the project window on a virtual X display: phprep opens the
# example project; the window tree lists "Project - Hello"; a click on
# "Help" of its menu bar opens the pull-down and Esc closes it; a click on
# "View" then one on "Details" runs it (the view changes); Alt+E then O
# opens the file dialog "Open project" as a window of its own, Tab moves its
# focus, Enter presses OK and the dialog goes. The pull-down is a pop-up
# the window manager leaves alone, the dialog is transient for the window; a
# resize of the window lays it out again. Under a window manager, the
# dialog closed by its close button leaves the window taking clicks, and
# the window closed so goes as by its own Close: the manager's first dialog
# shows that it runs, and Esc there ends it (exit status 0). Screenshots of
# each step go to OUTDIR.
# Usage: project_window_on_display.sh PHPREP EXAMPLE OUTDIR
set -u
phprep=$1
example=$2
out=$3
. "$(dirname "$0")/../../../platform/win32/tests/presenter/display_steps.sh"
on_xvfb "$0" "$@"

own_out_folder
mkdir -p "$out/home"
cp -r "$example" "$out/project"
sed -i "s|@SRC@|$out/project/Src|" "$out/project/hello.pxp"
log=$out/phprep.log
pid=
# The manager's running-instance record and locks apart from any other
# manager on the machine (another test's would take the request).
ORX_OBJECT_NAMESPACE=${ORX_OBJECT_NAMESPACE:-orx}-pw-$$
export ORX_OBJECT_NAMESPACE

cd "$out/project"
HOME=$out/home ORX_CONFIG_DIR=$out/project CONFIG_PATH=$out/project/Config QT_QPA_PLATFORM=xcb \
  "$phprep" hello.pxp >"$log" 2>&1 &
pid=$!
await 200 listed "Project - Hello" || fail "no window Project - Hello"
main=$(window "Project - Hello")
sleep 0.5
xwininfo -root -tree >"$out/01-windows.txt"
shot 01-project-window
eval "$(geometry_shell "$main")"
wx=$X wy=$Y
# The menu bar lies below the title bar (a border of 3, a caption of 19);
# "View" is its fourth item, "Help" its sixth.
bar_y=$((wy + 31))
help_x=$((wx + 259))
view_x=$((wx + 166))

xdotool mousemove $help_x $bar_y click 1
await 50 menu_open || fail "a click on Help opened no pull-down"
check_menu_is_popup
set -- $(menu_place)
[ "$1" -ge $((help_x - 30)) ] && [ "$1" -le "$help_x" ] && [ "$2" -eq $((wy + 3 + 19 + 19)) ] ||
  fail "the pull-down is not below Help: at $1 $2, the window at $wx $wy"
shot 02-help-open
xdotool key Escape
await 50 no_menu || fail "Esc left the pull-down open"
shot 03-help-closed

# A click on "View", then on its "Details": the files are shown in
# columns.
import -window "$main" "$out/04-before-details.png"
xdotool mousemove $view_x $bar_y click 1
await 50 menu_open || fail "a click on View opened no pull-down"
shot 04-view-open
set -- $(menu_place)
# "Details" is the third row (rows 19 high below an edge of 2).
xdotool mousemove $(($1 + 30)) $(($2 + 2 + 19 * 2 + 9)) click 1
await 50 no_menu || fail "the pull-down stayed open after its item ran"
sleep 0.5
import -window "$main" "$out/05-details.png"
[ "$(compare -metric AE "$out/04-before-details.png" "$out/05-details.png" null: 2>&1)" = 0 ] &&
  fail "a click on Details did not change the view"
shot 05-details

# Alt+E opens Edit; O runs "Open project...".
xdotool windowfocus --sync "$main" keydown alt key e keyup alt
await 50 menu_open || fail "Alt+E opened no pull-down"
shot 06-edit-open
xdotool key o
dialog=$(window "Open project")
[ -n "$dialog" ] || fail "O opened no window Open project"
listed "Open project" || fail "Open project is not a top-level window"
is_transient_for "$dialog" "$main" ||
  fail "Open project is transient for '$(transient_for "$dialog")', not the window $main"
xwininfo -root -tree >"$out/07-windows.txt"
shot 07-open-project
# The name field has the focus, its text selected: typing replaces it.
xdotool windowfocus --sync "$dialog" type hello.pxp
sleep 0.3
import -window "$dialog" "$out/08-typed.png"
xdotool key Tab
sleep 0.3
import -window "$dialog" "$out/09-after-tab.png"
[ "$(compare -metric AE "$out/08-typed.png" "$out/09-after-tab.png" null: 2>&1)" = 0 ] &&
  fail "Tab did not move the focus: the dialog looks the same"
shot 09-after-tab-screen
xdotool key Return
await 50 unlisted "Open project" || fail "Enter did not press OK: the dialog is still shown"
shot 10-dialog-gone
listed "Project - Hello" || fail "the project window went"

check_relayout "$main" 11-resized

if managed; then
  # The dialog closed by the window manager answers Cancel: the window
  # takes clicks again.
  xdotool windowfocus --sync "$main" keydown alt key e keyup alt
  await 50 menu_open || fail "Alt+E opened no pull-down"
  xdotool key o
  dialog=$(window "Open project")
  [ -n "$dialog" ] || fail "O opened no window Open project"
  sleep 0.5
  wm_close "$dialog"
  await 50 unlisted "Open project" || fail "the window manager's close left Open project open"
  shot 12-dialog-closed
  xdotool mousemove $help_x $bar_y click 1
  await 50 menu_open || fail "after the dialog's close the window took no click on Help"
  xdotool key Escape
  await 50 no_menu || fail "Esc left the pull-down open"
  # The window closed by the window manager goes as Project > Close makes
  # it go; the manager's last window gone, its first dialog shows, whose
  # Esc ends the manager.
  wm_close "$main"
  await 50 unlisted "Project - Hello" || fail "the window manager's close left the window open"
  first=$(window Plexhall 20) || fail "the last window's close showed no first dialog"
  shot 13-window-closed
  xdotool windowactivate --sync "$first"
  await 50 has_focus "$first" || fail "the first dialog after the close has not the keys"
  xdotool key Escape
  program_ends "Esc in the first dialog after the window manager's close"
  echo "passed; screenshots in $run_place/last"
  exit 0
fi

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed; screenshots in $run_place/last"
