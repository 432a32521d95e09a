#!/bin/sh
# A person's keys in msgmon's dialogs on a virtual X display: each opened
# from its menu by keys; in each, Tab moves the focus, Shift+Tab brings it
# back, and Esc leaves it (Enter, which presses its default button, too);
# the window behind takes keys again. The dialogs: Font of the monitor's
# window and its Product Information (a text window, which Esc leaves); of
# the message queue window Monitored Messages, Monitored Windows, Parameter
# Formats, Define Message, Display Options, Font and Product Information.
# Screenshots of each step go to OUT.
# dialog_keys_on_display.sh MSGMON STEPS_DIR OUT
set -u
msgmon=$1 steps=$2 out=$3
. "$steps/display_steps.sh"
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/work" "$out/config" "$out/home"
log=$out/msgmon.log
title="Window Message Monitor"
(cd "$out/work" && exec env -u LANG -u LC_ALL HOME="$out/home" ORX_CONFIG_DIR="$out/config" \
  ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-msgmon-dialogs-$$" QT_QPA_PLATFORM=xcb \
  "$msgmon") >"$log" 2>&1 &
pid=$!
main=$(window "$title") || true
[ -n "$main" ] || fail "no window \"$title\""

# Focus on WINDOW, then the menu keys KEYS... (xdotool key names).
menu_keys() {
  _to=$1
  shift
  managed || xdotool windowfocus --sync "$_to"
  await 50 has_focus "$_to" || fail "window $_to has not the focus"
  xdotool key "$1"
  await 50 menu_open || fail "$1 opened no pull-down"
  shift
  xdotool key "$@"
}

# The black pixels of the Define Message dialog's Add button's label: none
# while it is disabled.
add_black() {
  import -window "$(window "Define Message")" "$out/define-now.png" 2>/dev/null &&
    convert "$out/define-now.png" -gravity SouthWest -crop 60x22+10+18 +repage \
      -fill white +opaque black -format '%[fx:int(w*h*(1-mean)+0.5)]' info:
}
# Whether the dialog has looked its number up (150 ms after it opens or the
# number changes) and found a message: the built-in WM_USER it opens on, or
# one just added, leaves Add disabled.
looked_up() { [ "$(add_black)" = 0 ]; }
add_enabled() { [ "$(add_black)" -gt 0 ]; }

# Opened by the menu keys after the window: its keys, ended by Escape, then
# again by Return when it has a default button (fourth argument "enter";
# "notab" for a window without controls, which Escape alone ends). A
# dialog that changes by itself once open is judged once it has.
dialog() {
  _from=$1 _dialog_title=$2 _shot=$3 _enter=$4
  shift 4
  menu_keys "$_from" "$@"
  settled "$_dialog_title"
  check_dialog_keys "$_dialog_title" "$_shot" Escape "$_enter"
  if [ "$_enter" = enter ]; then
    menu_keys "$_from" "$@"
    settled "$_dialog_title"
    check_dialog_keys "$_dialog_title" "$_shot-enter" Return
  fi
}
settled() {
  [ "$1" = "Define Message" ] || return 0
  window "Define Message" >/dev/null || fail "no dialog \"Define Message\""
  await 50 looked_up || fail "Define Message never looked its number up (see define-now.png)"
}

dialog "$main" Font 01_font enter alt+o f
# The product information is a text window, no dialog of controls.
dialog "$main" "Product Information" 02_product notab alt+h p

# The queue window of the first process listed.
menu_keys "$main" alt+f Return
queue=$(window "Message Queue") || true
[ -n "$queue" ] || fail "File > Monitor opened no window \"Message Queue\""
dialog "$queue" "Monitored Messages" 03_messages enter alt+o m
dialog "$queue" "Monitored Windows" 04_windows enter alt+o w
dialog "$queue" "Parameter Formats" 05_formats enter alt+o o
# Define Message's default button is Add: Enter on a new number and name
# adds the message (Add goes off) and the dialog stays, for more.
dialog "$queue" "Define Message" 06_define escape alt+o d
menu_keys "$queue" alt+o d
settled "Define Message"
# The number field has the focus, its text selected: typing replaces it.
xdotool type 0000C0F0
await 50 add_enabled || fail "Define Message did not take the new number 0000C0F0 (see define-now.png)"
xdotool key Tab
xdotool type MY_MESSAGE
xdotool key Return
await 50 looked_up || fail "Enter did not press Add in Define Message (see define-now.png)"
listed "Define Message" || fail "Enter ended Define Message"
shot 06_define_added
xdotool key Escape
await 50 unlisted "Define Message" || fail "Escape did not end Define Message after Add"
# Display... shares its mnemonic with Define message...: reached by the arrows.
dialog "$queue" "Display Options" 07_display enter alt+o Down Down Down Down Return
dialog "$queue" Font 08_queue_font enter alt+o f
dialog "$queue" "Product Information" 09_queue_product notab alt+h p
# The queue window takes keys again: its File pull-down opens.
menu_keys "$queue" alt+f Escape
await 50 no_menu || fail "Esc left the queue window's File pull-down open"

kill "$pid" 2>/dev/null
echo "passed; screenshots in $run_place/last"
