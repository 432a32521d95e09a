#!/bin/bash
# HLL debug records of an OMF object (target O) of hll_unit.wca: types,
# procedures, nested blocks, automatic and static variables and source lines.
# tools/omfdump gives "$$TYPES" and "$$SYMBOLS"; the records are judged
# against the unit and against the frame offsets the listing names. On
# target S the same unit has no HLL section, only DWARF.
#   hll_debug.sh BIN_DIR WORK_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/script_lib.sh" "$@"
dumper="$here/../../tools/omfdump/omfdump.py"

cp "$here/hll_unit.wca" u.txt || fail "no unit"
"$bin/wcasm" u.txt u || fail "wcasm"
"$bin/backend" -F u -S u.pli -T O -I 0 -O u.obj -A u.asm || fail "backend -T O"
python3 "$dumper" u.obj >u.dump || fail "omfdump"
python3 "$dumper" --image '$$TYPES' types.bin u.obj || fail "omfdump --image \$\$TYPES"
python3 "$dumper" --image '$$SYMBOLS' symbols.bin u.obj || fail "omfdump --image \$\$SYMBOLS"
python3 "$dumper" --fixups '$$SYMBOLS' u.obj >fixups.txt || fail "omfdump --fixups"
python3 "$dumper" --json u.obj >u.json || fail "omfdump --json"

python3 - <<'PY' || fail "HLL records"
import json, re, struct, sys

def die(why):
    print(why)
    sys.exit(1)

def need(ok, why):
    if not ok:
        die(why)

module = json.load(open("u.json"))
dump = open("u.dump").read()
for name in ("$$TYPES", "$$SYMBOLS", "DEBTYP", "DEBSYM"):
    need(name in dump, "no %s in the object" % name)

def name_at(b, i):
    n = b[i]
    if n & 0x80:
        n = b[i + 2] << 8 | b[i + 3]
        i += 3
    return b[i + 1:i + 1 + n].decode(), i + 1 + n

def index_at(b, i):
    if b[i] & 0x80:
        return struct.unpack(">I", b[i:i + 4])[0] & 0x7FFFFFFF, i + 4
    return b[i] << 8 | b[i + 1], i + 2

# "$$TYPES": records numbered from 512 in stream order.
types = open("types.bin", "rb").read()
records, i = [], 0
while i < len(types):
    n = struct.unpack(">H", types[i:i + 2])[0]
    need(not n & 0x8000, "long type record")
    records.append(types[i + 2:i + 2 + n])
    i += 2 + n
need(i == len(types), "the types section ends inside a record")
def type_of(index):
    need(index >= 512 and index - 512 < len(records), "type index %#x names no record" % index)
    return records[index - 512]

# "$$SYMBOLS": one record per entry, its kind first.
symbols = open("symbols.bin", "rb").read()
syms, i = [], 0
while i < len(symbols):
    n = symbols[i]
    head = 1
    if n & 0x80:
        n = struct.unpack(">I", symbols[i:i + 4])[0] & 0x7FFFFFFF
        head = 4
    syms.append((i + head, symbols[i + head:i + head + n]))
    i += head + n
need(i == len(symbols), "the symbols section ends inside a record")

INT = 0x82
shape, autos, procs = [], {}, {}
for at, r in syms:
    kind = r[0]
    if kind == 0x04:
        offset = struct.unpack("<i", r[1:5])[0]
        t, j = index_at(r, 5)
        name, _ = name_at(r, j)
        autos[name] = (offset, t)
        shape.append("auto " + name)
    elif kind == 0x1D:
        offset, = struct.unpack("<I", r[1:5])
        t, j = index_at(r, 5)
        length, start = struct.unpack("<IH", r[j:j + 6])
        end, = struct.unpack("<I", r[j + 6:j + 10])
        need(r[j + 12] == 0x08, "procedure flags")
        name, _ = name_at(r, j + 13)
        procs[name] = (offset, t, length, start, end, at)
        shape.append("proc " + name)
    elif kind == 0x00:
        offset, length = struct.unpack("<II", r[1:9])
        shape.append("block")
    elif kind == 0x02:
        shape.append("end")
    elif kind == 0x1E:
        t, j = index_at(r, 7)
        name, _ = name_at(r, j)
        need(t == INT, "static %s has type %#x" % (name, t))
        shape.append("static " + name)
    elif kind == 0x11:
        shape.append("segment")
    elif kind == 0x40:
        # The unit is PL/I (source language 3): its debug language is 4.
        need(r[1] == 4 and r[2] == 4, "compiler record %s" % r.hex())
        shape.append("compiler")
    else:
        die("unexpected symbol record %s" % r.hex())
