#!/bin/sh
# A person's keys in dbgui's windows and dialogs on a virtual X display, on a
# program of its own (gcc -m32 -g -O0, in a folder of the run): the wheel
# scrolls the source view three lines a notch; the line breakpoint dialog
# opens with its text selected (48 typed over it reads 48), Shift+Tab three
# times reaches OK, which Space presses; after Enter on main's frame in the
# call stack the keys go to the program view (Alt+V opens its pull-down, o
# steps), the call stack names the program's file as it is on disk and the
# session window numbers the thread as the system (and gdb) does; the
# expression dialog's Monitor button leaves the focus in the
# dialog, so the next expression typed is monitored too; the registers
# window opens with its column titles, EIP and EFLAGS; Enter on a check box
# presses a dialog's default button; every dialog of the program view, the
# call stack, the registers and the session control window answers
# Shift+Tab and Esc and closes by its close button (the window manager's,
# wmctrl -c, under one); every dialog of the program monitor, the local
# variables and the storage window (the font, the array's elements, the
# storage's display settings and address expression, the product
# information) lies on the screen, Shift+Tab brings the focus back where
# Tab took it from, Esc and the close button cancel and Enter on a check box
# presses OK, as the window core's log of their answers shows; File > Exit
# keeps the five register groups chosen,
# and the second session shows each at its height; the program file dialog
# lists the program. dbgui ends with status 0. The window core dumps the
# windows (an input script that only waits and dumps). Screenshots go to OUT.
# dialog_keys_on_display.sh DBGUI OUT
set -u
dbgui=$1 out=$2
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1280x1024
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log pid=

# The program: 40 lines of comment, an array longer than the monitors show
# at once, then a loop whose body is line 48.
home_of_program=$(mktemp -d /tmp/orx-dk-XXXXXX)
trap 'status=$?; rm -rf "$home_of_program"; end_started; run_folder_end $status' EXIT
source=$home_of_program/inventory.c
{
  n=1
  while [ $n -le 40 ]; do
    echo "/* line $n of the notes */"
    n=$((n + 1))
  done
  cat <<'C'
int shelf[60];
struct item { int count; double price; };
struct item stock[3] = {{1, 2.5}, {2, 3.5}, {3, 4.5}};
int total(int n) {
  int sum = 0;
  int i;
  for (i = 0; i < n; i++)
    sum += stock[i].count;
  return sum;
}
int main(void) {
  int t = total(3);
  return t == 0;
}
C
} >"$source"
[ "$(sed -n 48p "$source")" = "    sum += stock[i].count;" ] || fail "line 48 is not the loop's body"
gcc -m32 -g -O0 -o "$home_of_program/inventory" "$source" || fail "gcc -m32 made no program"
program=$home_of_program/inventory
# A step over from total's first line stops at the loop.
loop=$(grep -n 'for (i = 0' "$source" | cut -d: -f1)

# Each dump once the state it shows is there: the view at the first stop,
# scrolled by the wheel (as the line breakpoint dialog opens), the dialog
# once its field reads 48, the view after a step in total (as Go to line
# opens), the monitor once the expression dialog is gone, the registers.
cat >"$out/first.script" <<'STEPS'
wait "Debug session control"/"Ready" 120
dump "Source: *" view0.txt
wait "Line breakpoint" 120
dump "Source: *" wheel.txt
wait "Line breakpoint"/"48" 60
dump "Line breakpoint" line.txt
wait "Go to line" 120
dump "Source: *" stepped.txt
dump "Call Stack*" stack.txt
dump "Debug session control" session.txt
wait "Monitor Expression" 120
gone "Monitor Expression" 120
dump "Program Monitor" monitor.txt
wait "Registers*" 120
wait "Debug session control"/"Ready"
dump "Registers*" registers.txt
STEPS
cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb ORX_MODAL_LOG="$out/modal.log" \
  ORX_INPUT_SCRIPT="$out/first.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!

