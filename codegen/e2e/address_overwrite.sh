#!/bin/bash
# Initial values written over address constants: a plain value over a whole
# address (half) and over part of one (part), the same over addresses whose
# target is placed only later (late_half, late_part), an address over a
# plain value (over) and addresses left alone (kept). Linked with a C driver
# that prints each item's bytes, the program shows the bytes of the listing
# reassembled by llvm-ml, and readelf -r finds relocations only where
# addresses are left. The listing check compares relocations as well as
# bytes: an object that keeps the relocation under the plain value (what the
# writer once left) fails it, where the bytes alone would pass. The OMF object
# of the unit, its records taken in order, holds the same bytes.
#   address_overwrite.sh BIN_DIR WORK_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/script_lib.sh" "$@"
unit() { # OVERWRITES: the unit, with the values over the addresses or without
  cat <<'WCA'
options lang=4 level=1
declare sym=1 class=4 dtype=5 size=4 align=4 name="target"
declare sym=2 class=4 dtype=13 size=8 align=4 name="half"
declare sym=3 class=4 dtype=13 size=8 align=4 name="part"
declare sym=4 class=4 dtype=13 size=8 align=4 name="late_half"
declare sym=5 class=4 dtype=13 size=8 align=4 name="late_part"
declare sym=6 class=4 dtype=13 size=8 align=4 name="kept"
declare sym=7 class=4 dtype=13 size=8 align=4 name="over"
declare sym=8 class=4 dtype=13 size=8 align=4 name="later"
file wi
initial sym=1 length=4 offset=0 dtype=5 tail=x"11223344"
initial sym=2 length=4 offset=0 dtype=17 tail=x"0000000001000000"
initial sym=3 length=4 offset=0 dtype=17 tail=x"0400000001000000"
initial sym=4 length=4 offset=0 dtype=17 tail=x"0000000008000000"
initial sym=5 length=4 offset=4 dtype=17 tail=x"0800000008000000"
initial sym=6 length=4 offset=0 dtype=17 tail=x"0400000008000000"
initial sym=6 length=4 offset=4 dtype=17 tail=x"0000000001000000"
initial sym=7 length=4 offset=4 dtype=5 tail=x"55667788"
WCA
  if [ "$1" = yes ]; then
    cat <<'WCA'
initial sym=2 length=4 offset=0 dtype=5 tail=x"cafebabe"
initial sym=3 length=2 offset=2 dtype=5 tail=x"5aa5"
initial sym=4 length=4 offset=0 dtype=5 tail=x"01020304"
initial sym=5 length=1 offset=6 dtype=13 tail=x"ff"
WCA
  fi
  cat <<'WCA'
initial sym=7 length=4 offset=4 dtype=17 tail=x"0000000001000000"
initial sym=8 length=8 offset=0 dtype=13 tail=x"aabbccddeeff0011"
WCA
}
unit yes >u.txt
unit no >k.txt
for u in u k; do
  "$bin/wcasm" $u.txt $u || fail "wcasm $u"
  "$bin/backend" -F "$work/$u" -S $u.pli -T S -I 0 -O $u.o -A $u.asm || fail "backend $u"
done
/usr/bin/python3 -S "$here/check_listing.py" u.o u.asm listed || fail "assembler listing"
lint=$(eu-elflint --gnu-ld u.o 2>&1)
[ "$lint" = "No errors" ] || fail "eu-elflint: $lint"
# Relocations are left where addresses are: kept+0, kept+4 and over+4.
place() { nm u.o | awk -v n="$1" '$3 == n { print "0x" $1 }'; }
want=$(printf '%08x %08x %08x ' $(($(place kept))) $(($(place kept) + 4)) $(($(place over) + 4)))
relocated=$(readelf -rW u.o | awk '$3 == "R_386_32" { print $1 }' | sort | tr '\n' ' ')
[ "$relocated" = "$want" ] || fail "relocated .data fields: $relocated, not $want"
cat >driver.c <<'C'
#include <stdio.h>
extern unsigned char half[8], part[8], late_half[8], late_part[8], later[8];
extern char *kept[2], *over[2];
extern int target;
static void show(const char *name, const unsigned char *b) {
  printf("%s ", name);
  for (int i = 0; i < 8; ++i)
    printf("%02x", b[i]);
  printf("\n");
}
int main(void) {
  show("half", half);
  show("part", part);
  show("late_half", late_half);
  show("late_part", late_part);
  int ok = kept[0] == (char *)later + 4 && kept[1] == (char *)&target &&
           over[1] == (char *)&target;
  printf("addresses %s\n", ok ? "kept" : "lost");
  return ok ? 0 : 1;
}
C
gcc -m32 -no-pie -mstackrealign -Wl,-z,noexecstack driver.c u.o -o t || fail "link"
qemu-i386 ./t >got.txt || fail "program exit $? ($(cat got.txt))"
# The listing's bytes of the same items, from its reassembled segment.
/usr/bin/python3 - listed.obj >want.txt <<PY || fail "the listing's bytes"
import subprocess, sys
sys.path.insert(0, "$here")
import listing_data
data = listing_data.section_bytes(sys.argv[1], "DATA32", "llvm-objdump-14")
at = {}
for line in subprocess.run(["llvm-nm-14", sys.argv[1]], capture_output=True, text=True,
                           check=True).stdout.splitlines():
    f = line.split()
    if len(f) == 3:
        at[f[2]] = int(f[0], 16)
