#!/bin/sh
# A person at plisguide, the PL/I project guide, on a virtual X display:
# its window is listed with its title and one title bar (its own; under a
# window manager the manager's alone); a click on its system-menu box
# opens the system menu and Esc closes it; "Next >" turns to the location
# page (the title names the kind); a click on the close box ends the guide
# (under a window manager: the manager's close, with status 0). The system
# menu is a pop-up the window manager leaves alone. Screenshots of each step
# go to OUT.
# plisguide_on_display.sh PLISGUIDE STEPS_DIR GUIDE_FILES OUT
set -u
plisguide=$1 steps=$2 files=$3 out=$4
. "$steps/display_steps.sh"
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/C/PLI/Kenning" "$out/C/CFG" "$out/D/DESK" "$out/D/WORK" "$out/config" \
  "$out/bin" "$out/run"
chmod 700 "$out/run"
touch "$out/C/PLI/Kenning.pxg"
cp "$files/DRPLI.SLX" "$files/DRPLI.PXO" "$out/C/CFG/"
cp "$files/phprep" "$out/bin/phprep"
log=$out/plisguide.log
title="PL/I Project Guide"
(cd "$out" && exec env -u REDEV -u DRIVE -u PRJDIR -u SOLUTION_LANG_SUPPORT \
  ORX_CONFIG_DIR="$out/config" ORX_DRIVE_MAP="C=$out/C;D=$out/D" ORX_DESKTOP_DIR='D:\DESK' \
  IPLIDIR='C:\PLI' CONFIG_PATH='C:\CFG' PATH="$out/bin:$PATH" XDG_RUNTIME_DIR="$out/run" \
  QT_QPA_PLATFORM=xcb "$plisguide") >"$log" 2>&1 &
pid=$!
# The product information shows first, for a few seconds.
guide=$(window "$title" 20) || true
[ -n "$guide" ] || fail "no window \"$title\""
sleep 0.5
xwininfo -root -tree >"$out/01_windows.txt"
shot 01_started
set -- $(geometry_of "\"$title\"")
WIDTH=$1 HEIGHT=$2 X=$3 Y=$4

check_one_title_bar "$(window "$title")" "the guide"
if ! managed; then
  xdotool mousemove $((X + 11)) $((Y + 12)) click 1
  await 50 menu_open || fail "a click on the system-menu box opened no menu"
  check_menu_is_popup
  shot 02_system_menu
  xdotool key Escape
  await 50 no_menu || fail "Esc left the system menu open"
fi

# "Next >", second of the buttons along the bottom.
xdotool mousemove $((X + 111)) $((Y + HEIGHT - 19)) click 1
await 50 sh -c "xwininfo -root -tree | grep -q '\"$title - '" ||
  fail "Next > did not turn to the location page: $(xwininfo -root -tree | grep "$title")"
sleep 0.5
shot 03_location_page

if managed; then
  wm_close "$guide"
  program_ends "the window manager's close"
  echo "passed"
  exit 0
fi

xdotool mousemove $((X + WIDTH - 11)) $((Y + 12)) click 1
await 50 ended || fail "a click on the close box did not end the guide"
echo "passed"
exit 0
