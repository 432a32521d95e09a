# Steps of the display tests of dbgui on a PL/I program of our own, sourced
# by their scripts after the shared display steps: the program built, its
# view found, and the keys a person gives it (the view's Go to line, Run to
# location, the dialog Monitor Expression). The script sets out, log and pid.

# Builds program u in the current folder from NAME.wca and NAME.pli, which
# MAKE (a road-test program's maker) writes with plisym's symbol tables: the
# back end compiles it and gcc links it with the i386 run time.
# build_pli_program NAME PLISYM WCASM BACKEND ABBR_TABLE I386_TREE RUNTIME_PROGRAMS MAKE
build_pli_program() {
  [ -e "$6/bin/orxws20.so" ] || fail "no i386 tree at $6 (./build.sh builds it)"
  /usr/bin/python3 -B "$8" "$2" "$7" . &&
    "$3" "$1.wca" u && "$4" -F u -S "$1.pli" -T S -I 0 -O u.o >backend.out 2>&1 &&
    gcc -m32 -c "$5" -o abbr.o &&
    gcc -m32 -g -no-pie -Wl,-z,noexecstack -o u u.o abbr.o -L"$6/lib" -lorxcgrt \
      "$6/bin/orxws20.so" "$6/bin/KBRWS20.so" -Wl,-rpath,"$6/bin" ||
    fail "the program did not build"
}

# The program view of source file FILE once it shows: view_id, and vx, vy
# its place on the screen.
find_view() {
  wait_for "\"Source: .*$1" || fail "no program view"
  sleep 0.5
  set -- "$1" $(geometry_of "\"Source: .*$1")
  vx=$4 vy=$5
  view_id=$(xdotool search --name "^Source: .*$1" | head -1)
}

# A click on the view's text, and the keys go there once the view has them
# (under a window manager once the manager has seen the click).
click_view() {
  xdotool mousemove $((vx + 400)) $((vy + 400)) click 1
  await 50 has_focus "$view_id" || fail "a click on the program view did not give it the keys"
}

# View's G runs "Go to line...": a dialog of its own over the view, which
# has the keys; LINE and Enter put the cursor there, and the view has the
# keys again.
go_to_line() {
  click_view
  xdotool keydown alt key v keyup alt
  await 50 menu_open || fail "Alt+V opened no pull-down"
  xdotool key g
  wait_for '"Go to line"' || fail "G opened no dialog Go to line"
  sleep 0.3
  xdotool type "$1"
  xdotool key Return
  await 50 unlisted "Go to line" || fail "Enter left the dialog Go to line open"
  click_view
}

# Run's L runs "Run to location", in the view that has the keys.
run_to_location() {
  await 50 has_focus "$view_id" || fail "the program view did not keep the keys"
  xdotool keydown alt key r keyup alt
  await 50 menu_open || fail "Alt+R opened no pull-down"
  xdotool key l
}

# Monitors' E: the dialog Monitor Expression, centred on the view, its field
# holding the last expression; a click in the field and the old text erased.
open_monitor_expression() {
  click_view
  xdotool keydown alt key m keyup alt
  await 50 menu_open || fail "Alt+M opened no pull-down"
  xdotool key e
  dialog=$(window "Monitor Expression") || fail "E opened no dialog Monitor Expression"
  xdotool mousemove $((vx + 446)) $((vy + 180)) click 1
  await 50 has_focus "$dialog" || fail "the dialog Monitor Expression did not take the keys"
  xdotool key End key --repeat 20 BackSpace
}

# Enter monitors what the dialog's field holds.
monitor_it() {
  xdotool key Return
  await 50 unlisted "Monitor Expression" || fail "Enter left the dialog Monitor Expression open"
}

# The dialog Monitor Expression with EXPRESSION typed, and Enter.
monitor_expression() {
  open_monitor_expression
  xdotool type "$1"
  monitor_it
}

# The dialog Go to line opened, which the input scripts take for the moment
# to dump the program monitor (to monitor.txt), and closed again.
dump_monitor() {
  click_view
  xdotool keydown alt key v keyup alt
  await 50 menu_open || fail "Alt+V opened no pull-down"
  xdotool key g
  await 200 test -s "$out/monitor.txt" || fail "the window core wrote no dump of the monitor"
  xdotool key Escape
  await 50 unlisted "Go to line" || fail "Escape left the dialog Go to line open"
}
