#!/bin/bash
# Two units that both declare the same uninitialised global: each object
# holds it as a communal symbol, GNU ld merges them into one item, and the
# program shares it between the units under qemu-i386.
#   communal.sh BIN_DIR WORK_DIR
. "$(cd "$(dirname "$0")" && pwd)/script_lib.sh" "$@"
unit() { # NAME PROCEDURE BODY
  cat >"$1.txt" <<WCA
options lang=4 level=1
declare sym=\$p class=10 dtype=14 name="$2"
declare sym=\$shared class=4 dtype=5 size=4 align=4 name="shared"
declare sym=\$seen class=6 dtype=5 size=4 align=4 name="seen"
entry sym=\$p linkage=31
file w
entry/sym sym=\$p
$3
ret/plain
exit/plain
WCA
  "$bin/wcasm" "$1.txt" "$1" || fail "wcasm $1"
  "$bin/backend" -F "$work/$1" -S "$1.pli" -T S -I 0 -O "$1.o" || fail "backend $1"
  readelf -sW "$1.o" | grep -Eq "GLOBAL +DEFAULT +COM +shared$" ||
    fail "$1.o: shared is not a global communal symbol: $(readelf -sW "$1.o" | grep shared)"
}
unit a put "const/value v1=42 dtype=5 size=4
store/sym sym=\$shared"
unit b get "load/sym sym=\$shared
const/value v1=1 dtype=5 size=4
add/plain
store/sym sym=\$seen"
ld -m elf_i386 -r a.o b.o -o ab.o || fail "ld -r"
count=$(readelf -sW ab.o | grep -c " shared$")
[ "$count" = 1 ] || fail "ld -r keeps $count symbols named shared"
cat >driver.c <<'C'
#include <stdio.h>
extern int shared;
int seen;
void put(void);
void get(void);
int main(void) {
  put();
  get();
  printf("shared %d seen %d\n", shared, seen);
  return shared == 42 && seen == 43 ? 0 : 1;
}
C
gcc -m32 -no-pie -mstackrealign -Wl,-z,noexecstack driver.c a.o b.o -o t || fail "link"
out=$(qemu-i386 ./t)
rc=$?
echo "$out"
[ $rc -eq 0 ] || fail "program exit $rc"
nm t | grep -c " shared$" | grep -qx 1 || fail "the program holds more than one shared"
echo PASS
