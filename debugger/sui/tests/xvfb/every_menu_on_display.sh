#!/bin/sh
# Every pull-down of every dbgui window, on a virtual X display, as a person
# opens them: the input script opens the call stack, the registers, a
# storage window, the local variables and the program monitor from the
# program view and dumps each window with its menu bar. Then, window by
# window (the session control window, the program view and those five),
# each pull-down of its menu bar opens by Alt and its letter, Esc closes it,
# and a click on its bar item opens it again below the item; after each,
# a click on the title of the window that follows in the list makes it
# active and F10 opens that window's first pull-down, below its own bar.
# dbgui stays alive throughout, and File > Exit of the session control
# window ends it with status 0. Screenshots go to OUT.
# every_menu_on_display.sh DBGUI PROGRAM OUT
set -u
dbgui=$1 program=$2 out=$3
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1600x1200
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log

# Each window: a name, and its whole title as a pattern (window).
windows='Debug session control|Debug session control
view|Source: .*breakpoint_loop.c.*
stack|Call Stack - Thread:1
registers|Registers.*
storage|.*Hex and character
locals|Local Variables.*
monitor|Program Monitor'

cat >"$out/open.script" <<'STEPS'
wait "Debug session control"/"Ready" 120
wait "Source*" 120
command "Source*" 2402
wait "Call Stack*" 120
wait "Debug session control"/"Ready"
command "Source*" 2403
wait "Registers*" 120
wait "Debug session control"/"Ready"
command "Source*" 2404
wait "*Hex and character" 120
wait "Debug session control"/"Ready"
command "Source*" 2405
wait "Local Variables*" 120
wait "Debug session control"/"Ready"
command "Source*" 2401
wait #16202
click #16202
type total
command "Monitor Expression" 16010
wait "Program Monitor" 120
wait "Debug session control"/"Ready"
dump "Debug session control" session.txt
dump "Source*" view.txt
dump "Call Stack*" stack.txt
dump "Registers*" registers.txt
dump "*Hex and character" storage.txt
dump "Local Variables*" locals.txt
dump "Program Monitor" monitor.txt
STEPS
cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/open.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!
await 900 test -s "$out/monitor.txt" || fail "the script did not open every window: $(tail -3 "$log")"
sleep 0.5

# The windows side by side, three in a row, none over another.
n=0
echo "$windows" | while IFS='|' read -r name pattern; do
  id=$(window "$pattern") || fail "no window $name"
  xdotool windowsize "$id" 500 340
  xdotool windowmove "$id" $((20 + 530 * (n % 3))) $((30 + 390 * (n / 3)))
  n=$((n + 1))
done || exit 1
sleep 1
shot 00_windows
alive() { kill -0 "$pid" 2>/dev/null || fail "dbgui ended: $(tail -5 "$log")"; }

# The top-level pull-downs of window dump FILE: "LETTER NAME" lines (the
# bar's items that hold items, and Windows, filled as it opens), in bar
# order.
pull_downs() {
  sed -n 's/^ *item "menu \([^>"]*\) ([0-9]*)"$/\1/p' "$1" | while read -r item; do
    [ "$item" = "&Windows" ] || grep -q "item \"menu $item > " "$1" || continue
    letter=$(echo "$item" | sed -n 's/.*&\(.\).*/\1/p' | tr 'A-Z' 'a-z')
    echo "$letter ${item#*&}"
  done
}
# A click on the title of window ID, and the keys go there (none when they
# do: a second click would be a double click, which maximises).
activate() {
  has_focus "$1" && return 0
  eval "$(geometry_shell "$1")"
  if managed; then
    top=$(xwininfo -id "$1" | awk '/Absolute upper-left Y:/ {print $4}')
    xdotool mousemove $((X + WIDTH / 2)) $((top - 10)) click 1
  else
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 10)) click 1
  fi
  await 50 has_focus "$1" || fail "a click on the title of $2 did not give it the keys"
}
# Whether the open pull-down lies below the bar of window ID: its left in
# the window (or, too wide for the room right of its item, moved left to end
# at the screen's edge), its top within the window's first 70 pixels.
below_bar_of() {
  set -- "$1" $(menu_place)
  eval "$(geometry_shell "$1")"
  [ "$#" -eq 3 ] || return 1
  _pw=$(geometry_of '^ *0x[0-9a-f]* "orx": ("orx" "orx") ' | cut -d' ' -f1)
  { [ "$2" -ge "$X" ] || [ $(($2 + ${_pw:-0})) -ge "${screen%x*}" ]; } &&
    [ "$2" -lt $((X + WIDTH)) ] && [ "$3" -gt "$Y" ] && [ "$3" -lt $((Y + 70)) ]
}

