#!/bin/sh
# A person opens images with imgconv's File > Open on a virtual X display:
# Ctrl+O shows the file dialog as a window of its own listing the folder;
# a double click on the folder "sub" enters it, a double click on
# green.bmp there chooses it and imgconv's title names it; Escape in the
# dialog leaves the image as it was; a name typed with Enter chooses
# ../red.bmp. Screenshots of each step go to OUT.
# open_file_on_display.sh IMGCONV STEPS_DIR OUT
set -u
imgconv=$1 steps=$2 out=$3
. "$steps/display_steps.sh"
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/work/sub" "$out/config" "$out/home"
log=$out/imgconv.log
convert -size 32x32 xc:red BMP3:"$out/work/red.bmp"
convert -size 16x16 xc:blue BMP3:"$out/work/blue.bmp"
convert -size 24x24 xc:green BMP3:"$out/work/sub/green.bmp"
echo notes >"$out/work/notes.txt"

title="Resource Image Conversion Utility"
(cd "$out/work" && HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  exec "$imgconv") >"$log" 2>&1 &
pid=$!
main=$(window "$title") || true
[ -n "$main" ] || fail "no window \"$title\""
sleep 0.5
shot 01_started

# The dialog's client area in the window of its own: 540 x 304 pixels
# (270 x 152 dialog units), at the bottom of whatever frame is around it.
dialog_origin() {
  eval "$(geometry_shell "$1")"
  dx=$((X + (WIDTH - 540) / 2))
  dy=$((Y + HEIGHT - 304 - (WIDTH - 540) / 2))
}
# A double click on row ROW of the list at dialog pixels LEFT TOP.
double_click() {
  xdotool mousemove $((dx + $1 + 30)) $(($2 + dy + $3 * 16 + 8)) click --repeat 2 --delay 120 1
}
# Ctrl+O over the main window, and the dialog it opens.
open_dialog() {
  eval "$(geometry_shell "$main")"
  xdotool mousemove $((X + 200)) $((Y + 200)) click 1
  xdotool key ctrl+o
  dialog=$(window "Open File") || true
  [ -n "$dialog" ] || fail "Ctrl+O opened no window \"Open File\""
  sleep 0.5
  dialog_origin "$dialog"
}

open_dialog
shot 02_dialog
# The folders list (at 220, 64): "..", "sub".
double_click 220 64 1
sleep 0.5
shot 03_in_sub
# The files list (at 12, 64) of sub: "green.bmp".
double_click 12 64 0
await 50 unlisted "Open File" || fail "a double click on green.bmp did not end the dialog"
await 50 sh -c "xwininfo -root -tree | grep -q '\"$title - green.bmp'" ||
  fail "imgconv did not open green.bmp: $(xwininfo -root -tree | grep "$title")"
sleep 0.5
shot 04_green_opened

open_dialog
xdotool key Escape
await 50 unlisted "Open File" || fail "Escape did not close the dialog"
xwininfo -root -tree | grep -q "\"$title - green.bmp" || fail "Escape changed the image"
shot 05_cancelled

# The name field has the focus, its text selected: what is typed replaces it.
open_dialog
xdotool type "../red.bmp"
xdotool key Return
await 50 unlisted "Open File" || fail "Enter on a typed name did not end the dialog"
await 50 sh -c "xwininfo -root -tree | grep -q '\"$title - red.bmp'" ||
  fail "imgconv did not open the typed ../red.bmp: $(xwininfo -root -tree | grep "$title")"
sleep 0.5
shot 06_red_opened

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed"
exit 0
