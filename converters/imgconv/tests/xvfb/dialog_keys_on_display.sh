#!/bin/sh
# A person's keys in imgconv's dialogs on a virtual X display: each opened by
# its shortcut or menu keys; in each, Tab moves the focus, Shift+Tab brings
# it back, Esc leaves it and Enter presses its default button. The
# dialogs: File > Open (Enter on a typed name opens it), Select Filename of
# an image's "Save to" field (Enter on a typed name puts it in the field),
# the image preselection (Enter keeps what was ticked) and the product
# information (one button: Enter and Esc close it). Screenshots of each
# step go to OUT.
# dialog_keys_on_display.sh IMGCONV STEPS_DIR OUT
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
wait "Icon/Cursor/Pointer Preselection Options" 60
wait "Open File" 300
dump "$title - pic24.bmp*" window.txt
EOF
(cd "$out/work" && exec env HOME="$out/home" ORX_CONFIG_DIR="$out/config" \
  ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-imgconv-dialogs-$$" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/imgconv.script" "$imgconv") >"$log" 2>&1 &
pid=$!
main=$(window "$title") || true
[ -n "$main" ] || fail "no window \"$title\""

# The main window (its title now TITLE) takes the keys, then KEYS... go.
keys_to_main() {
  _main_title=$1
  shift
  managed || xdotool windowfocus --sync "$main"
  await 50 has_focus "$main" || fail "\"$_main_title\" has not the focus"
  xdotool key "$@"
}
opened() { xwininfo -root -tree | grep -q "\"$title - pic24.bmp "; }

# File > Open: the keys, Esc; then a typed name and Enter open the picture.
keys_to_main "$title" ctrl+o
check_dialog_keys "Open File" 01_open Escape
keys_to_main "$title" ctrl+o
check_dialog_keys "Open File" 01_open-enter none
xdotool type pic24.bmp
xdotool key Return
await 50 unlisted "Open File" || fail "Enter on a typed name did not end \"Open File\""
await 50 opened || fail "Enter in \"Open File\" did not open pic24.bmp"
main=$(window "$title - pic24.bmp.*") || fail "no window \"$title - pic24.bmp\""
shot 02_opened

# Select Filename of the first image's "Save to" field (a click gives it the
# focus, Ctrl+B opens the dialog): the keys, Esc; then a typed name and
# Enter put the name into the field.
save_to() {
  set -- $(geometry_of "\"$title - pic24.bmp")
  xdotool mousemove $(($3 + 60)) $(($4 + 94)) click 1
}
save_to
keys_to_main "$title - pic24.bmp" ctrl+b
check_dialog_keys "Select Filename" 03_select Escape
save_to
keys_to_main "$title - pic24.bmp" ctrl+b
check_dialog_keys "Select Filename" 03_select-enter none
xdotool type chosen.bmp
xdotool key Return
await 50 unlisted "Select Filename" || fail "Enter on a typed name did not end \"Select Filename\""

# The image preselection: the keys, Esc; then the keys and Enter.
preselection="Icon/Cursor/Pointer Preselection Options"
keys_to_main "$title - pic24.bmp" ctrl+p
check_dialog_keys "$preselection" 04_preselection Escape
keys_to_main "$title - pic24.bmp" ctrl+p
check_dialog_keys "$preselection" 04_preselection-enter Return

# The product information, a box without a title of its own (the window
# transient for the main window): Enter, then Esc, close it.
product_box() {
  for _id in $(xwininfo -root -tree | grep '^ *0x[0-9a-f]* "orx": ("orx" "orx") ' | awk '{print $1}'); do
    is_transient_for "$_id" "$main" 2>/dev/null && echo "$_id" && return 0
  done
  return 1
}
gone() { ! xwininfo -id "$1" >/dev/null 2>&1 || ! xwininfo -id "$1" | grep -q IsViewable; }
for answer in Return Escape; do
  keys_to_main "$title - pic24.bmp" alt+h
  await 50 menu_open || fail "Alt+H opened no pull-down"
  xdotool key p
  await 50 product_box >/dev/null || fail "Alt+H, P showed no product information"
  product=$(product_box)
  managed || xdotool windowfocus --sync "$product"
  await 50 has_focus "$product" || fail "the product information has not the focus"
  await 50 dialog_still "$product" "$out/05_product-$answer.png" || fail "the product information is never still"
  xdotool key $answer
  await 50 gone "$product" || fail "$answer did not close the product information"
done

# The chosen name is in the field: the window's tree, dumped while File >
# Open's dialog is open again.
keys_to_main "$title - pic24.bmp" ctrl+o
window "Open File" >/dev/null || fail "the last Ctrl+O opened no \"Open File\""
await 100 test -s "$out/window.txt" || fail "the window core wrote no dump of imgconv's window"
xdotool key Escape
await 50 unlisted "Open File" || fail "Esc did not leave the last \"Open File\""
grep -q 'text="[^"]*/chosen.bmp"' "$out/window.txt" ||
  fail "Enter in \"Select Filename\" did not put chosen.bmp in the field: $(cat "$out/window.txt")"

kill "$pid" 2>/dev/null
echo "passed; screenshots in $run_place/last"
