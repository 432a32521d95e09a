#!/bin/sh
# The build options a person sets on Options > Build are the next Build's,
# on a virtual X display: a project of the delivered C solution opens in
# the project window; the Makefile page shows the make command GNU make's,
# and the one typed there is the one the next Build runs; "Show the
# makefile generator" checked (with asking, as by default) makes the next
# Build show the generator's window, with its lists of actions and files
# and its Make and Stop buttons: Make and then Exit without saving end the
# build, saying that the makefile was not saved (make does not run on the
# old one); Make and then Save and exit lead on to make. With both Display switches off, a makefile changed by hand is
# not replaced: the Build console tells so and the build ends with errors;
# with "Ask before replacing a makefile changed by hand" on, the Build asks
# in a box, and Yes writes the makefile again. Screenshots of each step go
# to OUT.
# Usage: build_options_on_display.sh PHPREP OUT
set -u
phprep=$1
out=$2
. "$(dirname "$0")/../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/console_steps.sh"
on_xvfb "$0" "$@"

own_out_folder
mkdir -p "$out/home" "$out/work/Calc"
work=$out/work
src=$work/Calc
log=$out/phprep.log
pid=
build="Build normal"
delivered=$(dirname "$phprep")/../share/orx/solutions
printf -- '-ProjectInfo\n+name=Calc\n+type=drc.slx\n-BuildInfo\n+target=calc\n+makefile=calc.MAK\n-LocationInfo\n+defaultDir=%s\n+dirs=%s\n' \
  "$src" "$src" >"$work/MAIN.PXP"
cp "$delivered/drc.pxo" "$work/MAIN.PXO"
printf '#include <stdio.h>\nint main(void) { puts("calc"); return 0; }\n' >"$src/main.c"

