#!/bin/sh
# Programs started with a console of their own on a virtual X display: a
# terminal window (xterm) titled as asked shows the program's output and
# takes its input, the program gets its arguments word for word, its folder
# and its environment, and its exit code, its end and TerminateProcess are
# its own; after the program's end the window stays with a line telling its
# return code until a key is pressed in it; closing the window while the
# program runs hangs the program up; without a title the window has the
# program's name; a program that ended with 0 leaving nothing on the main
# screen (its text drawn on the alternate screen) takes its window with it;
# a hidden console shows no window and its output nowhere; a window program gets no console; in a console whose lines a
# person chooses, Shift+drag selects and Shift+click chooses the line. The consoles' contents are
# recorded by xterm's own logging (set through its resources).
# Usage: console_on_display.sh CONSOLE_DRIVER OUTDIR
set -u
driver=$1
out=$2
. "$(dirname "$0")/display_steps.sh"
on_xvfb "$0" "$@"
command -v xterm >/dev/null 2>&1 || {
  echo "missing xterm (Debian package xterm)"
  exit 1
}

own_out_folder
mkdir -p "$out/work dir"
console=$out/console.log
printf 'XTerm*logging: true\nXTerm*logFile: %s\n' "$console" >"$out/xterm-resources"
export XENVIRONMENT="$out/xterm-resources"
log=$out/driver.log
pid=

# The console's record without the terminal's carriage returns.
record() { tr -d '\r' <"$console" 2>/dev/null; }
recorded() { record | grep -qxF "$1"; }
# Starts the driver with the rest of the arguments, taking commands from
# the descriptor 3 the test writes.
start() {
  rm -f "$out/commands"
  mkfifo "$out/commands"
  "$driver" "$@" <"$out/commands" >"$log" 2>&1 &
  pid=$!
  exec 3>"$out/commands"
  said started || fail "the driver did not start the program"
}
finish() {
  echo "$1" >&3
  exec 3>&-
  await 100 ended || fail "the driver did not end after $1"
  wait "$pid"
}

# 1. A console titled as asked: output, input, words, folder, environment
# and the exit code.
start show "Console Check" "$out/work dir" sh -c \
  'printf "<%s>\n" "$@"; echo "dir $(pwd)"; echo "block $ORX_CONSOLE_CHECK"; echo "term $TERM"
   read line; echo "read $line"; exit 3' \
  sh 'two words' 'it'"'"'s "quoted"' '$HOME' ''
win=$(window "Console Check")
[ -n "$win" ] || fail "no console window titled Console Check"
await 50 recorded "term xterm" || fail "the console shows no output of the program"
shot 01-console-shows-output
xdotool windowfocus --sync "$win" type "typed text"
await 50 sh -c "tr -d '\r' <'$console' | grep -q '^typed text'" || fail "the console does not echo what was typed"
shot 02-console-typed-into
xdotool key Return
await 50 recorded "read typed text" || fail "the program did not read what was typed in its console"
# The driver, which watches the console, lives on until its next command.
echo wait >&3
said "exit 3" || fail "the driver did not get the program's exit code 3"
await 50 recorded "The program ended with return code 3. Press a key to close." ||
  fail "the console does not tell the program's end"
listed "Console Check" || fail "the console went with its program"
shot 02b-console-ended
xdotool windowfocus --sync "$win" key x
await 50 unlisted "Console Check" || fail "a key left the ended program's console"
exec 3>&-
await 100 ended || fail "the driver did not end"
wait "$pid"
for line in "<two words>" "<it's \"quoted\">" "<\$HOME>" "<>" "dir $out/work dir" \
  "block from the block"; do
  recorded "$line" || fail "the console does not show '$line'"
done
grep -q "two words" "$log" && fail "the program's output came out with the driver's"

# 2. No title: the window has the program's name; TerminateProcess ends the
# program, and its window goes.
start show - "$out" sh -c 'echo waiting; exec sleep 60'
win=$(window sh)
[ -n "$win" ] || fail "no console window titled sh"
await 50 recorded "waiting" || fail "the untitled console shows no output"
shot 03-untitled-console
echo "terminate 7" >&3
said "exit 7" || fail "TerminateProcess did not give the exit code 7"
await 50 recorded "The program ended with return code 7. Press a key to close." ||
  fail "the console does not tell the terminated program's end"
