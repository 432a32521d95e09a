# Steps of the display tests, sourced by their scripts: a virtual X display
# (the script runs itself again on a display of its own), bare or with a window
# manager, waits for windows and lines, the window tree and screenshots. The
# script sets out (the folder of the screenshots), log (the program's output)
# and pid (the program).

# The shell tests' own helpers, found from the calling script's folder up.
orx_testsupport=$(cd "$(dirname "$0")" && pwd)
while [ ! -f "$orx_testsupport/platform/testsupport/run_folder.sh" ] && [ "$orx_testsupport" != / ]; do
  orx_testsupport=$(dirname "$orx_testsupport")
done
orx_testsupport=$orx_testsupport/platform/testsupport
. "$orx_testsupport/run_folder.sh"

# Runs the calling script again on a virtual X display of its own, once; its
# screen is $screen (WIDTHxHEIGHT, 1024x768 when unset). With
# ORX_WINDOW_MANAGER=openbox the display has a window manager (started by
# start_window_manager). On every way out of the script, what it started ends
# (end_started) before its display does.
on_xvfb() {
  if [ -n "${ORX_ON_XVFB:-}" ]; then
    end_started_on_exit
    start_window_manager
    return 0
  fi
  for tool in Xvfb xdotool xwininfo xprop import wmctrl; do
    if ! command -v $tool >/dev/null 2>&1; then
      echo "missing $tool (Debian packages xvfb, xdotool, x11-utils, imagemagick, wmctrl)"
      exit 1
    fi
  done
  exec sh "$orx_testsupport/xvfb_display.sh" -screen "${screen:-1024x768}x24" \
    env ORX_ON_XVFB=1 sh "$@"
}

# Makes the run's own folder of screenshots inside the test's folder OUT and
# sets out to it (run_folder.sh): the folder of the latest passing run is
# OUT/last.
own_out_folder() {
  run_folder "$out"
  out=$run_dir
  # What the script started ends before the run's folder is put in place.
  trap '_own_status=$?; end_started; run_folder_end $_own_status' EXIT
}

# The processes started by process PID, and theirs, each after its parent.
descendants() {
  for _child in $(ps -o pid= --ppid "$1"); do
    echo "$_child"
    descendants "$_child"
  done
}

# Ends what this script started and left running (the program, one started
# in a subshell, what the program started, the window manager): asked to end
# first, killed after three seconds. A test ends what it started, whatever
# way it ends, or a program outlives its display.
end_started() {
  _started=$(descendants $$)
  [ -n "$_started" ] || return 0
  kill $_started 2>/dev/null
  _n=0
  while [ $_n -lt 30 ] && ps -o stat= -p "$(echo $_started | tr ' ' ,)" | grep -qv '^Z'; do
    sleep 0.1
    _n=$((_n + 1))
  done
  kill -9 $_started 2>/dev/null
  return 0
}

