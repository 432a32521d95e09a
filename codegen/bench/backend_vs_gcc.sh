#!/usr/bin/env bash
# Times backend on a large unit against gcc -m32 -fsyntax-only on the same
# program as C, and reports the ratios of wall time and peak memory, and the
# back end's peak memory at one and four times the size.
# usage: codegen/bench/backend_vs_gcc.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
bin=$build/bin
gen=$build/codegen/bench/cg_bigunit
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() { # prints "seconds kilobytes" of the command
  /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null || true
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt" |
    awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }')
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  echo "$wall $rss"
}

"$gen" "$work/big" 100000 2000 200
"$gen" "$work/big4" 400000 8000 200
cd "$work"
read -r bw brss < <(measure "$bin/backend" -F big)
read -r gw grss < <(measure gcc -m32 -fsyntax-only big.c)
read -r _ b4rss < <(measure "$bin/backend" -F big4)
echo "backend:  ${bw}s, ${brss} KB"
echo "gcc:      ${gw}s, ${grss} KB"
awk -v a="$bw" -v b="$gw" 'BEGIN { printf "wall-time ratio backend/gcc: %.2f\n", (b > 0 ? a / b : 0) }'
awk -v a="$brss" -v b="$grss" 'BEGIN { printf "peak-RSS ratio backend/gcc:  %.2f\n", a / b }'
echo "backend peak RSS at 1x: ${brss} KB, at 4x: ${b4rss} KB (the pool never gives memory back)"
