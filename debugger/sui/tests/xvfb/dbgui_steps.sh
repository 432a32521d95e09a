# Steps of the display tests of dbgui, sourced by their scripts after the
# shared display steps: what the window core dumped of dbgui's windows (the
# files below $out), the boxes it must not show, and where the keys go.

# Waits for the window core's dump NAME.
dump_of() { await 300 test -s "$out/$1" || fail "the window core wrote no $1"; }
# The execution line and the info area's text of a dump.
execution_of() { sed -n 's/.*item "execution line \([0-9]*\)".*/\1/p' "$out/$1" | head -1; }
info_of() { sed -n 's/^  IInfoArea .* text="\([^"]*\)".*/\1/p' "$out/$1" | head -1; }
# No box asks anything at the step WHAT.
no_box() {
  for asking in "Debug engine" "Warning" "Exception" "Information"; do
    ! listed "$asking" || fail "a box \"$asking\" at $1"
  done
}
# The keys go where the person looks: to window ID (described as WHAT) once
# it is still.
keys_to() {
  await 100 keys_still || true
  [ "$(keys_window)" = "$(printf '0x%x' "$1")" ] ||
    fail "the keys are with \"$(xdotool getwindowname "$(keys_window)" 2>/dev/null)\", not $2"
}
# The input script's steps that set a line breakpoint on line LINE of the
# program view once the session is ready (Go to line, then the toggle), and
# dump the view to breakpoint.txt.
breakpoint_steps() {
  cat <<STEPS
wait "Debug session control"/"Ready" 120
wait "Source*" 120
command "Source*" 2203
wait "Go to line"
click "Go to line"/#16417
type $1
click "Go to line"/#16010
gone "Go to line"
command "Source*" 2307
wait "Debug session control"/"Ready"
dump "Source*" breakpoint.txt
STEPS
}

# Alt and the bar item's letter, then the item's letter, in the program view.
keys() {
  xdotool keydown alt key "$1" keyup alt
  await 50 menu_open || fail "Alt+$1 opened no pull-down"
  xdotool key "$2"
}
# A click on the program view's status line, which leaves its cursor alone;
# view_title, when set, narrows the view's title after "Source: ".
in_view() {
  set -- $(geometry_of "\"Source: .*${view_title:-}")
  xdotool mousemove $(($3 + $1 / 2)) $(($4 + $2 - 8)) click 1
}
