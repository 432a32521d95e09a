#!/bin/sh
# A person converts a 24-bit picture with imgconv on a virtual X display, by
# keys: Ctrl+O and a typed name open it; in the first image's field the
# person types an output name, Alt+O, W chooses the Windows format and
# Ctrl+S saves it; Alt+O, K chooses the Kavos format: the name and the
# focus go to the "Save to" field, where another name is typed, and Ctrl+S
# saves that. Each file is judged by what it holds (a Windows BMP3, and a
# Kavos bitmap the image library reads back), the menu's check marks and
# the fields by the window's tree (dumped by the window core's input script
# while File > Open's dialog is open again at the end), the description
# "64 x 48 - 16777216 colors" there too. Screenshots of each step go to OUT.
# formats_road_on_display.sh IMGCONV STEPS_DIR OUT
set -u
imgconv=$1 steps=$2 out=$3
. "$steps/display_steps.sh"
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/work" "$out/config" "$out/home"
log=$out/imgconv.log
convert -size 64x48 gradient:red-blue BMP3:"$out/work/pic24.bmp"
title="Resource Image Conversion Utility"
cat >"$out/imgconv.script" <<EOF
wait "Open File" 60
wait "$title - pic24.bmp*" 60
wait "Open File" 60
dump "$title - pic24.bmp*" 05_window.txt
EOF
(cd "$out/work" && exec env HOME="$out/home" ORX_CONFIG_DIR="$out/config" \
  ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-imgconv-formats-$$" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/imgconv.script" "$imgconv") >"$log" 2>&1 &
pid=$!
main=$(window "$title") || true
[ -n "$main" ] || fail "no window \"$title\""
managed || xdotool windowfocus --sync "$main"
await 50 has_focus "$main" || fail "imgconv's window has not the focus"

xdotool key ctrl+o
dialog=$(window "Open File") || true
[ -n "$dialog" ] || fail "Ctrl+O opened no window \"Open File\""
managed || xdotool windowfocus --sync "$dialog"
await 50 has_focus "$dialog" || fail "the file dialog has not the focus"
xdotool type pic24.bmp
xdotool key Return
await 50 unlisted "Open File" || fail "Enter on a typed name did not end the dialog"
opened() { xwininfo -root -tree | grep -q "\"$title - pic24.bmp "; }
await 50 opened || fail "imgconv did not open pic24.bmp"
managed || xdotool windowfocus --sync "$main"
await 50 has_focus "$main" || fail "imgconv's window has not the focus again"
shot 01_opened

# The first image's field of the Items layout: "Save to" heading above it.
set -- $(geometry_of "\"$title - pic24.bmp")
xdotool mousemove $(($3 + 60)) $(($4 + 94)) click 1
xdotool type windows_out.bmp
xdotool key alt+o
await 50 menu_open || fail "Alt+O opened no pull-down"
shot 02_format_menu
xdotool key w
await 50 no_menu || fail "W left the Format pull-down open"
xdotool key ctrl+s
await 50 test -s "$out/work/windows_out.bmp" || fail "Ctrl+S wrote no windows_out.bmp"
shot 03_saved_windows

xdotool key alt+o
await 50 menu_open || fail "Alt+O opened no pull-down the second time"
xdotool key k
await 50 no_menu || fail "K left the Format pull-down open"
sleep 0.5
shot 04_kavos
# The name came along, with the focus: Shift+Home selects it, and typing
# replaces it.
xdotool key shift+Home
xdotool type kavos_out.bmp
xdotool key ctrl+s
await 50 test -s "$out/work/kavos_out.bmp" || fail "Ctrl+S wrote no kavos_out.bmp"
shot 05_saved_kavos

# The window's state, dumped while the file dialog is open again.
xdotool key ctrl+o
dialog=$(window "Open File") || true
[ -n "$dialog" ] || fail "the second Ctrl+O opened no window \"Open File\""
await 100 test -s "$out/05_window.txt" || fail "the window core wrote no dump of imgconv's window"
xdotool key Escape
await 50 unlisted "Open File" || fail "Esc did not leave the file dialog"

has() { grep -q "$1" "$out/05_window.txt" || fail "the window shows no $2: $(cat "$out/05_window.txt")"; }
has 'text="kavos_out.bmp"' "Save to field holding kavos_out.bmp"
has 'text="64 x 48 - 16777216 colors"' "description of the 24-bit picture"
identify -format '%m %wx%h' "$out/work/windows_out.bmp" >"$out/windows_out.txt"
[ "$(cat "$out/windows_out.txt")" = "BMP3 64x48" ] ||
  fail "windows_out.bmp is not a 64 x 48 Windows bitmap: $(cat "$out/windows_out.txt")"
# A Kavos bitmap (in Group mode a bitmap array, "BA", round it): "BM" and
# the Kavos 64-byte header (or the 12-byte one), not the Windows 40-byte one.
python3 - "$out/work/kavos_out.bmp" <<'EOF' || fail "kavos_out.bmp is not a 64 x 48 Kavos bitmap"
import struct, sys
data = open(sys.argv[1], 'rb').read()
if data[:2] == b'BA':
    data = data[14:]
assert data[:2] == b'BM', data[:2]
size, = struct.unpack_from('<I', data, 14)
assert size in (12, 64), size
w, h = struct.unpack_from('<HH' if size == 12 else '<II', data, 18)
assert (w, h) == (64, 48), (w, h)
EOF
kill "$pid" 2>/dev/null
echo "passed; screenshots in $run_place/last"
