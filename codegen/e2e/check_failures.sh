#!/bin/bash
# Units the code generator refuses: check statements without a symbol, of an
# unknown kind, and a null check whose error routine may return; a floating
# constant of 12 bytes. Each run prints message 17, exits 16 and leaves no
# object and nothing in TMP.
. "$(cd "$(dirname "$0")" && pwd)/script_lib.sh" "$@"
mkdir -p "$work/tmp"
export TMP="$work/tmp"
# refused NAME: u.txt is assembled and refused by the back end.
refused() {
  "$bin/wcasm" u.txt u || fail "wcasm"
  out=$("$bin/backend" -F "$work/u" -S u.pli -T S -I 0 -O u.o -C u.cod 2>&1)
  rc=$?
  echo "$1: $out"
  [ $rc -eq 16 ] || fail "$1: exit $rc"
  echo "$out" | grep -q "4017" || fail "$1: no message 17"
  [ ! -e u.o ] || fail "$1 left u.o"
  [ -z "$(ls -A tmp)" ] || fail "$1 left files in TMP: $(ls -A tmp)"
}
for variant in "no symbol:word=0 byte=2" "kind 5:word=\$err byte=5" \
  "returning error routine:word=\$err byte=4"; do
  name=${variant%%:*}
  fields=${variant#*:}
  cat >u.txt <<WCA
options lang=4 level=1
declare sym=\$f class=10 dtype=14 name="f"
declare sym=\$err class=19 dtype=14 name="chk_error"
declare sym=\$p class=6 dtype=4 size=4 align=4 name="p"
entry sym=\$f linkage=31
file w
entry/sym sym=\$f
load/sym sym=\$p
load/sym sym=\$p
check/convert $fields
ret/plain
exit/plain
WCA
  refused "$name"
done
cat >u.txt <<'WCA'
options lang=4 level=1
declare sym=$f class=10 dtype=14 name="f"
entry sym=$f linkage=31
file wi
constant sym=1 length=12 count=1 dtype=11 flag=1 tail=x"000000000000008000400000"
file w
entry/sym sym=$f
const/sym sym=1
eval/plain
ret/plain
exit/plain
WCA
refused "12-byte floating constant"
# The same constant in 8 bytes is translated.
sed -i 's/length=12/length=8/; s/tail=x"000000000000008000400000"/tail=x"000000000000f03f"/' u.txt
"$bin/wcasm" u.txt u || fail "wcasm"
"$bin/backend" -F "$work/u" -S u.pli -T S -I 0 -O u.o -C u.cod || fail "8-byte floating constant refused"
echo PASS
