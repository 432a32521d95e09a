#!/bin/bash
# Static data: an item initialised with zeros lies in .bss, one with a value
# in .data; an address constant whose target is placed later holds the
# target's final address plus its addend once linked; a table of addresses
# with an addend on each; the address of a local procedure, taken in data
# before its code is written, is that procedure's. A unit of source language 6 (W-code language 7)
# with decimal data refers to the run time's decimal main entry. The listing of
# an item whose initial values come out of offset order reassembles, and so
# does one whose values are written over others: it holds the last given.
#   static_data.sh BIN_DIR WORK_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/script_lib.sh" "$@"
cat >u.txt <<'WCA'
options lang=4 level=1
declare sym=1 class=4 dtype=5 size=4 align=4 name="z"
declare sym=2 class=4 dtype=5 size=4 align=4 name="d"
declare sym=3 class=4 dtype=13 size=12 align=4 name="t"
declare sym=4 class=4 dtype=13 size=16 align=4 name="late"
declare sym=5 class=4 dtype=13 size=24 align=4 name="shuffled"
declare sym=6 class=4 dtype=13 size=8 align=4 name="overlaid"
file wi
initial sym=1 length=4 offset=0 dtype=5 tail=x"00000000"
initial sym=2 length=4 offset=0 dtype=5 tail=x"78563412"
initial sym=3 length=4 offset=0 dtype=17 tail=x"0800000004000000"
initial sym=3 length=4 offset=4 dtype=17 tail=x"0000000002000000"
initial sym=3 length=4 offset=8 dtype=17 tail=x"fcffffff04000000"
initial sym=4 length=4 offset=12 dtype=5 tail=x"2a000000"
initial sym=5 length=4 offset=8 dtype=5 tail=x"2a000000"
initial sym=5 length=3 offset=0 dtype=13 tail=x"616263"
initial sym=5 length=2 offset=16 dtype=5 tail=x"0700"
initial sym=5 length=4 offset=4 dtype=17 tail=x"0000000002000000"
initial sym=5 length=4 offset=20 dtype=9 tail=x"1234567c"
initial sym=6 length=4 offset=4 dtype=5 tail=x"55667788"
initial sym=6 length=4 offset=0 dtype=5 tail=x"11223344"
initial sym=6 length=4 offset=2 dtype=5 tail=x"aabbccdd"
WCA
"$bin/wcasm" u.txt u || fail "wcasm"
"$bin/backend" -F "$work/u" -S u.pli -T S -I 0 -O u.o -A u.asm || fail "backend"
# Its listing, in offset order, reassembles to the object's bytes.
/usr/bin/python3 -S "$here/check_listing.py" u.o u.asm listed || fail "assembler listing"
section_of() { # the section name of symbol $1
  local ndx
  ndx=$(readelf -sW u.o | awk -v n="$1" '$8 == n { print $7 }')
  readelf -SW u.o | awk -v i="$ndx" '{ gsub(/\[ */, "["); } $1 == "[" i "]" { print $2 }'
}
[ "$(section_of z)" = .bss ] || fail "z (zeros) is in $(section_of z), not .bss"
[ "$(section_of d)" = .data ] || fail "d (a value) is in $(section_of d), not .data"
[ "$(section_of late)" = .data ] || fail "late is in $(section_of late), not .data"
lint=$(eu-elflint --gnu-ld u.o 2>&1)
[ "$lint" = "No errors" ] || fail "eu-elflint: $lint"
cat >driver.c <<'C'
#include <stdio.h>
#include <string.h>
extern int z, d, late[4];
extern char *t[3];
extern unsigned char overlaid[8];
int main(void) {
  static const unsigned char last[8] = {0x11, 0x22, 0xaa, 0xbb, 0xcc, 0xdd, 0x77, 0x88};
  int ok = z == 0 && d == 0x12345678 && late[3] == 42 && t[0] == (char *)late + 8 &&
           t[1] == (char *)&d && t[2] == (char *)late - 4 && memcmp(overlaid, last, 8) == 0;
  printf("z %d d %x late[3] %d t %d %d %d\n", z, d, late[3], (int)(t[0] - (char *)late),
         (int)(t[1] - (char *)&d), (int)(t[2] - (char *)late));
  return ok ? 0 : 1;
}
C
gcc -m32 -no-pie -mstackrealign -Wl,-z,noexecstack driver.c u.o -o t || fail "link"
qemu-i386 ./t || fail "program exit $?"
# A local procedure's address in data that comes before its code.
cat >p.txt <<'WCA'
options lang=4 level=1
declare sym=1 class=14 dtype=14 name="hidden"
declare sym=2 class=4 dtype=13 size=4 align=4 name="hidden_address"
declare sym=3 class=4 dtype=5 size=4 align=4 name="hidden_result"
entry sym=1 linkage=31
file wi
initial sym=2 length=4 offset=0 dtype=17 tail=[0,1]
initial sym=3 length=4 offset=0 dtype=5 tail=x"00000000"
file w
entry/sym sym=1
const/value v1=42 dtype=5 size=4
store/sym sym=3
ret/plain
exit/plain
WCA
"$bin/wcasm" p.txt p || fail "wcasm (local procedure)"
"$bin/backend" -F "$work/p" -T S -I 0 -O p.o || fail "backend (local procedure)"
readelf -sW p.o | awk '$8 == "hidden" && $7 == "UND" { bad = 1 } END { exit bad }' ||
  fail "the local procedure is undefined: $(readelf -sW p.o | grep hidden)"
lint=$(eu-elflint --gnu-ld p.o 2>&1)
[ "$lint" = "No errors" ] || fail "eu-elflint (local procedure): $lint"
cat >pdriver.c <<'C'
extern void (*hidden_address)(void);
extern int hidden_result;
int main(void) {
  hidden_address();
  return hidden_result == 42 ? 0 : 1;
}
C
gcc -m32 -no-pie -mstackrealign -Wl,-z,noexecstack pdriver.c p.o -o pt || fail "link (local procedure)"
qemu-i386 ./pt || fail "the local procedure's address: program exit $?"
# The decimal main entry: only source language 6 with decimal data names it,
# as an external (and the listing declares it).
for lang_dtype in "7 9 yes" "7 5 no" "4 9 no"; do
  set -- $lang_dtype
  cat >m.txt <<WCA
options lang=$1 level=1
declare sym=1 class=4 dtype=$2 size=5 align=1 name="amount"
WCA
  "$bin/wcasm" m.txt m || fail "wcasm (lang $1)"
  "$bin/backend" -F "$work/m" -S m.pli -T S -I 0 -O m.o -A m.asm || fail "backend (lang $1)"
  named=no
  nm m.o | grep -qx ' *U _HMWR_BCDMAINX' && named=yes
  [ $named = $3 ] || fail "lang $1, data type $2: _HMWR_BCDMAINX named: $named ($(nm m.o))"
  listed=no
  tr -d '\r' <m.asm | grep -qx $'\textrn\t_HMWR_BCDMAINX:proc' && listed=yes
  [ $listed = $3 ] || fail "lang $1, data type $2: _HMWR_BCDMAINX in the listing: $listed"
done
echo PASS