want = ["compiler", "segment", "proc calc", "block", "auto n", "auto p", "auto arr", "auto q",
        "block", "auto c", "end", "end", "end", "proc main", "block", "auto k", "end", "end",
        "static g"]
need(shape == want, "symbol records %s" % shape)

# Types of the declarations.
def member_names(list_index):
    r = type_of(list_index)
    need(r[0] == 0x7F, "name list %s" % r.hex())
    widths = {0x8B: 1, 0x85: 2, 0x86: 4}
    out, j = [], 2
    while j < len(r):
        name, j = name_at(r, j)
        need(r[j] in widths, "member offset %s" % r.hex())
        out.append((name, int.from_bytes(r[j + 1:j + 1 + widths[r[j]]], "little")))
        j += 1 + widths[r[j]]
    return out
pt = type_of(autos["p"][1])
need(pt[0] == 0x79 and struct.unpack("<IH", pt[2:8]) == (8, 2), "p's type %s" % pt.hex())
lists, j = index_at(pt, 8)
names, j = index_at(pt, j)
need(name_at(pt, j)[0] == "pt", "structure name")
need(member_names(names) == [("x", 0), ("y", 4)], "member names")
need(type_of(lists) == bytes([0x7F, 0x01, 0x00, INT, 0x00, INT]), "member types")
q = type_of(autos["q"][1])
need(q[0] == 0x7A and q[1] == 0x01 and index_at(q, 2)[0] == autos["p"][1],
     "q's type %s (a pointer to p's)" % q.hex())
arr = type_of(autos["arr"][1])
need(arr[0] == 0x78 and struct.unpack("<I", arr[2:6])[0] == 40 and index_at(arr, 8)[0] == INT,
     "arr's type %s" % arr.hex())
color = type_of(autos["c"][1])
need(color[0] == 0x7B and index_at(color, 2)[0] == 0x86, "c's type %s" % color.hex())
myint = type_of(autos["k"][1])
need(myint[0] == 0x5D and index_at(myint, 2)[0] == INT and name_at(myint, 4)[0] == "myint",
     "k's type %s" % myint.hex())
need(autos["n"][1] == INT, "n's type")
for name, count in (("calc", 1), ("main", 0)):
    f = type_of(procs[name][1])
    need(f[0] == 0x54 and f[1] == 0x05 and struct.unpack("<HH", f[2:6]) == (count, count)
         and index_at(f, 6)[0] == INT, "%s's type %s" % (name, f.hex()))

# Frame offsets: those the listing names, less the member offset used there.
used = {}
for line in open("u.asm"):
    m = re.search(r"\[ebp([+-])0?([0-9a-f]+)h\](?:,[^;]*)?;\s*(\w+)", line)
    if m:
        used.setdefault(m.group(3), set()).add(int(m.group(1) + m.group(2), 16))
for name, member in (("n", 0), ("p", 4), ("c", 0), ("arr", 8), ("q", 0), ("k", 0)):
    need(used.get(name) == {autos[name][0] + member},
         "%s at %d, the code uses %s" % (name, autos[name][0], used.get(name)))

# Procedures: where the publics are, their lengths reaching the next one's
# padding, their scope labels after the prologue; the lines of LINNUM inside
# the procedure they belong to, the first at the end of its prologue.
publics = {p["name"]: p["offset"] for r in module if r["record"] == "PUBDEF"
           for p in r["publics"]}
