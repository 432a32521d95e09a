#!/bin/bash
# A unit with a title, default libraries, code- and data-segment prefixes and code and
# data segments of its own: the listing head declares them (and no DGROUP),
# the static data of each segment is listed in it, and after listing_filter.py
# the listing assembles with llvm-ml into the same segment bytes as the ELF
# object's sections; the OMF object names the libraries in COMENT records and
# defines the segments, their classes and publics.
#   listing_segments.sh BIN_DIR WORK_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/script_lib.sh" "$@"
cat >u.txt <<'WCA'
options lang=4 level=1 dataprefix="X_" codeprefix="Y_"
title "Payroll "
title "unit"
library "PAYLIB"
library "RUNTIME"
codeseg index=1 name="HOTCODE"
dataseg index=1 name="TABLES" class="FARDATA" align=16
dataseg index=2 name="MORE" align=4
declare sym=1 class=10 dtype=14 name="pub"
declare sym=2 class=4 dtype=5 size=4 align=4 seg=1 name="t1"
declare sym=3 class=4 dtype=5 size=4 align=4 seg=2 name="t2"
declare sym=4 class=4 dtype=5 size=4 align=4 name="gi"
declare sym=5 class=4 dtype=5 size=4 align=4 seg=1 name="t3"
entry sym=1 linkage=31
file wi
initial sym=2 length=4 offset=0 dtype=5 tail=x"01000000"
initial sym=3 length=4 offset=0 dtype=5 tail=x"02000000"
initial sym=4 length=4 offset=0 dtype=5 tail=x"03000000"
initial sym=5 length=4 offset=0 dtype=5 tail=x"04000000"
file w
entry/sym sym=1
load/sym sym=2
load/sym sym=3
add/plain
store/sym sym=4
ret/plain
exit/plain
WCA
"$bin/wcasm" u.txt u || fail "wcasm"
expect() { # FILE TEXT (a whole line of the listing, printf escapes)
  local want
  want=$(printf "$2")
  tr -d '\r' <"$1" | grep -qxF -- "$want" || fail "no line '$2' in $1"
}
# Target O: titles and libraries reach the listing and the object.
"$bin/backend" -F "$work/u" -S u.pli -T O -I 0 -O u.obj -A o.asm || fail "backend -T O"
expect o.asm '\ttitle\tPayroll unit'
expect o.asm '\tincludelib PAYLIB'
expect o.asm '\tincludelib RUNTIME'
expect o.asm "Y_CODE32\tsegment dword use32 public 'CODE'"
expect o.asm "X_DATA32\tsegment para use32 public 'DATA'"
expect o.asm "X_CONST32_RO\tsegment para use32 public 'CONST'"
expect o.asm "HOTCODE\tsegment dword use32 public 'CODE'"
expect o.asm "TABLES\tsegment para use32 public 'FARDATA'"
expect o.asm "MORE\tsegment dword use32 public 'DATA'"
expect o.asm 'TABLES\tsegment'
expect o.asm 't1\tdd 01h'
expect o.asm 't3\tdd 04h'
expect o.asm 'MORE\tsegment'
expect o.asm 't2\tdd 02h'
grep -q DGROUP o.asm && fail "a data prefix leaves DGROUP out"
/usr/bin/python3 "$here/listing_filter.py" o.asm fo.asm || fail "filter -T O"
llvm-ml-14 -m32 -c fo.asm -Fo fo.obj >ml.out 2>&1 || fail "llvm-ml -T O: $(head -20 ml.out)"
/usr/bin/python3 "$here/../../tools/omfdump/omfdump.py" --json u.obj >u.json || fail "omfdump"
/usr/bin/python3 - u.json <<'PY' || fail "OMF object"
import json, sys
recs = json.load(open(sys.argv[1]))
libs = [bytes.fromhex(r["text"]).decode() for r in recs
        if r["record"] == "COMENT" and r["class"] == 0x9F]
assert libs == ["PAYLIB", "RUNTIME"], libs
names = sum((r["names"] for r in recs if r["record"] == "LNAMES"), [])
segs = [r for r in recs if r["record"] == "SEGDEF"]
seg = {names[s["name"] - 1]: (i + 1, names[s["class"] - 1], s["length"]) for i, s in enumerate(segs)}
for want, cls in (("Y_CODE32", "CODE"), ("X_DATA32", "DATA"), ("X_CONST32_RO", "CONST"),
                  ("X_BSS32", "BSS"), ("HOTCODE", "CODE"), ("TABLES", "FARDATA"), ("MORE", "DATA")):
    assert want in seg and seg[want][1] == cls, (want, seg)
assert seg["TABLES"][2] == 8 and seg["MORE"][2] == 4, seg
groups = [names[r["name"] - 1] for r in recs if r["record"] == "GRPDEF"]
assert groups == ["FLAT"], groups
where = {p["name"]: r["segment"] for r in recs if r["record"] == "PUBDEF" for p in r["publics"]}
assert where["t1"] == where["t3"] == seg["TABLES"][0] and where["t2"] == seg["MORE"][0], where
assert where["gi"] == seg["X_DATA32"][0], where
PY
# Target S: the segments become ELF sections with the same bytes as the
# listing's segments.
"$bin/backend" -F "$work/u" -S u.pli -T S -I 0 -O u.o -A s.asm || fail "backend -T S"
expect s.asm '\ttitle\t'
grep -q includelib s.asm && fail "target S lists default libraries"
/usr/bin/python3 "$here/listing_filter.py" s.asm fs.asm || fail "filter -T S"
llvm-ml-14 -m32 -c fs.asm -Fo fs.obj >ml.out 2>&1 || fail "llvm-ml -T S: $(head -20 ml.out)"
for pair in "TABLES TABLES" "MORE MORE" ".data X_DATA32"; do
  set -- $pair
  /usr/bin/python3 "$here/listing_data.py" u.o "$1" fs.obj "$2" || fail "$1 differs from $2"
done
echo PASS