dump_of() { await 150 test -s "$out/$1" || fail "the window core wrote no $1"; }
tab=$(printf '\t')
# The place and size of the window titled TITLE (a pattern of xdotool's): wx,
# wy, ww, wh; its id in wid.
place_of() {
  wid=$(window "$1" 60) || fail "no window $1"
  eval "$(geometry_shell "$wid")"
  wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
}
# A click at X, Y of the window titled TITLE, which makes it active; it is
# raised first, over the windows that may cover it.
click_in() {
  place_of "$1"
  xdotool windowraise "$wid"
  sleep 0.3
  xdotool mousemove $((wx + $2)) $((wy + $3)) click 1
  await 50 has_focus "$wid" || managed || true
  sleep 0.3
}
# Alt+LETTER, then the keys that follow, once the pull-down is open.
menu_keys() {
  first=$1
  shift
  xdotool keydown alt key "$first" keyup alt
  await 50 menu_open || fail "Alt+$first opened no pull-down"
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.1
  done
}
lines_of() { sed -n 's/.*item "lines \([0-9]*\)-\([0-9]*\)".*/\1/p' "$out/$1" | head -1; }
execution_of() { sed -n 's/.*item "execution line \([0-9]*\)".*/\1/p' "$out/$1" | head -1; }
alive() { kill -0 "$pid" 2>/dev/null || fail "dbgui ended after $1"; }
view='Source: .*inventory.c.*'

wait_for '"Source: .*inventory.c' || fail "no program view"
dump_of view0.txt
shot 01_first_stop

# ---- The wheel: two notches away from the user, six lines up ----
click_in "$view" 400 400
xdotool click 4
sleep 0.2
xdotool click 4
sleep 0.5
shot 02_wheel

# ---- The line breakpoint dialog: the text selected, Shift+Tab, Space ----
menu_keys b l
wait_for '"Line breakpoint"' || fail "Alt+B, L opened no dialog Line breakpoint"
dump_of wheel.txt
[ "$(lines_of wheel.txt)" = "$(($(lines_of view0.txt) - 6))" ] ||
  fail "two notches of the wheel showed lines from $(lines_of wheel.txt), not $(($(lines_of view0.txt) - 6))"
sleep 0.3
xdotool type 48
dump_of line.txt
grep -q 'IEntryField id=16052 .* text="48" ' "$out/line.txt" ||
  fail "48 typed into the new dialog does not read 48: $(grep IEntryField "$out/line.txt")"
shot 03_typed_48
# Help, Cancel, OK backwards from the field.
xdotool key shift+Tab shift+Tab shift+Tab
sleep 0.3
shot 04_back_to_ok
xdotool key space
await 50 unlisted "Line breakpoint" || fail "Shift+Tab three times and Space did not press OK"

# ---- The keys after Enter on a frame in the call stack ----
click_in "$view" 400 400
xdotool key o
sleep 1
xdotool key i
click_in "$view" 400 400
menu_keys m c
wait_for '"Call Stack - Thread:1"' || fail "Alt+M, C opened no call stack"
place_of "Call Stack - Thread:1"
stack_id=$wid
# Main's row, the first: Enter shows main's source in the view.
await 100 sh -c "[ \$(xdotool search --name '^Call Stack - Thread:1\$' | head -1) ]"
sleep 1
xdotool mousemove $((wx + 60)) $((wy + 41 + 21 + 8)) click 1
sleep 0.3
xdotool key Return
sleep 1
shot 05_after_enter
place_of "$view"
xdotool keydown alt key v keyup alt
await 50 menu_open || fail "Alt+V after Enter in the call stack opened no pull-down"
set -- $(menu_place)
[ "$2" -gt "$wy" ] && [ "$1" -lt $((wx + ww)) ] ||
  fail "Alt+V opened a pull-down at $1 $2, not in the program view at $wx $wy"
shot 06_view_menu
xdotool key Escape
await 50 no_menu || fail "Esc left the pull-down open"
xdotool key o
sleep 1
menu_keys v g
dump_of stepped.txt
[ "$(execution_of stepped.txt)" = "$loop" ] ||
  fail "o did not step over in total: the execution line is $(execution_of stepped.txt)"
xdotool key Escape
await 50 unlisted "Go to line" || fail "Esc left Go to line open"
# The program's path as on disk in the call stack; the thread's number the
# system's, as gdb shows it (Thread 1.N).
dump_of session.txt
grep -q "item \"[0-9]*${tab}main${tab}$program${tab}" "$out/stack.txt" ||
  fail "the call stack does not show the module $program: $(grep item "$out/stack.txt")"
