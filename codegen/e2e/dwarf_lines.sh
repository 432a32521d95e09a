#!/bin/bash
# A unit with line-number tables: its object's DWARF line rows (readelf), the
# linked program's debug information (llvm-dwarfdump --verify) and the
# addresses gdb finds for its source lines.
#   dwarf_lines.sh BIN_DIR WORK_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/script_lib.sh" "$@"
# Lines jump by more than 118 and by less than -100, and move between two
# source files; each line statement is followed by code of its own. The
# option bits ask for debug symbols too: an ELF object still gets no HLL
# section.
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
readelf -SW u.o | grep -q '\$\$' && fail "HLL section in an ELF object: $(readelf -SW u.o | grep '\$\$')"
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
gcc -m32 -no-pie -Wl,-z,noexecstack -o t main.c u.o abbr.o || fail "link"
[ "$(qemu-i386 ./t)" = 33 ] || fail "program result $(qemu-i386 ./t)"
verify=$(llvm-dwarfdump-14 --verify t 2>&1) || fail "llvm-dwarfdump --verify: $verify"
echo "$verify" | grep -q "^No errors.$" || fail "llvm-dwarfdump --verify: $verify"
# The code of u.o starts where sum's address in t lies below its offset in u.o.
sum_t=$(nm t | awk '$3 == "sum" { print $1 }')
sum_o=$(nm u.o | awk '$3 == "sum" { print $1 }')
base=$((0x$sum_t - 0x$sum_o))
while read -r file line offset; do
  want=$(printf '0x%x' $((base + offset)))
  got=$(gdb -batch -nx -ex "info line $file:$line" t 2>&1)
  echo "$got" | grep -q "^Line $line of \"$file\" starts at address $want " ||
    fail "gdb for $file:$line (offset $offset, $want): $got"
done <rows
echo PASS
