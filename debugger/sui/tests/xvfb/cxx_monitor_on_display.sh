#!/bin/sh
# The locals monitor of dbgui on a C++ program, TinyXML-2's test program
# (g++ -m32 -g -O0 -static), on a virtual X display, as a person gets there:
# Breakpoints > Entry..., XMLElement::FindAttribute and Enter set a
# breakpoint in that member function, Run > Run runs to it, a stop without
# a box; Monitors > Local variables shows this and the parameter name. A
# double click on this shows the object it points to: the element's own
# members, then its base class tinyxml2::XMLNode as a node; a double click on
# that node shows the base's members. gdb, stopped at the same place of the
# same program under qemu-i386, says what each shows. The window core dumps
# the monitor (an input script that only waits and dumps); screenshots of
# the screen go to OUT.
# cxx_monitor_on_display.sh DBGUI PROGRAM OUT
set -u
dbgui=$1 program=$2 out=$3
pid=
# The program runs in a folder of its own: named from anywhere.
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/dbgui_steps.sh"
screen=1280x800
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home" "$out/run"
log=$out/dbgui.log
: >"$log"
# The program reads its files from resources/ of the folder it runs in.
cp -R "$(dirname "$program")/resources" "$out/run/" || fail "no resources beside $program"


# ---- gdb at the breakpoint ----
# The stub's socket in a short folder of its own: a socket's path is short.
stub=$(mktemp -d /tmp/orx-cxx-XXXXXX)
trap 'status=$?; rm -rf "$stub"; end_started; run_folder_end $status' EXIT
socket=$stub/gdb.socket
(cd "$out/run" && exec qemu-i386 -g "$socket" "$program") >"$out/qemu.log" 2>&1 &
qemu=$!
await 100 test -S "$socket" || fail "qemu-i386 opened no stub at $socket"
gdb -batch -nx -ex "set remotetimeout 60" -ex "set print pretty off" \
  -ex "target remote $socket" -ex 'break tinyxml2::XMLElement::FindAttribute' -ex continue \
  -ex 'echo @name\n' -ex 'print name' -ex 'echo @this\n' -ex 'print this' \
  -ex 'echo @object\n' -ex 'print *this' -ex 'echo @closing\n' -ex 'print/d _closingType' \
  -ex kill "$program" >"$out/gdb.txt" 2>&1
kill "$qemu" 2>/dev/null
wait "$qemu" 2>/dev/null
grep -q '^Breakpoint 1, tinyxml2::XMLElement::FindAttribute' "$out/gdb.txt" ||
  fail "gdb did not stop in FindAttribute: $(cat "$out/gdb.txt")"
# What gdb printed after the mark @NAME: the text after "$N = ".
printed() { sed -n "/^@$1\$/{n;s/^\\\$[0-9]* = //p;}" "$out/gdb.txt"; }
# A member's value in gdb's "{a = 1, b = X}": its first word.
member() { echo "$1" | sed -n "s/.*[{ ]$2 = \\([^,} ]*\\).*/\\1/p"; }
# An address as the evaluator shows it.
address() { [ -n "$1" ] && printf '0x%08X' "$1"; }
object=$(printed object)
this=$(address "$(printed this | sed 's/^([^)]*) //')")
name=$(printed name | sed 's/^0x[0-9a-f]* //')
closing="$(printed closing)  /* $(member "$object" _closingType) */"
root=$(address "$(member "$object" _rootAttribute)")
table=$(address "$(member "$object" _vptr.XMLNode)")
parent=$(address "$(member "$object" _parent)")
first=$(address "$(member "$object" _firstChild)")
line=$(member "$object" _parseLineNum)
for value in "$this" "$name" "$root" "$table" "$parent" "$first" "$line"; do
  [ -n "$value" ] || fail "gdb gave no value: $(cat "$out/gdb.txt")"
done
case "$closing" in
*"/*  */"* | "  /*"*) fail "gdb gave no enumerator: $(cat "$out/gdb.txt")" ;;
esac

# ---- dbgui ----
# The monitor's dumps, each once the view's dialog Go to line is shown (the
# test's mark that the rows it looks at are there).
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
STEPS
cd "$out/run" || fail "cannot enter $out/run"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/dump.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!

