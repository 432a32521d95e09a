#!/bin/sh
# Runs COMMAND on a virtual X display of its own and ends the display after
# it, with COMMAND's status. The server picks a free display number itself
# (-displayfd) and names it once it takes connections: two tests started
# together never get the same display, as they may from xvfb-run -a.
#   xvfb_display.sh [-screen WIDTHxHEIGHTxDEPTH] COMMAND...
screen=1024x768x24
if [ "${1:-}" = -screen ]; then
  screen=$2
  shift 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "missing Xvfb (Debian package xvfb)"
  exit 1
fi
number=$(mktemp "${TMPDIR:-/tmp}/orx-display-XXXXXX") || exit 1
# -noreset: a server resets as its last client goes, and a program that connects
# meanwhile (a test's tools come and go between its steps) is refused.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "$screen" 3>"$number" 2>"$number.log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$number" "$number.log"' EXIT
trap 'exit 143' TERM INT HUP
# A loaded machine may take long to start the server: wait for its word,
# for as long as it runs.
while ! grep -q '^[0-9][0-9]*$' "$number"; do
  if ! kill -0 "$server" 2>/dev/null; then
    echo "FAILED: Xvfb did not start: $(cat "$number.log")"
    exit 1
  fi
  sleep 0.05
done
DISPLAY=:$(head -1 "$number")
export DISPLAY
"$@"
