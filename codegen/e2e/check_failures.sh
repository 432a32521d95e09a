#!/bin/bash
# Check statements the code generator refuses: without a symbol, of an
# unknown kind, and a null check whose error routine may return. Each run
# prints message 17, exits 16 and leaves no object and nothing in TMP.
. "$(cd "$(dirname "$0")" && pwd)/script_lib.sh" "$@"
mkdir -p "$work/tmp"
export TMP="$work/tmp"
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
  "$bin/wcasm" u.txt u || fail "wcasm"
  out=$("$bin/backend" -F "$work/u" -S u.pli -T S -I 0 -O u.o -C u.cod 2>&1)
  rc=$?
  echo "$name: $out"
  [ $rc -eq 16 ] || fail "$name: exit $rc"
  echo "$out" | grep -q "4017" || fail "$name: no message 17"
  [ ! -e u.o ] || fail "$name left u.o"
  [ -z "$(ls -A tmp)" ] || fail "$name left files in TMP: $(ls -A tmp)"
done
echo PASS
