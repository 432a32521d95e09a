#!/bin/sh
# A person's clicks and keys at msgmon on a virtual X display: its window
# is listed with its title; a click on "File" opens the pull-down and Esc
# closes it; it shows one title bar (its own; under a window manager the
# manager's alone), and a click on its system-menu box opens the system
# menu and Esc closes it; "Font..." of "Options" shows the font dialog as a window of
# its own, transient for the monitor, which waits until Esc leaves it; the
# pull-downs and the system menu are pop-ups the window manager leaves
# alone; a resize lays the window out again; a click on the close box ends
# msgmon. Under a window manager its close button leaves the font dialog
# (the window takes clicks again) and ends msgmon with status 0.
# Screenshots of each step go to OUT.
# msgmon_on_display.sh MSGMON STEPS_DIR OUT
set -u
msgmon=$1 steps=$2 out=$3
. "$steps/display_steps.sh"
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/work" "$out/config" "$out/home"
log=$out/msgmon.log
title="Window Message Monitor"
(cd "$out/work" && exec env -u LANG -u LC_ALL HOME="$out/home" ORX_CONFIG_DIR="$out/config" \
  ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-msgmon-display-$$" QT_QPA_PLATFORM=xcb "$msgmon") >"$log" 2>&1 &
pid=$!
main=$(window "$title") || true
[ -n "$main" ] || fail "no window \"$title\""
sleep 0.5
xwininfo -root -tree >"$out/01_windows.txt"
shot 01_started
set -- $(geometry_of "\"$title\"")
WIDTH=$1 X=$3 Y=$4
# The menu bar lies below the title bar; "File" is its first item.
xdotool mousemove $((X + 22)) $((Y + 31)) click 1
await 50 menu_open || fail "a click on File opened no pull-down"
check_menu_is_popup
shot 02_file_open
xdotool key Escape
await 50 no_menu || fail "Esc left the File pull-down open"

check_one_title_bar "$main" "msgmon"
# The system-menu box at the left of its own title bar.
if ! managed; then
  xdotool mousemove $((X + 11)) $((Y + 12)) click 1
  await 50 menu_open || fail "a click on the system-menu box opened no menu"
  check_menu_is_popup
  shot 03_system_menu
  xdotool key Escape
  await 50 no_menu || fail "Esc left the system menu open"
fi

# "Options" is the second item; its first row "Font...".
xdotool mousemove $((X + 75)) $((Y + 31)) click 1
await 50 menu_open || fail "a click on Options opened no pull-down"
set -- $(menu_place)
xdotool mousemove $(($1 + 30)) $(($2 + 2 + 9)) click 1
font=$(window Font) || true
[ -n "$font" ] || fail "Font... showed no window Font"
sleep 1
listed Font || fail "the font dialog did not wait"
is_transient_for "$font" "$main" || fail "Font is transient for '$(transient_for "$font")', not $main"
shot 04_font_dialog
xdotool key Escape
await 50 unlisted Font || fail "Esc did not leave the font dialog"
shot 05_font_gone

check_relayout "$main" 06_resized

if managed; then
  # The window manager's close button leaves the dialog as Esc does.
  xdotool mousemove $((X + 75)) $((Y + 31)) click 1
  await 50 menu_open || fail "a click on Options opened no pull-down"
  set -- $(menu_place)
  xdotool mousemove $(($1 + 30)) $(($2 + 2 + 9)) click 1
  font=$(window Font) || true
  [ -n "$font" ] || fail "Font... showed no window Font"
  sleep 0.5
  wm_close "$font"
  await 50 unlisted Font || fail "the window manager's close did not leave the font dialog"
  xdotool mousemove $((X + 22)) $((Y + 31)) click 1
  await 50 menu_open || fail "after the font dialog's close msgmon took no click on File"
  xdotool key Escape
  await 50 no_menu || fail "Esc left the File pull-down open"
  shot 07_font_closed
  wm_close "$main"
  program_ends "the window manager's close"
  echo "passed"
  exit 0
fi

# The close box at the title bar's right ends the program.
set -- $(geometry_of "\"$title\"")
xdotool mousemove $(($3 + $1 - 11)) $(($4 + 12)) click 1
await 50 ended || fail "a click on the close box did not end msgmon"
echo "passed"
exit 0
