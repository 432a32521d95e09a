#!/bin/sh
# A person's keys in plisguide, the PL/I project guide, on a virtual X
# display, started from an empty folder with the solution the system
# delivers: on each page Tab moves the focus and Shift+Tab brings it back;
# Enter presses the default button Next > (the title then names the kind,
# the page turns); Esc on the last page cancels the guide, which ends with
# status 0, as Esc on its first page does. Screenshots of each step go to
# OUT.
# dialog_keys_on_display.sh PLISGUIDE STEPS_DIR OUT
set -u
plisguide=$1 steps=$2 out=$3
. "$steps/display_steps.sh"
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/home/config" "$out/work"
log=$out/plisguide.log
title="PL/I Project Guide"
start_guide() {
  (cd "$out/work" && exec env -u CONFIG_PATH -u IPLIDIR -u IPLIFDIR -u DRIVE -u PRJDIR \
    -u ORX_DESKTOP_DIR HOME="$out/home" ORX_CONFIG_DIR="$out/home/config" QT_QPA_PLATFORM=xcb \
    ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-guide-dialogs-$$" "$plisguide") \
    >"$log" 2>&1 &
  pid=$!
  guide=$(window "$title" 20) || fail "no window \"$title\""
}
guide_image() { import -window "$guide" "$out/guide-$1.png" 2>/dev/null; }
guide_changed() { guide_image now && ! same_but_caret "$out/guide-$1.png" "$out/guide-now.png"; }

start_guide
# The Kind page: the keys; Enter turns to the location page.
check_dialog_keys "$title" 01_kind none
guide_image kind
xdotool key Return
# (Dots for the brackets: the title is searched as a pattern.)
kind_title="$title - Empty PL/I project  .3 pages."
await 50 listed "$kind_title" || fail "Enter on the Kind page did not press Next >"
await 50 guide_changed kind || fail "Enter on the Kind page did not turn it"
shot 02_location
# The location page: the keys; Enter turns to the program page. The
# project directory's field, longer than it shows, scrolls to its end when
# Tab selects its text, and stays so, as a desktop's field does: a first
# Tab and Shift+Tab leave it there before the page is judged.
guide_image location-first
xdotool key Tab
await 50 guide_changed location-first || fail "Tab moved no focus on the location page"
guide_image location-tabbed
xdotool key shift+Tab
await 50 guide_changed location-tabbed || fail "Shift+Tab moved no focus on the location page"
check_dialog_keys "$kind_title" 02_location none
guide_image location
xdotool key Return
await 50 guide_changed location || fail "Enter on the location page did not turn it"
shot 03_program
# The program page: the keys; Esc cancels the guide.
check_dialog_keys "$kind_title" 03_program Escape
program_ends "Esc on the program page"

# Again: Esc on the Kind page ends the guide.
start_guide
check_dialog_keys "$title" 04_kind Escape
program_ends "Esc on the Kind page"
echo "passed; screenshots in $run_place/last"
