#!/bin/sh
# msgmon started with ZEBRESFILE naming a resource file of the class
# library's texts: "Font..." of "Options" shows the font dialog with the
# file's texts (read from the dialog's tree, which the window core's input
# script dumps), and Esc leaves it; a name that cannot be loaded is said on
# standard error and leaves the texts in English. Screenshots of each step
# go to OUT.
# resource_file_on_display.sh MSGMON STEPS_DIR RESOURCE_FILE OUT
set -u
msgmon=$1 steps=$2 texts=$3 out=$4
. "$steps/display_steps.sh"
on_xvfb "$0" "$@"
own_out_folder
title="Window Message Monitor"

# Starts msgmon with ZEBRESFILE=$1, opens its font dialog, and leaves the
# dialog's tree in $out/$2.txt and a screenshot in $out/$2.png; ends msgmon.
font_dialog_with() {
  rm -rf "$out/work" "$out/config" "$out/home"
  mkdir -p "$out/work" "$out/config" "$out/home"
  log=$out/$2.log
  printf 'wait "Font" 60\ndump "Font" %s.txt\n' "$2" >"$out/$2.script"
  (cd "$out/work" && exec env -u LANG -u LC_ALL HOME="$out/home" ORX_CONFIG_DIR="$out/config" \
    ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-msgmon-resfile-$$" QT_QPA_PLATFORM=xcb \
    ZEBRESFILE="$1" ORX_INPUT_SCRIPT="$out/$2.script" "$msgmon") >"$log" 2>&1 &
  pid=$!
  main=$(window "$title") || true
  [ -n "$main" ] || fail "no window \"$title\""
  sleep 0.5
  set -- "$1" "$2" $(geometry_of "\"$title\"")
  X=$5 Y=$6
  # "Options" is the second item of the menu bar; its first row "Font...".
  xdotool mousemove $((X + 75)) $((Y + 31)) click 1
  await 50 menu_open || fail "a click on Options opened no pull-down"
  set -- "$1" "$2" $(menu_place)
  xdotool mousemove $(($3 + 30)) $(($4 + 2 + 9)) click 1
  font=$(window Font) || true
  [ -n "$font" ] || fail "Font... showed no window Font"
  await 100 test -s "$out/$2.txt" || fail "the window core wrote no dump of the font dialog"
  sleep 0.5
  shot "$2"
  xdotool key Escape
  await 50 unlisted Font || fail "Esc did not leave the font dialog"
  set -- $(geometry_of "\"$title\"")
  if managed; then
    wm_close "$main"
  else
    xdotool mousemove $(($3 + $1 - 11)) $(($4 + 12)) click 1
  fi
  await 50 ended || fail "msgmon did not end"
}

# The dialog's item of class library text $2 in dump $1.
has_text() { grep -q "text=\"$2\"" "$out/$1.txt"; }

font_dialog_with "$texts" 01_german
for text in "Schrift:" "Groesse:" Fett Kursiv Unterstrichen Durchgestrichen OK Abbrechen; do
  has_text 01_german "$text" || fail "the font dialog shows no \"$text\": $(cat "$out/01_german.txt")"
done
! has_text 01_german Bold || fail "the font dialog still shows \"Bold\""
# The title is msgmon's own text, not the file's.
grep -q '^[^ ].* text="Font"' "$out/01_german.txt" || fail "the font dialog's title is not Font"

font_dialog_with "$out/no-such-file" 02_missing
for text in "Font:" "Size:" Bold Italic Underscore Strikeout OK Cancel; do
  has_text 02_missing "$text" || fail "the font dialog shows no \"$text\": $(cat "$out/02_missing.txt")"
done
grep -q "^msgmon: cannot load the resource file $out/no-such-file: " "$out/02_missing.log" ||
  fail "msgmon did not say that the file cannot be loaded: $(cat "$out/02_missing.log")"
echo "passed"
exit 0
