#!/bin/sh
# Runs a test's command (a road test's script, a Python test, a program) with
# folders of its own, whatever the caller's environment holds: the
# configuration folder, home and XDG folders, the temporary folder and the
# named-object namespace, all in one fresh folder that goes afterwards (kept
# with ORX_KEEP_TEST_TMPDIR). Headless: the caller's display is not for tests
# (a display test starts its own). What the command left running is ended.
# The test programs it runs keep these folders (see test_main.cpp).
# isolated_test.sh COMMAND [ARG...]
set -u
base=$(mktemp -d "${TMPDIR:-/tmp}/orx-test-XXXXXX") || exit 2
# Open to others, as the temporary folder is: a test may run a program as
# another user there (read_only_build.sh).
chmod 755 "$base"
mkdir -p "$base/config" "$base/home/.config" "$base/home/.cache" "$base/home/.local/share" \
  "$base/home/.local/state" "$base/tmp" || exit 2
mkdir -m 700 "$base/runtime" || exit 2
: >"$base/.orx-test-owner"
namespace=${ORX_TEST_RUN:+$ORX_TEST_RUN-}test-$$
export ORX_TEST_OWNER="$base" ORX_TEST_TMPDIR="$base" ORX_CONFIG_DIR="$base/config" \
  ORX_OBJECT_NAMESPACE="$namespace" HOME="$base/home" XDG_CONFIG_HOME="$base/home/.config" \
  XDG_CACHE_HOME="$base/home/.cache" XDG_DATA_HOME="$base/home/.local/share" \
  XDG_STATE_HOME="$base/home/.local/state" XDG_RUNTIME_DIR="$base/runtime" TMPDIR="$base/tmp" \
  TEST_TMPDIR="$base/tmp"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM ORX_TEST_DISPLAY
# Off the caller's session bus (Qt's accessibility bridge joins it), and none
# started for the test: an address where no bus listens.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$base/runtime/no-bus"

# The command runs as a session of its own, so that what it leaves behind is
# found when it ends, orphans too. A background command's standard input
# would be /dev/null: it keeps ours, when there is one.
if [ -e /dev/fd/0 ] || [ -e /proc/self/fd/0 ]; then
  exec 3<&0
else
  exec 3</dev/null
fi
setsid "$@" <&3 3<&- &
session=$!
exec 3<&-
trap 'kill -TERM -"$session" 2>/dev/null' HUP INT TERM
wait "$session"
rc=$?

# The processes of the command's session still running (not ended ones
# waiting for their parent), after up to TENTHS tenths of a second.
left_after() {
  n=0
  while [ -n "$(ps -o stat= -s "$session" | grep -v '^Z')" ] && [ $n -lt "$1" ]; do
    sleep 0.1
    n=$((n + 1))
  done
  ps -o pid=,stat=,args= -s "$session" | awk '$2 !~ /^Z/'
}
# A server on its way out (xvfb-run does not wait for its X server) is given a moment.
left=$(left_after 10)
if [ -n "$left" ]; then
  echo "isolated_test.sh: the test left these running, now ended:" >&2
  echo "$left" >&2
  kill -TERM -"$session" 2>/dev/null
  [ -z "$(left_after 50)" ] || kill -KILL -"$session" 2>/dev/null
fi

# The named objects of the test's namespace, and the folder.
for segment in /dev/shm/orx-"$(id -u)"-"$namespace" /dev/shm/orx-"$(id -u)"-"$namespace"-*; do
  [ -e "$segment" ] && rm -f "$segment"
done
[ -n "${ORX_KEEP_TEST_TMPDIR:-}" ] || rm -rf "$base"
exit $rc