grep -q 'item "Thread number -1"' "$out/session.txt" && fail "the session window shows Thread number -1"
grep -q 'item "Thread number [1-9][0-9]*"' "$out/session.txt" ||
  fail "the session window shows no thread number: $(grep 'Thread number' "$out/session.txt")"

# ---- The Monitor button keeps the focus in the dialog ----
click_in "$view" 400 400
menu_keys m e
wait_for '"Monitor Expression"' || fail "Alt+M, E opened no dialog Monitor Expression"
sleep 0.3
xdotool key ctrl+a
xdotool type sum
xdotool keydown alt key m keyup alt
wait_for '"Program Monitor"' || fail "Monitor put no program monitor up"
sleep 1
shot 07_monitored
listed "Monitor Expression" || fail "Monitor closed the dialog"
xdotool key ctrl+a
xdotool type n
xdotool key Return
await 50 unlisted "Monitor Expression" || fail "Enter left the dialog Monitor Expression open"
dump_of monitor.txt
for name in sum n; do
  grep -q "item \"$name ${tab}" "$out/monitor.txt" ||
    fail "the program monitor has no row $name: $(grep item "$out/monitor.txt")"
done

# ---- The registers window, opened fresh ----
click_in "$view" 400 400
menu_keys m r
dump_of registers.txt
sleep 0.5
place_of "Registers.*"
import -window "$wid" "$out/registers.png"
shot 08_registers
for row in EIP EFLAGS EAX; do
  grep -q "item \"$row${tab}" "$out/registers.txt" || fail "the registers window has no $row"
done
# The column titles: text in the strip of the first container's headings.
set -- $(own_frame "$wid")
convert "$out/registers.png" -crop "60x16+$(($1 + 4))+$(($2 + 41 + 1))" +repage -threshold 50% \
  -negate -format '%[fx:mean*w*h]' info: >"$out/heading-pixels.txt"
[ "$(cut -d. -f1 "$out/heading-pixels.txt")" -gt 20 ] ||
  fail "the registers window shows no column titles ($(cat "$out/heading-pixels.txt") dark pixels)"

# ---- Register display style: every group, Enter on a check box ----
click_in "Registers.*" 250 200
menu_keys o d
place_of "Register display style"
# The groups not chosen yet: the first three rows.
for row in 0 1 2; do
  xdotool mousemove $((wx + 76)) $((wy + 62 + 19 * row)) click 1
  sleep 0.2
done
# From the list: the two radio buttons, then the check box Show column titles.
xdotool key Tab Tab Tab
sleep 0.3
shot 09_style
xdotool key Return
await 50 unlisted "Register display style" || fail "Enter on a check box did not press OK"
sleep 1
shot 10_five_groups

# ---- Every dialog: Shift+Tab and Esc; Shift+Tab and the close button ----
# The window, a place to click in it, the dialog's title, the keys.
cat >"$out/dialogs.txt" <<LIST
$view|400 400|Line breakpoint|b l
$view|400 400|Find|v f
$view|400 400|Go to line|v g
$view|400 400|Program view settings|o d p
$view|400 400|Start the program|f s
Call Stack - Thread:1|300 200|Stack display style|o d
Registers.*|250 200|Register display style|o d
Debug session control|250 200|Start the program|f s
LIST
close_dialog() {
  if managed; then
    wm_close "$dialog"
  else
    eval "$(geometry_shell "$dialog")"
    xdotool mousemove $((X + WIDTH - 13)) $((Y + 12)) click 1
  fi
}
count=0
while IFS='|' read -r owner at title keys; do
  for how in escape close; do
    count=$((count + 1))
    set -- $at
    click_in "$owner" "$1" "$2"
    set -- $keys
    menu_keys "$@"
    dialog=$(window "$title" 60) || fail "$keys in $owner opened no dialog $title"
    # Start the program has no owner yet: it is a window of its own.
    if [ "$title" != "Start the program" ]; then
      amiss=$(is_plain_dialog "$dialog") || fail "$title (from $owner): $amiss"
    fi
    sleep 0.5
    xdotool key shift+Tab
    sleep 0.2
    shot "11_$count"
    if [ $how = escape ]; then
      xdotool key Escape
    else
      close_dialog
    fi
    await 50 unlisted "$title" || fail "the $how left $title (from $owner) open"
    alive "the $how of $title"
  done
