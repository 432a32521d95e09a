#!/bin/sh
# A person's menu clicks on dbgui, on a virtual X display: the first stop
# opens the program view with no message box; the windows are
# listed with their titles; a click on "File" of the program view opens its
# pull-down (a window of its own) and Esc closes it; Right moves along the
# bar to "Monitors", whose "Registers" a click runs; Alt+F opens a File
# pull-down and Esc closes it; the keypad's Enter runs "Call stack"; a click
# on the view makes it active again and brings it to the front, so that
# Alt+V opens its View. Keys
# open dialogs as windows of their own: F in the view's View pull-down its
# "Find" (MOV typed, Tab moves its focus, Enter presses Find, the text is
# found and it goes), V and F in Options the font dialog (Esc leaves it).
# A drag of the view's title bar moves it by the pointer's travel, one of its
# bottom right corner sizes it, a resize from outside lays it out again.
# Pull-downs are pop-ups the window manager leaves alone, below their bar
# item; the dialogs are transient for their owner.
# Under a window manager closing the session control window ends dbgui with
# status 0.
# Screenshots of each step go to OUT.
# dbgui_menu_click.sh DBGUI DEBUGGEE OUT
set -u
dbgui=$1 debuggee=$2 out=$3
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1280x800
on_xvfb "$0" "$@"
rm -rf "$out"
mkdir -p "$out/config" "$out/home"

fail() {
  echo "FAILED: $*"
  xwininfo -root -tree > "$out/windows_at_failure.txt" 2>&1
  kill "$pid" 2>/dev/null
  exit 1
}
windows() { xwininfo -root -tree 2>/dev/null; }
# Waits up to 20 s for a window line matching PATTERN.
wait_for() {
  i=0
  while ! windows | grep -q "$1"; do
    i=$((i + 1))
    [ $i -gt 100 ] && return 1
    sleep 0.2
  done
}
# The screen position "X Y" of the window whose line matches PATTERN.
place_of() {
  set -- $(geometry_of "$1")
  echo "$3 $4"
}
# A click on the view's File, then Right three times along the bar to
# Monitors (the open pull-down moves).
open_monitors() {
  xdotool mousemove $((vx + 14)) $bar_y click 1
  await 50 menu_open || fail "a click on File opened no pull-down"
  file_menu=$(menu_place)
  xdotool key Right Right Right
  i=0
  while [ "$(menu_place)" = "$file_menu" ]; do
    i=$((i + 1))
    [ $i -gt 50 ] && fail "Right did not move along the bar"
    sleep 0.2
  done
}

cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb "$dbgui" "$debuggee" \
  > "$out/dbgui.log" 2>&1 &
pid=$!

wait_for '"Debug session control"' || fail "no session control window"
view='"Source: \|"Disassembly: '
wait_for "$view" || fail "no program view"
sleep 0.5
! listed "Debug engine" || fail "a message box at the first stop"
windows > "$out/01_windows.txt"
shot 01_started
set -- $(place_of "$view")
vx=$1 vy=$2
# "File" is the bar's first item, below the title bar.
bar_y=$((vy + 31))

xdotool mousemove $((vx + 14)) $bar_y click 1
await 50 menu_open || fail "a click on File opened no pull-down"
check_menu_is_popup
set -- $(menu_place)
[ "$1" -ge "$vx" ] && [ "$1" -lt $((vx + 30)) ] && [ "$2" -eq $((vy + 3 + 19 + 19)) ] ||
  fail "the File pull-down is not below File: at $1 $2, the view at $vx $vy"
shot 02_file_open
xdotool key Escape
await 50 no_menu || fail "Esc left the pull-down open"
shot 03_file_closed

open_monitors
shot 04_monitors_open
set -- $(menu_place)
# "Registers" is the third row (rows 19 high below a 2-pixel edge).
xdotool mousemove $(($1 + 30)) $(($2 + 2 + 19 * 2 + 9)) click 1
wait_for '"Registers' || fail "a click on Registers opened no registers window"
await 50 no_menu || fail "the pull-down stayed open after its item ran"
shot 05_registers

# Alt with a mnemonic opens the File pull-down of the window with the focus.
xdotool mousemove $((vx + 300)) $((vy + 200))
xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down"
shot 06_alt_f
xdotool key Escape
await 50 no_menu || fail "Esc left the Alt+F pull-down open"

