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
# Then the optimizer: 2,000 procedures of 200 statements with loops at -I 1
# and -I 2 against gcc -m32 -O0 -c and -O2 -c, with each optimizer phase's
# share; and one procedure of 50,000 statements against one of half as many,
# to show a phase whose time grows faster than the statement count.
# Then the generated code: three kernels (an array sum, string copies and
# 64-bit multiplications) from W-code at -I 2 against the same kernels from
# gcc -m32 -O1, each program run under qemu-i386, as ratios of run time.
# usage: codegen/bench/backend_vs_gcc.sh BUILD_DIR [--object-rows | --optimizer-rows | --code-rows |
#   --cse-rows | --speed-rows]
#   --speed-rows runs only the speed table's rows, SPEED_RUNS times each (default 5).
#   --object-rows runs only the object writers' rows; OBJ_TABLE_BYTES,
#   OBJ_PROCS and OBJ_LISTING_LINES change their sizes.
#   --optimizer-rows runs only the optimizer's rows; OPT_PROCS, OPT_STMTS and
#   OPT_LONG_STMTS change their sizes.
#   --code-rows runs only the generated-code rows; CODE_SUM_PASSES,
#   CODE_COPY_REPS and CODE_MUL_REPS change their lengths.
#   --cse-rows runs only CSE's rows on the largest corpora (CSE_CORPORA).
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
# The script's own folder, taken before any row changes the working folder.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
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

# The optimizer's phases as the detailed report of "timer.dmp" names them.
opt_phases=("Optimizer" "Walk" "Global Walk" "Local Walk" "Late Opts" "Rerun Walk" "CSE" "Loop"
  "Loop Build" "Invariant" "Induction" "Unrolling" "Reg Assign" "Adjust Trees" "OTHER (Opt)")

