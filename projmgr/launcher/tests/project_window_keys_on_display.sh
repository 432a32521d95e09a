#!/bin/sh
# A person at the project window of a project of 401 files on a virtual X
# display, with the mouse wheel and the keys: in the details view the
# wheel and Page Down reach the last row (row 400), as End does; in the tree
# view a click on the folder's button opens it and Left closes it again. The
# details view's columns, wider than the window, scroll sideways with the
# wheel.
# The Copy file dialog takes a typed name at once: Enter copies the file
# under it. The product information box closes with OK, Enter and Esc. The
# settings notebook shows all six tabs. Under a window manager the window
# minimised from its title bar comes back from the manager. Project >
# Close project closes the manager's last window: its first dialog shows
# that it runs, and Esc there ends it. Started without a project, the
# manager's first dialog takes keys: Enter opens a project.
# Screenshots go to OUTDIR.
# Usage: project_window_keys_on_display.sh PHPREP EXAMPLE OUTDIR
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
# 399 more sources beside greet.c and main.c.
i=1
while [ $i -le 399 ]; do
  printf 'int f%03d;\n' $i >"$out/project/Src/f$(printf %03d $i).c"
  i=$((i + 1))
done
log=$out/phprep.log
pid=
# The manager's running-instance record and locks apart from any other
# manager on the machine (another test's would take the request).
ORX_OBJECT_NAMESPACE=${ORX_OBJECT_NAMESPACE:-orx}-pwkeys-$$
export ORX_OBJECT_NAMESPACE

cd "$out/project"
HOME=$out/home ORX_CONFIG_DIR=$out/project CONFIG_PATH=$out/project/Config QT_QPA_PLATFORM=xcb \
  "$phprep" hello.pxp >"$log" 2>&1 &
pid=$!
await 200 listed "Project - Hello" || fail "no window Project - Hello"
main=$(window "Project - Hello")
sleep 0.5
eval "$(geometry_shell "$main")"
wx=$X wy=$Y ww=$WIDTH
# The container fills the client below the bars: from 125 below the
# window's top to 20 above its bottom, 3 in from its sides; its rows start
# 20 below its top (the headings), 19 high.
cx0=$((wx + 3)) cy0=$((wy + 125)) cx1=$((wx + WIDTH - 3)) cy1=$((wy + HEIGHT - 20))
crop_container() {
  import -window root -crop "$((cx1 - cx0))x$((cy1 - cy0))+$cx0+$cy0" +repage "$out/crop-$1.png"
}
# The part of the container above its last row, which lies above the scroll
# bar along the bottom (16 high: the columns are wider than the window).
crop_above_last() {
  import -window root -crop "$((cx1 - cx0))x$((cy1 - cy0 - 22 - 16))+$cx0+$cy0" +repage \
    "$out/crop-$1.png"
}
same() { [ "$(compare -metric AE "$out/crop-$1.png" "$out/crop-$2.png" null: 2>&1)" = 0 ]; }
differs() { ! same "$1" "$2"; }
# Crops the container into NAME until two crops a moment apart agree: the
# window has drawn what the input asked for.
settled() {
  n=0
  crop_container "$1"
  while [ $n -lt 30 ]; do
    sleep 0.2
    crop_container "$1-again"
    same "$1" "$1-again" && return 0
    cp "$out/crop-$1-again.png" "$out/crop-$1.png"
    n=$((n + 1))
  done
  return 1
}
keys() { xdotool windowfocus --sync "$main" key "$@"; }
menu_key() {
  xdotool windowfocus --sync "$main" keydown alt key "$1" keyup alt
  await 50 menu_open || fail "Alt+$1 opened no pull-down"
  xdotool key "$2"
}

# The details view.
menu_key v d
sleep 0.5
shot 01-details
crop_container 01-top
# A click on the first row gives the container the keys; the wheel (three
# rows a notch) then goes down to the last row.
xdotool mousemove $((cx0 + 200)) $((cy0 + 30)) click 1
sleep 0.2
# Its columns run past the window: the sideways wheel brings the last one,
# "Created at", into view, and the wheel with Shift takes them back.
settled 01-clicked || fail "the container did not settle after the click"
xdotool click --repeat 12 --delay 20 7
settled 01-right || fail "the container did not settle after the sideways wheel"
shot 01-right
same 01-clicked 01-right && fail "the sideways wheel did not scroll the columns"
xdotool keydown shift click --repeat 12 --delay 20 4 keyup shift
settled 01-left || fail "the container did not settle after the wheel with Shift"
same 01-clicked 01-left || fail "the wheel with Shift did not take the columns back"
n=0
while [ $n -lt 150 ]; do
  xdotool click 5
  n=$((n + 1))
done
settled 02-wheel || fail "the container did not settle after the wheel"
shot 02-wheel
crop_above_last 02-wheel-above
same 01-top 02-wheel && fail "the wheel did not scroll the file container"
# End cursors the last row without moving the view: it was already shown.
keys End
await 50 eval 'crop_container 03-end; differs 03-end 02-wheel' || fail "End cursored no row"
settled 03-end || fail "the container did not settle after End"
shot 03-end
crop_above_last 03-end-above
same 02-wheel-above 03-end-above || fail "the wheel stopped before the last row (see 02-wheel.png)"
# Home, then Page Down until the last row: the same view as End's.
keys Home
await 50 eval 'crop_container 04-home; differs 04-home 03-end' ||
  fail "Home did not go back to the first row"
