#!/bin/bash
# A unit with line-number tables: its object's DWARF line rows (readelf), the
# linked program's debug information (llvm-dwarfdump --verify, readelf
# without warnings), the addresses gdb finds for its source lines and the
# lines it lists when started in another folder; at level 3, a row at every
# line change of the code listing.
#   dwarf_lines.sh BIN_DIR WORK_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/script_lib.sh" "$@"
# Lines jump by more than 118 and by less than -100, and move between two
# source files; each line statement is followed by code of its own. The
# option bits ask for debug symbols too, but the unit has no debug
# operators: its HLL sections hold no more than the compiler record.
cp "$here/dwarf_lines/u.wca" u.txt
expected="u.pli 3
u.pli 4
u.pli 250
u.pli 120
u.pli 121
inc.pli 7
u.pli 130
inc.pli 8"
cp "$here/dwarf_lines/main.c" main.c
"$bin/wcasm" u.txt u || fail "wcasm"
"$bin/backend" -F u -S u.pli -T S -I 0 -O u.o >backend.out 2>&1 || fail "backend: $(cat backend.out)"
lint=$(eu-elflint --gnu-ld u.o 2>&1)
[ "$lint" = "No errors" ] || fail "eu-elflint: $lint"
# One row per source-line item, in code order: FILE LINE OFFSET.
readelf --debug-dump=decodedline u.o |
  awk '$2 ~ /^[0-9]+$/ && $3 ~ /^(0x[0-9a-f]+|0)$/ { print $1, $2, $3 }' >rows
[ "$(cut -d' ' -f1,2 rows)" = "$expected" ] || fail "rows: $(cat rows)"
# The sequence ends at the end of the code.
end=$(readelf --debug-dump=decodedline u.o | awk '$2 == "-" { print $3 }')
text_size=$(readelf -SW u.o | sed -n 's/.*\] \.text  *PROGBITS  *[0-9a-f]* [0-9a-f]* \([0-9a-f]*\) .*/\1/p')
[ -n "$end" ] || fail "no end of sequence"
[ $((end)) -eq $((0x$text_size)) ] || fail "sequence ends at $end, the code at 0x$text_size"
gcc -m32 -c "$here/abbr_table.s" -o abbr.o || fail "abbreviation table"
# A unit compiled with gcc -g whose .debug_info is not a multiple of 4 long:
# linked before the back end's unit, the unit headers must still follow one
# another without a gap.
cat >g.c <<'C'
int helper_value(int x) { return x + 1; }
C
gcc -m32 -g -c g.c -o g.o || fail "gcc -g"
g_info=$(readelf -SW g.o | sed -n 's/.*\] \.debug_info  *PROGBITS  *[0-9a-f]* [0-9a-f]* \([0-9a-f]*\) .*/\1/p')
[ $((0x$g_info % 4)) -ne 0 ] || fail "the gcc unit's .debug_info is 0x$g_info long, a multiple of 4"
info_align=$(readelf -SW u.o | awk '$2 == ".debug_info" || $3 == ".debug_info" { print $NF }')
[ "$info_align" = 1 ] || fail ".debug_info asks for alignment $info_align"
# The code of u.o starts where sum's address in t lies below its offset in u.o.
sum_o=$(nm u.o | awk '$3 == "sum" { print $1 }')
# The sources, older than the programs, for gdb to list.
seq -f "u line %g" 260 >u.pli
seq -f "inc line %g" 10 >inc.pli
for order in "g.o u.o" "u.o g.o"; do
  gcc -m32 -no-pie -Wl,-z,noexecstack -o t main.c $order abbr.o || fail "link ($order)"
  [ "$(qemu-i386 ./t)" = 33 ] || fail "program result $(qemu-i386 ./t) ($order)"
  verify=$(llvm-dwarfdump-14 --verify t 2>&1) || fail "llvm-dwarfdump --verify ($order): $verify"
  echo "$verify" | grep -q "^No errors.$" || fail "llvm-dwarfdump --verify ($order): $verify"
  sum_t=$(nm t | awk '$3 == "sum" { print $1 }')
  base=$((0x$sum_t - 0x$sum_o))
  while read -r file line offset; do
    want=$(printf '0x%x' $((base + offset)))
    got=$(gdb -batch -nx -ex "info line $file:$line" t 2>&1)
    echo "$got" | grep -q "^Line $line of \"$file\" starts at address $want " ||
      fail "gdb for $file:$line (offset $offset, $want; $order): $got"
  done <rows
  # The gcc unit's own lines stay readable.
  got=$(gdb -batch -nx -ex "info line g.c:1" t 2>&1)
  echo "$got" | grep -q '^Line 1 of "g.c" starts at address' || fail "gdb for g.c:1 ($order): $got"
  # No reader finds stray entries in the unit (its padding).
  warned=$(readelf --debug-dump=info t 2>&1 | grep -i warning)
  [ -z "$warned" ] || fail "readelf --debug-dump=info ($order): $warned"
  # gdb started in another folder finds the sources through the unit's
  # compilation folder.
  mkdir -p elsewhere
  got=$(cd elsewhere && gdb -batch -nx -ex "list u.pli:120,121" -ex "list inc.pli:7,7" ../t 2>&1)
  [ "$got" = "$(printf '120\tu line 120\n121\tu line 121\n7\tinc line 7')" ] ||
    fail "gdb list from another folder ($order): $got"
