#!/bin/bash
# OMF objects (targets O and W), judged by tools/omfdump: the module's frame
# and records, the same code as the ELF object of the same unit, the code
# listing's bytes, the work file, and a segment alignment without an ACBP.
#   omf_module.sh BIN_DIR WORK_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/script_lib.sh" "$@"
check() { /usr/bin/python3 "$here/check_omf.py" "$@"; }

# Procedures calling an external, a later procedure and each other, global
# data, address constants resolved at once and later, a 32-aligned table of
# 2400 bytes (more than two records).
python3 - >u.txt <<'PY'
print('''options lang=4 level=1
declare sym=1 class=10 dtype=14 name="first"
declare sym=2 class=10 dtype=14 name="second"
declare sym=3 class=11 dtype=14 name="ext_fn"
declare sym=4 class=4 dtype=5 size=4 align=4 name="d"
declare sym=5 class=4 dtype=13 size=12 align=4 name="t"
declare sym=6 class=4 dtype=13 size=2400 align=32 name="big"
declare sym=7 class=6 dtype=5 size=4 align=4 name="ext_data"
entry sym=1 linkage=31
entry sym=2 linkage=31
entry sym=3 linkage=31
file wi
initial sym=4 length=4 offset=0 dtype=5 tail=x"78563412"
initial sym=5 length=4 offset=0 dtype=17 tail=x"0800000006000000"
initial sym=5 length=4 offset=4 dtype=17 tail=x"0000000004000000"
initial sym=5 length=4 offset=8 dtype=17 tail=x"0000000007000000"''')
print('initial sym=6 length=2400 offset=0 dtype=13 tail=x"%s"' %
      ''.join('%02x' % (i * 7 & 0xFF) for i in range(2400)))
print('''file w
entry/sym sym=1
call/call callee=2 args=0
eval/plain
load/sym sym=7
load/sym sym=4
add/plain
store/sym sym=4
ret/plain
exit/plain
entry/sym sym=2
call/call callee=3 args=0
eval/plain
ret/plain
exit/plain''')
PY
"$bin/wcasm" u.txt u || fail "wcasm"

# A run without -O makes no work file and no object.
mkdir tmp_none
TMP="$work/tmp_none" "$bin/backend" -F "$work/u" -S u.pli -T O -I 0 -A none.asm ||
  fail "backend without -O"
[ -z "$(ls -A tmp_none)" ] || fail "a run without -O left $(ls tmp_none)"
ls ./*.obj >/dev/null 2>&1 && fail "a run without -O wrote an object"

for target in O W; do
  mkdir "tmp_$target"
  TMP="$work/tmp_$target" "$bin/backend" -F "$work/u" -S u.pli -T $target -I 0 \
    -O u_$target.obj -C u_$target.cod || fail "backend -T $target"
  [ -z "$(ls -A "tmp_$target")" ] || fail "-T $target left $(ls "tmp_$target")"
  dgroup=3,4
  [ $target = W ] && dgroup=4 # target W keeps only DATA32 in DGROUP
  check module u_$target.obj CODE32=0xA9 DATA32=0xE9 DGROUP=$dgroup || fail "module -T $target"
done
/usr/bin/python3 "$here/../../tools/omfdump/omfdump.py" u_O.obj >u_O.dump || fail "omfdump"
grep -q '"name": "ext_fn"' u_O.dump || fail "no EXTDEF for ext_fn"
grep -q '"name": "second", "offset": ' u_O.dump || fail "no PUBDEF for second"

# The same units as ELF objects: same code bytes, same fixed-up fields.
for unit in u; do
  "$bin/backend" -F "$work/$unit" -S $unit.pli -T S -I 0 -O ${unit}_S.o || fail "backend -T S"
  check same-code ${unit}_O.obj ${unit}_S.o ${unit}_O.cod || fail "same code ($unit)"
done
for corpus in calls globals nested; do
  cp "$here/corpus/$corpus.wca" $corpus.txt
  "$bin/wcasm" $corpus.txt $corpus || fail "wcasm $corpus"
  "$bin/backend" -F "$work/$corpus" -S $corpus.pli -T O -I 0 -O $corpus.obj -C $corpus.cod ||
    fail "backend -T O $corpus"
  "$bin/backend" -F "$work/$corpus" -S $corpus.pli -T S -I 0 -O $corpus.o ||
    fail "backend -T S $corpus"
  check module $corpus.obj || fail "module $corpus"
  check same-code $corpus.obj $corpus.o $corpus.cod || fail "same code ($corpus)"
done

# Line numbers: the file-name table, then the rows the ELF object's DWARF
# line program holds for the same unit.
sed 's/out=3 bits=1/out=1/' "$here/dwarf_lines/u.wca" >lines.txt
grep -q "^source file=1" lines.txt || fail "no unit with line numbers in dwarf_lines/u.wca"
"$bin/wcasm" lines.txt lines || fail "wcasm lines"
"$bin/backend" -F "$work/lines" -S u.pli -T O -I 0 -O lines.obj -C lines.cod || fail "lines -T O"
"$bin/backend" -F "$work/lines" -S u.pli -T S -I 0 -O lines.o || fail "lines -T S"
check module lines.obj || fail "module lines"
check same-code lines.obj lines.o lines.cod || fail "same code (lines)"
check lines lines.obj >omf_lines.txt || fail "$(cat omf_lines.txt)"
readelf --debug-dump=decodedline lines.o |
  awk 'NF >= 3 && $2 ~ /^[0-9]+$/ && $3 ~ /^0x/ { print $1, $2, $3 }' >elf_lines.txt
[ -s omf_lines.txt ] || fail "no LINNUM rows"
diff elf_lines.txt omf_lines.txt || fail "LINNUM rows differ from the DWARF rows"

# Alignment 64 has no ACBP value: message 17, no object, no work file.
sed 's/size=2400 align=32/size=2400 align=64/' u.txt >a64.txt
"$bin/wcasm" a64.txt a64 || fail "wcasm a64"
mkdir tmp_a64
TMP="$work/tmp_a64" "$bin/backend" -F "$work/a64" -S a64.pli -T O -I 0 -O a64.obj >a64.out 2>&1
rc=$?
cat a64.out
[ $rc -eq 16 ] || fail "alignment 64 ended with $rc, not 16"
grep -q "4017" a64.out || fail "alignment 64 without message 17"
[ ! -e a64.obj ] || fail "alignment 64 left an object"
[ -z "$(ls -A tmp_a64)" ] || fail "alignment 64 left $(ls tmp_a64)"
echo PASS
