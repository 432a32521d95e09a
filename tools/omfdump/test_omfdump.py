#!/usr/bin/python3
"""omfdump judged against nasm: objects from `nasm -f obj` (32-bit use32
segments, publics, externals, fixups) decode to what their source and nasm's
own listing say; hand-made records cover LIDATA, 32-bit records, thread
fixups and the length and checksum checks.

  test_omfdump.py WORK_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import omfdump  # noqa: E402

SOURCE = """\
segment CODE32 public use32 class=CODE align=16
global entry, helper, value, table
extern ext_fn, ext_data
entry: call ext_fn
    mov eax, [ext_data]
    mov eax, [value]
    call helper
    ret
helper: ret
segment DATA32 public use32 class=DATA align=4
value: dd 0x12345678
msg: db "hello", 0
table: dd entry, helper
fill: times 2000 db 0xAB
last: dd msg
segment CONST32_RO public use32 class=CONST align=256
cst: dd ext_fn
group DGROUP DATA32 CONST32_RO
"""

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def listing(path):
    """Per segment: {offset: byte} and the fixed-up fields, from nasm -l;
    per label: (segment, offset)."""
    images, fields, labels = {}, {}, {}
    seg = None
    for line in open(path):
        src = line[40:] if len(line) > 40 else ""
        m = re.match(r"segment (\S+)", src.strip())
        if m:
            seg = m.group(1)
            images.setdefault(seg, {})
            fields.setdefault(seg, [])
        head = re.match(r"\s*\d+ ([0-9A-F]{8}) (.*)", line[:40])
        if not head or seg is None:
            continue
        at = int(head.group(1), 16)
        text = head.group(2).strip().rstrip("-")
        lab = re.match(r"(\w+):", src.strip())
        if lab:
            labels[lab.group(1)] = (seg, at)
        rep = re.match(r"([0-9A-F]{2})<rep ([0-9A-F]+)h>", text)
        if rep:
            for i in range(int(rep.group(2), 16)):
                images[seg][at + i] = int(rep.group(1), 16)
            continue
        pos = at
        for part in re.findall(r"[\[(][0-9A-F]+[\])]|[0-9A-F]{2}", text):
            if part[0] in "[(":
                fields[seg].append((pos, (len(part) - 2) // 2))
                part = part[1:-1]
            for i in range(0, len(part), 2):
                images[seg][pos] = int(part[i:i + 2], 16)
                pos += 1
    return images, fields, labels


def nasm_case(work):
    asm = os.path.join(work, "t.asm")
    obj = os.path.join(work, "t.obj")
    lst = os.path.join(work, "t.lst")
    open(asm, "w").write(SOURCE)
    subprocess.run(["nasm", "-f", "obj", "t.asm", "-o", "t.obj", "-l", "t.lst"], check=True,
                   cwd=work)
    records = omfdump.decode(open(obj, "rb").read())
    images, fields, labels = listing(lst)
    kinds = [r["record"] for r in records]
    check(kinds[0] == "THEADR" and records[0]["name"] == "t.asm", "THEADR names t.asm")
    check(kinds[-1] == "MODEND", "MODEND ends the module")

    names, segs = omfdump.segment_names(records)
    lnames = sum((r["names"] for r in records if r["record"] == "LNAMES"), [])
    by_name = {n: segs[i - 1] for i, n in names.items()}
    index_of = {n: i for i, n in names.items()}
    expect = {"CODE32": ("CODE", 3), "DATA32": ("DATA", 5), "CONST32_RO": ("CONST", 4)}
    for seg, (cls, align) in expect.items():
        d = by_name.get(seg)
        check(d is not None, "SEGDEF %s" % seg)
        if d is None:
            continue
        check(lnames[d["class"] - 1] == cls, "%s class %s" % (seg, cls))
        check(d["acbp"] >> 5 == align, "%s alignment code %d" % (seg, align))
        check(d["acbp"] & 1 == 1, "%s is use32" % seg)
        check(d["length"] == max(images[seg]) + 1, "%s length" % seg)

    groups = [r for r in records if r["record"] == "GRPDEF"]
    check(len(groups) == 1 and lnames[groups[0]["name"] - 1] == "DGROUP" and
          sorted(groups[0]["segments"]) == sorted([index_of["DATA32"], index_of["CONST32_RO"]]),
          "GRPDEF DGROUP holds DATA32 and CONST32_RO")

    publics = {}
    for r in records:
        if r["record"] == "PUBDEF":
            for p in r["publics"]:
                publics[p["name"]] = (names[r["segment"]], p["offset"])
    for name in ("entry", "helper", "value", "table"):
        check(publics.get(name) == labels[name], "public %s at %s" % (name, labels[name]))

    externals = sum((r["externals"] for r in records if r["record"] == "EXTDEF"), [])
    check([e["name"] for e in externals] == ["ext_fn", "ext_data"], "EXTDEF ext_fn, ext_data")

    for seg in expect:
        image, fixed = omfdump.segment_image(records, seg)
        want = bytes(images[seg].get(i, 0) for i in range(len(image)))
        check(image == want, "%s image equals nasm's listing: %s" %
              (seg, [i for i in range(len(image)) if image[i] != want[i]][:8]))
        check(fixed == sorted(fields[seg]), "%s fixed fields %s equal the listing's %s" %
              (seg, fixed, sorted(fields[seg])))

    # The call to ext_fn: self-relative 32-bit offset to external 1; the data
    # reference to value: segment-relative to DATA32.
    fixups = [s for r in records if r["record"] == "FIXUPP" for s in r["subrecords"]
              if s["kind"] == "fixup"]
    call = [f for f in fixups if f["self_relative"]]
    check(len(call) == 1 and call[0]["location"] == "offset32" and call[0]["target_method"] == 2
          and call[0]["target_datum"] == 1, "call ext_fn is self-relative to external 1")
    to_data = [f for f in fixups if not f["self_relative"] and f.get("target_method") == 0 and
               f.get("target_datum") == index_of["DATA32"]]
    check(len(to_data) >= 2, "references to DATA32 by segment index")

    # The text dump runs over the same module.
    out = subprocess.run([sys.executable, os.path.join(HERE, "omfdump.py"), obj],
                         capture_output=True, text=True)
    check(out.returncode == 0 and "PUBDEF" in out.stdout and "FIXUPP" in out.stdout,
          "text dump")
    return obj


def record(rtype, body, checksum=True):
    whole = bytes([rtype]) + (len(body) + 1).to_bytes(2, "little") + bytes(body)
    return whole + bytes([(-sum(whole)) & 0xFF if checksum else 0])


def counted(s):
    return bytes([len(s)]) + s.encode()


def hand_module(*middle):
    return (record(0x80, counted("h.c")) + record(0x96, counted("S") + counted("DATA")) +
            record(0x99, [0xA9] + list((64).to_bytes(4, "little")) + [1, 2, 0]) +
            b"".join(middle) + record(0x8A, [0x00], checksum=False))


def hand_cases():
    # LIDATA (32-bit): 3 x "ab", then a nested block 2 x (2 x "c", 1 x "de").
    lidata = bytes([1]) + (8).to_bytes(4, "little")
    lidata += (3).to_bytes(4, "little") + b"\x00\x00" + counted("ab")
    lidata += (2).to_bytes(4, "little") + (2).to_bytes(2, "little")
    lidata += (2).to_bytes(4, "little") + b"\x00\x00" + counted("c")
    lidata += (1).to_bytes(4, "little") + b"\x00\x00" + counted("de")
    # Fixup threads then an explicit fixup through them at the first "ab"
    # (record data offset 7: after repeat, block count and length).
    fixupp = bytes([0x45, 0x01, 0x00, 0x01, 0xE4, 0x07, 0x9C])
    obj = hand_module(record(0xA3, lidata), record(0x9D, fixupp, checksum=False))
    records = omfdump.decode(obj)
    image, fixed = omfdump.segment_image(records, "S")
    check(image[8:8 + 14] == b"abababccdeccde", "LIDATA expands nested blocks: %r" % image)
    check(fixed == [(8, 4), (10, 4), (12, 4)], "a fixup in an iterated block lands in each copy")
    subs = [r for r in records if r["record"] == "FIXUPP"][0]["subrecords"]
    check(subs[0] == {"kind": "thread", "frame": True, "method": 1, "thread": 1, "index": 1},
          "frame thread F1 group 1")
    check(subs[2]["frame_thread"] == 1 and subs[2]["target_thread"] == 0, "fixup by threads")

    # The other record kinds, each against the fields it was built from.
    comdat = [0x00, 0x24, 5] + list((0).to_bytes(4, "little")) + [0x80, 0x00, 0x80, 0x07]
    comdat_iter = [0x02, 0x20, 5] + list((8).to_bytes(4, "little")) + [0, 2, 1, 1] + \
        list((5).to_bytes(4, "little")) + [0, 0, 2] + list(b"xy")
    table = [
        ("COMDAT plain", record(0xC3, comdat + list(b"abcd")),
         {"flags": 0, "attributes": 0x24, "align": 5, "offset": 0, "type": 0,
          "name_index": 7, "data": b"abcd".hex()}),
        ("COMDAT iterated with public base", record(0xC3, comdat_iter),
         {"flags": 2, "group": 2, "segment": 1, "name_index": 1, "offset": 8,
          "blocks": [{"repeat": 5, "content": b"xy".hex(), "content_at": 18}]}),
        ("CEXTDEF", record(0xBC, [3, 0, 0x81, 0x02, 0]),
         {"externals": [{"name_index": 3, "type": 0}, {"name_index": 0x102, "type": 0}]}),
        ("LLNAMES", record(0xCA, counted("p3") + counted("q")), {"names": ["p3", "q"]}),
        ("COMDEF near and far", record(0xB0, counted("c") + bytes([0, 0x62, 0x88]) +
                                       (300000).to_bytes(4, "little") + counted("f") +
                                       bytes([0, 0x61, 0x81, 0x10, 0x27, 4])),
         {"communals": [{"name": "c", "type": 0, "data_type": 0x62, "size": 300000},
                        {"name": "f", "type": 0, "data_type": 0x61, "count": 10000,
                         "element_size": 4}]}),
        ("MODEND with a start address", record(0x8B, [0xC1, 0x98] + [0x10, 0, 0, 0]),
         {"module_type": 0xC1, "end_fixdat": 0x98, "displacement": 0x10}),
    ]
    for what, rec, want in table:
        if rec[0] == 0x8B:  # in place of the plain MODEND
            data = hand_module()[:-len(record(0x8A, [0x00], checksum=False))] + rec
        else:
            data = hand_module(rec)
        got = [r for r in omfdump.decode(data) if r["record_type"] == rec[0]][0]
        check({k: got.get(k) for k in want} == want, "%s: %s" % (what, got))
    # A vendor-0 record announces the length a 16-bit field cannot hold.
    block = bytes(70000)
    big = bytes([0xCE]) + (70005 & 0xFFFF).to_bytes(2, "little") + bytes([2, 0, 1, 9]) + \
        block + b"\0"
    data = hand_module(record(0xCE, [0, 0, 0, 1] + list((70005).to_bytes(4, "little"))), big)
    got = [r for r in omfdump.decode(data) if r["record"] == "VENDEXT"]
    check(len(got) == 2 and got[1]["record_length"] == 70005 and
          len(got[1]["bytes"]) == 2 * 70002, "VENDEXT of 70005 bytes")
    # Long names: 16-bit name lengths after the vendor record that says so.
    data = hand_module(record(0xCE, [2, 0, 0, 10]), record(0x96, [3, 0] + list(b"abc")))
    got = [r for r in omfdump.decode(data) if r["record"] == "LNAMES"]
    check(got[-1]["names"] == ["abc"], "long names: %s" % got[-1])

    bad = [
        ("bad checksum", hand_module(record(0xA1, [1, 0, 0, 0, 0, 9])[:-1] + b"\x01")),
        ("length past the end", hand_module()[:-1]),
        ("data past the segment", hand_module(record(0xA1, [1] + [60, 0, 0, 0] + [1] * 8))),
        ("unknown record", hand_module(record(0x42, [0]))),
        ("no THEADR", hand_module()[10:]),
    ]
    for what, data in bad:
        try:
            omfdump.segment_image(omfdump.decode(data), "S")
            check(False, "%s is refused" % what)
        except omfdump.OmfError:
            pass


def main():
    # Each run in a folder of its own inside WORK, kept when a case failed.
    os.makedirs(sys.argv[1], exist_ok=True)
    work = tempfile.mkdtemp(prefix="run-", dir=sys.argv[1])
    nasm_case(work)
    hand_cases()
    if failures:
        print("%d failures; the files are in %s" % (len(failures), work))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
