#!/bin/sh
# The tool bar's fly-over help and the session window's submenus, on a
# virtual X display, as a person points and opens them (xdotool): the
# pointer rests on each button of the program view's tool bar, and each
# shows its fly-over text below the pointer and its long help in the view's
# info area (the texts of the resource file, command + 30000 and + 45000).
# Then the session window (at the screen's right edge) opens its Options
# pull-down and each of its submenus, and the submenu of one of them (Data
# language): every menu lies inside the screen, and a submenu with no room
# on the right of its menu opens on the left. Screenshots go to OUT.
# fly_over_and_submenus_on_display.sh DBGUI PROGRAM OUT
set -u
dbgui=$1 program=$2 out=$3
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1280x1024
on_xvfb "$0" "$@"
own_out_folder
mkdir -p "$out/config" "$out/home"
log=$out/dbgui.log pid=
texts=$(dirname "$0")/../../res/fly_over_help_en.rc
text_of() { sed -n "s/^  $1 \"\\(.*\\)\"\$/\\1/p" "$texts"; }
# The view's buttons, left to right.
buttons="2905 2306 2404 2403 2402 2401 2917 2506 2505 2504 2503 2502 2501"
{
  echo 'wait "Debug session control"/"Ready" 120'
  echo 'dump "Source: *" view.txt'
  for id in $buttons; do
    fly=$(text_of $((30000 + id)))
    [ -n "$fly" ] || fail "the resource file has no fly-over text for $id"
    echo "wait \"Source: *\"/\"$fly\" 60"
    echo "dump \"Source: *\" fly$id.txt"
  done
  echo 'dump "Debug session control" session.txt'
} >"$out/fly.script"
cd "$out"
HOME="$out/home" ORX_CONFIG_DIR="$out/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/fly.script" "$dbgui" "$program" >"$log" 2>&1 &
pid=$!
dump_of() { await 300 test -s "$out/$1" || fail "the window core wrote no $1"; }
wait_for '"Source: ' || fail "no program view"
view=$(window "Source: .*" 60) || fail "no program view"
dump_of view.txt
eval "$(geometry_shell "$view")"
bar=$(sed -n 's/^  IToolBar id=2950 .*rect=(\([0-9]*\),\([0-9]*\)).*/\1 \2/p' "$out/view.txt")
[ -n "$bar" ] || fail "the view has no tool bar"
for id in $buttons; do
  set -- $(awk -v want="IToolBarButton id=$id " 'index($0, want) {
    match($0, /rect=\([0-9]+,[0-9]+\)-\([0-9]+,[0-9]+\)/); r = substr($0, RSTART + 6, RLENGTH - 7)
    gsub(/\)-\(/, ",", r); split(r, p, ","); print int((p[1] + p[3]) / 2), int((p[2] + p[4]) / 2) }' "$out/view.txt")
  [ $# = 2 ] || fail "the tool bar has no button $id"
  bx=$((X + ${bar% *} + $1)) by=$((Y + ${bar#* } + $2))
  xdotool mousemove "$bx" "$by"
  dump_of "fly$id.txt"
  fly=$(text_of $((30000 + id))) long=$(text_of $((45000 + id)))
  grep -qF "text=\"$fly\" visible=1" "$out/fly$id.txt" ||
    fail "button $id shows no fly-over text \"$fly\": $(grep IFlyText "$out/fly$id.txt")"
  grep -qF "IInfoArea id=" "$out/fly$id.txt" && grep "IInfoArea" "$out/fly$id.txt" | grep -qF "text=\"$long\"" ||
    fail "button $id shows no long help \"$long\": $(grep IInfoArea "$out/fly$id.txt")"
  # The fly-over text lies below the pointer, inside the view.
  set -- $(sed -n 's/^  IFlyText .*rect=(\([0-9]*\),\([0-9]*\))-(\([0-9]*\),\([0-9]*\)).*/\1 \2 \3 \4/p' "$out/fly$id.txt")
  [ $# = 4 ] && [ $((Y + $2)) -gt "$by" ] && [ $((X + $3)) -le $((X + WIDTH)) ] ||
    fail "the fly-over text of $id is not below the pointer: $*"
  [ "$id" = 2501 ] || [ "$id" = 2506 ] || [ "$id" = 2905 ] || continue
  still_shot "fly_$id"
done
dump_of session.txt

# The Options pull-down of the session window and its submenus.
session=$(window "Debug session control" 60) || fail "no session window"
eval "$(geometry_shell "$session")"
status_y=$(sed -n 's/^  SessionStatusLine .*rect=([0-9]*,\([0-9]*\)).*/\1/p' "$out/session.txt")
xdotool mousemove $((X + 300)) $((Y + status_y + 8)) click 1
await 50 has_focus "$session" || managed || true
sw=${screen%x*} sh=${screen#*x}
# Every open menu inside the screen; the newest beside the one before it,
# on the left when the right has no room for it.
check_menus() {
  menus >"$out/menus.txt"
  while read -r w h x y; do
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$sw" ] && [ $((y + h)) -le "$sh" ] ||
      fail "a menu of $1 lies outside the screen: ${w}x$h+$x+$y"
  done <"$out/menus.txt"
  # The newest and the menu it opened from: beside it, on the left when
  # the right has no room or when that menu opened on the left of its own.
  set -- "$1" $(head -3 "$out/menus.txt" | tr '\n' ' ')
  [ $# -ge 9 ] || fail "$1 did not open beside its menu: $(menus)"
  cw=$2 cx=$4 pw=$6 px=$8
  left=0
  [ $((px + pw + cw)) -gt "$sw" ] && left=1
  [ $# = 13 ] && [ $((px + pw)) -le $((${12} + 4)) ] && left=1
  if [ "$left" = 1 ]; then
    [ $((cx + cw)) -le $((px + 4)) ] || fail "$1 did not open on the left of its menu: $(menus)"
  else
    [ "$cx" -ge $((px + pw - 4)) ] || fail "$1 opened on the left with room on the right: $(menus)"
  fi
}
xdotool keydown alt key o keyup alt
await 50 menus_open 1 || fail "Alt+O opened no pull-down in the session window"
shot options
sub_i=0
for submenu in "Window options" "Debugger settings" "Profile"; do
  [ "$sub_i" = 0 ] || xdotool key Down
  xdotool key Right
  await 50 menus_open 2 || fail "Right opened no submenu $submenu: $(menus)"
  still_shot "submenu_$sub_i"
  check_menus "the submenu $submenu"
  if [ "$submenu" = "Debugger settings" ]; then
    # Program view..., Monitors..., Data language.
    xdotool key Down Down Right
    await 50 menus_open 3 || fail "Right opened no submenu Data language: $(menus)"
    still_shot "submenu_data_language"
    check_menus "the submenu Data language"
    xdotool key Escape
    await 50 menus_open 2 || fail "Escape left the submenu Data language open"
  fi
  xdotool key Escape
  await 50 menus_open 1 || fail "Escape left the submenu $submenu open: $(menus)"
  sub_i=$((sub_i + 1))
done
xdotool key Escape
await 50 no_menu || fail "Escape left the Options pull-down open"
xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down in the session window"
xdotool key x
program_ends "File > Exit"
echo "passed"
exit 0
