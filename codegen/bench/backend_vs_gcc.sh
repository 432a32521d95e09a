#!/usr/bin/env bash
# Times backend on a large unit against gcc -m32 -fsyntax-only on the same
# program as C, and reports the ratios of wall time and peak memory, and the
# back end's peak memory at one and four times the size. Then the code
# generator: an object of 2,000 integer procedures of 200 statements against
# gcc -m32 -O0 -c (goal: at most twice gcc's time), the shares of its phases,
# and the cost of the code listing; the same procedures at -I 2 with the
# shares of the machine passes.
# Then the object writers: a unit of 10 MB of initialised tables (an address
# every 4 bytes) and 10,000 small procedures with line-number tables, as an
# OMF and as an ELF object, against gcc -m32 -O0 -g -c of the same program;
# and the cost of a -I 2 -A listing of a 50,000-line source against the same
# run without it (the listing reads the source backwards from one procedure
# to the next).
# usage: codegen/bench/backend_vs_gcc.sh BUILD_DIR [--object-rows]
#   --object-rows runs only the object writers' rows; OBJ_TABLE_BYTES,
#   OBJ_PROCS and OBJ_LISTING_LINES change their sizes.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
bin=$build/bin
gen=$build/codegen/bench/cg_bigunit
objgen=$build/codegen/bench/cg_objunit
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

ratio() { # LABEL A B
  awk -v l="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%s: %.2f\n", l, (b > 0 ? a / b : 0) }'
}

# The object writers' rows.
object_rows() {
  local bytes=${OBJ_TABLE_BYTES:-10485760} procs=${OBJ_PROCS:-10000}
  local lines=${OBJ_LISTING_LINES:-50000}
  "$objgen" --tables "$work/tab" "$bytes" "$procs"
  (
    cd "$work"
    read -r ow orss < <(measure "$bin/backend" -F tab -T O -I 0 -O tab.obj)
    read -r sw srss < <(measure "$bin/backend" -F tab -T S -I 0 -O tab.o)
    read -r gw grss < <(measure gcc -m32 -O0 -g -c tab.c -o tab_gcc.o)
    [ -s tab.obj ] && [ -s tab.o ] || { echo "backend wrote no object"; exit 1; }
    echo "tables of $bytes bytes, $procs procedures, line-number tables:"
    echo "  backend -T O: ${ow}s, ${orss} KB; -T S: ${sw}s, ${srss} KB; gcc -O0 -g -c: ${gw}s, ${grss} KB"
    ratio "  OMF object wall-time ratio backend/gcc" "$ow" "$gw"
    ratio "  ELF object wall-time ratio backend/gcc" "$sw" "$gw"
    ratio "  OMF object peak-RSS ratio backend/gcc" "$orss" "$grss"
    ratio "  ELF object peak-RSS ratio backend/gcc" "$srss" "$grss"
  )
  "$objgen" --listing "$work/lst" "$lines"
  (
    cd "$work"
    read -r nw _ < <(measure "$bin/backend" -F lst -T S -I 2 -O lst.o)
    read -r aw _ < <(measure "$bin/backend" -F lst -T S -I 2 -O lst.o -A lst.asm)
    [ -s lst.asm ] || { echo "backend wrote no listing"; exit 1; }
    echo "-I 2 on a $lines-line source: ${nw}s, with -A ${aw}s"
    awk -v a="$aw" -v b="$nw" \
      'BEGIN { printf "  listing cost: %.2fs (%.0f%% more)\n", a - b, (b > 0 ? (a - b) / b * 100 : 0) }'
  )
}
if [ "${2:-}" = --object-rows ]; then
  object_rows
  exit 0
fi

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

# The code generator's row.
"$gen" --code "$work/code" 100000 2000 200
read -r cw crss < <(measure "$bin/backend" -F code -T S -I 0 -O code.o)
read -r gcw gcrss < <(measure gcc -m32 -O0 -c code.c -o code_gcc.o)
[ -s code.o ] || { echo "backend wrote no object"; exit 1; }
echo "backend -O:     ${cw}s, ${crss} KB"
echo "gcc -O0 -c:     ${gcw}s, ${gcrss} KB"
awk -v a="$cw" -v b="$gcw" 'BEGIN { printf "object wall-time ratio backend/gcc: %.2f (goal: at most 2)\n", (b > 0 ? a / b : 0) }'
rm -f timer.dmp
OBE_TIMER=1 "$bin/backend" -F code -T S -I 0 -O code.o >/dev/null
for phase in "Traverse Trees" "Register Assign" "Prologue/Epilogue" "Emit Binary/Asm"; do
  # The detailed report's line of the phase: its share of the whole run.
  awk -v p="$phase" 'index($0, "|  " p) == 1 { for (i = 1; i <= NF; ++i) if ($i ~ /%$/) share = $i }
    END { printf "  %-18s %s of the run\n", p, share }' timer.dmp
done
read -r lw lrss < <(measure "$bin/backend" -F code -T S -I 0 -O code.o -C code.cod)
echo "backend -O -C:  ${lw}s, ${lrss} KB"
awk -v a="$lw" -v b="$cw" 'BEGIN { printf "code listing cost: %.2fs (%.0f%% more)\n", a - b, (b > 0 ? (a - b) / b * 100 : 0) }'

# The optimising road: the same procedures at -I 2 (Fix Instructions,
# Peephole, Value Tracking and Scheduling on) against gcc -m32 -O0 -c.
"$gen" --code-opt "$work/opt" 100000 2000 200
rm -f timer.dmp
read -r ow orss < <(measure env OBE_TIMER=1 "$bin/backend" -F opt -T S -I 2 -O opt.o)
read -r gow gorss < <(measure gcc -m32 -O0 -c opt.c -o opt_gcc.o)
[ -s opt.o ] || { echo "backend -I 2 wrote no object"; exit 1; }
echo "backend -I 2 -O: ${ow}s, ${orss} KB"
awk -v a="$ow" -v b="$gow" 'BEGIN { printf "optimised object wall-time ratio backend/gcc -O0: %.2f\n", (b > 0 ? a / b : 0) }'
for phase in "Fix Instructions" "Peephole Opt" "Value Tracking #1" "Scheduling #2" "Value Tracking #2"; do
  awk -v p="$phase" 'index($0, "|  " p) == 1 { for (i = 1; i <= NF; ++i) if ($i ~ /%$/) share = $i }
    END { printf "  %-18s %s of the run\n", p, share }' timer.dmp
done

object_rows