# end_started on the script's exit, an ended test's too (a signal). A
# script's own EXIT trap calls end_started as well.
end_started_on_exit() {
  trap end_started EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# Whether the display has a window manager.
managed() { [ "${ORX_WINDOW_MANAGER:-}" = openbox ]; }

# Starts openbox when the test runs under a window manager and waits until
# it manages the screen; it ends with the display.
start_window_manager() {
  managed || return 0
  command -v openbox >/dev/null 2>&1 || {
    echo "missing openbox (Debian package openbox)"
    exit 1
  }
  # A busy machine may take a while; one that ended at its start (its
  # display not ready yet) is started again.
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  n=0
  until wmctrl -m >/dev/null 2>&1; do
    n=$((n + 1))
    [ $n -gt 300 ] && {
      echo "FAILED: openbox did not start"
      exit 1
    }
    if ! kill -0 "$wm" 2>/dev/null; then
      openbox --sm-disable >/dev/null 2>&1 &
      wm=$!
    fi
    sleep 0.1
  done
}

fail() {
  echo "FAILED: $*"
  echo "--- program output:"
  cat "$log"
  xwininfo -root -tree >"$out/windows-at-failure.txt" 2>&1
  import -window root "$out/at-failure.png"
  echo "--- windows at the failure:"
  grep '"' "$out/windows-at-failure.txt" | head -40
  # Where the program's threads were: a run elsewhere keeps no files.
  if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null && command -v gdb >/dev/null 2>&1; then
    timeout 60 gdb -p "$pid" -batch -ex 'thread apply all bt 16' \
      >"$out/stacks-at-failure.txt" 2>&1
    echo "--- the program's threads at the failure:"
    grep -E '^(Thread |#)' "$out/stacks-at-failure.txt" | head -150
  fi
  kill "$pid" 2>/dev/null
  exit 1
}

# Waits for a line LINE in FILE (the log without one), as await does.
said() { await 50 grep -qx "$1" "${2:-$log}"; }

# The id of the top-level window titled TITLE, waiting up to SECONDS (five), and
# never less than await does.
window() {
  # Asked again until found: one search ends with an X error when a window it
  # looks at goes meanwhile (a splash window, a manager's frame).
  _window_tries=$(patience $((${2:-5} * 10)))
  while [ "$_window_tries" -gt 0 ]; do
    _window_id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$_window_id" ] && echo "$_window_id" && return 0
    _window_tries=$((_window_tries - 1))
    sleep 0.1
  done
  return 1
}

# Waits up to a minute for a line of the window tree matching PATTERN.
wait_for() {
  i=0
  while ! xwininfo -root -tree 2>/dev/null | grep -q "$1"; do
    i=$((i + 1))
    [ $i -gt 300 ] && return 1
    sleep 0.2
  done
}

# Whether the window tree lists a window titled TITLE.
listed() { xwininfo -root -tree | grep -q "\"$1\""; }

shot() { import -window root "$out/$1.png"; }
# The screen's picture NAME once it is drawn whole: two looks in a row
# alike but for a caret (the last one taken when it never comes to rest).
screen_still() {
  import -window root "$1.a.png" && import -window root "$1" && same_but_caret "$1.a.png" "$1"
}
still_shot() {
  await 50 screen_still "$out/$1.png" || true
  rm -f "$out/$1.png.a.png"
}

# The "LEFT TOP RIGHT BOTTOM" of the program's own frame that screen window
# ID leaves out (under a window manager, which draws its own): 0 0 0 0 for
# none.
own_frame() {
  frame=$(xprop -id "$1" _ORX_OWN_FRAME 2>/dev/null | sed -n 's/.* = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p')
  echo "${frame:-0 0 0 0}"
}

# Writes to OUT the part of PICTURE (of the program's whole window) that
# screen window ID shows: all of it, or its inside without its own frame.
shown_part() {
  set -- "$1" "$2" "$3" $(own_frame "$2")
  convert "$1" -crop "$(width_of "$2")x$(height_of "$2")+$4+$5" +repage "$3"
}

# X=, Y=, WIDTH= and HEIGHT= of window ID on the screen, for eval (xdotool's
# getwindowgeometry answers the place within a window manager's frame): the
# program's window, with the frame of its own that the screen leaves out.
geometry_shell() {
  set -- "$1" $(own_frame "$1")
  xwininfo -id "$1" | awk -v l="$2" -v t="$3" -v r="$4" -v b="$5" '
    /Absolute upper-left X:/ {print "X=" $4 - l} /Absolute upper-left Y:/ {print "Y=" $4 - t}
    /Width:/ {print "WIDTH=" $2 + l + r} /Height:/ {print "HEIGHT=" $2 + t + b}'
}

# The pixels of the program's own active title bar (navy) in the band where
# it lies at the top of screen window ID.
caption_pixels() {
  import -window "$1" "$out/caption-band.png"
  convert "$out/caption-band.png" -crop "$(width_of "$1")x14+0+5" +repage txt:- |
    grep -ci '#000080'
}

# The program's top-level windows whose own title bar looks active (navy),
# one id a line.
active_titles() {
  for _title_id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "[^"]*": .*/\1/p'); do
    xwininfo -id "$_title_id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    _title_pixels=$(caption_pixels "$_title_id" 2>/dev/null)
    [ "${_title_pixels:-0}" -gt 100 ] && echo "$_title_id"
  done
  return 0
}
# Whether one title bar looks active, that of the window with the keys.
one_active_title() {
  _titles=$(active_titles)
  [ "$(echo "$_titles" | grep -c .)" = 1 ] && [ "$(printf '0x%x' "$_titles")" = "$(keys_window)" ]
}
# On a bare display one title bar looks active, that of the window with the
# keys, once the windows are drawn (WHEN says at which step, in messages); a
# window manager draws its own.
check_one_active_title() {
  managed && return 0
  await 50 one_active_title && return 0
  _titles=$(active_titles)
  fail "the title bars that look active $1: $(for _t in $_titles; do printf '"%s" ' "$(xdotool getwindowname "$_t")"; done)(the keys are with \"$(xdotool getwindowname "$(keys_window)" 2>/dev/null)\")"
}

