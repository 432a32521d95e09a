#!/bin/sh
# Benchmark (not a test): 20,000 expressions of the typing corpus checked by cxxparse --tsv and
# by clang -fsyntax-only over the same expressions as typedefs; best of 3 each, in expressions
# per second, and the ratio. Usage: bench_check.sh [BIN_DIR] (default build/bin).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build/bin}
fixture=$here/../../debugger/eval-cxx/front/tests/checks/decls.fix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=$work/exprs.txt
: > "$corpus"
while [ "$(wc -l < "$corpus")" -lt 20000 ]; do
  /usr/bin/python3 "$here/genexpr.py" --typing >> "$corpus"
done
head -n 20000 "$corpus" > "$work/bench.txt"
/usr/bin/python3 -c "
import sys
sys.path.insert(0, '$here')
import fixture_cpp
lines = fixture_cpp.cpp(open('$fixture').read().splitlines())
exprs = open('$work/bench.txt').read().splitlines()
print('\n'.join(lines))
for n, e in enumerate(exprs):
    print('typedef __typeof__(%s) t_%d;' % (e, n))
" > "$work/bench.cpp"
best() {
  b=""
  for _ in 1 2 3; do
    s=$(date +%s.%N)
    "$@" > /dev/null 2>&1 || true
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
ours=$(best sh -c "'$bin/cxxparse' --tsv --fixture '$fixture' < '$work/bench.txt'")
theirs=$(best clang -std=c++98 -m32 -fsyntax-only -w -ferror-limit=0 "$work/bench.cpp")
echo "cxxparse --tsv: $(echo "20000 / $ours" | bc) expressions/s (best of 3: ${ours}s)"
echo "clang -fsyntax-only: $(echo "20000 / $theirs" | bc) expressions/s (best of 3: ${theirs}s)"
echo "ratio (cxxparse / clang speed): $(echo "scale=2; $theirs / $ours" | bc -l)"