xdotool windowfocus --sync "$win" key Return
await 50 unlisted sh || fail "a key left the terminated program's console"
exec 3>&-
await 100 ended || fail "the driver did not end"
wait "$pid"

# 2b. The window closed while its program runs: the program is hung up.
# Without the logging (a logging xterm takes no close from the window
# manager), its text read as a person selects it.
unset XENVIRONMENT
start show "Close Check" "$out" sh -c 'echo waiting; exec sleep 60'
export XENVIRONMENT="$out/xterm-resources"
win=$(window "Close Check")
[ -n "$win" ] || fail "no console window titled Close Check"
shows_waiting() { console_text "$win" | tr -d '\r' | grep -qx waiting; }
await 50 shows_waiting || fail "the console shows no output"
# The window manager's close (asked again until the manager has taken the
# new window); bare, the window's client killed.
close_check() {
  wmctrl -c "Close Check"
  sleep 0.2
  unlisted "Close Check"
}
if managed; then
  await 50 close_check || fail "the console stayed after the window manager's close"
else
  xdotool windowkill "$win"
  await 50 unlisted "Close Check" || fail "the console stayed after it was closed"
fi
finish wait
grep -qx "exit 129" "$log" || fail "closing the console did not hang its program up: $(cat "$log")"

# 2c. A console whose lines a person chooses (ORX_CONSOLE_LINE_PROGRAM): a
# Shift+drag selects as a drag does, the selection ending with the release
# (the text is the primary selection then); a Shift+click on a line runs the
# program with the line.
printf '#!/bin/sh\necho "$*" >>"%s/chosen"\n' "$out" >"$out/choose"
chmod +x "$out/choose"
unset XENVIRONMENT
export ORX_CONSOLE_LINE_PROGRAM="$out/choose"
start show "Line Check" "$out" sh -c 'echo "main.c:4:3: error: x"; exec sleep 60'
unset ORX_CONSOLE_LINE_PROGRAM
export XENVIRONMENT="$out/xterm-resources"
win=$(window "Line Check")
[ -n "$win" ] || fail "no console window titled Line Check"
shows_message() { console_text "$win" | tr -d '\r' | grep -qx "main.c:4:3: error: x"; }
await 50 shows_message || fail "the console shows no output"
echo none | xclip -selection primary
await 50 sh -c '[ "$(xclip -o -selection primary)" = none ]' || fail "the selection was not set"
set -- $(xwininfo -id "$win" | awk '/Absolute upper-left X:/ {x = $4}
  /Absolute upper-left Y:/ {y = $4} /Width:/ {w = $2} END {print x + 2, y + 2, x + w - 3, y + 8}')
xdotool mousemove "$1" "$2" keydown shift mousedown 1 mousemove "$3" "$4" mouseup 1 keyup shift
shift_selected() { xclip -o -selection primary 2>/dev/null | tr -d '\r' | grep -q "^main.c:4:3"; }
await 50 shift_selected ||
  fail "a Shift+drag in the console did not end its selection: $(xclip -o -selection primary)"
shot 02c-shift-drag-selected
rm -f "$out/chosen"
xdotool mousemove "$1" "$2" keydown shift click 1 keyup shift
await 50 grep -qx "main.c:4:3: error: x" "$out/chosen" ||
  fail "a Shift+click on the line did not run the line program with it"
finish "terminate 0"

# 2d. A program that ended with 0 and wrote nothing on the main screen (a
# full-screen one draws on the alternate screen and leaves it) takes its
# window with it; one that wrote there, ended otherwise, or left the
# alternate screen shown keeps its window with the line telling its end.
# Each program waits for its file go-TITLE, so that its window is seen first.
unset XENVIRONMENT
for check in "Blank Check|0|gone|" \
  "Alternate Check|0|gone|\033[?1049hfull screen\033[2J\033[Hstill full\033[?1049l" \
  "Main Check|0|kept|kept\r\n\033[?1049hfull screen\033[?1049l" \
  "Blanks Check|0|kept|\033[7m   \033[m" \
  "Failed Check|1|kept|\033[?1049hfull screen\033[?1049l" \
  "Still Check|0|kept|\033[?1049hstill full"; do
  IFS='|' read -r title code way bytes <<EOF
$check
EOF
  rm -f "$out/go-$title"
  start show "$title" "$out" sh -c 'printf "$1"; while [ ! -e "$2" ]; do sleep 0.1; done; exit $3' \
    sh "$bytes" "$out/go-$title" "$code"
  win=$(window "$title")
  [ -n "$win" ] || fail "no console window titled $title"
  touch "$out/go-$title"
  echo wait >&3
  said "exit $code" || fail "the driver did not get the exit code $code of $title"
  told_end() {
    console_text "$win" | tr -d '\r' |
      grep -qxF "The program ended with return code $code. Press a key to close."
  }
  if [ "$way" = gone ]; then
    await 50 unlisted "$title" || fail "the console of $title stayed: $(console_text "$win")"
  else
    await 50 told_end || fail "the console of $title did not tell its end: $(console_text "$win")"
    [ "$title" = "Main Check" ] && { console_text "$win" | tr -d '\r' | grep -qx kept ||
      fail "the console of $title lost the program's line: $(console_text "$win")"; }
    shot "02d-$(echo "$title" | tr 'A-Z ' 'a-z-')"
    xdotool windowfocus --sync "$win" key x
    await 50 unlisted "$title" || fail "a key left the console of $title"
  fi
  exec 3>&-
  await 100 ended || fail "the driver of $title did not end"
  wait "$pid"
done

# 2e. The window's size is its program's terminal's, also when it changes.
start show "Size Check" "$out" sh -c \
  'stty size; while [ "$(stty size)" = "24 80" ]; do sleep 0.1; done; stty size; exit 5'
win=$(window "Size Check")
[ -n "$win" ] || fail "no console window titled Size Check"
sizes() { console_text "$win" | tr -d '\r' | grep -x '[0-9]* [0-9]*'; }
first_size() { [ "$(sizes | head -1)" = "24 80" ]; }
await 50 first_size || fail "the program's terminal is not 24 rows of 80: $(sizes)"
xdotool windowsize "$win" 640 400
echo wait >&3
said "exit 5" || fail "the driver did not get the exit code 5 of Size Check"
second_size() { [ "$(sizes | sed -n 2p)" != "" ] && [ "$(sizes | sed -n 2p)" != "24 80" ]; }
await 50 second_size || fail "the program's terminal did not take the window's new size: $(sizes)"
xdotool windowfocus --sync "$win" key x
await 50 unlisted "Size Check" || fail "a key left the console of Size Check"
exec 3>&-
await 100 ended || fail "the driver of Size Check did not end"
wait "$pid"
export XENVIRONMENT="$out/xterm-resources"

# 3. Hidden: no window, the output nowhere, the exit code the program's.
start hide "Hidden Check" "$out" sh -c \
  'echo hidden output; while [ ! -e go ]; do sleep 0.1; done; exit 4'
sleep 1
unlisted "Hidden Check" || fail "a hidden console shows a window"
touch "$out/go"
finish wait
grep -qx "exit 4" "$log" || fail "the hidden program's exit code 4 did not come back"
grep -q "hidden output" "$log" "$console" && fail "a hidden console's output was shown"

# 4. A window program gets no console.
start show "Not A Console" "$out" xterm -T "Own Window" -e sleep 60
[ -n "$(window "Own Window")" ] || fail "the window program's own window did not show"
listed "Not A Console" && fail "a window program got a console"
shot 04-window-program
finish "terminate 0"
grep -qx "exit 0" "$log" || fail "the window program did not end with 0"
await 50 unlisted "Own Window" || fail "the window program's window stayed"

echo "passed; screenshots in $run_place/last"