# Window ID (NAME in messages), active, shows one title bar: its own on a
# bare display, the window manager's alone under one (its own frame left
# out of the screen window).
check_one_title_bar() {
  frame=$(own_frame "$1")
  pixels=$(caption_pixels "$1")
  if managed; then
    [ "$frame" != "0 0 0 0" ] || fail "$2 shows its own frame under the window manager"
    [ "$pixels" -lt 10 ] || fail "$2 draws its own title bar under the window manager"
  else
    [ "$frame" = "0 0 0 0" ] || fail "$2 leaves out its own frame $frame without a window manager"
    [ "$pixels" -gt 100 ] || fail "$2 shows no title bar of its own without a window manager"
  fi
}

# A window's width or height.
width_of() { xwininfo -id "$1" | awk '/Width:/ {print $2}'; }
height_of() { xwininfo -id "$1" | awk '/Height:/ {print $2}'; }

# TENTHS, or the tenths of a second in a minute when that is longer: a loaded
# machine may take long to answer, and a wait for a state ends when the state
# is there.
patience() { [ "$1" -gt 600 ] && echo "$1" || echo 600; }

# Waits up to TENTHS tenths of a second (see patience) for the command that
# follows to succeed.
await() {
  tenths=$(patience "$1")
  shift
  n=0
  until "$@"; do
    n=$((n + 1))
    [ $n -gt "$tenths" ] && return 1
    sleep 0.1
  done
}

# Whether window ID (a number, as xdotool gives it) has the keyboard's focus:
# the window a person's keys go to.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]; }

unlisted() { ! listed "$1"; }

# The screen window that has the keys (0x...): the window manager's active
# window under one, the display's focus without one.
keys_window() {
  if managed; then
    xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'
  else
    printf '0x%x\n' "$(xdotool getwindowfocus 2>/dev/null || echo 0)"
  fi
}
# Whether a window has the keys and keeps them over ten looks in a row: the
# window manager and the program have done handing them on (a person's
# next key goes there).
keys_still() {
  _keys_first=$(keys_window)
  case "$_keys_first" in '' | 0x0 | 0x1) return 1 ;; esac
  for _keys_look in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.1
    [ "$(keys_window)" = "$_keys_first" ] || return 1
  done
}

# The "WIDTH HEIGHT X Y" of the first window whose line in the window tree
# matches PATTERN, X and Y on the screen (a window manager's frame may hold
# the window), with the frame of its own that the screen leaves out.
geometry_of() {
  line=$(xwininfo -root -tree 2>/dev/null | grep "$1" | head -1)
  [ -n "$line" ] || return 0
  set -- $(echo "$line" |
    sed 's/.* \([0-9]*\)x\([0-9]*\)+-*[0-9]*+-*[0-9]* *+\(-*[0-9]*\)+\(-*[0-9]*\).*/\1 \2 \3 \4/') \
    $(own_frame "$(echo "$line" | awk '{print $1}')")
  echo "$(($1 + $5 + $7)) $(($2 + $6 + $8)) $(($3 - $5)) $(($4 - $6))"
}
# Whether that window is WIDTH HEIGHT X Y: is_at PATTERN WIDTH HEIGHT X Y.
is_at() {
  pattern=$1
  shift
  [ "$(geometry_of "$pattern")" = "$*" ]
}

