#!/bin/bash
# Static data: an item initialised with zeros lies in .bss, one with a value
# in .data; an address constant whose target is placed later holds the
# target's final address plus its addend once linked; a table of addresses
# with an addend on each.
#   static_data.sh BIN_DIR WORK_DIR
. "$(cd "$(dirname "$0")" && pwd)/script_lib.sh" "$@"
cat >u.txt <<'WCA'
options lang=4 level=1
declare sym=1 class=4 dtype=5 size=4 align=4 name="z"
declare sym=2 class=4 dtype=5 size=4 align=4 name="d"
declare sym=3 class=4 dtype=13 size=12 align=4 name="t"
declare sym=4 class=4 dtype=13 size=16 align=4 name="late"
file wi
initial sym=1 length=4 offset=0 dtype=5 tail=x"00000000"
initial sym=2 length=4 offset=0 dtype=5 tail=x"78563412"
initial sym=3 length=4 offset=0 dtype=17 tail=x"0800000004000000"
initial sym=3 length=4 offset=4 dtype=17 tail=x"0000000002000000"
initial sym=3 length=4 offset=8 dtype=17 tail=x"fcffffff04000000"
initial sym=4 length=4 offset=12 dtype=5 tail=x"2a000000"
WCA
"$bin/wcasm" u.txt u || fail "wcasm"
"$bin/backend" -F "$work/u" -S u.pli -T S -I 0 -O u.o || fail "backend"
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
extern int z, d, late[4];
extern char *t[3];
int main(void) {
  int ok = z == 0 && d == 0x12345678 && late[3] == 42 && t[0] == (char *)late + 8 &&
           t[1] == (char *)&d && t[2] == (char *)late - 4;
  printf("z %d d %x late[3] %d t %d %d %d\n", z, d, late[3], (int)(t[0] - (char *)late),
         (int)(t[1] - (char *)&d), (int)(t[2] - (char *)late));
  return ok ? 0 : 1;
}
C
gcc -m32 -no-pie -mstackrealign -Wl,-z,noexecstack driver.c u.o -o t || fail "link"
qemu-i386 ./t || fail "program exit $?"
echo PASS
