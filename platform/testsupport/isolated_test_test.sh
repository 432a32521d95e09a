#!/bin/sh
# isolated_test.sh gives a command folders of its own whatever the caller's
# environment holds, ends what the command left running (an orphan too),
# keeps its standard input and exit status, and leaves nothing behind.
# isolated_test_test.sh ISOLATED_SH
set -u
isolated=$1
user=$(mktemp -d)
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
mkdir -p "$user/config" "$user/home" "$user/runtime" "$user/tmp"

# The caller's folders, display and namespace, as a user of the system has them.
seen=$(echo input | env -u ORX_TEST_OWNER ORX_CONFIG_DIR="$user/config" HOME="$user/home" \
  XDG_CONFIG_HOME="$user/home/.config" XDG_RUNTIME_DIR="$user/runtime" TMPDIR="$user/tmp" \
  ORX_OBJECT_NAMESPACE=user DISPLAY=:0 QT_QPA_PLATFORM=xcb \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$user/runtime/bus" sh "$isolated" sh -c 'read line; echo "input=$line"
    for v in ORX_CONFIG_DIR HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME \
      XDG_RUNTIME_DIR TMPDIR TEST_TMPDIR ORX_TEST_TMPDIR; do
      eval "value=\${$v:-}"; echo "$v=$value"; [ -d "$value" ] || echo "missing $v"
    done
    echo "ORX_OBJECT_NAMESPACE=$ORX_OBJECT_NAMESPACE DISPLAY=${DISPLAY:-} QT=${QT_QPA_PLATFORM:-}"
    echo "bus=$DBUS_SESSION_BUS_ADDRESS"
    echo "own=$ORX_TEST_OWNER"; touch "$ORX_CONFIG_DIR/written" "$TMPDIR/written"; exit 7')
status=$?
[ $status -eq 7 ] || fail "the command's status 7 came back as $status"
echo "$seen" | grep -qx "input=input" || fail "the command did not read our input: $seen"
echo "$seen" | grep -q "^missing" && fail "folders not made: $seen"
# The test's folder is made in the caller's temporary folder, and goes.
for v in ORX_CONFIG_DIR=$user/config HOME=$user/home XDG_CONFIG_HOME=$user/home/.config \
  XDG_RUNTIME_DIR=$user/runtime TMPDIR=$user/tmp; do
  echo "$seen" | grep -qx "$v" && fail "the command saw the caller's $v"
done
echo "$seen" | grep -q "ORX_OBJECT_NAMESPACE=user " && fail "the command kept the caller's namespace"
# The namespace is the test's own, after the test run's name when a run gives one.
echo "$seen" | grep -qx "ORX_OBJECT_NAMESPACE=${ORX_TEST_RUN:+$ORX_TEST_RUN-}test-[0-9]* DISPLAY= QT=" ||
  fail "the command kept the caller's display: $seen"
own=$(echo "$seen" | sed -n 's/^own=//p')
echo "$seen" | grep -qx "bus=unix:path=$own/runtime/no-bus" ||
  fail "the command kept the caller's session bus: $seen"
for v in ORX_CONFIG_DIR HOME XDG_RUNTIME_DIR TMPDIR TEST_TMPDIR; do
  echo "$seen" | grep -q "^$v=$own/" || fail "$v is not in the test's folder $own: $seen"
done
[ -n "$own" ] && [ ! -e "$own" ] || fail "the test's folder $own is left"
[ -z "$(find "$user" -type f)" ] || fail "the caller's folders changed: $(find "$user" -type f)"

# What the command leaves running ends with it: a child and an orphan.
marker=orx-isolated-$$
sh "$isolated" sh -c "sh -c 'sleep 1000' $marker-child & (sh -c 'sleep 1000' $marker-orphan &); exit 0" \
  2>"$user/stderr"
[ $? -eq 0 ] || fail "the command's status 0 did not come back"
left=$(pgrep -af "$marker")
[ -z "$left" ] || {
  fail "left running: $left"
  pkill -KILL -f "$marker"
}
grep -q "left these running" "$user/stderr" || fail "no word of what the test left running"
rm -rf "$user"
[ $failed -eq 0 ] && echo passed
exit $failed