# The place "X Y" of the open pull-down menu, a top-level window without a
# title of its own (Qt names it after the program); empty when none is open.
menu_place() {
  set -- $(geometry_of '^ *0x[0-9a-f]* "orx": ("orx" "orx") ')
  [ $# -eq 4 ] && echo "$3 $4"
}
menu_open() { [ -n "$(menu_place)" ]; }
no_menu() { [ -z "$(menu_place)" ]; }
# The open menus and submenus (shown top-level windows without a title,
# named after the program), "WIDTH HEIGHT X Y" a line, the topmost (the
# newest) first; menus_open N: whether N are open.
menus() {
  for _menu in $(xwininfo -root -children 2>/dev/null |
    sed -n 's/^ *\(0x[0-9a-f]*\) "orx": ("orx" "orx") .*/\1/p'); do
    xwininfo -id "$_menu" 2>/dev/null | awk '
      /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
      /Width:/ { w = $2 } /Height:/ { h = $2 } /Map State: IsViewable/ { shown = 1 }
      END { if (shown) print w, h, x, y }'
  done
}
menus_open() { [ "$(menus | wc -l)" = "$1" ]; }

# The mapped top-level windows that show no title of their own, "ID NAME" a
# line: one with no name, or with the one Qt gives a window whose program
# gave it none (the program's, "orx"); under a window manager, a frame that
# holds only such. A pull-down or a pop-up is one too: none is to be open.
untitled_windows() {
  for _id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    xwininfo -id "$_id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    _titles=$(xwininfo -id "$_id" -tree 2>/dev/null |
      sed -n -e 's/^xwininfo: Window id: 0x[0-9a-f]* "\(.*\)"$/\1/p' \
        -e 's/^ *0x[0-9a-f]* "\([^"]*\)": .*/\1/p' | grep -v '^orx$')
    [ -n "$_titles" ] || echo "$_id $(xwininfo -id "$_id" 2>/dev/null | sed -n 's/^xwininfo: Window id: 0x[0-9a-f]* //p')"
  done
}

# Whether images A and B differ at most in one column of pixels: the place of
# a focused entry field's caret, which blinks.
same_but_caret() {
  box=$(convert "$1" "$2" -compose difference -composite -threshold 0 -format '%@' info: 2>/dev/null)
  case "$box" in
  0x0+* | 1x*) return 0 ;;
  *) return 1 ;;
  esac
}

# Whether the program has ended.
ended() { ! kill -0 "$pid" 2>/dev/null; }

# A drag with the left button from X, Y to X2, Y2 in three steps.
drag() {
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.2
  xdotool mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2))
  sleep 0.2
  xdotool mousemove "$3" "$4"
  sleep 0.2
  xdotool mouseup 1
}

# ---- The window manager's view of the windows ----

# The id (0x...) of the open pull-down menu, empty when none is open.
menu_id() {
  xwininfo -root -tree | grep '^ *0x[0-9a-f]* "orx": ("orx" "orx") ' | head -1 | awk '{print $1}'
}
# Whether window ID is override-redirect: the window manager neither
# decorates nor places it.
override_redirect() { xwininfo -id "$1" | grep -q "Override Redirect State: yes"; }
# The window (0x...) that ID is transient for, empty when none.
transient_for() {
  xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'
}
# Whether ID is transient for OWNER (either id in decimal or hexadecimal).
is_transient_for() { [ "$(printf '0x%x' "$(transient_for "$1")")" = "$(printf '0x%x' "$2")" ]; }
# Whether ID is a dialog to the window manager: of type
# _NET_WM_WINDOW_TYPE_DIALOG, transient, and with Motif hints that give it
# functions and decorations without minimise and maximise. Says what is
# amiss when it is not.
is_plain_dialog() {
  xprop -id "$1" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_DIALOG' ||
    { echo "not of type dialog: $(xprop -id "$1" _NET_WM_WINDOW_TYPE)"; return 1; }
  [ -n "$(transient_for "$1")" ] || { echo "transient for no window"; return 1; }
  _hints=$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.* = //p' | tr -d ' ')
  _flags=$(echo "$_hints" | cut -d, -f1) _functions=$(echo "$_hints" | cut -d, -f2)
  _decorations=$(echo "$_hints" | cut -d, -f3)
  [ -n "$_hints" ] && [ $((_flags & 3)) = 3 ] && [ $((_functions & 0x19)) = 0 ] &&
    [ $((_decorations & 0x61)) = 0 ] ||
    { echo "Motif hints $_hints offer minimise or maximise"; return 1; }
  return 0
}
# Whether ID is minimised (iconic).
iconic() { xprop -id "$1" WM_STATE | grep -q "window state: Iconic"; }