# The monitor's rows as the window core dumps them: name, tab, value, the
# blanks padding each column left out.
tab=$(printf '\t')
rows() { grep '^    item "' "$out/$1" | sed "s/ *$tab/$tab/g"; }
# The dialog Go to line opened and closed: the dump numbered N written.
dumped() {
  in_view
  keys v g
  wait_for '"Go to line"' || fail "Alt+V, G opened no dialog Go to line"
  await 200 test -s "$out/locals$1.txt" || fail "the window core wrote no dump of the monitor"
  xdotool key Escape
  await 50 unlisted "Go to line" || fail "Escape left the dialog Go to line open"
}
# The window manager stacks window ID on top (the last of its stacking list).
on_top() {
  ! managed || [ "$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*[#,] //')" = "$(printf '0x%x' "$1")" ]
}
# A double click on the monitor's row N (1 the first below the column heads),
# the monitor raised over the view first.
open_row() {
  monitor=$(xdotool search --name '^Local Variables' | head -1)
  xdotool windowraise "$monitor"
  await 50 on_top "$monitor" || fail "the locals monitor was not raised"
  set -- $(geometry_of '"Local Variables') "$1"
  xdotool mousemove $(($3 + 60)) $(($4 + 68 + 19 * ($5 - 1))) click --repeat 2 1
}
# The number of the row whose name is NAME in dump N.
row_of() { rows "locals$1.txt" | grep -n "item \"[-+> ]*$2$tab" | head -1 | cut -d: -f1; }

wait_for '"Source: .*xmltest.cpp' || fail "no program view of xmltest.cpp"
! listed "Debug engine" || fail "a message box at the first stop"
shot 01_first_stop
in_view
keys b e
wait_for '"Entry breakpoint"' || fail "Alt+B, E opened no dialog Entry breakpoint"
xdotool type XMLElement::FindAttribute
xdotool key Return
await 50 unlisted "Entry breakpoint" || fail "Enter left the dialog Entry breakpoint open"
in_view
keys r r
wait_for '"Source: .*tinyxml2.cpp' || fail "the stop shows no view of tinyxml2.cpp: $(cat "$log")"
! listed "Debug engine" || fail "a message box at the stop in FindAttribute: $(cat "$log")"
shot 02_stopped
in_view
keys m l
wait_for '"Local Variables' || fail "Alt+M, L opened no local variables"
sleep 0.5
dumped 1
shot 03_locals
n=$(row_of 1 this)
[ -n "$n" ] || fail "the locals show no this: $(rows locals1.txt)"
open_row "$n"
sleep 1
dumped 2
shot 04_this_opened
n=$(row_of 2 tinyxml2::XMLNode)
[ -n "$n" ] || fail "*this shows no base tinyxml2::XMLNode: $(rows locals2.txt)"
open_row "$n"
sleep 1
dumped 3
shot 05_base_opened
xdotool windowraise "$monitor"
await 50 on_top "$monitor" || fail "the locals monitor was not raised"
sleep 0.5
shot 06_monitor
import -window "$monitor" "$out/locals.png"

# this and name; *this under this (one level in): the element's members, then its base as a
# node, opened, with the base's members one level further in; gdb's values
# (addresses on the stack left out: the two runs' environments differ).
rows locals3.txt >"$out/rows.txt"
for row in "> this$tab$this$tab" "name$tab$name$tab" "  - *this$tab" \
  "      _closingType$tab$closing$tab" "    > _rootAttribute$tab$root$tab" \
  "    - tinyxml2::XMLNode$tab" "      > _vptr.XMLNode$tab$table$tab" "      > _parent$tab$parent$tab" \
  "        _parseLineNum$tab$line$tab" "      > _firstChild$tab$first$tab"; do
  grep -qF "item \"$row" "$out/rows.txt" || fail "the monitor has no row '$row': $(cat "$out/rows.txt")"
done
[ "$(row_of 3 _rootAttribute)" -lt "$(row_of 3 tinyxml2::XMLNode)" ] ||
  fail "the base comes before the element's own members: $(cat "$out/rows.txt")"
[ "$(row_of 3 tinyxml2::XMLNode)" -lt "$(row_of 3 _vptr.XMLNode)" ] ||
  fail "the base's members are not under it: $(cat "$out/rows.txt")"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "passed"
exit 0
