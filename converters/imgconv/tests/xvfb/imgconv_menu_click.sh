#!/bin/sh
# A person's clicks and keys on imgconv on a virtual X display: its main
# window is listed with its title and shows a title bar and a menu bar; a
# click on "File" of the bar opens its pull-down (a window of its own) and Esc
# closes it; Alt+F opens it again; a drag of the title bar moves the window by
# the pointer's travel and (bare) one of its bottom right corner sizes it; a double
# click on the title bar fills the screen and another gives the window back; a
# resize from outside lays the window out again; the minimise button
# minimises it under a window manager (the manager gives it back) and leaves
# it without one; a click on the title bar's
# close button ends the program (under a window manager: the manager's
# close, with status 0). The pull-down is a pop-up the window manager leaves
# alone. Screenshots of each step go to OUT.
# imgconv_menu_click.sh IMGCONV OUT
set -u
imgconv=$1 out=$2
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1280x800
on_xvfb "$0" "$@"

own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/imgconv.log
pid=
title='Resource Image Conversion Utility'

# The window's "WIDTH HEIGHT X Y" as the window tree lists it.
geometry() { geometry_of "\"$title\""; }


# The pixel of the screen at X, Y as "R,G,B".
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -1
}

cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb "$imgconv" >"$log" 2>&1 &
pid=$!

await 100 listed "$title" || fail "no window titled $title"
xwininfo -root -tree >"$out/windows.txt"
sleep 0.5
shot 01_main
set -- $(geometry)
width=$1 height=$2 x=$3 y=$4
# Border 3, title bar 19, menu bar 19 (the default metrics). Under a window
# manager the title bar there is the manager's.
caption_y=$((y + 3 + 9)) bar_y=$((y + 3 + 19 + 9))
check_one_title_bar "$(window "$title")" "imgconv"
[ "$(pixel $((x + width - 40)) $bar_y)" = "192,192,192" ] ||
  fail "no menu bar below the title bar: $(pixel $((x + width - 40)) $bar_y)"

no_menu || fail "a pull-down is open before any click"
xdotool mousemove $((x + 3 + 12)) $bar_y click 1
await 50 menu_open || fail "a click on File opened no pull-down"
check_menu_is_popup
sleep 0.3
shot 02_file_open
set -- $(menu_place)
[ "$1" -ge "$x" ] && [ "$1" -lt $((x + 40)) ] && [ "$2" -eq $((y + 3 + 19 + 19)) ] ||
  fail "the pull-down is not below File: at $1 $2, the window at $x $y"
xdotool key Escape
await 50 no_menu || fail "Esc left the pull-down open"
shot 03_file_closed

xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down"
shot 04_alt_f_open
xdotool key Escape
await 50 no_menu || fail "Esc left the Alt+F pull-down open"

# The title bar dragged by 120, 70 moves the window as far.
drag $((x + width / 2)) $caption_y $((x + width / 2 + 120)) $((caption_y + 70))
await 50 is_at "\"$title\"" $width $height $((x + 120)) $((y + 70)) ||
  fail "the title bar drag did not move the window by 120, 70: $(geometry), was $width $height $x $y"
x=$((x + 120)) y=$((y + 70)) caption_y=$((caption_y + 70)) bar_y=$((bar_y + 70))
shot 05_moved
if ! managed; then
  [ "$(pixel $((x + width / 2)) $caption_y)" = "0,0,128" ] ||
    fail "no title bar where the window moved to: $(pixel $((x + width / 2)) $caption_y)"

  # The bottom right corner dragged by 90, 60 makes the window as much
  # larger (under a window manager the border is the manager's).
  drag $((x + width - 2)) $((y + height - 2)) $((x + width - 2 + 90)) $((y + height - 2 + 60))
  await 50 is_at "\"$title\"" $((width + 90)) $((height + 60)) $x $y ||
    fail "the corner drag did not size the window by 90, 60: $(geometry), was $width $height $x $y"
  width=$((width + 90)) height=$((height + 60))
  sleep 0.3
  shot 06_sized
  [ "$(pixel $((x + width - 40)) $bar_y)" = "192,192,192" ] ||
    fail "the menu bar does not reach the sized window's end"
fi

# A double click on the title bar fills the screen; another gives it back.
# Under a window manager its title bar does so, and the window follows.
xdotool mousemove $((x + width / 2)) $caption_y click --repeat 2 --delay 80 1
if managed; then
  await 50 sh -c "xprop -id $(window "$title") _NET_WM_STATE | grep -q MAXIMIZED_VERT" ||
    fail "a double click on the title bar did not maximise"
  sleep 0.5
  set -- $(geometry)
  [ "$1" -gt "$width" ] && [ "$2" -gt "$height" ] || fail "the maximised window is $1 x $2"
  shot 07_maximised
  xdotool mousemove 640 $(($4 + 12)) click --repeat 2 --delay 80 1
else
  await 50 is_at "\"$title\"" 1280 800 0 0 || fail "a double click on the title bar did not maximise: $(geometry)"
  sleep 0.3
  shot 07_maximised
  xdotool mousemove 640 $((3 + 9)) click --repeat 2 --delay 80 1
fi
await 50 is_at "\"$title\"" $width $height $x $y || fail "a second double click did not restore: $(geometry)"
shot 08_restored

main=$(window "$title")
check_relayout "$main" 09_resized
width=$((width + 80)) height=$((height + 60))

# The minimise button (two squares left of the close button): under a window
# manager the window is minimised and comes back from the manager; without
# one nothing happens.
xdotool mousemove $((x + width - 3 - 2 - 8 - 32)) $caption_y click 1
if managed; then
  await 50 iconic "$main" || fail "the minimise button did not minimise the window"
  shot 10_minimised
  wmctrl -i -a "$(printf '0x%x' "$main")"
  await 50 sh -c "! xprop -id $main WM_STATE | grep -q Iconic" ||
    fail "the window manager did not bring the minimised window back"
  sleep 0.5
  shot 11_back
else
  sleep 0.5
  is_at "\"$title\"" $width $height $x $y || fail "the minimise button moved the window: $(geometry)"
fi

if managed; then
  wm_close "$main"
  program_ends "the window manager's close"
  echo "imgconv under a window manager: pull-down, move, size, maximise, resize, close"
  exit 0
fi

# The close button: the last square of the title bar, 2 from its end.
xdotool mousemove $((x + width - 3 - 2 - 8)) $caption_y click 1
await 50 ended || fail "a click on the close button did not end imgconv"
shot 12_closed
echo "imgconv on the display: title bar, menu bar, pull-down, move, size, maximise, close button"