for name, (offset, t, length, start, end, at) in procs.items():
    need(offset == publics[name], "%s at %d, public at %d" % (name, offset, publics[name]))
    need(0 < start < end < length, "%s: start %d, end %d, length %d" % (name, start, end, length))
need(procs["calc"][2] <= publics["main"], "calc runs into main")
lines = [r for r in module if r["record"] == "LINNUM" and r["segment"] == 1]
need(len(lines) == 1, "LINNUM records of the code: %d" % len(lines))
table = bytes.fromhex(lines[0]["contents"])
count, = struct.unpack("<H", table[4:6])
rows = [struct.unpack("<HHI", table[12 + 8 * k:20 + 8 * k]) for k in range(count)]
need([r[0] for r in rows] == [3, 5, 7, 10, 11], "lines %s" % rows)
for line, file, offset in rows:
    name = "calc" if line < 10 else "main"
    base, length = procs[name][0], procs[name][2]
    need(file == 1 and base <= offset < base + length, "line %d at %d" % (line, offset))
need(rows[0][2] == procs["calc"][0] + procs["calc"][3], "line 3 is not at calc's body")
need(rows[3][2] == procs["main"][0] + procs["main"][3], "line 10 is not at main's body")

# Fixed-up fields: the segment record's selector, each procedure's and
# block's offset, the static's offset and selector.
fixed = [tuple(map(int, l.split())) for l in open("fixups.txt")]
need(len(fixed) == 8 and sum(1 for f in fixed if f[1] == 2) == 2, "fixups %s" % fixed)
PY

# Target S: the same unit gives DWARF lines and the same HLL sections: the
# types byte for byte, the symbols but for the fixed-up offsets, which are
# R_386_32 relocations there (no relocation gives a segment).
"$bin/backend" -F u -S u.pli -T S -I 0 -O u.o || fail "backend -T S"
readelf -S -W u.o >sections.txt || fail "readelf"
grep -q '\.debug_line' sections.txt || fail "no .debug_line in the ELF object"
readelf -r -W u.o >relocations.txt || fail "readelf -r"
python3 - <<'PY' || fail "HLL sections of the ELF object"
import re, struct, sys

def need(ok, why):
    if not ok:
        print(why)
        sys.exit(1)

elf = open("u.o", "rb").read()
shoff, = struct.unpack_from("<I", elf, 0x20)
count, names = struct.unpack_from("<HH", elf, 0x30)
headers = [struct.unpack_from("<10I", elf, shoff + 40 * i) for i in range(count)]
strings = headers[names][4]
def name(h):
    return elf[strings + h[0]:elf.index(b"\0", strings + h[0])].decode()
sections = {name(h): h for h in headers}
for wanted in ("$$TYPES", "$$SYMBOLS"):
    need(wanted in sections, "no %s" % wanted)
    need(sections[wanted][2] == 0, "%s has flags" % wanted)
def body(n):
    h = sections[n]
    return elf[h[4]:h[4] + h[5]]
need(body("$$TYPES") == open("types.bin", "rb").read(), "$$TYPES differs from the OMF object's")
omf, own = open("symbols.bin", "rb").read(), body("$$SYMBOLS")
need(len(omf) == len(own), "$$SYMBOLS lengths %d and %d" % (len(omf), len(own)))
fixed = [tuple(map(int, l.split())) for l in open("fixups.txt")]
offsets = sorted(at for at, width in fixed if width == 4)
text = open("relocations.txt").read()
part = text[text.index("rel$$SYMBOLS"):]
part = part.split("\n\n")[0]
rels = [(int(m.group(1), 16), m.group(2)) for m in
        re.finditer(r"^([0-9a-f]{8})\s+[0-9a-f]{8}\s+(\S+)", part, re.M)]
need(sorted(r[0] for r in rels) == offsets, "relocations %s, fixups %s" % (rels, offsets))
need(all(t == "R_386_32" for _, t in rels), "relocation types %s" % rels)
masked = bytearray(omf)
for at, width in fixed:
    masked[at:at + width] = own[at:at + width]
need(bytes(masked) == own, "$$SYMBOLS differs outside the fixed-up fields")
PY
exit 0
