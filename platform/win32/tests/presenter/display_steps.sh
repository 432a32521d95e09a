# Steps of the display tests, sourced by their scripts: a virtual X display
# (the script runs itself again under xvfb-run), waits for windows and lines,
# the window tree and screenshots. The script sets out (the folder of the
# screenshots), log (the program's output) and pid (the program).

# Runs the calling script again on a virtual X display, once; its screen is
# $screen (WIDTHxHEIGHT, 1024x768 when unset).
on_xvfb() {
  [ -n "${ORX_ON_XVFB:-}" ] && return 0
  for tool in xvfb-run xdotool xwininfo import; do
    if ! command -v $tool >/dev/null 2>&1; then
      echo "missing $tool (Debian packages xvfb, xdotool, x11-utils, imagemagick)"
      exit 1
    fi
  done
  exec xvfb-run -a -s "-screen 0 ${screen:-1024x768}x24" env ORX_ON_XVFB=1 sh "$@"
}

fail() {
  echo "FAILED: $*"
  echo "--- program output:"
  cat "$log"
  xwininfo -root -tree >"$out/windows-at-failure.txt" 2>&1
  import -window root "$out/at-failure.png"
  kill "$pid" 2>/dev/null
  exit 1
}

# Waits up to five seconds for a line LINE in FILE (the log without one).
said() {
  n=0
  while ! grep -qx "$1" "${2:-$log}"; do
    n=$((n + 1))
    [ $n -gt 50 ] && return 1
    sleep 0.1
  done
}

# The id of the top-level window titled TITLE, waiting up to five seconds.
window() {
  timeout 5 xdotool search --sync --name "^$1\$" 2>/dev/null | head -1
}

# Whether the window tree lists a window titled TITLE.
listed() { xwininfo -root -tree | grep -q "\"$1\""; }

shot() { import -window root "$out/$1.png"; }

# A window's width or height.
width_of() { xwininfo -id "$1" | awk '/Width:/ {print $2}'; }
height_of() { xwininfo -id "$1" | awk '/Height:/ {print $2}'; }

# Waits up to TENTHS tenths of a second for the command that follows to
# succeed.
await() {
  tenths=$1
  shift
  n=0
  until "$@"; do
    n=$((n + 1))
    [ $n -gt "$tenths" ] && return 1
    sleep 0.1
  done
}

unlisted() { ! listed "$1"; }

# The "WIDTH HEIGHT X Y" of the first window whose line in the window tree
# matches PATTERN.
geometry_of() {
  xwininfo -root -tree 2>/dev/null | grep "$1" | head -1 |
    sed 's/.* \([0-9]*\)x\([0-9]*\)+\(-*[0-9]*\)+\(-*[0-9]*\) .*/\1 \2 \3 \4/'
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
