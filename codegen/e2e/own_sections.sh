#!/bin/bash
# Code segments and procedures with sections of their own: a unit with a
# code segment of its own (HOTCODE), a public procedure marked for its own
# section (os_shared: a COMDAT group in ELF, global), a local one (class 14)
# and an internal one (class 12) with sections of their own, and an internal
# procedure in the code section. readelf shows the sections and the group,
# eu-elflint finds no error, the internal procedures are named, and two
# objects that both define os_shared link into a program with one copy of it
# that runs under qemu-i386. The -T O object of the same unit defines the
# segment and holds COMDAT records whose bytes are the ELF sections' bytes
# (relocated fields masked), as its CODE32 and HOTCODE are. A procedure of a
# 16-bit linkage (7) in a -T O object is entered through the 16-bit segment:
# a far jump (66 EA) whose 16:32 pointer is fixed up to the body.
#   own_sections.sh BIN_DIR WORK_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/script_lib.sh" "$@"
procedure() { # SYMBOL ADDEND: r += ADDEND
  printf 'entry/sym sym=$%s\nload/sym sym=$r\nconst/value v1=%s dtype=5 size=4\nadd/plain\nstore/sym sym=$r\nret/plain\nexit/plain\n' "$1" "$2"
}
{
  cat <<'WCA'
options lang=4 level=1
codeseg index=1 name="HOTCODE"
declare sym=$main class=10 dtype=14 name="os_main"
declare sym=$hot class=10 dtype=14 seg=1 name="os_hot"
declare sym=$shared class=10 dtype=14 attr=0x00020000 name="os_shared"
declare sym=$helper class=14 dtype=14 name="os_helper"
declare sym=$inner class=12 dtype=14 name="os_inner"
declare sym=$innerown class=12 dtype=14 attr=0x00020000 name="os_innerown"
declare sym=$r class=6 dtype=5 size=4 align=4 name="os_r"
entry sym=$main linkage=31
entry sym=$hot linkage=31
entry sym=$shared linkage=31
entry sym=$helper linkage=31
entry sym=$inner linkage=31
entry sym=$innerown linkage=31
file w
WCA
  procedure hot 1000
  procedure shared 100
  procedure helper 10
  procedure inner 1
  procedure innerown 2
  printf 'entry/sym sym=$main\n'
  for p in hot shared helper inner innerown; do
    printf 'call/call callee=$%s args=0\neval/plain\n' $p
  done
  printf 'ret/plain\nexit/plain\n'
} >a.txt
{
  cat <<'WCA'
options lang=4 level=1
declare sym=$bmain class=10 dtype=14 name="os_bmain"
declare sym=$shared class=10 dtype=14 attr=0x00020000 name="os_shared"
declare sym=$helper class=14 dtype=14 name="os_helper"
declare sym=$r class=6 dtype=5 size=4 align=4 name="os_r"
entry sym=$bmain linkage=31
entry sym=$shared linkage=31
entry sym=$helper linkage=31
file w
WCA
  procedure shared 100
  procedure helper 20
  printf 'entry/sym sym=$bmain\n'
  for p in shared helper; do
    printf 'call/call callee=$%s args=0\neval/plain\n' $p
  done
  printf 'ret/plain\nexit/plain\n'
} >b.txt
for u in a b; do
  "$bin/wcasm" $u.txt $u || fail "wcasm $u"
  "$bin/backend" -F $u -S $u.pli -T S -I 0 -O $u.o -A $u.asm -C $u.cod >$u.out 2>&1 ||
    fail "backend $u: $(cat $u.out)"
  lint=$(eu-elflint --gnu-ld $u.o 2>&1)
  [ "$lint" = "No errors" ] || fail "eu-elflint $u.o: $lint"
  /usr/bin/python3 "$here/check_object.py" $u.o $u.cod $u.asm || fail "listing against $u.o"
  /usr/bin/python3 "$here/check_listing.py" $u.o $u.asm $u.listed || fail "assembler listing of $u"
