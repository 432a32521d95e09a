#!/bin/sh
# A person's keys and clicks on a virtual X display: the dialog the driver
# opens on a key is a top-level window with its title, its entry field has
# the focus the driver gave it, Tab moves the focus,
# it and the message box show one title bar (their own, or the window
# manager's alone),
# Enter presses the default button and the dialog goes; the message box
# waits until its button is clicked. Screenshots of each step go to OUTDIR.
# Usage: modal_on_display.sh DRIVER OUTDIR
set -u
driver=$1
out=$2
. "$(dirname "$0")/../../../win32/tests/presenter/display_steps.sh"
on_xvfb "$0" "$@"

own_out_folder
mkdir -p "$out"
log=$out/driver.log
pid=

QT_QPA_PLATFORM=xcb ORX_CONFIG_DIR=$out/config "$driver" >"$log" 2>"$out/driver.err" &
pid=$!
said ready || fail "the driver did not start"
main=$(window "Modal driver")
[ -n "$main" ] || fail "no window Modal driver"
shot 01-main
xdotool windowfocus --sync "$main" key d

dialog=$(window "Find Text")
[ -n "$dialog" ] || fail "the key D opened no window Find Text"
listed "Find Text" || fail "Find Text is not a top-level window"
shot 02-dialog
check_one_title_bar "$dialog" "the dialog"
# The entry field the driver gave the focus keeps it as the dialog opens;
# Tab moves it to the check box.
said "focus 102" || fail "the entry field lost the focus as the dialog opened"
xdotool windowfocus --sync "$dialog" key Tab
said "focus 103" || fail "Tab did not move the focus to the check box"
shot 03-after-tabs
xdotool key Return
said "dialog 1" || fail "Enter did not press the default button OK"
sleep 0.2
listed "Find Text" && fail "the dialog is still shown after Enter"
shot 04-dialog-gone

xdotool windowfocus --sync "$main" key m
box=$(window Question)
[ -n "$box" ] || fail "the key M showed no message box Question"
shot 05-box
sleep 0.5
grep -q "^box" "$log" && fail "the box was answered without a click"
listed Question || fail "the box went without a click"
check_one_title_bar "$box" "the message box"
# The No button: the middle one of three 75 wide, 6 apart, centred at the
# bottom with a margin of 12.
eval "$(geometry_shell "$box")"
x=$((X + (WIDTH - 237) / 2 + 81 + 37))
y=$((Y + HEIGHT - 12 - 11))
xdotool mousemove $x $y click 1
said "box 7" || fail "the click on No did not answer the box"
sleep 0.2
listed Question && fail "the box is still shown after its button"
shot 06-box-gone

xdotool windowfocus --sync "$main" key q
wait "$pid"
status=$?
[ $status -eq 0 ] || fail "the driver ended with $status"
echo "passed; screenshots in $run_place/last"
