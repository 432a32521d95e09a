#!/bin/sh
# A person's keys in the project manager's dialogs on a virtual X display:
# in each, Tab moves the focus, Shift+Tab brings it back, Esc leaves it and
# Enter presses its default button. The dialogs: the first dialog of a
# manager started without a project (Esc ends the manager; Enter is Open
# project) and its Open project file dialog (Esc, then a typed name and
# Enter open the project); of the project window Selected > Copy..., Move...
# and Rename... (Esc; Enter on a typed name copies the file), the settings
# notebook (Esc, Enter) and the product information (one button: Enter and
# Esc). Close project brings the first dialog back, whose Esc ends the
# manager. Screenshots of each step go to OUT.
# dialog_keys_on_display.sh PHPREP EXAMPLE OUT
set -u
phprep=$1 example=$2 out=$3
. "$(dirname "$0")/../../../platform/win32/tests/presenter/display_steps.sh"
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/home"
cp -r "$example" "$out/project"
sed -i "s|@SRC@|$out/project/Src|" "$out/project/hello.pxp"
log=$out/phprep.log
pid=
# The manager's running-instance record and locks apart from any other.
ORX_OBJECT_NAMESPACE=${ORX_OBJECT_NAMESPACE:-orx}-dialog-keys-$$
export ORX_OBJECT_NAMESPACE
cd "$out/project"
start() {
  HOME=$out/home ORX_CONFIG_DIR=$out/project CONFIG_PATH=$out/project/Config QT_QPA_PLATFORM=xcb \
    "$phprep" "$@" >"$log" 2>&1 &
  pid=$!
}

# The first dialog: the keys; Esc ends the manager, which has no window.
start
first=$(window Plexhall 20) || fail "no first dialog Plexhall"
check_dialog_keys Plexhall 01_first Escape
program_ends "Esc in the first dialog"
# Enter is its Open project (the first dialog stays behind the file dialog
# it owns): the file dialog's keys, Esc, which brings the first dialog
# back; Enter again on the full name typed opens the project.
start
first=$(window Plexhall 20) || fail "no first dialog Plexhall the second time"
check_dialog_keys Plexhall 02_first-enter none
xdotool key Return
check_dialog_keys "Open project" 03_open Escape
first=$(window Plexhall 20) || fail "Esc in the first dialog's Open project did not bring the first dialog back"
check_dialog_keys Plexhall 04_first-enter none
xdotool key Return
check_dialog_keys "Open project" 05_open-enter none
xdotool type "$out/project/hello.pxp"
xdotool key Return
main=$(window "Project - Hello" 20) || fail "Enter in Open project opened no project window"

# Alt+LETTER over the project window, then KEYS.
menu_key() {
  _letter=$1
  shift
  # Under a window manager the window opened as the file dialog went may
  # not have been activated: a person brings it forward first.
  if managed; then
    has_focus "$main" || xdotool windowactivate "$main" 2>/dev/null
  else
    xdotool windowfocus --sync "$main"
  fi
  await 50 has_focus "$main" || fail "the project window has not the focus"
  xdotool keydown alt key "$_letter" keyup alt
  await 50 menu_open || fail "Alt+$_letter opened no pull-down"
  xdotool key "$@"
}
# The details view; a click on its first row (the rows start 20 below the
# container's top, 125 below the window's) cursors and selects that file.
menu_key v d
await 50 no_menu || fail "View, Details left the pull-down open"
eval "$(geometry_shell "$main")"
xdotool mousemove $((X + 200)) $((Y + 155)) click 1

# Selected > Copy..., Move... and Rename...: the keys, Esc.
menu_key s c
check_dialog_keys "Copy file" 06_copy Escape
menu_key s m
check_dialog_keys "Move file" 07_move Escape
menu_key s r
check_dialog_keys "Rename file" 08_rename Escape
# Copy... again: Enter on a typed name copies the cursored file.
menu_key s c
check_dialog_keys "Copy file" 09_copy-enter none
xdotool type copied.c
xdotool key Return
await 50 unlisted "Copy file" || fail "Enter left the Copy file dialog open"
await 50 test -f "$out/project/Src/copied.c" || fail "Enter in Copy file made no Src/copied.c"

# The settings notebook: the keys, Esc; then the keys and Enter.
menu_key e t t
check_dialog_keys "Settings - Hello" 10_settings Escape
menu_key e t t
check_dialog_keys "Settings - Hello" 11_settings-enter Return

# The product information: Enter, then Esc (once the start-up logo of the
# project's opening has gone by itself, its title the same).
await 100 unlisted "Product Information" || fail "the start-up logo did not go by itself"
menu_key h p
check_dialog_keys "Product Information" 12_information Return notab
menu_key h p
check_dialog_keys "Product Information" 13_information-esc Escape notab

menu_key p c
first=$(window Plexhall 20) || fail "Close project of the last window showed no first dialog"
managed || xdotool windowfocus --sync "$first"
await 50 has_focus "$first" || fail "the first dialog after Close project has not the keys"
xdotool key Escape
program_ends "Esc in the first dialog after Close project"
echo "passed; screenshots in $run_place/last"