for name in ("half", "part", "late_half", "late_part"):
    print(name, data[at[name]:at[name] + 8].hex())
print("addresses kept")
PY
diff want.txt got.txt || fail "the linked bytes differ from the listing's"
grep -qx "half cafebabe00000000" got.txt || fail "half: $(grep half got.txt)"
grep -qx "part 04005aa500000000" got.txt || fail "part: $(grep '^part' got.txt)"
grep -qx "late_part 000000000800ff00" got.txt || fail "late_part: $(grep late_part got.txt)"
# The same unit as an OMF object, its DATA32 records taken in order as a
# linker takes them (each record's fixed-up fields relocated, a later
# record's bytes over an earlier one's): the items hold the listing's bytes.
"$bin/backend" -F "$work/u" -S u.pli -T O -I 0 -O u.obj || fail "backend -T O"
/usr/bin/python3 - u.obj u.o "$here/../../tools/omfdump" <<'PY' >omf.txt || fail "OMF records"
import subprocess, sys
sys.path.insert(0, sys.argv[3])
import omfdump
records = omfdump.decode(open(sys.argv[1], "rb").read())
names, segs = omfdump.segment_names(records)
index = [i for i, n in names.items() if n == "DATA32"][0]
image = bytearray(segs[index - 1]["length"])
last = None
for rec in records:
    if rec["record"] == "LEDATA" and rec["segment"] == index:
        last = rec
        image[rec["offset"]:rec["offset"] + len(bytes.fromhex(rec["data"]))] = bytes.fromhex(rec["data"])
    elif rec["record"] == "FIXUPP" and last is not None:
        for sub in rec["subrecords"]:
            if sub["kind"] == "fixup":
                at = last["offset"] + sub["offset"]
                v = int.from_bytes(image[at:at + 4], "little") + 0x11111111
                image[at:at + 4] = (v & 0xFFFFFFFF).to_bytes(4, "little")
    else:
        last = None
at = {}
for line in subprocess.run(["nm", sys.argv[2]], capture_output=True, text=True,
                           check=True).stdout.splitlines():
    f = line.split()
    at[f[2]] = int(f[0], 16)
for name in ("half", "part", "late_half", "late_part"):
    print(name, image[at[name]:at[name] + 8].hex())
PY
head -4 want.txt | diff - omf.txt || fail "the OMF object's linked bytes differ from the listing's"
# The mutant: k's object, which keeps the relocations under the plain
# values, with u's bytes, as the writer once left it. Linked, it shows other
# bytes than the listing's; the listing check refuses it for its relocations.
# (objcopy --update-section would drop the relocations: the bytes are put in
# place.)
objcopy -O binary --only-section=.data u.o data.bin || fail "objcopy -O binary"
at=$(readelf -SW k.o | awk '{ sub(/^ *\[ *[0-9]+\] */, "") } $1 == ".data" { print $4 }')
cp k.o mutant.o
dd if=data.bin of=mutant.o bs=1 seek=$((0x$at)) conv=notrunc status=none || fail "dd"
[ "$(readelf -rW mutant.o | grep -c R_386_32)" = 7 ] || fail "the mutant's relocations: $(readelf -rW mutant.o)"
gcc -m32 -no-pie -mstackrealign -Wl,-z,noexecstack driver.c mutant.o -o m || fail "link (mutant)"
qemu-i386 ./m >mutant.txt
! diff -q want.txt mutant.txt >/dev/null || fail "the mutant's bytes are the listing's"
out=$(/usr/bin/python3 -S "$here/check_listing.py" mutant.o u.asm listed_mutant 2>&1) &&
  fail "the listing check passes an object that keeps the relocation"
echo "$out" | grep -q "relocated fields of .data" || fail "mutant refused for another cause: $out"
echo PASS
