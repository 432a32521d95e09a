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