to() {
  managed && xdotool windowactivate --sync "$1" 2>/dev/null
  xdotool windowfocus --sync "$1"
}
click_in() { # WINDOW X Y: a click at X, Y of the program's window WINDOW
  eval "$(geometry_shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}
stored() { tr -d '\r' <"$work/MAIN.PXO" | grep '^+data=.*/toolName "Build normal"'; }
title="Options of project action Build - Build options"
# Options > Build, its page at tab X (62 Actions, 162 Makefile, 262
# Project, 362 Display) on top.
options_page() {
  to "$main"
  xdotool keydown alt key o keyup alt
  await 50 menu_open || fail "Alt+O opened no pull-down"
  xdotool key Return
  options=$(window "$title" 20) || fail "Options > Build showed no build options"
  click_in "$options" "$1" 46
  sleep 0.5
}
press_ok() {
  click_in "$options" 32 442
  await 50 unlisted "$title" || fail "OK left the build options open"
}

cd "$work"
env -u CONFIG_PATH HOME="$out/home" ORX_CONFIG_DIR="$out/home/config" QT_QPA_PLATFORM=xcb \
  ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-build-options-$$" "$phprep" "$work/MAIN.PXP" \
  >"$log" 2>&1 &
pid=$!
main=$(window "Project - Calc" 20) || fail "phprep MAIN.PXP opened no project window"

# The Makefile page: GNU make's command as delivered; another one typed.
options_page 162
shot 01-makefile-page
click_in "$options" 420 246
xdotool key ctrl+a
xdotool type 'make -k -f %makefile%'
# The Display page: the generator shown, asking as by default.
click_in "$options" 362 46
sleep 0.5
click_in "$options" 30 134
shot 02-display-page
press_ok
stored | grep -q '/make "make -k -f %makefile%"' || fail "OK stored no make command: $(stored)"
stored | grep -q '/prompt /display' || fail "OK stored no /prompt /display: $(stored)"

# The next Build shows the generator's window.
to "$main"
xdotool key ctrl+b
generator=$(window Calc 60) || fail "the Build showed no makefile generator's window"
sleep 1
shot 03-generator-window
import -window "$generator" "$out/generator.png"
click_in "$generator" 40 427
results=$(window "Makefile Generator Results - MAIN.PXP" 60) || fail "Make showed no results"
shot 04-generator-results
to "$results"
xdotool key Escape
await 50 unlisted "Makefile Generator Results - MAIN.PXP" || fail "Esc left the results open"
to "$generator"
xdotool keydown alt key p keyup alt
await 50 menu_open || fail "Alt+P opened no pull-down of the generator"
xdotool key x
box=$(window "Makefile Generator" 20) || fail "Exit asked nothing of the made makefile"
to "$box"
xdotool key Return
# Exit without saving: make does not run on the makefile there was.
build_ended_unsaved() {
  shows "$build" "The makefile made in the makefile generator's window was not saved: make does not run on the makefile there was." &&
    shows "$build" "The build ended with errors."
}
await 300 build_ended_unsaved || fail "Exit without saving did not end the build so: $(console "$build")"
console "$build" | grep -qx 'make -k -f calc.MAK' && fail "make ran on the old makefile: $(console "$build")"
[ -e "$src/calc" ] && fail "a program was made without the makefile saved"
shot 05-not-saved
dismiss "$build"
# Make, then Save and exit: the Build goes on to make.
to "$main"
xdotool key ctrl+b
generator=$(window Calc 60) || fail "the second Build showed no makefile generator's window"
sleep 1
click_in "$generator" 40 427
results=$(window "Makefile Generator Results - MAIN.PXP" 60) || fail "Make showed no results the second time"
to "$results"
xdotool key Escape
await 50 unlisted "Makefile Generator Results - MAIN.PXP" || fail "Esc left the results open"
to "$generator"
xdotool keydown alt key p keyup alt
await 50 menu_open || fail "Alt+P opened no pull-down of the generator"
xdotool key a
box=$(window "Makefile Generator" 20) || fail "Save and exit asked nothing"
to "$box"
xdotool key Return
await 300 ended "$build" 0 || fail "the Build after the generator's window did not end with 0: $(console "$build")"
shows "$build" 'make -k -f calc.MAK' || fail "the Build did not run the make command typed: $(console "$build")"
[ -x "$src/calc" ] || fail "the Build made no program calc"
shot 06-built
dismiss "$build"

# Both Display switches off: a makefile changed by hand stays, and the
# build tells so.
options_page 362
click_in "$options" 30 134
click_in "$options" 30 107
shot 06-no-asking
press_ok
stored | grep -q '/noPrompt /noDisplay' || fail "OK stored no /noPrompt /noDisplay: $(stored)"
echo '# changed by hand' >>"$src/calc.MAK"
touch "$src/main.c"
to "$main"
xdotool key ctrl+b
await 300 ended "$build" 31 || fail "the Build over a changed makefile did not end with 31: $(console "$build")"
shows "$build" "The makefile of $work/MAIN.PXP was changed since it was made. Write it again?" ||
  fail "the Build did not tell of the changed makefile: $(console "$build")"
tail -1 "$src/calc.MAK" | grep -qx '# changed by hand' || fail "the makefile changed by hand was replaced"
shot 07-not-replaced
dismiss "$build"

# Asking on: the Build asks, and Yes writes the makefile again.
options_page 362
click_in "$options" 30 107
press_ok
stored | grep -q '/prompt /noDisplay' || fail "OK stored no /prompt /noDisplay: $(stored)"
to "$main"
xdotool key ctrl+b
question=$(window "Makefile Generator - $work/MAIN.PXP" 60) || fail "the Build asked nothing"
sleep 0.5
shot 08-question
to "$question"
xdotool key Return
await 300 ended "$build" 0 || fail "the Build after Yes did not end with 0: $(console "$build")"
grep -qx '# changed by hand' "$src/calc.MAK" && fail "Yes did not write the makefile again"
shot 09-replaced
dismiss "$build"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed; screenshots in $run_place/last"
