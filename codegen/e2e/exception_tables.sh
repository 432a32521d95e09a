#!/bin/bash
# PL/I exception tables (PLIX_EXCEPT set): a unit with an ON-unit (an
# internal procedure), a procedure with a section of its own and a main
# procedure gets one exception-table entry per procedure, naming its code
# range (first and last byte), its frame-descriptor word, its parameter-area
# size and its name, and one exception-information block with the start and
# end of the code and the unit's value; the tables are read back from the
# linked program (ELF) and from the OMF object. A unit of source language 8
# ends each procedure that has an exception descriptor with the two words
# that name it, which the linked program finds where they belong.
#   exception_tables.sh BIN_DIR WORK_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/script_lib.sh" "$@"
cat >u.txt <<'WCA'
options lang=4 level=1 exc=0x12345678
declare sym=$main class=10 dtype=14 name="px_main"
declare sym=$on class=12 dtype=14 name="px_onzero"
declare sym=$own class=14 dtype=14 name="px_own"
declare sym=$r class=6 dtype=5 size=4 align=4 name="px_r"
entry sym=$main linkage=31
entry sym=$on linkage=31
entry sym=$own linkage=31
file w
entry/sym sym=$on
const/value v1=7 dtype=5 size=4
store/sym sym=$r
ret/plain
exit/plain
entry/sym sym=$own
load/sym sym=$r
const/value v1=3 dtype=5 size=4
add/plain
store/sym sym=$r
ret/plain
exit/plain
entry/sym sym=$main
call/call callee=$on args=0
eval/plain
call/call callee=$own args=0
eval/plain
ret/plain
exit/plain
WCA
"$bin/wcasm" u.txt u || fail "wcasm"
export PLIX_EXCEPT=
"$bin/backend" -F u -S u.pli -T S -I 0 -O u.o -A u.asm -C u.cod >b.out 2>&1 || fail "backend: $(cat b.out)"
"$bin/backend" -F u -S u.pli -T O -I 0 -O u.obj >o.out 2>&1 || fail "backend -T O: $(cat o.out)"
unset PLIX_EXCEPT
lint=$(eu-elflint --gnu-ld u.o 2>&1)
[ "$lint" = "No errors" ] || fail "eu-elflint: $lint"
/usr/bin/python3 "$here/check_object.py" u.o u.cod u.asm || fail "listing against u.o"
/usr/bin/python3 "$here/check_listing.py" u.o u.asm listed || fail "assembler listing"
for want in '_px_onzero:' '.plix\tsegment' "\\tdb \\t'px_onzero'" '@EIBSTART:' 'VUX2\tsegment' \
  '\tdd\t012345678h'; do
  tr -d '\r' <u.asm | grep -qxF -- "$(printf "$want")" || fail "no line '$want' in the listing"
done
[ "$(grep -c '^@EIBSTART:' u.asm)" = 1 ] || fail "@EIBSTART is listed $(grep -c '^@EIBSTART:' u.asm) times"
cat >main.c <<'C'
int px_r;
void px_main(void);
int main(void) {
  px_main();
  return px_r == 10 ? 0 : 1;
}
C
gcc -m32 -no-pie -mstackrealign -Wl,-z,noexecstack main.c u.o -o t || fail "link"
qemu-i386 ./t || fail "program exit $?"
/usr/bin/python3 - t u.o u.obj "$here/../../tools/omfdump" <<'PY' || fail "exception tables"
import re, struct, subprocess, sys
sys.path.insert(0, sys.argv[4])
import omfdump


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout


def section(obj, name):
    return subprocess.run(["objcopy", "-O", "binary", "--only-section=" + name, obj, "/dev/stdout"],
                          capture_output=True, check=True).stdout


def functions(obj):
    out = {}
    for line in run("readelf", "-sW", obj).splitlines():
        f = line.split()
        if len(f) >= 8 and f[3] == "FUNC":
            out[f[7]] = (int(f[1], 16), int(f[2]))
    return out


def entries(image):
    out, at = [], 0
    while at < len(image):
        start, end, frame, parm, n = struct.unpack_from("<IIIHH", image, at)
        out.append((image[at + 16:at + 16 + n].decode(), start, end, frame, parm))
        at += 16 + n
    return out


# The frame-descriptor word is the procedure's exception word: -1 for
# procedures of classes 10 and 12 under PLIX_EXCEPT, 0 for the others.
frames = {"px_onzero": 0xFFFFFFFF, "px_own": 0, "px_main": 0xFFFFFFFF}
linked, obj = functions(sys.argv[1]), functions(sys.argv[2])
table = entries(section(sys.argv[1], ".plix"))
assert [e[0] for e in table] == ["px_onzero", "px_own", "px_main"], table
for name, start, end, frame, parm in table:
    address, size = linked[name]
    assert (start, end) == (address, address + size - 1), (name, hex(start), hex(end), size)
    assert frame == frames[name] and parm == 0, (name, frame, parm)
