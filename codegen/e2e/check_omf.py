#!/usr/bin/python3
"""Judges the back end's OMF objects through tools/omfdump.

  check_omf.py module OBJ [SEGMENT=ACBP ...] [DGROUP=SEG,SEG]
      the module's frame: THEADR first, LNAMES 1 to 6, the standard segments,
      groups FLAT and DGROUP (segments 3 and 4 unless given), data records of
      at most 1024 bytes each followed directly by their FIXUPP, MODEND 0x01
      last; each SEGMENT=ACBP pair pins a segment's ACBP byte.
  check_omf.py same-code OMF_OBJ ELF_OBJ COD
      the CODE32 image rebuilt from LEDATA/LIDATA equals the ELF object's
      .text once the fixed-up fields of both are masked, and the code
      listing's bytes of the procedures in .text equal the LEDATA bytes at
      the same offsets (a field whose target comes later is listed as zero,
      before its patch).
  check_omf.py lines OBJ
      checks the LINNUM file-name table and prints each line entry as
      "file line offset".
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "omfdump"))
sys.path.insert(0, HERE)
import omfdump  # noqa: E402

DATA_RECORDS = ("LEDATA", "LIDATA", "COMDAT", "LINNUM")


def fail(what):
    print("FAIL:", what)
    sys.exit(1)


def lnames(records):
    return sum((r["names"] for r in records if r["record"] in ("LNAMES", "LLNAMES")), [])


def check_module(path, pins):
    records = omfdump.decode(open(path, "rb").read())
    if records[0]["record"] != "THEADR":
        fail("the object does not start with THEADR")
    names = lnames(records)
    if names[:6] != ["CODE", "CONST", "BSS", "DATA", "DGROUP", "FLAT"]:
        fail("LNAMES 1 to 6 are %s" % names[:6])
    seg_names, segs = omfdump.segment_names(records)
    want = ["CODE32", "CONST32_RO", "BSS32", "DATA32"]
    if [seg_names[i] for i in range(1, 5)] != want:
        fail("segments 1 to 4 are %s" % [seg_names[i] for i in range(1, 5)])
    classes = [names[s["class"] - 1] for s in segs[:4]]
    if classes != ["CODE", "CONST", "BSS", "DATA"]:
        fail("classes of segments 1 to 4 are %s" % classes)
    groups = [(names[r["name"] - 1], r["segments"]) for r in records if r["record"] == "GRPDEF"]
    dgroup = [[int(x) for x in v.split(",")] for k, v in pins if k == "DGROUP"] or [[3, 4]]
    if groups != [("FLAT", []), ("DGROUP", dgroup[0])]:
        fail("groups %s" % groups)
    for index, acbp in [(k, int(v, 0)) for k, v in pins if k != "DGROUP"]:
        seg = [i for i, n in seg_names.items() if n == index]
        if not seg or segs[seg[0] - 1]["acbp"] != acbp:
            fail("%s has ACBP %s, not 0x%02X" %
                 (index, seg and hex(segs[seg[0] - 1]["acbp"]), acbp))
    previous = None
    threads_seen = False
    for r in records:
        size = 3 + r["record_length"]
        if r["record"] in DATA_RECORDS + ("FIXUPP",) and size > 1024:
            fail("%s at %d is %d bytes long" % (r["record"], r["at"], size))
        if r["record"] == "FIXUPP":
            explicit = [s for s in r["subrecords"] if s["kind"] == "fixup"]
            if explicit and (previous is None or previous["record"] not in DATA_RECORDS):
                fail("FIXUPP at %d follows %s" % (r["at"], previous and previous["record"]))
            if not explicit:
                threads_seen = True
        previous = r
    if not threads_seen:
        fail("no FIXUPP with the frame and target threads")
    if records[-1]["record"] != "MODEND" or records[-1]["module_type"] != 0x01:
        fail("the module does not end with MODEND 0x01")
    print("module ok: %d records" % len(records))


def elf_text(obj):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "text.bin")
        subprocess.run(["objcopy", "-O", "binary", "--only-section=.text", obj, out], check=True)
        text = open(out, "rb").read()
    fields = []
    rel = subprocess.run(["readelf", "-rW", obj], capture_output=True, text=True,
                         check=True).stdout
    section = None
    for line in rel.splitlines():
        if line.startswith("Relocation section"):
            section = line.split("'")[1]
            continue
        parts = line.split()
        if section == ".rel.text" and len(parts) >= 3 and parts[2].startswith("R_386_"):
            fields.append((int(parts[0], 16), 4))
    return text, fields


def masked(image, fields):
    b = bytearray(image)
    for at, size in fields:
        b[at:at + size] = b"\0" * size
    return bytes(b)


def check_same_code(omf_obj, elf_obj, cod):
    import check_object

    records = omfdump.decode(open(omf_obj, "rb").read())
    image, omf_fields = omfdump.segment_image(records, "CODE32")
    text, elf_fields = elf_text(elf_obj)
    if len(text) == 0:
        fail("empty .text")
    if len(image) < len(text) or any(image[len(text):]):
        fail("CODE32 has %d bytes, .text %d" % (len(image), len(text)))
    image = image[:len(text)]
    if sorted(omf_fields) != sorted(elf_fields):
        fail("fixed-up fields differ: OMF %s, ELF %s" % (sorted(omf_fields), sorted(elf_fields)))
    a, b = masked(image, omf_fields), masked(text, elf_fields)
    if a != b:
        diff = [i for i in range(len(a)) if a[i] != b[i]]
        fail("CODE32 and .text differ at %s" % diff[:10])
    # The listing's procedures of the code section (the others have
    # records or segments of their own).
    places = check_object.symbols(elf_obj)
    listed = [r for r in check_object.parse_listing(cod)
              if places.get(r["section_proc"], (0, ".text"))[1] == ".text"]
    if not listed:
        fail("no instructions in the listing")
    # The listed bytes run through the segment in order; a field whose
    # target comes later is listed before its patch, as zero.
    stream = bytearray(b"".join(rec["bytes"] for rec in listed))
    # The segment may end in zero bytes that pad it to its alignment.
    if len(stream) < len(image) and not any(image[len(stream):]):
        image = image[:len(stream)]
        omf_fields = [f for f in omf_fields if f[0] + f[1] <= len(image)]
    if len(stream) != len(image):
        fail("the listing holds %d bytes, CODE32 %d" % (len(stream), len(image)))
    for at, size in omf_fields:
        if stream[at:at + size] == bytes(size):
            stream[at:at + size] = image[at:at + size]
    if bytes(stream) != image:
        diff = [i for i in range(len(image)) if stream[i] != image[i]]
        fail("listing and LEDATA differ at %s" % diff[:10])
    print("same code: %d bytes, %d fixups, %d listed instructions" %
          (len(image), len(omf_fields), len(listed)))


def check_lines(path):
    """Prints the line-number entries of the LINNUM records as "file line
    offset", after checking the file-name table's sizes."""
    records = omfdump.decode(open(path, "rb").read())
    linnums = [r for r in records if r["record"] == "LINNUM"]
    if not linnums or linnums[0]["segment"] != 0:
        fail("no file-name table first")
    table = bytes.fromhex(linnums[0]["contents"])
    if table[2] != 3:
        fail("the first LINNUM is not a file-name table")
    count = int.from_bytes(table[4:6], "little")
    size = int.from_bytes(table[8:12], "little")
    at, names = 24, []
    for _ in range(count):
        n = table[at]
        names.append(table[at + 1:at + 1 + n].decode())
        at += 1 + n
    if at != len(table) or size != 12 + sum(len(n) + 1 for n in names):
        fail("file-name table of %d bytes says size %d" % (len(table), size))
    if int.from_bytes(table[20:24], "little") != count:
        fail("file count differs from the entry count")
    for r in linnums[1:]:
        body = bytes.fromhex(r["contents"])
        at = 0
        while at < len(body):
            kind = body[at + 2]
            entries = int.from_bytes(body[at + 4:at + 6], "little")
            at += 12
            width = 4 if kind == 5 else 2
            for _ in range(entries):
                line = int.from_bytes(body[at:at + width], "little")
                file_index = int.from_bytes(body[at + width:at + width + 2], "little")
                offset = int.from_bytes(body[at + width + 2:at + width + 6], "little")
                print("%s %d 0x%x" % (names[file_index - 1], line, offset))
                at += width + 6


def main(argv):
    try:
        if argv[1] == "module":
            pins = []
            for p in argv[3:]:
                name, value = p.split("=")
                pins.append((name, value))
            check_module(argv[2], pins)
        elif argv[1] == "lines":
            check_lines(argv[2])
        elif argv[1] == "same-code":
            check_same_code(argv[2], argv[3], argv[4])
        else:
            fail(__doc__)
    except omfdump.OmfError as e:
        fail("omfdump: %s" % e)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
