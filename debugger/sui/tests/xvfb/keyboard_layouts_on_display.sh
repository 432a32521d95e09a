#!/bin/sh
# A person at a British or a German keyboard (setxkbmap gb, setxkbmap de on the
# virtual X display) monitors PL/I expressions with the characters of the layout,
# typed with the keys that give them: on gb the not sign is Shift+` and the pound
# sign Shift+3, on de the not sign is AltGr+6 and the umlauts have keys of their
# own. The program of three blocks (the engine's road-test program make_blocks.py,
# built as pli_blocks_on_display.sh builds it) stops at line 11 of ROAD, where N is
# 2; Alt+M, E and N ¬= 2 typed show in the field of the dialog Monitor Expression
# as typed, and its monitor row reads N ¬= 2 with the value '0'B; a character
# constant of the layout's letters ('£' on gb, 'äöü' on de) is those characters,
# one each. On de, AltGr+E (the euro sign, which the texts' code page has no byte
# for) beeps and types nothing. Screenshots go to OUT.
# keyboard_layouts_on_display.sh LAYOUT DBGUI PLISYM WCASM BACKEND ABBR_TABLE \
#   I386_TREE RUNTIME_PROGRAMS MAKE_BLOCKS OUT
set -u
layout=$1 dbgui=$2 plisym=$3 wcasm=$4 backend=$5 abbr=$6 tree=$7 programs=$8 make_blocks=$9
shift 9
out=$1
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/pli_view_steps.sh"
screen=1280x800
on_xvfb "$0" "$layout" "$dbgui" "$plisym" "$wcasm" "$backend" "$abbr" "$tree" "$programs" \
  "$make_blocks" "$out"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log pid=
: >"$log"

command -v setxkbmap >/dev/null 2>&1 || fail "missing setxkbmap (Debian package x11-xkb-utils)"
setxkbmap "$layout" || fail "setxkbmap $layout failed"
setxkbmap -query | grep -q "^layout: *$layout\$" || fail "the display's layout is not $layout"

# The keys of the layout that give each character.
not_sign() {
  case $layout in
  gb) xdotool key shift+grave ;;
  de) xdotool keydown ISO_Level3_Shift key 6 keyup ISO_Level3_Shift ;;
  esac
}
# The second expression, typed, and as the texts hold it (ISO 8859-1 octal).
case $layout in
gb)
  letters() { xdotool key shift+3; }
  latin1="\243"
  ;;
de)
  letters() { xdotool key adiaeresis odiaeresis udiaeresis; }
  latin1="\344\366\374"
  ;;
*) fail "no keys of layout $layout" ;;
esac

cd "$out" || exit 1
build_pli_program blocks "$plisym" "$wcasm" "$backend" "$abbr" "$tree" "$programs" "$make_blocks"

# The window core dumps the view at the stop, the dialog once its field holds
# each expression as typed (its text exactly: nothing more came with it), and
# the program monitor when the dialog Go to line opens.
{
  echo 'shown "Debug session control"/"Running..." 120'
  echo 'wait "Debug session control"/"Ready" 120'
  echo 'dump "Source*" stopped11.txt'
  printf 'wait "Monitor Expression"/"N \254= 2" 120\n'
  echo 'dump "Monitor Expression" typed1.txt'
  echo 'gone "Monitor Expression" 120'
  printf "wait \"Monitor Expression\"/\"'$latin1'\" 120\n"
  echo 'dump "Monitor Expression" typed2.txt'
  echo 'gone "Monitor Expression" 120'
  echo 'wait "Go to line" 120'
  echo 'dump "Program Monitor*" monitor.txt'
} >"$out/dump.script"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb ORX_CONSOLE_FILE="$out/console.txt" \
  ORX_MODAL_LOG="$out/modal.log" ORX_INPUT_SCRIPT="$out/dump.script" "$dbgui" "$out/u" >"$log" 2>&1 &
pid=$!

find_view blocks.pli
beeps() { grep -c "^beep	0x0\$" "$out/modal.log" 2>/dev/null || true; }
# grep on the texts' bytes, whatever the locale.
bytes_grep() { LC_ALL=C grep "$@"; }

# Line 11 from the dialog Go to line, and Run to location.
go_to_line 11
run_to_location
await 600 test -s "$out/stopped11.txt" || fail "no stop at line 11: $(tail -3 "$log")"
grep -q 'item "execution line 11"' "$out/stopped11.txt" || fail "Run to location did not stop at line 11"

open_monitor_expression
if [ "$layout" = de ]; then
  # The euro sign: a beep, and nothing in the field (the dump waits for the
  # field's text exactly).
  before=$(beeps)
  xdotool keydown ISO_Level3_Shift key e keyup ISO_Level3_Shift
  await 50 test "$(beeps)" -gt "$before" || fail "AltGr+E (the euro sign) did not beep"
fi
xdotool type 'N '
not_sign
xdotool type '= 2'
await 100 test -s "$out/typed1.txt" || fail "the field does not hold N ¬= 2 as typed"
shot 01_typed_not_sign
monitor_it

open_monitor_expression
xdotool type "'"
letters
xdotool type "'"
await 100 test -s "$out/typed2.txt" || fail "the field does not hold the letters typed"
shot 02_typed_letters
monitor_it

dump_monitor
# The monitor brought to the front by a click below its rows, to be seen whole.
monitor=$(window "Program Monitor") || fail "no window Program Monitor"
eval "$(geometry_shell "$monitor")"
xdotool mousemove $((X + WIDTH * 3 / 4)) $((Y + HEIGHT - 60)) click 1
await 50 has_focus "$monitor" || fail "a click on the monitor did not give it the keys"
sleep 0.5
shot 03_monitor

# The rows: expression, tab, value. The texts are the code page's bytes, so
# the not sign is one byte (no A-circumflex of its UTF-8 form before it).
tab=$(printf '\t')
row_of() { bytes_grep -a "item \"$(printf "$1")$tab" "$out/monitor.txt" | head -1; }
row=$(row_of "N \254= 2")
[ -n "$row" ] || fail "the monitor has no row N ¬= 2: $(grep -a item "$out/monitor.txt")"
printf '%s' "$row" | bytes_grep -q "$tab'0'B *$tab" || fail "N ¬= 2 is not '0'B: $row"
row=$(row_of "'$latin1'")
[ -n "$row" ] || fail "the monitor has no row of the letters: $(grep -a item "$out/monitor.txt")"
printf '%s' "$row" | bytes_grep -q "$tab'$(printf "$latin1")' *$tab" ||
  fail "the constant is not its letters, one each: $row"
! bytes_grep -aq "$(printf '\302')" "$out/monitor.txt" || fail "an A-circumflex shows in the monitor"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed"
exit 0