# The block: the start and end of the unit's code section, and its value.
start, end, value = struct.unpack("<III", section(sys.argv[1], "VUX2")[:12])
base = linked["px_main"][0] - obj["px_main"][0]
text_size = len(section(sys.argv[2], ".text"))
assert (start, end, value) == (base, base + text_size, 0x12345678), (hex(start), hex(end), value)
# The OMF object: the same table in _plix_pet_seg2 (offsets in CODE32, or
# from the procedure for one with a record of its own), the block in VUX2.
records = omfdump.decode(open(sys.argv[3], "rb").read())
image, fields = omfdump.segment_image(records, "_plix_pet_seg2")
omf_table = entries(image)
assert [e[0] for e in omf_table] == [e[0] for e in table], omf_table
for name, start, end, frame, parm in omf_table:
    offset, size = obj[name]
    own = name == "px_own"
    assert (start, end) == ((0, size - 1) if own else (offset, offset + size - 1)), (name, start, end)
    assert frame == frames[name] and parm == 0, name
block, block_fields = omfdump.segment_image(records, "VUX2")
assert struct.unpack("<III", block) == (0, text_size, 0x12345678), block.hex()
assert block_fields == [(0, 4), (4, 4)], block_fields
PY
# Source language 8 (W-code language 10): the exception words.
cat >e.txt <<'WCA'
options lang=10 level=1
declare sym=$a class=10 dtype=14 name="e8_plain"
declare sym=$b class=10 dtype=14 name="e8_flagged"
declare sym=$desc class=4 dtype=13 size=32 align=4 name="e8_desc"
declare sym=$r class=6 dtype=5 size=4 align=4 name="e8_r"
entry sym=$a linkage=31
entry sym=$b linkage=31
file wi
initial sym=$desc length=4 offset=0 dtype=5 tail=x"01000000"
file w
entry/sym sym=$a
op99/imm4 v1=$desc v2=8 v3=0 attach=0
const/value v1=5 dtype=5 size=4
store/sym sym=$r
ret/plain
exit/plain
entry/sym sym=$b
op99/imm4 v1=$desc v2=4 v3=0x105 attach=0x10
load/sym sym=$r
const/value v1=1 dtype=5 size=4
add/plain
store/sym sym=$r
ret/plain
exit/plain
WCA
"$bin/wcasm" e.txt e || fail "wcasm (language 8)"
"$bin/backend" -F e -S e.pli -T S -I 0 -O e.o -A e.asm -C e.cod >e.out 2>&1 ||
  fail "backend (language 8): $(cat e.out)"
/usr/bin/python3 "$here/check_object.py" e.o e.cod e.asm || fail "listing against e.o"
for want in '\talign 04h' '\tdd 0ccbbaaa9h' '\tdd offset FLAT:e8_desc + 08h' '\tdd 0105h' \
  '\tdd offset FLAT:e8_desc + 04h + 04h; relative offset'; do
  tr -d '\r' <e.asm | grep -qxF -- "$(printf "$want")" || fail "no line '$want' in the listing"
done
cat >emain.c <<'C'
#include <stdint.h>
#include <stdio.h>
int e8_r;
extern char e8_desc[];
void e8_plain(void);
void e8_flagged(void);
extern char e8_plain_end[], e8_flagged_end[];
/* The words start at the first multiple of 4 after the procedure's code,
   the bytes between are 0xCC. */
static const uint32_t *words(const char *proc, unsigned size) {
  uintptr_t at = ((uintptr_t)proc + size + 3) & ~(uintptr_t)3;
  for (const char *p = proc + size; p < (const char *)at; ++p)
    if ((unsigned char)*p != 0xCC)
      return 0;
  return (const uint32_t *)at;
}
int main(int argc, char **argv) {
  unsigned plain_size = (unsigned)strtoul(argv[1], 0, 0), flagged_size = (unsigned)strtoul(argv[2], 0, 0);
  const uint32_t *a = words((const char *)e8_plain, plain_size);
  const uint32_t *b = words((const char *)e8_flagged, flagged_size);
  if (!a || !b)
    return 2;
  int ok = a[0] == 0xCCBBAAA9u && a[1] == (uintptr_t)e8_desc + 8;
  /* Flagged: the flags word, then the descriptor relative to that word. */
  ok = ok && b[0] == 0x105 && (uintptr_t)&b[1] + b[1] == (uintptr_t)e8_desc + 0x10 + 4;
  e8_plain();
  e8_flagged();
  printf("%x %x %x %x %d\n", a[0], a[1], b[0], b[1], e8_r);
  return ok && e8_r == 6 ? 0 : 1;
}
C
sed -i '/e8_plain_end/d; s/#include <stdio.h>/#include <stdio.h>\n#include <stdlib.h>/' emain.c
gcc -m32 -no-pie -mstackrealign -Wl,-z,noexecstack emain.c e.o -o et || fail "link (language 8)"
size_of() { readelf -sW e.o | awk -v n="$1" '$8 == n { print $3 }'; }
qemu-i386 ./et "$(size_of e8_plain)" "$(size_of e8_flagged)" || fail "exception words (exit $?)"
echo PASS