names=$(echo "$windows" | cut -d'|' -f1)
count=$(echo "$names" | wc -l)
i=0
echo "$windows" | while IFS='|' read -r name pattern; do
  i=$((i + 1))
  id=$(window "$pattern")
  case $name in
  "Debug session control") dump=session.txt ;;
  *) dump=$name.txt ;;
  esac
  next=$(echo "$windows" | sed -n "$((i % count + 1))p")
  next_name=${next%%|*}
  next_id=$(window "${next#*|}")
  items=$(pull_downs "$out/$dump")
  [ -n "$items" ] || fail "the $name window's dump lists no pull-down"
  echo "$items" | while read -r letter item; do
    alive
    activate "$id" "the $name window"
    xdotool keydown alt key "$letter" keyup alt
    await 50 menu_open || fail "Alt+$letter opened no pull-down $item of the $name window"
    below_bar_of "$id" || fail "Alt+$letter of the $name window opened a pull-down at $(menu_place)"
    set -- $(geometry_of '^ *0x[0-9a-f]* "orx": ("orx" "orx") ')
    mw=$1 mx=$3 my=$4
    shot "$(echo "$name-$item" | tr -c 'A-Za-z0-9\n' _)_alt"
    xdotool key Escape
    await 50 no_menu || fail "Esc left $item of the $name window open"
    alive
    # Its bar item lies just above the pull-down's left edge, unless the
    # pull-down was moved left to stay on the screen: then the item lies
    # further right on the bar, and the clicks along it find the one that
    # opens the same pull-down.
    bx=$((mx + 8))
    if [ $((mx + mw)) -ge "${screen%x*}" ]; then
      eval "$(geometry_shell "$id")"
      [ "$bx" -ge $((X + 8)) ] || bx=$((X + 8)) # moved left of the window itself
      while [ "$bx" -lt $((X + WIDTH)) ]; do
        xdotool mousemove "$bx" $((my - 9)) click 1
        await 50 menu_open || fail "a click on the bar of the $name window at $bx opened no pull-down"
        [ "$(menu_place)" = "$mx $my" ] && break
        xdotool key Escape
        await 50 no_menu || fail "Esc left a pull-down of the $name window open"
        bx=$((bx + 10))
      done
      xdotool key Escape
      await 50 no_menu || fail "Esc left $item of the $name window open"
      alive
    fi
    xdotool mousemove "$bx" $((my - 9)) click 1
    await 50 menu_open || fail "a click on $item of the $name window opened no pull-down"
    [ "$(menu_place)" = "$mx $my" ] ||
      fail "the click on $item of the $name window opened a pull-down at $(menu_place), not $mx $my"
    xdotool key Escape
    await 50 no_menu || fail "Esc left the clicked $item of the $name window open"
    alive
    activate "$next_id" "the $next_name window"
    xdotool key F10
    await 50 menu_open || fail "F10 in the $next_name window opened no pull-down (after $item of $name)"
    below_bar_of "$next_id" ||
      fail "F10 in the $next_name window opened a pull-down at $(menu_place), not below its bar"
    xdotool key Escape
    await 50 no_menu || fail "Esc left the $next_name window's F10 pull-down open"
  done || exit 1
done || exit 1
alive
shot 99_all_opened

# File > Exit of the session control window.
activate "$(window 'Debug session control')" "the session control window"
xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down"
xdotool key x
program_ends "File > Exit"
echo "passed"
exit 0
