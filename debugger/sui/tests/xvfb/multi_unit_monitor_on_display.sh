#!/bin/sh
# The program monitor of dbgui on a program of three units, on a virtual X
# display, as a person gets there: the first stop is in main (main.c);
# Breakpoints > Entry..., table_sum and Enter set a breakpoint in table.c's
# function, Run > Run runs to it, a stop without a box; the view
# shows table.c. Monitors > Expression... puts three globals of shape.c in
# the program monitor: gpaint, a structure of bit fields of enumerations
# (one of no negative enumerator, one with a negative one) and an unsigned
# int; gcolour, an enumeration; and -gcolour, which computes in the
# enumeration's unsigned int. gdb, stopped at the same place of the same
# program under qemu-i386, says what each shows: the fields' numbers with
# their enumerators' names as the evaluator writes them ("6  /* BLUE */"),
# the enumeration's, and the unsigned negation. The window core dumps the
# monitor (an input script that only waits and dumps) and draws its
# picture; screenshots of the screen go to OUT.
# multi_unit_monitor_on_display.sh DBGUI PROGRAM OUT
set -u
dbgui=$1 program=$2 out=$3
pid=
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/dbgui_steps.sh"
view_title=multi/
screen=1280x800
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log
: >"$log"

# Monitors > Expression... with EXPRESSION in its field (whatever it holds
# replaced), and Enter: the program monitor, the dialog's choice.
monitor() {
  in_view
  keys m e
  wait_for '"Monitor Expression"' || fail "Alt+M, E opened no dialog Monitor Expression"
  xdotool key ctrl+a BackSpace
  xdotool type -- "$1"
  xdotool key Return
  await 50 unlisted "Monitor Expression" || fail "Enter left the dialog open for $1"
  ! listed "Debug engine" || fail "the expression $1 was refused: $(tail -1 "$log")"
}

# ---- gdb at table_sum's breakpoint ----
# The stub's socket in a short folder of its own: a socket's path is short.
stub=$(mktemp -d /tmp/orx-mu-XXXXXX)
trap 'status=$?; rm -rf "$stub"; end_started; run_folder_end $status' EXIT
socket=$stub/gdb.socket
qemu-i386 -g "$socket" "$program" >"$out/qemu.log" 2>&1 &
qemu=$!
await 100 test -S "$socket" || fail "qemu-i386 opened no stub at $socket"
gdb -batch -nx -ex "set remotetimeout 60" -ex "target remote $socket" -ex 'break table_sum' -ex continue \
  -ex 'echo @paint\n' -ex 'print gpaint' -ex 'echo @paint_d\n' -ex 'print/d gpaint' \
  -ex 'echo @colour\n' -ex 'print gcolour' -ex 'echo @colour_d\n' -ex 'print/d gcolour' \
  -ex 'echo @negated\n' -ex 'print -gcolour' -ex kill "$program" >"$out/gdb.txt" 2>&1
kill "$qemu" 2>/dev/null
wait "$qemu" 2>/dev/null
# What gdb printed after the mark @NAME: the text after "$N = ".
printed() { sed -n "/^@$1\$/{n;s/^\\\$[0-9]* = //p;}" "$out/gdb.txt"; }
# A member's value in gdb's "{a = 1, b = X}".
member() { echo "$1" | sed -n "s/.*[{ ]$2 = \\([^,}]*\\).*/\\1/p"; }
grep -q '^Breakpoint 1, table_sum' "$out/gdb.txt" || fail "gdb did not stop in table_sum: $(cat "$out/gdb.txt")"
paint=$(printed paint) numbers=$(printed paint_d)
# The evaluator names an enumerator in a comment after the number.
named() { echo "$1  /* $2 */"; }
hue=$(named "$(member "$numbers" hue)" "$(member "$paint" hue)")
lean=$(named "$(member "$numbers" lean)" "$(member "$paint" lean)")
level=$(member "$numbers" level)
colour=$(named "$(printed colour_d)" "$(printed colour)")
negated=$(printed negated)
for value in "$hue" "$lean" "$level" "$colour" "$negated"; do
  case "$value" in
  "" | *"  /*  */"* | "  /*"*) fail "gdb gave no value: $(cat "$out/gdb.txt")" ;;
  esac
done

# ---- dbgui ----
# The monitor's dump once the last expression has been evaluated.
cat >"$out/dump.script" <<'STEPS'
wait "Entry breakpoint" 120
gone "Entry breakpoint" 120
wait "*/multi/table.c - Thread:1" 120
wait "Monitor Expression" 120
gone "Monitor Expression" 120
wait "Program Monitor" 120
wait "Monitor Expression" 120
gone "Monitor Expression" 120
wait "Monitor Expression" 120
gone "Monitor Expression" 120
wait "Debug session control"/"Ready" 120
dump "Program Monitor" monitor.txt
image "Program Monitor" monitor.png
STEPS
cd "$out" || fail "cannot enter $out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/dump.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!

wait_for '"Source: .*multi/main.c' || fail "no program view of main.c"
! listed "Debug engine" || fail "a message box at the first stop"
shot 01_first_stop
in_view
keys b e
wait_for '"Entry breakpoint"' || fail "Alt+B, E opened no dialog Entry breakpoint"
xdotool type table_sum
xdotool key Return
await 50 unlisted "Entry breakpoint" || fail "Enter left the dialog Entry breakpoint open"
in_view
keys r r
wait_for '"Source: .*multi/table.c' || fail "the stop shows no view of table.c: $(cat "$log")"
shot 02_stopped
! listed "Debug engine" || fail "a message box at the stop in table_sum: $(cat "$log")"

monitor gpaint
wait_for '"Program Monitor"' || fail "no program monitor"
monitor gcolour
monitor -gcolour
await 200 test -s "$out/monitor.txt" || fail "the window core wrote no dump of the monitor"
# The monitor in front of the view the last click went to, for the screenshots.
window=$(xdotool search --name '^Program Monitor$' | head -1)
xdotool windowraise "$window"
# The window manager stacks it on top (the last of its stacking list).
on_top() {
  ! managed || [ "$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*[#,] //')" = "$(printf '0x%x' "$window")" ]
}
await 50 on_top || fail "the program monitor was not raised"
shot 03_monitor
import -window "$window" "$out/monitor-on-screen.png"

# The rows of the monitor's container (the menus' items lie less deep):
# name, tab, value, each column padded with blanks (left out here); the
# structure expanded, its members indented under it; each expression
# evaluated where the program stopped, in table.c.
tab=$(printf '\t')
grep '^    item "' "$out/monitor.txt" | sed "s/ *$tab/$tab/g" >"$out/rows.txt"
for row in "- gpaint$tab$tab" "    hue$tab$hue$tab" "    lean$tab$lean$tab" "    level$tab$level$tab" \
  "gcolour$tab$colour$tab" "-gcolour$tab$negated$tab"; do
  grep -qF "item \"$row" "$out/rows.txt" || fail "the monitor has no row '$row': $(cat "$out/rows.txt")"
done
[ "$(wc -l <"$out/rows.txt")" = 6 ] || fail "the monitor has other rows too: $(cat "$out/rows.txt")"
[ "$(grep -c "$tab: .* : [^ ]*/multi/table.c : 0 Thread: 1(" "$out/rows.txt")" = 3 ] ||
  fail "the expressions are not evaluated in table.c: $(cat "$out/rows.txt")"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed"
exit 0