done <"$out/dialogs.txt"

# Enter on Find's check box Match case: the dialog's Find.
click_in "$view" 400 400
menu_keys v f
wait_for '"Find"' || fail "Alt+V, F opened no dialog Find"
sleep 0.3
xdotool type stock
xdotool key Tab
sleep 0.2
xdotool key Return
await 50 unlisted "Find" || fail "Enter on the check box Match case did not press Find"

# ---- The dialogs of the monitors and of the storage window ----
# shelf in the program monitor, the local variables, and a storage window
# over &stock, from the view.
click_in "$view" 400 400
menu_keys m e
wait_for '"Monitor Expression"' || fail "Alt+M, E opened no dialog Monitor Expression"
sleep 0.3
xdotool key ctrl+a
xdotool type shelf
xdotool key Return
await 50 unlisted "Monitor Expression" || fail "Enter left the dialog Monitor Expression open"
click_in "$view" 400 400
menu_keys m e
wait_for '"Monitor Expression"' || fail "Alt+M, E opened no dialog Monitor Expression"
sleep 0.3
xdotool key ctrl+a
xdotool type '&stock'
xdotool keydown alt key s keyup alt
xdotool key Return
await 50 unlisted "Monitor Expression" || fail "Enter left the dialog Monitor Expression open"
wait_for '"&stock Hex and character"' || fail "no storage window over &stock"
click_in "$view" 400 400
menu_keys m l
wait_for '"Local Variables' || fail "Alt+M, L opened no local variables"
sleep 1
shot 14_data_windows

# The answer the last dialog of KIND (dialog, or font for the font dialog)
# ended with, as the window core logs it: 2 is Cancel.
last_answer() { grep "^$1$tab" "$out/modal.log" | tail -1 | cut -f4; }
# Opens the dialog TITLE by KEYS in the window OWNER clicked at AT (as in the
# table below); it has the keys, is drawn and still, and lies on the screen.
# Its id in dialog.
open_dialog() {
  set -- $2 "$1" "$3" $4
  click_in "$3" "$1" "$2"
  _title=$4
  shift 4
  menu_keys "$@"
  dialog=$(window "$_title" 60) || fail "$* in $owner opened no dialog $_title"
  await 50 has_focus "$dialog" || fail "the dialog $_title (from $owner) has not the keys"
  amiss=$(is_plain_dialog "$dialog") || fail "$_title (from $owner): $amiss"
  await 50 dialog_still "$dialog" "$out/$count-a.png" || fail "$_title is never still"
  # All of it on the screen, its buttons too.
  eval "$(geometry_shell "$dialog")"
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 1024 ] ||
    fail "the dialog $_title (from $owner) lies off the screen: $WIDTH x $HEIGHT at $X, $Y"
}
# The window, a place to click in it, the dialog's title, the keys, the
# kind of its answers, the Tabs to a control that shows the focus before
# Tab and Shift+Tab (none: it has one control), the Tabs to a check box
# (-: it has none). The click in the data windows is on their menu bar, right
# of its items (a click on a row may start editing it); the program
# monitor's first row is shelf.
cat >"$out/data-dialogs.txt" <<LIST
Program Monitor|450 31|Font|o f|font|0|2
Program Monitor|40 65|Number|m r|dialog|0|-
Program Monitor|450 31|Product Information|h p|dialog|none|-
Local Variables.*|450 31|Font|o f|font|0|2
Local Variables.*|450 31|Product Information|h p|dialog|none|-
&stock Hex and character|450 31|Font|o f|font|0|2
&stock Hex and character|450 31|Storage Display Settings|o d|dialog|2|3
&stock Hex and character|450 31|Address Expression|o a|dialog|0|1
&stock Hex and character|450 31|Product Information|h p|dialog|none|-
LIST
count=0
while IFS='|' read -r owner at title keys kind tabs checkbox; do
  count=$((count + 1))
  # Shift+Tab brings the focus back where Tab took it from; Esc cancels.
  open_dialog "$owner" "$at" "$title" "$keys"
  if [ "$tabs" != none ]; then
    tabbed=0
    while [ $tabbed -lt "$tabs" ]; do
      xdotool key Tab
      tabbed=$((tabbed + 1))
    done
    await 50 dialog_still "$dialog" "$out/$count-b.png" || fail "$title is never still"
    xdotool key Tab
    await 50 dialog_changed "$dialog" "$out/$count-b.png" "$out/$count-c.png" ||
      fail "Tab moved no focus in $title (from $owner)"
    xdotool key shift+Tab
    await 50 dialog_alike "$dialog" "$out/$count-b.png" "$out/$count-d.png" ||
      fail "Shift+Tab did not bring the focus back in $title (from $owner)"
  fi
  shot "15_$count"
  xdotool key Escape
  await 50 unlisted "$title" || fail "Esc left $title (from $owner) open"
  [ "$(last_answer "$kind")" = 2 ] || fail "Esc in $title (from $owner) answered $(last_answer "$kind")"
  # Enter on a check box presses the default button.
  if [ "$checkbox" != - ]; then
    open_dialog "$owner" "$at" "$title" "$keys"
    tabbed=0
    while [ $tabbed -lt "$checkbox" ]; do
      xdotool key Tab
      tabbed=$((tabbed + 1))
    done
    await 50 dialog_changed "$dialog" "$out/$count-a.png" "$out/$count-e.png" ||
      fail "Tab reached no check box in $title (from $owner)"
    shot "16_$count"
    xdotool key Return
    await 50 unlisted "$title" || fail "Enter on a check box left $title (from $owner) open"
    case "$(last_answer "$kind")" in
    1 | 16010) ;;
    *) fail "Enter on a check box in $title (from $owner) answered $(last_answer "$kind"), not OK" ;;
    esac
    alive "Enter in $title"
  fi
  # The close button (the window manager's, under one) cancels.
  open_dialog "$owner" "$at" "$title" "$keys"
  close_dialog
  await 50 unlisted "$title" || fail "the close left $title (from $owner) open"
  [ "$(last_answer "$kind")" = 2 ] || fail "the close of $title (from $owner) answered $(last_answer "$kind")"
  alive "the close of $title"