done
flags() { # OBJECT SECTION: the section's flags
  readelf -SW "$1" | awk -v s="$2" '{ sub(/^ *\[ *[0-9]+\] */, "") } $1 == s { print $7 }'
}
[ "$(flags a.o HOTCODE)" = AX ] || fail "HOTCODE: flags '$(flags a.o HOTCODE)'"
[ "$(flags a.o .text.os_shared)" = AXG ] || fail ".text.os_shared: '$(flags a.o .text.os_shared)'"
for s in .text.os_helper .text.os_innerown; do
  [ "$(flags a.o $s)" = AX ] || fail "$s: flags '$(flags a.o $s)'"
done
readelf -SW a.o | grep -q '\.text\.os_\(main\|hot\|inner\) ' && fail "a procedure of a code segment has a section of its own"
groups=$(readelf -gW a.o)
echo "$groups" | grep -q "COMDAT group section .* \[os_shared\] contains 2 sections" ||
  fail "group: $groups"
[ "$(echo "$groups" | grep -c 'COMDAT group')" = 1 ] || fail "groups: $groups"
# Where each procedure lies, and how it is bound.
symbol() { # NAME: "binding section"
  local ndx bind
  read -r ndx bind < <(readelf -sW a.o | awk -v n="$1" '$8 == n && $4 == "FUNC" { print $7, $5 }')
  echo "$bind $(readelf -SW a.o | awk -v i="$ndx" '{ gsub(/\[ */, "[") } $1 == "[" i "]" { print $2 }')"
}
for want in "os_main GLOBAL .text" "os_hot GLOBAL HOTCODE" "os_shared GLOBAL .text.os_shared" \
  "os_helper LOCAL .text.os_helper" "os_inner LOCAL .text" "os_innerown LOCAL .text.os_innerown"; do
  set -- $want
  [ "$(symbol $1)" = "$2 $3" ] || fail "$1: $(symbol $1), not $2 $3"
done
cat >main.c <<'C'
#include <stdio.h>
int os_r;
void os_main(void);
void os_bmain(void);
int main(void) {
  os_main();
  printf("%d\n", os_r);
  os_bmain();
  printf("%d\n", os_r);
  return os_r == 1113 + 120 ? 0 : 1;
}
C
gcc -m32 -no-pie -mstackrealign -Wl,-z,noexecstack main.c a.o b.o -o t || fail "link"
[ "$(nm t | grep -c ' T os_shared$')" = 1 ] || fail "os_shared: $(nm t | grep os_shared)"
[ "$(nm t | grep -c ' t os_helper$')" = 2 ] || fail "os_helper: $(nm t | grep os_helper)"
out=$(qemu-i386 ./t) || fail "program exit $? ($out)"
[ "$out" = "$(printf '1113\n1233')" ] || fail "program printed $out"
# The same unit as an OMF object.
"$bin/backend" -F a -S a.pli -T O -I 0 -O a.obj >o.out 2>&1 || fail "backend -T O: $(cat o.out)"
/usr/bin/python3 - a.obj a.o "$here/../../tools/omfdump" <<'PY' || fail "OMF object"
import subprocess, sys
sys.path.insert(0, sys.argv[3])
import omfdump

records = omfdump.decode(open(sys.argv[1], "rb").read())
names = sum((r["names"] for r in records if r["record"] in ("LNAMES", "LLNAMES")), [])
seg_names, segs = omfdump.segment_names(records)
hot = [i for i, n in seg_names.items() if n == "HOTCODE"]
assert hot and names[segs[hot[0] - 1]["class"] - 1] == "CODE", seg_names
comdats = {names[r["name_index"] - 1]: r for r in records if r["record"] == "COMDAT"}
assert sorted(comdats) == ["os_helper", "os_innerown", "os_shared"], sorted(comdats)
# The internal one's name is local (LLNAMES, flags 0x04).
assert comdats["os_innerown"]["flags"] & 0x04 and not comdats["os_shared"]["flags"] & 0x04
llnames = sum((r["names"] for r in records if r["record"] == "LLNAMES"), [])
assert llnames == ["os_innerown"], llnames
cext = [names[e["name_index"] - 1] for r in records if r["record"] == "CEXTDEF"
        for e in r["externals"]]
assert sorted(cext) == sorted(comdats), cext


def elf_section(obj, section):
    out = subprocess.run(["objcopy", "-O", "binary", "--only-section=" + section, obj,
                          "/dev/stdout"], capture_output=True, check=True).stdout
    fields, inside = [], False
    for line in subprocess.run(["readelf", "-rW", obj], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        if line.startswith("Relocation section"):
            inside = line.split("'")[1] in (".rel" + section, ".rel." + section)
            continue
        f = line.split()
        if inside and len(f) >= 3 and f[2].startswith("R_386_"):
            fields.append((int(f[0], 16), 4))
    return out, fields


def masked(image, fields):
    b = bytearray(image)
    for at, size in fields:
        b[at:at + size] = bytes(size)
    return bytes(b)


pairs = [("CODE32", ".text", omfdump.segment_image), ("HOTCODE", "HOTCODE", omfdump.segment_image)]
pairs += [(n, ".text." + n, omfdump.comdat_image) for n in sorted(comdats)]
for omf_name, elf_name, image_of in pairs:
    image, omf_fields = image_of(records, omf_name)
    text, elf_fields = elf_section(sys.argv[2], elf_name)
    image = image[:len(text)] if not any(image[len(text):]) else image
    fields = sorted(set(omf_fields) | set(elf_fields))
    assert masked(image, fields) == masked(text, fields), (omf_name, image.hex(), text.hex())
    assert sorted(omf_fields) == sorted(elf_fields), (omf_name, omf_fields, elf_fields)
PY
cat >f.txt <<'WCA'
options lang=4 level=1
declare sym=$p class=10 dtype=14 name="far_proc"
declare sym=$r class=6 dtype=5 size=4 align=4 name="r16"
entry sym=$p linkage=7
file w
entry/sym sym=$p
const/value v1=5 dtype=5 size=4
store/sym sym=$r
ret/plain
exit/plain
WCA
"$bin/wcasm" f.txt f || fail "wcasm (16-bit)"
"$bin/backend" -F f -S f.pli -T O -I 0 -O f.obj -A f.asm >f.out 2>&1 || fail "backend (16-bit): $(cat f.out)"
/usr/bin/python3 - f.obj "$here/../../tools/omfdump" <<'PY' || fail "16-bit entry"
import sys
sys.path.insert(0, sys.argv[2])
import omfdump

records = omfdump.decode(open(sys.argv[1], "rb").read())
names, segs = omfdump.segment_names(records)
image, fields = omfdump.segment_image(records, "SEG16_f0")
assert image == bytes([0x66, 0xEA]) + bytes(6) and fields == [(2, 6)], (image.hex(), fields)
pointer = [sub for r in records if r["record"] == "FIXUPP" for sub in r["subrecords"]
           if sub["kind"] == "fixup" and sub["location"] == "ptr16:32"]
# The body lies in CODE32 (segment 1, target thread 0).
assert len(pointer) == 1 and pointer[0]["target_thread"] == 0, pointer
publics = {p["name"]: (r["segment"], p["offset"]) for r in records if r["record"] == "PUBDEF"
           for p in r["publics"]}
seg16 = [i for i, n in names.items() if n == "SEG16_f0"][0]
assert publics.get("_far_proc") == (seg16, 0), publics
PY
for want in 'SEG16_f0\tsegment' '_far_proc proc' '\tdb\t66h' '_far_proc\tendp'; do
  tr -d '\r' <f.asm | grep -qxF -- "$(printf "$want")" || fail "no line '$want' in the listing"
done
echo PASS