n=0
while [ $n -lt 30 ]; do
  keys Next
  n=$((n + 1))
done
await 50 eval 'crop_container 05-page-down; same 05-page-down 03-end' ||
  fail "Page Down did not reach the last row (see crop-05-page-down.png)"
shot 05-page-down

# The Copy file dialog from the keyboard, its name field takes the typed
# name: Enter copies the cursored file (the last) under it.
keys Home
sleep 0.3
menu_key s c
dialog=$(window "Copy file")
[ -n "$dialog" ] || fail "Alt+S, C opened no window Copy file"
sleep 0.5
shot 06-copy-file
xdotool type copied.c
xdotool key Return
await 50 unlisted "Copy file" || fail "Enter left the Copy file dialog open"
await 50 test -f "$out/project/Src/copied.c" || fail "the typed name was lost: no Src/copied.c"
cmp -s "$out/project/Src/copied.c" "$out/project/Src/f001.c" ||
  fail "Src/copied.c is not a copy of the first file, f001.c"

# The tree view: a click on the folder's button opens it, Left closes it.
menu_key v t
await 50 eval 'crop_container 07-tree; differs 07-tree 05-page-down' || fail "View, Tree changed nothing"
settled 07-tree-closed || fail "the tree view did not settle"
shot 07-tree-closed
xdotool mousemove $((cx0 + 8)) $((cy0 + 10)) click 1
await 50 eval 'crop_container 08-tree-open; differs 08-tree-open 07-tree-closed' ||
  fail "a click on the folder's button did not open it"
settled 08-tree-open || fail "the opened tree did not settle"
shot 08-tree-open
keys Left
await 50 eval 'crop_container 09-tree-closed-again; differs 09-tree-closed-again 08-tree-open' ||
  fail "Left did not close the folder"

# Product information: OK, Enter and Esc each close it.
for answer in ok Return Escape; do
  menu_key h p
  info=$(window "Product Information")
  [ -n "$info" ] || fail "Alt+H, P opened no Product Information"
  sleep 0.5
  shot "10-information-$answer"
  if [ $answer = ok ]; then
    eval "$(geometry_shell "$info")"
    # Its OK button: below the version, 73 above the window's bottom.
    xdotool mousemove $((X + 32)) $((Y + HEIGHT - 73)) click 1
  else
    xdotool windowfocus --sync "$info" key $answer
  fi
  await 50 unlisted "Product Information" || fail "$answer did not close the product information"
done

# The settings notebook: six tabs, the last within the dialog.
menu_key e t
xdotool key t
settings=$(window "Settings - Hello")
[ -n "$settings" ] || fail "no Settings - Hello"
sleep 0.5
shot 11-settings
import -window "$settings" "$out/11-settings-window.png"
xdotool windowfocus --sync "$settings" key Escape
await 50 unlisted "Settings - Hello" || fail "Esc left the settings open"

if managed; then
  # The minimise button (two squares left of the close button).
  xdotool mousemove $((wx + ww - 3 - 2 - 8 - 32)) $((wy + 11)) click 1
  await 50 iconic "$main" || fail "the minimise button did not minimise the window"
  shot 12-minimised
  wmctrl -i -a "$(printf '0x%x' "$main")"
  await 50 sh -c "! xprop -id $main WM_STATE | grep -q Iconic" ||
    fail "the window manager did not bring the minimised window back"
  sleep 0.5
  shot 13-back
fi

# Project > Close project: the manager's last window goes, its first dialog
# comes, and Esc there ends the manager.
menu_key p c
first=$(window "Plexhall" 20) || fail "Close project of the last window showed no first dialog"
await 50 unlisted "Project - Hello" || fail "Close project left the project window"
managed || xdotool windowfocus --sync "$first"
await 50 has_focus "$first" || fail "the first dialog after Close project has not the keys"
xdotool key Escape
program_ends "Esc in the first dialog after Close project"

# Started without a project, the manager's first dialog takes the keys:
# Enter presses Open, whose file dialog takes the project's name.
HOME=$out/home ORX_CONFIG_DIR=$out/project CONFIG_PATH=$out/project/Config QT_QPA_PLATFORM=xcb \
  "$phprep" >"$log" 2>&1 &
pid=$!
await 200 listed "Plexhall" || fail "no first dialog Plexhall"
first=$(window "Plexhall")
sleep 0.5
shot 14-first-dialog
xdotool windowfocus --sync "$first" key Return
open=$(window "Open project")
[ -n "$open" ] || fail "Enter in the first dialog opened no Open project"
sleep 0.3
# The manager works from the root folder: the project's full name.
xdotool windowfocus --sync "$open" type "$out/project/hello.pxp"
xdotool key Return
await 100 listed "Project - Hello" || fail "the first dialog's Open opened no project window"
shot 15-opened
main=$(window "Project - Hello")
menu_key p c
first=$(window "Plexhall" 20) || fail "Close project showed no first dialog"
managed || xdotool windowfocus --sync "$first"
await 50 has_focus "$first" || fail "the first dialog after Close project has not the keys"
xdotool key Escape
program_ends "Esc in the first dialog after Close project"
echo "passed; screenshots in $run_place/last"
