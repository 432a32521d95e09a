#!/bin/sh
# A display test ends what it started on every way out: a script of the
# display steps that fails (fail), ends by a signal (a test ended from
# outside) or by an error of its own leaves none of its programs running (one
# started in a subshell, one that ignores the request to end), bare and under
# the window manager.
# ends_what_it_started.sh
set -u
here=$(dirname "$0")
if [ "${1:-}" = inner ]; then
  # The display test: its programs, then its way out.
  out=$3 log=$3/log
  . "$here/display_steps.sh"
  on_xvfb "$0" "$@"
  (exec sh -c 'sleep 1000' "$2-subshell") &
  pid=$!
  [ "$4" = fail ] && sh -c 'trap "" TERM; while :; do sleep 1; done' "$2-deaf" &
  echo started >"$out/started"
  case $4 in
  fail) fail "on purpose" ;;
  signal) kill -TERM $$ ;;
  error) : "${undefined_variable}" ;;
  esac
  sleep 1000
fi

out=$(mktemp -d)
failed=0
for case in fail: signal:openbox error:; do
  way=${case%%:*} manager=${case#*:}
  {
    marker=orx-ends-$$-$way$manager
    ORX_WINDOW_MANAGER=$manager sh "$0" inner "$marker" "$out" "$way" >"$out/output" 2>&1 </dev/null
    status=$?
    if [ ! -e "$out/started" ]; then
      echo "FAILED: the display test ($way${manager:+, $manager}) did not start: $(cat "$out/output")"
      failed=1
    elif [ $status -eq 0 ]; then
      echo "FAILED: the display test ended with status 0 by $way"
      failed=1
    fi
    rm -f "$out/started"
    left=$(pgrep -af "$marker")
    if [ -n "$left" ]; then
      echo "FAILED: after $way${manager:+ under $manager} these were left running:"
      echo "$left"
      pkill -KILL -f "$marker"
      failed=1
    fi
  }
done
rm -rf "$out"
[ $failed -eq 0 ] && echo passed
exit $failed
