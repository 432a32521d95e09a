#!/bin/sh
# A person's clicks and keys at msgmon on a virtual X display: its window
# is listed with its title; a click on "File" opens the pull-down and Esc
# closes it; a click on the system-menu box opens the system menu and Esc
# closes it; "Font..." of "Options" shows the font dialog as a window of
# its own, which waits until Esc leaves it; a click on the close box ends
# msgmon. Screenshots of each step go to OUT.
# msgmon_on_display.sh MSGMON STEPS_DIR OUT
set -u
msgmon=$1 steps=$2 out=$3
. "$steps/display_steps.sh"
on_xvfb "$0" "$@"
rm -rf "$out"
mkdir -p "$out/work" "$out/config" "$out/home"
log=$out/msgmon.log
title="Window Message Monitor"
(cd "$out/work" && exec env -u LANG -u LC_ALL HOME="$out/home" ORX_CONFIG_DIR="$out/config" \
  ORX_OBJECT_NAMESPACE="msgmon-display-$$" QT_QPA_PLATFORM=xcb "$msgmon") >"$log" 2>&1 &
pid=$!
main=$(window "$title") || true
[ -n "$main" ] || fail "no window \"$title\""
sleep 0.5
xwininfo -root -tree >"$out/01_windows.txt"
shot 01_started
eval "$(xdotool getwindowgeometry --shell "$main")"
# The menu bar lies below the title bar; "File" is its first item.
xdotool mousemove $((X + 22)) $((Y + 31)) click 1
await 50 menu_open || fail "a click on File opened no pull-down"
shot 02_file_open
xdotool key Escape
await 50 no_menu || fail "Esc left the File pull-down open"

# The system-menu box at the title bar's left.
xdotool mousemove $((X + 11)) $((Y + 12)) click 1
await 50 menu_open || fail "a click on the system-menu box opened no menu"
shot 03_system_menu
xdotool key Escape
await 50 no_menu || fail "Esc left the system menu open"

# "Options" is the second item; its first row "Font...".
xdotool mousemove $((X + 75)) $((Y + 31)) click 1
await 50 menu_open || fail "a click on Options opened no pull-down"
set -- $(menu_place)
xdotool mousemove $(($1 + 30)) $(($2 + 2 + 9)) click 1
font=$(window Font) || true
[ -n "$font" ] || fail "Font... showed no window Font"
sleep 1
listed Font || fail "the font dialog did not wait"
shot 04_font_dialog
xdotool key Escape
await 50 unlisted Font || fail "Esc did not leave the font dialog"
shot 05_font_gone

# The close box at the title bar's right ends the program.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + WIDTH - 11)) $((Y + 12)) click 1
await 50 ended || fail "a click on the close box did not end msgmon"
echo "passed"
exit 0