# phase_field FILE PHASE: "count share" of the phase in the detailed report.
phase_field() {
  awk -v p="$2" '/DETAILED REPORT/ { detail = 1; next }
    detail && /^\|/ {
      name = substr($0, 2, 20); sub(/^[* ]+/, "", name); sub(/ +$/, "", name)
      if (name != p) next
      count = substr($0, 22); sub(/^[^(]*\( */, "", count); sub(/\).*/, "", count)
      for (i = 1; i <= NF; ++i) if ($i ~ /%$/) share = $i
    }
    END { printf "%s %s\n", (count == "" ? 0 : count), (share == "" ? "-" : share) }' "$1"
}

optimizer_rows() {
  local procs=${OPT_PROCS:-2000} stmts=${OPT_STMTS:-200} long=${OPT_LONG_STMTS:-50000}
  mkdir -p "$work/optimizer"
  (
    cd "$work/optimizer"
    "$objgen" --optimizer big "$procs" "$stmts"
    rm -f timer.dmp
    read -r o1w o1rss < <(measure env OBE_TIMER=1 "$bin/backend" -F big -T S -I 1 -O big.o)
    [ -s big.o ] || { echo "backend -I 1 wrote no object"; exit 1; }
    mv timer.dmp timer1.dmp
    rm -f big.o
    read -r o2w o2rss < <(measure env OBE_TIMER=1 "$bin/backend" -F big -T S -I 2 -O big.o)
    [ -s big.o ] || { echo "backend -I 2 wrote no object"; exit 1; }
    mv timer.dmp timer2.dmp
    read -r g0w g0rss < <(measure gcc -m32 -O0 -c big.c -o big_gcc.o)
    read -r g2w g2rss < <(measure gcc -m32 -O2 -c big.c -o big_gcc.o)
    echo "optimizer: $procs procedures of $stmts statements, half of them in loops:"
    echo "  backend -I 1: ${o1w}s, ${o1rss} KB; -I 2: ${o2w}s, ${o2rss} KB"
    echo "  gcc -O0 -c:   ${g0w}s, ${g0rss} KB; -O2 -c: ${g2w}s, ${g2rss} KB"
    ratio "  wall-time ratio backend -I 1 / gcc -O0" "$o1w" "$g0w"
    ratio "  wall-time ratio backend -I 1 / gcc -O2" "$o1w" "$g2w"
    ratio "  wall-time ratio backend -I 2 / gcc -O0" "$o2w" "$g0w"
    ratio "  wall-time ratio backend -I 2 / gcc -O2" "$o2w" "$g2w"
    ratio "  peak-RSS ratio backend -I 2 / gcc -O2" "$o2rss" "$g2rss"
    printf "  %-14s %16s %16s\n" "phase" "-I 1 (count)" "-I 2 (count)"
    local phase c1 s1 c2 s2
    for phase in "${opt_phases[@]}"; do
      read -r c1 s1 < <(phase_field timer1.dmp "$phase")
      read -r c2 s2 < <(phase_field timer2.dmp "$phase")
      printf "  %-14s %9s (%5s) %9s (%5s)\n" "$phase" "$s1" "$c1" "$s2" "$c2"
    done

    # One long procedure at half and at full length: a phase whose time
    # more than doubles keeps a table or set that grows faster than the
    # statements (CSE's tables, the label table, the loop sets).
    local half=$((long / 2)) hw fw
    "$objgen" --optimizer half 1 "$half"
    "$objgen" --optimizer long 1 "$long"
    rm -f timer.dmp
    read -r hw _ < <(measure env OBE_TIMER=1 "$bin/backend" -F half -T S -I 2 -O half.o)
    mv timer.dmp timer_half.dmp
    read -r fw _ < <(measure env OBE_TIMER=1 "$bin/backend" -F long -T S -I 2 -O long.o)
    mv timer.dmp timer_long.dmp
    [ -s half.o ] && [ -s long.o ] || { echo "backend wrote no object for the long procedure"; exit 1; }
    echo "one procedure at -I 2: $half statements ${hw}s, $long statements ${fw}s"
    ratio "  whole run grows by" "$fw" "$hw"
    printf "  %-14s %10s %10s %8s\n" "phase" "${half}" "${long}" "growth"
    local hs fs
    for phase in "${opt_phases[@]}"; do
      read -r _ hs < <(phase_field timer_half.dmp "$phase")
      read -r _ fs < <(phase_field timer_long.dmp "$phase")
      # Seconds from the share of the measured run: finer than the report's.
      awk -v p="$phase" -v hs="${hs%\%}" -v fs="${fs%\%}" -v hw="$hw" -v fw="$fw" 'BEGIN {
        h = hs * hw / 100; f = fs * fw / 100
        g = h > 0 ? f / h : 0
        printf "  %-14s %9.2fs %9.2fs %7.2fx%s\n", p, h, f, g,
          (g > 2.5 && f >= 0.05 ? "  faster than the statement count" : "")
      }'
    done
  )
}
# The generated code: one driver linked once with the kernels from W-code
# (wcasm, backend -I 2) and once with the same kernels from gcc -O1; both
# programs must print the same checksum.
code_rows() {
  local kernels=$here/kernels_unit.py
  mkdir -p "$work/kernels"
  (
    cd "$work/kernels"
    /usr/bin/python3 "$kernels" >k.txt
    /usr/bin/python3 "$kernels" --c >kernels.c
    /usr/bin/python3 "$kernels" --driver >driver.c
    "$bin/wcasm" k.txt k
    "$bin/backend" -F k -T S -I 2 -O k.o >/dev/null
    [ -s k.o ] || { echo "backend wrote no object for the kernels"; exit 1; }
    gcc -m32 -O1 -c kernels.c -o kernels_gcc.o
    gcc -m32 -O1 -c driver.c -o driver.o
    gcc -m32 -no-pie -Wl,-z,noexecstack driver.o k.o -o kernels_backend
    gcc -m32 -no-pie driver.o kernels_gcc.o -o kernels_gcc
    echo "generated code under qemu-i386: backend -I 2 against gcc -m32 -O1"
    local row name length bw gw bo go
    for row in "sum ${CODE_SUM_PASSES:-2000} array sum" "copy ${CODE_COPY_REPS:-200000} string copy" \
      "mul ${CODE_MUL_REPS:-50000000} 64-bit multiply"; do
      read -r name length _ <<<"$row"
      bo=$(qemu-i386 ./kernels_backend "$name" "$length")
      go=$(qemu-i386 ./kernels_gcc "$name" "$length")
      [ "$bo" = "$go" ] || { echo "  $name: results differ: '$bo' against '$go'"; exit 1; }
      read -r bw _ < <(measure qemu-i386 ./kernels_backend "$name" "$length")
      read -r gw _ < <(measure qemu-i386 ./kernels_gcc "$name" "$length")
      echo "  ${row#* * }: backend ${bw}s, gcc -O1 ${gw}s"
      ratio "  ${row#* * } run-time ratio backend/gcc -O1" "$bw" "$gw"
    done
  )
}
# CSE on long blocks of stores to static arrays whose nodes carry alias
# lists: the largest corpora at level 3 with scheduling on, as the scheduled
# sweeps build them.
cse_rows() {
  local e2e=$here/../e2e name wall
  mkdir -p "$work/cse"
  (
    cd "$work/cse"
    echo "CSE on the largest corpora at level 3 (-I 2):"
    for name in ${CSE_CORPORA:-division_o0 division_o1 division_o2}; do
      /usr/bin/python3 -S "$e2e/corpus/$name.py" |
        /usr/bin/python3 -S -c 'import sys; sys.path.insert(0, sys.argv[1]); import relevel3
sys.stdout.write(relevel3.relevel(sys.stdin.read()))' "$e2e" >"$name.txt"
      "$bin/wcasm" "$name.txt" "$name"
      rm -f timer.dmp
      read -r wall _ < <(measure env OBE_TIMER=1 "$bin/backend" -F "$name" -T S -I 2 -O "$name.o")
      [ -s "$name.o" ] || { echo "backend wrote no object for $name"; exit 1; }
      read -r _ share < <(phase_field timer.dmp CSE)
      echo "  $name: ${wall}s, CSE $share"
    done
  )
}
# The speed table's rows, each pair run in turns SPEED_RUNS times (medians): the
# code generator (backend -I 0 against gcc -m32 -O0 -c on 2,000 procedures of 200
# statements) and the optimizer's growth (one procedure at -I 2 of 25,000, 50,000
# and 100,000 statements, each time over the time for half as many).
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
speed_rows() {
  local runs=${SPEED_RUNS:-5} r bw gw n
  mkdir -p "$work/speed"
  (
    cd "$work/speed"
    "$gen" --code code 100000 2000 200
    : >ratios.txt
    : >ours.txt
    : >gcc.txt
    echo "code generator: 2,000 procedures of 200 statements, backend -I 0 against gcc -m32 -O0 -c"
    for r in $(seq "$runs"); do
      read -r bw _ < <(measure "$bin/backend" -F code -T S -I 0 -O code.o)
      read -r gw _ < <(measure gcc -m32 -O0 -c code.c -o code_gcc.o)
      [ -s code.o ] || { echo "backend wrote no object"; exit 1; }
      echo "  run $r: backend ${bw}s, gcc ${gw}s"
      echo "$bw" >>ours.txt
      echo "$gw" >>gcc.txt
      awk -v a="$bw" -v b="$gw" 'BEGIN { print a / b }' >>ratios.txt
    done
    echo "  medians: backend $(median <ours.txt)s, gcc $(median <gcc.txt)s;" \
      "ratio backend/gcc $(median <ratios.txt | awk '{ printf "%.3f", $1 }') (goal: at most 0.05)"
    rm -f code.* code_gcc.o
    for n in 25000 50000 100000; do
      "$objgen" --optimizer "long$n" 1 "$n"
      : >"t$n.txt"
    done
    echo "optimizer: one procedure at -I 2 of 25,000, 50,000 and 100,000 statements"
    for r in $(seq "$runs"); do
      local line="  run $r:"
      for n in 25000 50000 100000; do
        read -r bw _ < <(measure "$bin/backend" -F "long$n" -T S -I 2 -O "long$n.o")
        [ -s "long$n.o" ] || { echo "backend wrote no object for $n statements"; exit 1; }
        echo "$bw" >>"t$n.txt"
        line="$line $n: ${bw}s"
      done
      echo "$line"
    done
    local t25 t50 t100
    t25=$(median <t25000.txt)
    t50=$(median <t50000.txt)
    t100=$(median <t100000.txt)
    awk -v a="$t25" -v b="$t50" -v c="$t100" 'BEGIN {
      printf "  medians: %ss, %ss, %ss; growth 25,000 to 50,000: %.2f, 50,000 to 100,000: %.2f (goal: at most 2.0)\n",
        a, b, c, b / a, c / b }'
  )
}
if [ "${2:-}" = --speed-rows ]; then
  speed_rows
  exit 0
fi
if [ "${2:-}" = --code-rows ]; then
  code_rows
  exit 0
fi
if [ "${2:-}" = --cse-rows ]; then
  cse_rows
  exit 0
fi
if [ "${2:-}" = --object-rows ]; then
  object_rows
  exit 0
fi
if [ "${2:-}" = --optimizer-rows ]; then
  optimizer_rows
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

optimizer_rows
object_rows
code_rows
cse_rows
