#!/bin/sh
# The locals monitor of dbgui on a C++ program of everyday C++ (dbgdiff's
# shop: g++ -m32 -g -O0), on a virtual X display, as a person gets there:
# Breakpoints > Entry..., shop::Item::label and Enter set a breakpoint in a
# member function of a class with static constants, a static reference to an
# object of its class and a virtual base reached through both its bases;
# Run > Run runs to it; Monitors > Local variables shows this. A double click
# on this shows the object: its static constants marked static with their
# values, the static reference by the address it holds (not its object
# again), its two bases as nodes; double clicks on the bases show the
# virtual base Counted under the first only, as gdb prints it once. gdb,
# stopped at the same place of the same program under qemu-i386, says what
# each shows. The window core dumps the monitor (an input script that only
# waits and dumps); screenshots of the screen go to OUT.
# cxx_statics_on_display.sh DBGUI PROGRAM OUT
set -u
dbgui=$1 program=$2 out=$3
pid=
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/dbgui_steps.sh"
screen=1280x800
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home" "$out/run"
log=$out/dbgui.log
: >"$log"


# ---- gdb at the breakpoint ----
stub=$(mktemp -d /tmp/orx-statics-XXXXXX)
trap 'status=$?; rm -rf "$stub"; end_started; run_folder_end $status' EXIT
socket=$stub/gdb.socket
(cd "$out/run" && exec qemu-i386 -g "$socket" "$program") >"$out/qemu.log" 2>&1 &
qemu=$!
await 100 test -S "$socket" || fail "qemu-i386 opened no stub at $socket"
gdb -batch -nx -iex "set auto-load off" -ex "set remotetimeout 60" -ex "set print pretty off" \
  -ex "target remote $socket" -ex 'break shop::Item::label' -ex continue \
  -ex 'echo @this\n' -ex 'print this' -ex 'echo @object\n' -ex 'print *this' -ex kill \
  "$program" >"$out/gdb.txt" 2>&1
kill "$qemu" 2>/dev/null
wait "$qemu" 2>/dev/null
grep -q '^Breakpoint 1, shop::Item::label' "$out/gdb.txt" ||
  fail "gdb did not stop in shop::Item::label: $(cat "$out/gdb.txt")"
printed() { sed -n "/^@$1\$/{n;s/^\\\$[0-9]* = //p;}" "$out/gdb.txt"; }
member() { printf '%s\n' "$1" | sed -n "s/.*[{ ]$2 = \\([^,}]*\\).*/\\1/p"; }
address() { [ -n "$1" ] && printf '0x%08X' "$1"; }
object=$(printed object)
this=$(address "$(printed this | sed 's/^([^)]*) //')")
labels=$(member "$object" "static kMaxLabels")
shelf=$(member "$object" "static kNoShelf")
checked=$(member "$object" "static kChecked")
none=$(member "$object" "static none" | sed 's/^@//')
none="@$(address "$none")"
for value in "$this" "$labels" "$shelf" "$checked"; do
  [ -n "$value" ] || fail "gdb gave no value: $(cat "$out/gdb.txt")"
done
[ "$none" != "@" ] || fail "gdb gave no address of none: $(cat "$out/gdb.txt")"
# gdb prints the virtual base once, under the first base.
[ "$(printf '%s\n' "$object" | grep -ao '<shop::Counted>' | wc -l)" = 1 ] ||
  fail "gdb shows the virtual base otherwise than once: $object"

# ---- dbgui ----
cat >"$out/dump.script" <<'STEPS'
wait "Entry breakpoint" 120
gone "Entry breakpoint" 120
wait "Local Variables*" 120
wait "Go to line" 120
dump "Local Variables*" locals1.txt
gone "Go to line" 120
wait "Go to line" 120
dump "Local Variables*" locals2.txt
gone "Go to line" 120
wait "Go to line" 120
dump "Local Variables*" locals3.txt
gone "Go to line" 120
wait "Go to line" 120
dump "Local Variables*" locals4.txt
STEPS
cd "$out/run" || fail "cannot enter $out/run"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/dump.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!

