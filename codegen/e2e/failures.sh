#!/bin/bash
# Failure paths: a unit the code generator cannot translate yet, and object
# files that cannot be created. Each run ends with exit 16, leaves no object
# and nothing in TMP.
set -u
bin=$1
. "$(dirname "$0")/../../platform/testsupport/run_folder.sh"
run_folder "$2"
work=$run_dir
mkdir -p "$work/tmp" && cd "$work" || exit 1
export TMP="$work/tmp"
fail() {
  echo "FAIL: $*"
  exit 1
}
cat >pow.txt <<'WCA'
options lang=4 level=1
declare sym=$f class=10 dtype=14 name="f"
declare sym=$a class=4 dtype=5 size=4 align=4 name="a"
entry sym=$f linkage=31
file w
entry/sym sym=$f
load/sym sym=$a
const/value v1=3 dtype=5 size=4
pow/plain
store/sym sym=$a
ret/plain
exit/plain
WCA
"$bin/wcasm" pow.txt u || fail "wcasm"
out=$("$bin/backend" -F "$work/u" -S u.pli -T S -I 0 -O u.o -A u.asm -C u.cod 2>&1)
rc=$?
echo "$out"
[ $rc -eq 16 ] || fail "power: exit $rc"
echo "$out" | grep -q "4017" || fail "power: no message 17"
echo "$out" | grep -Eq "\($work/u\.w, offset [1-9][0-9]*\)" || fail "power: message 17 without its file and offset"
[ ! -e u.o ] || fail "power left u.o"
[ -z "$(ls -A tmp)" ] || fail "power left files in TMP: $(ls -A tmp)"
[ -z "$(ls -A . | grep -v -e '^u\.w' -e '^pow.txt$' -e '^tmp$')" ] || fail "power left $(ls -A .)"
# Values returned through the caller's hidden result address, and floating
# results, are refused rather than handed back in eax; decimal results are
# stored there by a decimal program.
for type in 9 10 30 31 32 41 3 11; do
  cat >ret.txt <<WCA
options lang=4 level=1
type type=&tr size=8 dtype=$type
declare sym=\$f class=10 dtype=14 name="f"
declare sym=\$a class=4 dtype=5 size=4 align=4 name="a"
entry sym=\$f linkage=31 type=&tr
file w
entry/sym sym=\$f
load/sym sym=\$a
callval/value dtype=$type size=4
ret/plain
exit/plain
WCA
  "$bin/wcasm" ret.txt r || fail "wcasm"
  out=$("$bin/backend" -F "$work/r" -S u.pli -T S -I 0 -O r.o 2>&1)
  rc=$?
  if [ $type != 3 ] && [ $type != 11 ]; then
    [ $rc -eq 0 ] || fail "decimal result type $type: exit $rc: $out"
    readelf -rW r.o | grep -q "R_386_PC32 .* __decimal_program" ||
      fail "decimal result type $type: no decimal program"
    rm -f r.o
    continue
  fi
  [ $rc -eq 16 ] || fail "result type $type: exit $rc: $out"
  echo "$out" | grep -q "4017" || fail "result type $type: no message 17"
  [ ! -e r.o ] || fail "result type $type left r.o"
done
sed -i 's/dtype=11 size=4/dtype=5 size=4/' ret.txt
"$bin/wcasm" ret.txt r || fail "wcasm"
"$bin/backend" -F "$work/r" -S u.pli -T S -I 0 -O r.o >/dev/null || fail "result type 5 refused"
objdump -d -M intel r.o | grep -q "mov *eax,DWORD PTR ds:0x0" || fail "result type 5 not in eax"
rm -f r.o r.w*
cp pow.txt ok.txt
sed -i 's/^pow\/plain$/add\/plain/' ok.txt
"$bin/wcasm" ok.txt u || fail "wcasm"
out=$("$bin/backend" -F "$work/u" -S u.pli -T S -I 0 -O missing/u.o 2>&1)
rc=$?
echo "$out"
[ $rc -eq 16 ] || fail "missing folder: exit $rc"
echo "$out" | grep -q "4010" || fail "missing folder: no message 10"
echo "$out" | grep -q "missing/u.o" || fail "missing folder: no file name"
# A 64-bit subtraction from a 4-byte constant that no conversion widened
# (the operation takes the type of its second operand): without optimization
# the tree reaches the 64-bit lowering as it is, which finds no high word to
# pass: message 17 with the statement's place, not a processor exception.
cat >wide.txt <<'WCA'
options lang=5 level=1
declare sym=$f class=10 dtype=14 name="f"
declare sym=$x class=6 dtype=5 size=8 align=4 name="x"
declare sym=$y class=6 dtype=5 size=8 align=4 name="y"
entry sym=$f linkage=31
file w
entry/sym sym=$f
const/value v1=3 dtype=5 size=4
load/sym sym=$x
sub/plain
store/sym sym=$y
ret/plain
exit/plain
WCA
"$bin/wcasm" wide.txt w || fail "wcasm"
out=$("$bin/backend" -F "$work/w" -S u.pli -T S -I 0 -O w.o 2>&1)
rc=$?
echo "$out"
[ $rc -eq 16 ] || fail "narrow operand: exit $rc"
echo "$out" | grep -Eq "4017: .*\($work/w\.w, offset [1-9][0-9]*\)" ||
  fail "narrow operand: no message 17 with its place"
[ ! -e w.o ] || fail "narrow operand left w.o"
# Debug type records without the control record that sizes their table
# (pseudo-operation 12): message 17 names the record that finds it out, for
# both object formats, and no object is left.
grep -v 'pseudo/imm3 v1=12' "$(dirname "$0")/hll_unit.wca" >notypes.txt
"$bin/wcasm" notypes.txt nt || fail "wcasm"
for target in O S; do
  out=$("$bin/backend" -F "$work/nt" -S u.pli -T $target -I 0 -O nt.obj 2>&1)
  rc=$?
  echo "$out"
  [ $rc -eq 16 ] || fail "no type table, -T $target: exit $rc"
  echo "$out" | grep -Eq "4017: .*\($work/nt\.w, offset [1-9][0-9]*\)" ||
    fail "no type table, -T $target: no message 17 with its place"
  [ ! -e nt.obj ] || fail "no type table, -T $target left nt.obj"
done
mkdir ro && chmod 555 ro
if [ "$(id -u)" != 0 ]; then
  out=$("$bin/backend" -F "$work/u" -S u.pli -T S -I 0 -O ro/u.o 2>&1)
  rc=$?
  echo "$out"
  [ $rc -eq 16 ] || fail "read-only folder: exit $rc"
  echo "$out" | grep -q "4011" || fail "read-only folder: no message 11"
  [ -z "$(ls -A ro)" ] || fail "read-only folder holds $(ls -A ro)"
fi
[ -z "$(ls -A tmp)" ] || fail "files left in TMP: $(ls -A tmp)"
echo PASS
