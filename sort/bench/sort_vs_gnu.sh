#!/usr/bin/env bash
# vlqnsort against coreutils sort on the seeded generator's lines.
# usage: sort_vs_gnu.sh BIN_DIR [--smoke]
#   --smoke: 10^5 lines, every scenario once, outputs compared, no timing.
set -euo pipefail
bin=$1
smoke=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
T=$work/T
mkdir -p "$T"
export ORX_CONFIG_DIR=$work/config LC_ALL=C
mkdir -p "$ORX_CONFIG_DIR"

# Points the registry's INIPATH at an option file with T2 = $1 bytes.
option_file() {
  /usr/bin/python3 "$root/tools/vlqnsort/vlqnini.py" "$work/vlqnsort.ini" --t2 "$1"
  "$bin/vlqninipath" "$work/vlqnsort.ini"
}

gen() { /usr/bin/python3 "$root/sort/tests/data/gen.py" "$@"; }

run() { # name, M bytes, input, keys...
  local name=$1 m=$2 input=$3
  shift 3
  local keys="$*"
  option_file "$(numfmt --from=iec "$m")"
  local gnu="sort -s -S $m --parallel=1 -T $T $keys $input -o $work/gnu.out"
  local ours="$bin/vlqnsort -T $T $keys -o $work/ours.out $input"
  if [ "$keys" = -c ]; then # check writes nothing
    gnu="sort -c -s -S $m $input"
    ours="$bin/vlqnsort -c $input"
    : >"$work/gnu.out"
    : >"$work/ours.out"
  fi
  if [ "$smoke" = --smoke ]; then
    eval "$gnu"
    eval "$ours" 2>/dev/null
  else
    hyperfine -w1 -r5 -N --export-json "$work/$name.json" "$gnu" "$ours" >/dev/null
    /usr/bin/time -v $ours 2>"$work/ours.time" >/dev/null
    /usr/bin/time -v $gnu 2>"$work/gnu.time" >/dev/null
    local ratio
    ratio=$(/usr/bin/python3 -c "import json,sys; r=json.load(open('$work/$name.json'))['results']; print('%.2f' % (r[1]['mean']/r[0]['mean']))")
    local rss_ours rss_gnu
    rss_ours=$(awk '/Maximum resident/ {print $6}' "$work/ours.time")
    rss_gnu=$(awk '/Maximum resident/ {print $6}' "$work/gnu.time")
    printf '%-24s ours/GNU %5s   peak RSS ours %8s KiB  GNU %8s KiB  (M = %s)\n' \
      "$name" "$ratio" "$rss_ours" "$rss_gnu" "$m"
  fi
  cmp "$work/gnu.out" "$work/ours.out" || { echo "$name: outputs differ"; exit 1; }
}

if [ "$smoke" = --smoke ]; then sizes=100000; else sizes="1000000 10000000"; fi
for lines in $sizes; do
  in=$work/in-$lines.txt
  gen 7 "$in" --lines "$lines"
  run "whole-$lines" 256M "$in"
  run "k2-$lines" 256M "$in" -k2,2
  run "k3n-$lines" 256M "$in" -k3,3n
  run "k1-k2r-$lines" 256M "$in" -k1,1 -k2,2r
  run "u-k1-$lines" 256M "$in" -u -k1,1
  sort -s "$in" -o "$work/sorted.txt"
  run "check-$lines" 256M "$work/sorted.txt" -c
  split -n l/64 "$in" "$work/part."
  for f in "$work"/part.*; do sort -s "$f" -o "$f"; done
  run "merge64-$lines" 256M "$(echo "$work"/part.*)" -m
  rm -f "$work"/part.*
done
if [ "$smoke" != --smoke ]; then
  # M = 4 MiB on about 300 MB: several hundred runs, a multi-pass merge.
  gen 8 "$work/big.txt" --bytes 300000000
  run "300MB-M4" 4M "$work/big.txt"
fi
