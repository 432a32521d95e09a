#!/bin/sh
# A deliberate row that accepts nothing fails dbgdiff (status 1) and is named, a row of a
# difference and a part of values alike; the same run without them passes.
# stale_row.sh DBGDIFF PROGRAM SCRIPT NAME
set -u
dbgdiff=$1 program=$2 script=$3 name=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/dbgdiff-stale-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
fail() {
  echo "$1:"
  cat "$work/out.txt"
  exit 1
}
printf '%s\n' "$name | * | nothing_here + 1 | a difference that does not occur" \
  "$name | * | (part .nowhere[]) | a part no value has" >"$work/rows.txt"
"$dbgdiff" --deliberate "$work/rows.txt" --name "$name" "$program" "$script" >"$work/out.txt" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
grep -q "^matches nothing, take it out of .*rows.txt:1: $name | \* | nothing_here + 1\$" \
  "$work/out.txt" || fail "the row of a difference is not named"
grep -q "^matches nothing, take it out of .*rows.txt:2: $name | \* | (part .nowhere\[\])\$" \
  "$work/out.txt" || fail "the row of a part is not named"
grep -q ", 2 deliberate that match nothing\$" "$work/out.txt" || fail "the count is not 2"
: >"$work/rows.txt"
"$dbgdiff" --deliberate "$work/rows.txt" --name "$name" "$program" "$script" >"$work/out.txt" 2>&1 ||
  fail "without the rows the run fails"
echo passed