# The open pull-down is a pop-up the window manager leaves alone.
check_menu_is_popup() {
  m=$(menu_id)
  [ -n "$m" ] || fail "no pull-down open"
  override_redirect "$m" || fail "the pull-down $m is not override-redirect"
}

# Closes window ID with the window manager's close (wmctrl -c asks the window,
# as its close button does).
wm_close() { wmctrl -i -c "$(printf '0x%x' "$1")"; }

# The program's exit status once it ended (as await waits); fails when it is
# still running then.
program_ends() {
  await 50 ended || fail "the program did not end after $1"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "the program ended with $status after $1"
}

# A resize of window ID (xdotool windowsize) by 80, 60: the window follows
# and lays out its client again, so that its bottom right corner (the frame,
# its sizing border and what the client keeps there) shows as it did before,
# at the new size. Screenshots NAME-before.png and NAME-after.png.
check_relayout() {
  id=$1 name=$2
  w=$(width_of "$id") h=$(height_of "$id")
  import -window "$id" "$out/$name-before.png"
  xdotool windowsize "$id" $((w + 80)) $((h + 60))
  await 50 sh -c "[ \"\$(xwininfo -id $id | awk '/Width:/ {print \$2}')\" = $((w + 80)) ]" ||
    fail "xdotool windowsize left $name at width $(width_of "$id")"
  convert "$out/$name-before.png" -gravity SouthEast -crop 24x24+0+0 +repage \
    "$out/$name-corner-before.png"
  # Laid out and drawn again at the new size: a loaded machine may take a while.
  await 50 relaid_out "$id" "$name" ||
    fail "$name was not laid out again at its new size: its corner differs (see $name-after.png)"
  shot "$name-after-screen"
}
# Whether window ID shows at its new size the corner it showed before (check_relayout).
relaid_out() {
  import -window "$1" "$out/$2-after.png" 2>/dev/null || return 1
  set -- "$1" "$2" $(identify -format '%w %h' "$out/$2-after.png")
  [ "$3 $4" = "$((w + 80)) $((h + 60))" ] || return 1
  convert "$out/$2-after.png" -gravity SouthEast -crop 24x24+0+0 +repage \
    "$out/$2-corner-after.png"
  [ "$(compare -metric AE "$out/$2-corner-before.png" "$out/$2-corner-after.png" null: 2>&1)" = 0 ]
}

# Whether top-level window ID is the topmost one shown at the point X, Y of
# the screen (xwininfo lists the root's children from the top down).
topmost_at() {
  xwininfo -root -children 2>/dev/null | python3 -c '
import re, subprocess, sys
wanted, x, y = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
found = re.findall(r"^\s+(0x[0-9a-f]+) .* (\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s", sys.stdin.read(), re.M)
for window, w, h, left, top in found:
    left, top, w, h = int(left), int(top), int(w), int(h)
    if not (left <= x < left + w and top <= y < top + h):
        continue
    state = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    if "IsViewable" not in state:
        continue
    sys.exit(0 if int(window, 16) == wanted else 1)
sys.exit(1)
' "$(($1))" "$2" "$3"
}