done <"$out/data-dialogs.txt"

# ---- File > Exit keeps the groups; the second session ----
click_in "$view" 400 400
menu_keys f x
sleep 1
listed "Debug engine" && xdotool key Return
await 100 ended || fail "File > Exit did not end dbgui"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "the first session ended with status $status"

log=$out/dbgui2.log
# Started from the program's folder, where the file dialog opens.
cat >"$out/second.script" <<STEPS
wait "Registers*" 120
wait "Debug session control"/"Ready" 120
dump "Registers*" $out/registers2.txt
wait "Open" 120
dump "Open" $out/open.txt
STEPS
cd "$home_of_program"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/second.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!
wait_for '"Source: .*inventory.c' || fail "no program view in the second session"
dump_of registers2.txt
sleep 0.5
shot 12_second_session
[ "$(grep -c '^    RegCnr ' "$out/registers2.txt")" = 5 ] ||
  fail "the second session shows not five register groups: $(grep RegCnr "$out/registers2.txt")"
grep '^    RegCnr ' "$out/registers2.txt" | sed 's/.* rect=([0-9]*,\([0-9]*\))-([0-9]*,\([0-9]*\)).*/\1 \2/' |
  while read -r top bottom; do
    [ $((bottom - top)) -gt 30 ] || fail "a register group came back $((bottom - top)) pixels high"
  done || exit 1
grep -q "item \"EIP${tab}" "$out/registers2.txt" || fail "the second session shows no EIP"

# The program file dialog of Start the program lists the program.
click_in "$view" 400 400
menu_keys f s
place_of "Start the program"
xdotool mousemove $((wx + ww - 55)) $((wy + 75)) click 1
dump_of open.txt
shot 13_open
grep -q 'item "inventory"' "$out/open.txt" ||
  fail "the program file dialog does not list the program: $(grep item "$out/open.txt")"
grep -q 'item "inventory.c"' "$out/open.txt" && fail "the program file dialog lists the source file"
xdotool key Escape
await 50 unlisted "Open" || fail "Esc left the file dialog open"
xdotool key Escape
await 50 unlisted "Start the program" || fail "Esc left Start the program open"

click_in "$view" 400 400
menu_keys f x
sleep 1
listed "Debug engine" && xdotool key Return
program_ends "File > Exit in the second session"
echo "passed"
exit 0
