# Steps on the consoles an action opens, for the project window's display
# roads; sourced after display_steps.sh.

# The text of the console titled TITLE (the latest one), as a person selects it.
console() {
  _console=$(xdotool search --name "^$1\$" 2>/dev/null | tail -1)
  [ -n "$_console" ] && console_text "$_console" | tr -d '\r' | sed 's/ *$//'
}
# Whether that console shows the line LINE.
shows() { console "$1" | grep -qxF "$2"; }
# The end of the program in the console titled TITLE, with return code CODE.
ended() { shows "$1" "The program ended with return code $2. Press a key to close."; }
# Closes the console titled TITLE as a person does: a key pressed in it
# (bare), the window manager's close (under openbox).
dismiss() {
  _console=$(xdotool search --name "^$1\$" | tail -1)
  if managed; then
    wmctrl -i -c "$_console"
  else
    xdotool windowfocus --sync "$_console" key space
  fi
  await 50 unlisted "$1" || fail "the console $1 stayed after it was dismissed"
}
# Shift+click on the first line of the console titled TITLE that holds TEXT,
# as a person chooses a compiler's message to go to its line. The console
# has 24 rows of 80 columns below a border of two pixels; a line longer
# than a row takes the rows it wraps onto (its text selected is one line).
choose_line() {
  _console=$(xdotool search --name "^$1\$" | tail -1)
  # Kept beside the screenshots, for a click that misses.
  console "$1" >"$out/chosen-console.txt"
  # The selection may hold rows that scrolled off the top (the text ends at
  # the screen's last row, the cursor's): those are not on the screen.
  _row=$(python3 -c '
import sys
lines = sys.stdin.read().split("\n")
rows = [max(1, -(-len(line) // 80)) for line in lines]
above = max(0, sum(rows) - 24)
for at, line in enumerate(lines):
    if sys.argv[1] in line:
        row = sum(rows[:at]) - above
        if row >= 0:
            print(row)
        break
' "$2" <"$out/chosen-console.txt")
  [ -n "$_row" ] || return 1
  eval "$(xwininfo -id "$_console" | awk '/Absolute upper-left X:/ {print "_cx=" $4}
    /Absolute upper-left Y:/ {print "_cy=" $4} /Height:/ {print "_ch=" $2}')"
  _rowh=$(((_ch - 4) / 24))
  xdotool mousemove $((_cx + 12)) $((_cy + 2 + _row * _rowh + _rowh / 2)) \
    keydown shift click 1 keyup shift
}