# The text that terminal window ID shows, as a person takes it: the mouse
# dragged from its top left corner to its bottom right one selects it all,
# and the selection is read (xclip). Empty when the window is gone. The drag
# starts and ends inside the first and the last row: on the border above
# the text the terminal would take the rows scrolled out above it too.
# Empty too while the window is not on the screen at its size yet (a new
# terminal is first a pixel wide): a drag there would start on whatever lies
# below.
console_text() {
  _place=$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X:/ {x = $4}
    /Absolute upper-left Y:/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2}
    /Map State: IsViewable/ {shown = 1}
    END {if (shown && w > 16 && h > 24 && x >= 0 && y >= 0) print x + 2, y + 8, x + w - 3, y + h - 8}')
  [ -n "$_place" ] || return 0
  # On top first, as a person brings it there, so that no other window
  # takes the drag (without a window manager the raise is done before the
  # next client's events).
  if managed; then
    xdotool windowactivate --sync "$1" 2>/dev/null
  else
    xdotool windowraise "$1" 2>/dev/null
  fi
  _console_id=$1
  set -- $_place
  # The press lands on the console, not on a window that came over it
  # meanwhile (a press on another window's frame would move or size it).
  xdotool mousemove "$1" "$2"
  _raises=0
  until managed || topmost_at "$_console_id" "$1" "$2" || [ $_raises -gt 50 ]; do
    _raises=$((_raises + 1))
    xdotool windowraise "$_console_id" 2>/dev/null
    sleep 0.1
  done
  # The button goes up whatever became of the move: one left down drags
  # whatever the pointer meets next.
  xdotool mousedown 1 mousemove "$3" "$4"
  xdotool mouseup 1
  xclip -o -selection primary 2>/dev/null
}

# A person's keys in dialog TITLE (a window of its own, shown): Tab moves the
# focus (the dialog's image changes) and Shift+Tab moves it back (the image
# as before, but for a caret), and the dialog stays; then KEY (Escape or
# Return) ends it. Screenshots NAME-1/-2/-3 go to OUT. The dialog's image
# is taken alone, and each key waits for the state the one before left.
# With a fourth argument "notab" (a window with no controls to go between),
# only KEY is pressed; KEY "none" leaves the dialog open, its focus back
# where it was.
check_dialog_keys() {
  _title=$1 _name=$2 _key=$3
  _dialog=$(window "$_title") || true
  [ -n "$_dialog" ] || fail "no dialog \"$_title\""
  managed || xdotool windowfocus --sync "$_dialog"
  await 50 has_focus "$_dialog" || fail "the dialog \"$_title\" has not the focus"
  # Drawn and still: two images alike.
  await 50 dialog_still "$_dialog" "$out/$_name-1.png" || fail "\"$_title\" is never still"
  if [ "${4:-}" = notab ]; then
    xdotool key "$_key"
    await 50 unlisted "$_title" || fail "$_key did not end \"$_title\""
    return 0
  fi
  xdotool key Tab
  await 50 dialog_changed "$_dialog" "$out/$_name-1.png" "$out/$_name-2.png" ||
    fail "Tab moved no focus in \"$_title\""
  xdotool key shift+Tab
  await 50 dialog_alike "$_dialog" "$out/$_name-1.png" "$out/$_name-3.png" ||
    fail "Shift+Tab did not bring the focus back in \"$_title\""
  listed "$_title" || fail "Tab and Shift+Tab ended \"$_title\""
  [ "$_key" = none ] && return 0
  xdotool key "$_key"
  await 50 unlisted "$_title" || fail "$_key did not end \"$_title\""
}
dialog_still() {
  import -window "$1" "$2.a.png" 2>/dev/null && import -window "$1" "$2" 2>/dev/null &&
    same_but_caret "$2.a.png" "$2" && rm -f "$2.a.png"
}
dialog_changed() { import -window "$1" "$3" 2>/dev/null && ! same_but_caret "$2" "$3"; }
dialog_alike() { import -window "$1" "$3" 2>/dev/null && same_but_caret "$2" "$3"; }