done
# The back end's unit names its language, PL/I (15), before its producer.
langs=$(readelf --debug-dump=info t | awk '/DW_AT_language/ { l = $4 } /DW_AT_producer.*ORX Intel BE/ { print l }')
[ "$langs" = 15 ] || fail "the back end's unit has the language '$langs'"
# A procedure with a section of its own (class 14) gets a line program and a
# unit entry of its own: gdb finds its lines as well as those of .text.
cat >o.txt <<'WCA'
options lang=4 level=1 out=1
declare sym=$main class=10 dtype=14 name="dl_main"
declare sym=$own class=14 dtype=14 name="dl_own"
declare sym=$r class=6 dtype=5 size=4 align=4 name="dl_r"
entry sym=$main linkage=31
entry sym=$own linkage=31
source file=0 name="o.pli"
file w
entry/sym sym=$own
line/imm4 v2=3 attach=0
const/value v1=7 dtype=5 size=4
store/sym sym=$r
ret/plain
exit/plain
entry/sym sym=$main
line/imm4 v2=10 attach=0
call/call callee=$own args=0
eval/plain
ret/plain
exit/plain
WCA
"$bin/wcasm" o.txt o || fail "wcasm (own section)"
"$bin/backend" -F o -S o.pli -T S -I 0 -O o.o >backend.out 2>&1 || fail "backend: $(cat backend.out)"
cat >omain.c <<'C'
int dl_r;
void dl_main(void);
int main(void) {
  dl_main();
  return dl_r == 7 ? 0 : 1;
}
C
gcc -m32 -no-pie -Wl,-z,noexecstack -o ot omain.c g.o o.o abbr.o || fail "link (own section)"
qemu-i386 ./ot || fail "program (own section) exit $?"
verify=$(llvm-dwarfdump-14 --verify ot 2>&1) || fail "llvm-dwarfdump --verify (own section): $verify"
warned=$(readelf --debug-dump=info ot 2>&1 | grep -i warning)
[ -z "$warned" ] || fail "readelf --debug-dump=info (own section): $warned"
for want in "3 dl_own" "10 dl_main"; do
  set -- $want
  at=$(printf '0x%x' $((0x$(nm ot | awk -v n="$2" '$3 == n { print $1 }') + 3)))
  got=$(gdb -batch -nx -ex "info line o.pli:$1" ot 2>&1)
  echo "$got" | grep -q "^Line $1 of \"o.pli\" starts at address $at " || fail "gdb for o.pli:$1 ($at): $got"
done
# At level 3 the scheduler moves a call's stack adjustment among the next
# line's instructions: the line program has a row wherever the code listing
# shows a line change.
cat >s.txt <<'WCA'
options lang=4 level=3 out=3 bits=1
declare sym=$main class=10 dtype=14 name="dl_calls"
declare sym=$f class=11 dtype=14 name="dl_callee"
declare sym=$x class=6 dtype=5 size=4 align=4 name="dl_x"
declare sym=$y class=6 dtype=5 size=4 align=4 name="dl_y"
declare sym=$z class=6 dtype=5 size=4 align=4 name="dl_z"
entry sym=$main linkage=31
entry sym=$f linkage=31
source file=0 name="s.pli"
file w
entry/sym sym=$main
line/imm4 v2=2 attach=0
load/sym sym=$x
call/call callee=$f args=1
eval/plain
line/imm4 v2=3 attach=0
load/sym sym=$y
const/value v1=1 dtype=5 size=4
add/plain
store/sym sym=$z
line/imm4 v2=4 attach=0
load/sym sym=$z
call/call callee=$f args=1
eval/plain
line/imm4 v2=5 attach=0
ret/plain
exit/plain
WCA
"$bin/wcasm" s.txt s || fail "wcasm (scheduled)"
"$bin/backend" -F s -S s.pli -T S -I 2 -O s.o -C s.cod >backend.out 2>&1 ||
  fail "backend -I 2: $(cat backend.out)"
comments=$(grep -c "^; Source Line" s.cod)
[ "$comments" -gt 4 ] || fail "-I 2: $comments line comments for 4 lines: no code moved"
ld -m elf_i386 -r s.o abbr.o -o s_linked.o 2>/dev/null || fail "ld -r (scheduled)"
missing=$(/usr/bin/python3 -S "$here/line_rows.py" s.cod s_linked.o) ||
  fail "-I 2: listed lines without a row at: $missing"
echo PASS