# The keypad's Enter runs "Call stack" of the view's Monitors (reached by Right,
# its first item is highlighted: one Down to Call stack).
open_monitors
xdotool key Down KP_Enter
wait_for '"Call Stack' || fail "the keypad's Enter did not run Call stack"
shot 07_call_stack
windows > "$out/07_windows.txt"

# A click on the program view while the call stack window is active makes
# the view active: Alt+V opens its View pull-down (the one a click on View
# opens below).
# It comes to the front: the window tree lists the top-most window first.
above() { [ "$(windows | grep -n "$1" | head -1 | cut -d: -f1)" -lt "$(windows | grep -n "$2" | head -1 | cut -d: -f1)" ]; }
above '"Call Stack' "$view" || fail "the call stack window opened behind the view"
xdotool mousemove $((vx + 300)) $((vy + 200)) click 1
await 50 above "$view" '"Call Stack' || fail "the view clicked did not come in front of the call stack window"
xdotool keydown alt key v keyup alt
await 50 menu_open || fail "Alt+V after a click on the view opened no pull-down"
alt_v_menu=$(menu_place)
shot 07_alt_v
xdotool key Escape
await 50 no_menu || fail "Esc left the Alt+V pull-down open"

# A click on the view's "View", then F runs "Find...".
xdotool mousemove $((vx + 53)) $bar_y click 1
await 50 menu_open || fail "a click on View opened no pull-down"
[ "$(menu_place)" = "$alt_v_menu" ] ||
  fail "Alt+V opened the pull-down at $alt_v_menu, not the view's View at $(menu_place)"
xdotool key f
wait_for '"Find"' || fail "F opened no window Find"
await 50 no_menu || fail "the pull-down stayed open under the dialog"
windows > "$out/08_windows.txt"
shot 08_find
dialog=$(xdotool search --name '^Find$' | head -1)
view_id=$(xwininfo -root -tree | grep "$view" | head -1 | awk '{print $1}')
is_transient_for "$dialog" "$view_id" ||
  fail "Find is transient for '$(transient_for "$dialog")', not the view $view_id"
xdotool windowfocus --sync "$dialog" type MOV
sleep 0.3
import -window "$dialog" "$out/09_typed.png"
xdotool key Tab
sleep 0.3
import -window "$dialog" "$out/10_after_tab.png"
same_but_caret "$out/09_typed.png" "$out/10_after_tab.png" &&
  fail "Tab did not move the focus: the dialog looks the same"
xdotool key Return
await 50 unlisted Find || fail "Enter did not press Find: the dialog is still shown"
shot 11_find_gone

# A click on "Options", then V and F run "View options", "Font...".
xdotool mousemove $((vx + 273)) $bar_y click 1
await 50 menu_open || fail "a click on Options opened no pull-down"
xdotool key v f
wait_for '"Font"' || fail "V and F opened no window Font"
shot 12_font_dialog
xdotool key Escape
await 50 unlisted Font || fail "Esc did not close the font dialog"
shot 13_font_gone

# The view's title bar (below its 3 pixel sizing border) dragged by 60 to the
# right and up to 40 from the screen's top moves the view as far (its bottom
# right corner comes on the screen); bare, that corner dragged by 50, 30 makes it as
# much larger.
set -- $(geometry_of "$view")
vw=$1 vh=$2 dy=$((40 - vy))
drag $((vx + 300)) $((vy + 12)) $((vx + 360)) $((vy + 12 + dy))
await 50 is_at "$view" $vw $vh $((vx + 60)) 40 ||
  fail "the title bar drag did not move the view by 60, $dy: $(geometry_of "$view"), was $vw $vh $vx $vy"
vx=$((vx + 60)) vy=40
shot 14_view_moved
# Its own sizing border is the window manager's under one (check_relayout
# sizes it there).
if ! managed; then
  drag $((vx + vw - 2)) $((vy + vh - 2)) $((vx + vw + 48)) $((vy + vh + 28))
  await 50 is_at "$view" $((vw + 50)) $((vh + 30)) $vx $vy ||
    fail "the corner drag did not size the view by 50, 30: $(geometry_of "$view"), was $vw $vh $vx $vy"
  sleep 0.3
  shot 15_view_sized
fi
check_relayout "$view_id" 16_view_resized

if managed; then
  wm_close "$(window "Debug session control")"
  ends_within_5s "the window manager's close of the session control window"
  echo "passed"
  exit 0
fi

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed"
exit 0
