#!/bin/bash
# Floating values kept in x87 registers across the calls that keep them: the
# x87 calls corpus (corpus/x87_calls.py) through the back end at -I 0, -I 1
# and -I 2, each run under qemu-i386 against its C twin. Where values are
# reused between statements (-I 1) the loop of xc_keep reads and writes
# memory fewer times than at -I 0, and fewer again at -I 2, where the loop
# keeps the variables it only reads on the x87 stack from its start to its
# end, below the calls; xc_none's loop, whose callee keeps no x87 register,
# reads them from memory. After each call of a SelFlat
# or SaveAll callee its next x87 instruction works on a value that waited
# on the stack, none going to a temporary; xc_none's loop, whose callee
# keeps no x87 register, reads its values from memory after each call (one
# of them from the temporary it was stored to before the call).
#   x87_calls.sh BIN_DIR WORK_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/script_lib.sh" "$@"
helpers=$bin/../lib/i386/liborxcgrt.a
[ -f "$helpers" ] || fail "no helper library $helpers"
gcc -m32 -no-pie -mstackrealign -c "$here/x87_calls.c" -o driver.o || fail "driver"
for level in 0 1 2; do
  /usr/bin/python3 -S "$here/corpus/x87_calls.py" $((level + 1)) >u$level.txt ||
    fail "corpus generator"
  "$bin/wcasm" u$level.txt u$level || fail "wcasm"
  "$bin/backend" -F u$level -S u$level.pli -T O -I $level -O u$level.obj -A u$level.asm ||
    fail "backend -I $level"
  /usr/bin/python3 -S "$here/omf_elf.py" u$level.obj u$level.o || fail "OMF to ELF"
  gcc -m32 -no-pie -mstackrealign -Wl,-z,noexecstack -o t$level driver.o u$level.o "$helpers" \
    -lm || fail "link"
  qemu-i386 ./t$level >run$level.out || fail "-I $level: program exit $?: $(cat run$level.out)"
  grep MISMATCH run$level.out && fail "-I $level: results differ from the C twin"
  # The listing reassembles; the x87 state is saved and restored whole.
  /usr/bin/python3 -S "$here/check_listing.py" u$level.o u$level.asm listed$level ||
    fail "-I $level: assembler listing"
  [ "$(grep -Ec $'^\t(fnsave|frstor)\ttbyte ptr \\[ebp-' u$level.asm)" = 4 ] ||
    fail "-I $level: fnsave and frstor not listed with their 10-byte operands"
done
# One procedure's lines of a listing (its lines end in CR LF).
procedure() { tr -d '\r' <"$1" | sed -n "/^$2\tproc/,/^$2\tendp/p"; }
# The lines of a procedure's loop: from the first label a later jump goes
# back to, to that jump.
loop_of() {
  awk -F'\t' '/^@[A-Z0-9]+:$/ { label[NR] = substr($1, 1, length($1) - 1) }
    { line[NR] = $0; split($3, t, " "); target[NR] = t[length(t)] }
    END {
      for (n = 1; n <= NR; ++n) if (n in label)
        for (m = n + 1; m <= NR; ++m) if (line[m] ~ /^\tj[a-z]+\t/ && target[m] == label[n]) {
          for (k = n; k <= m; ++k) print line[k]
          exit
        }
    }'
}
# x87 instructions that read or write memory (st(i) operands only do not).
memory_accesses() { grep -Ec $'^\tf[a-z]*\t.*(ptr|\\[)' || true; }
# x87 instructions that read the procedure's copies of a, b and c.
local_reads() { grep -Ec $'^\tf[a-z]*\t.*;\t[abc]$' || true; }
for level in 0 1 2; do
  procedure u$level.asm xc_keep | loop_of >keep_loop$level.txt
  procedure u$level.asm xc_none | loop_of >none_loop$level.txt
  [ -s keep_loop$level.txt ] && [ -s none_loop$level.txt ] || fail "-I $level: no loop found"
  keep[$level]=$(memory_accesses <keep_loop$level.txt)
  echo "xc_keep's loop: ${keep[$level]} x87 memory accesses at -I $level"
done
# Values reused between statements (-I 1) read memory less than at -I 0;
# a, b and c on the x87 stack all through the loop (-I 2), less again.
[ "${keep[1]}" -lt "${keep[0]}" ] || fail "-I 1 keeps no value in a register across the calls"
[ "${keep[2]}" -lt "${keep[1]}" ] || fail "-I 2 keeps no loop variable on the x87 stack"
[ "$(local_reads <keep_loop1.txt)" -gt 0 ] || fail "-I 1: xc_keep's loop reads no copy of a, b or c"
if grep -E $';\t[abc]$' keep_loop2.txt; then
  fail "-I 2: xc_keep's loop reads a, b or c from memory"
fi
# xc_cnone keeps no x87 register: xc_none's loop reads them from memory.
[ "$(local_reads <none_loop2.txt)" -ge 3 ] ||
  fail "-I 2: xc_none's loop keeps a, b or c on the x87 stack across xc_cnone"
# The first x87 instruction after each call of the procedure's listing, one
# line per call: the callee, then the instruction.
after_calls() {
  awk -F'\t' '$2 == "call" { split($3, c, " "); callee = c[1]; next }
    callee != "" && $2 ~ /^f/ { print callee, $2, $3; callee = "" }'
}
for level in 1 2; do
  procedure u$level.asm xc_keep | after_calls >keep_after$level.txt
  procedure u$level.asm xc_none | after_calls >none_after$level.txt
  cat keep_after$level.txt none_after$level.txt
  for callee in xc_bsel xc_csel xc_bsave xc_csave; do
    grep -q "^$callee " keep_after$level.txt || fail "-I $level: no call of $callee followed by x87 code"
  done
  if grep -E '^[a-z_]+ fi?ld [a-z]+ ptr|^[a-z_]+ fi?ld \[' keep_after$level.txt; then
    fail "-I $level: a value was loaded again after a call that keeps the x87 registers"
  fi
  [ "$(grep -c '^xc_cnone ' none_after$level.txt)" = 2 ] ||
    fail "-I $level: xc_none makes not two calls of xc_cnone"
  if grep -Ev '^xc_cnone fi?ld [a-z]+ ptr' none_after$level.txt; then
    fail "-I $level: a value stayed on the x87 stack across a call of xc_none's callee"
  fi
  if procedure u$level.asm xc_keep | grep -q "tbyte ptr"; then
    fail "-I $level: xc_keep stored a value to a temporary around a call"
  fi
done
echo PASS
