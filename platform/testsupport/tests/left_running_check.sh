#!/bin/sh
# The test main ends what a test left running before it removes the test's folders, so that
# nothing makes them again: after the program's end no process of it runs, the temporary
# folder it was given is empty, and the program said what it ended.
# left_running_check.sh TEST_PROGRAM
set -u
base=$(mktemp -d "${TMPDIR:-/tmp}/orx-left-running-XXXXXX") || exit 2
marker=orx-left-running-$$
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
mkdir "$base/tmp"
env -u ORX_TEST_OWNER TMPDIR="$base/tmp" ORX_LEFT_RUNNING_MARKER="$marker" "$1" \
  >"$base/out" 2>"$base/err" || fail "the program failed: $(cat "$base/out" "$base/err")"
left=$(pgrep -f "$marker")
if [ -n "$left" ]; then
  fail "left running: $left"
  for pid in $left; do kill -KILL "$pid"; done
fi
[ -z "$(ls -A "$base/tmp")" ] || fail "left in the temporary folder: $(find "$base/tmp")"
grep -q "the test left these running, now ended" "$base/err" ||
  fail "no word of what the test left running: $(cat "$base/err")"
rm -rf "$base"
[ $failed -eq 0 ] && echo passed
exit $failed