tab=$(printf '\t')
rows() { grep '^    item "' "$out/$1" | sed "s/ *$tab/$tab/g"; }
dumped() {
  in_view
  keys v g
  wait_for '"Go to line"' || fail "Alt+V, G opened no dialog Go to line"
  await 200 test -s "$out/locals$1.txt" || fail "the window core wrote no dump of the monitor"
  xdotool key Escape
  await 50 unlisted "Go to line" || fail "Escape left the dialog Go to line open"
}
on_top() {
  ! managed || [ "$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*[#,] //')" = "$(printf '0x%x' "$1")" ]
}
open_row() {
  monitor=$(xdotool search --name '^Local Variables' | head -1)
  xdotool windowraise "$monitor"
  await 50 on_top "$monitor" || fail "the locals monitor was not raised"
  set -- $(geometry_of '"Local Variables') "$1"
  xdotool mousemove $(($3 + 60)) $(($4 + 68 + 19 * ($5 - 1))) click --repeat 2 1
}
# The number of the row whose name is NAME in dump N (the first one, or the COUNT-th).
row_of() { rows "locals$1.txt" | grep -n "item \"[-+> ]*$2$tab" | sed -n "${3:-1}p" | cut -d: -f1; }

wait_for '"Source: .*main.cpp' || fail "no program view of main.cpp"
! listed "Debug engine" || fail "a message box at the first stop"
shot 01_first_stop
in_view
keys b e
wait_for '"Entry breakpoint"' || fail "Alt+B, E opened no dialog Entry breakpoint"
xdotool type shop::Item::label
xdotool key Return
await 50 unlisted "Entry breakpoint" || fail "Enter left the dialog Entry breakpoint open"
in_view
keys r r
wait_for '"Source: .*items.cpp' || fail "the stop shows no view of items.cpp: $(cat "$log")"
! listed "Debug engine" || fail "a message box at the stop in shop::Item::label: $(cat "$log")"
shot 02_stopped
in_view
keys m l
wait_for '"Local Variables' || fail "Alt+M, L opened no local variables"
sleep 0.5
dumped 1
n=$(row_of 1 this)
[ -n "$n" ] || fail "the locals show no this: $(rows locals1.txt)"
open_row "$n"
sleep 1
dumped 2
shot 03_this_opened
n=$(row_of 2 shop::Named)
[ -n "$n" ] || fail "*this shows no base shop::Named: $(rows locals2.txt)"
open_row "$n"
sleep 1
dumped 3
n=$(row_of 3 shop::Priced)
[ -n "$n" ] || fail "*this shows no base shop::Priced: $(rows locals3.txt)"
open_row "$n"
sleep 1
dumped 4
xdotool windowraise "$monitor"
await 50 on_top "$monitor" || fail "the locals monitor was not raised"
sleep 0.5
shot 04_bases_opened
import -window "$monitor" "$out/locals.png"

# *this under this (one level in): the constants with gdb's values, marked static; the static
# reference by gdb's address, a row with nothing under it; the two bases as
# nodes, the virtual base under the first only; the second base's own member.
rows locals4.txt >"$out/rows.txt"
for row in "> this$tab$this$tab" "  - *this$tab" "      static kMaxLabels$tab$labels$tab" \
  "      static kNoShelf$tab$shelf$tab" "      static kChecked$tab$checked$tab" \
  "      static none$tab$none$tab" "    - shop::Named$tab" "      + shop::Counted$tab" \
  "    - shop::Priced$tab" "        price_$tab"; do
  grep -qF "item \"$row" "$out/rows.txt" || fail "the monitor has no row '$row': $(cat "$out/rows.txt")"
done
[ "$(grep -c "item \"[-+> ]*shop::Counted$tab" "$out/rows.txt")" = 1 ] ||
  fail "the virtual base is shown otherwise than once: $(cat "$out/rows.txt")"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed"
exit 0
