#!/usr/bin/env bash
# Times Transform #1 against the reading of the W-code (OBE_TIMER's rows
# "Transform #1" and "Process WCode") on a procedure of 50,000 statements
# and a select of 20,000 values, at one and four times that size. The walk
# and the sorting of the cases should stay near linear: the ratio should not
# grow.
# usage: codegen/bench/transform1_bench.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
share() { # the detailed report's share of a phase
  awk -v p="$1" 'index($0, "|    " p) == 1 { for (i = 1; i <= NF; ++i) if ($i ~ /%$/) s = $i }
    END { sub(/%/, "", s); print s }' timer.dmp
}
for scale in 1 4; do
  /usr/bin/python3 "$here/transform1_unit.py" $((50000 * scale)) $((20000 * scale)) >u.txt
  "$build/bin/wcasm" u.txt u
  rm -f timer.dmp
  OBE_TIMER=1 "$build/bin/backend" -F u -S u.pli -T S -I 1 -O u.o >/dev/null
  t1=$(share "Transform #1")
  pw=$(share "Process WCode")
  awk -v s="$scale" -v t="$t1" -v p="$pw" \
    'BEGIN { printf "x%d: Transform #1 %s%%, Process WCode %s%%, ratio %.2f\n", s, t, p, (p > 0 ? t / p : 0) }'
done
