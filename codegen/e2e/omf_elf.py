#!/usr/bin/python3
"""An OMF object of the back end (targets O and W) as an ELF relocatable
object, so that its code links with gcc -m32 and runs beside C drivers.

  omf_elf.py OBJ OUT.o

Each segment becomes a section (class CODE: code, CONST: read-only data,
BSS: zero-filled, any other: data), each fixup a 32-bit relocation of the
target's place plus the field and the fixup's displacement (minus the
field's end when self-relative), each PUBDEF a global symbol and each EXTDEF
an undefined one. The section is written as assembler text and assembled by
`as --32`, which makes the relocations. Records the conversion cannot carry
(COMDEF, COMDAT, 16-bit or far fixups) end it with exit status 2 and the
reason."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "..", "tools",
                                "omfdump"))
import omfdump  # noqa: E402

ALIGN = {1: 1, 2: 2, 3: 16, 4: 256, 5: 4}


class ConvertError(Exception):
    pass


def convert(records):
    lnames, segs, externals = [], [], []
    publics = {}  # segment index -> {offset: [(name, global)]}
    threads = {}
    images, fixups = {}, {}
    last = None  # (segment, {record data offset: image offset})
    for rec in records:
        kind = rec["record"]
        if kind != "FIXUPP":
            last = None
        if kind in ("LNAMES", "LLNAMES"):
            lnames += rec["names"]
        elif kind == "SEGDEF":
            segs.append(rec)
            images[len(segs)] = bytearray(rec["length"])
            fixups[len(segs)] = {}
        elif kind in ("EXTDEF", "LEXTDEF"):
            externals += [e["name"] for e in rec["externals"]]
        elif kind == "PUBDEF":
            if rec["segment"] == 0:
                raise ConvertError("an absolute PUBDEF")
            for p in rec["publics"]:
                publics.setdefault(rec["segment"], {}).setdefault(p["offset"], []).append(
                    (p["name"], rec["record_type"] in (0x90, 0x91)))
        elif kind == "LEDATA":
            data = bytes.fromhex(rec["data"])
            image = images[rec["segment"]]
            if rec["offset"] + len(data) > len(image):
                raise ConvertError("LEDATA past its segment's end")
            image[rec["offset"]:rec["offset"] + len(data)] = data
            last = (rec["segment"], {i: rec["offset"] + i for i in range(len(data))})
        elif kind == "LIDATA":
            out, where = bytearray(), {}
            for block in rec["blocks"]:
                omfdump.expand_block(block, out, rec["offset"], rec["data_at"], where)
            image = images[rec["segment"]]
            if rec["offset"] + len(out) > len(image):
                raise ConvertError("LIDATA past its segment's end")
            image[rec["offset"]:rec["offset"] + len(out)] = out
            if any(len(v) != 1 for v in where.values()):
                raise ConvertError("a fixup in a repeated LIDATA block")
            last = (rec["segment"], {k: v[0] for k, v in where.items()})
        elif kind == "FIXUPP":
            for sub in rec["subrecords"]:
                if sub["kind"] == "thread":
                    if not sub["frame"]:
                        threads[sub["thread"]] = (sub["method"] & 3, sub.get("index", 0))
                    continue
                if last is None:
                    raise ConvertError("a FIXUPP without data before it")
                if sub["location"] not in ("offset32", "offset32l"):
                    raise ConvertError("a %s fixup" % sub["location"])
                if "target_thread" in sub:
                    method, index = threads[sub["target_thread"]]
                else:
                    method, index = sub["target_method"] & 3, sub["target_datum"]
                if method == 0:
                    target = "__omf_seg%d" % index
                elif method == 2:
                    target = externals[index - 1]
                else:
                    raise ConvertError("a fixup to a group or a frame number")
                at = last[1][sub["offset"]]
                fixups[last[0]][at] = (target, sub.get("displacement", 0), sub["self_relative"])
        elif kind in ("COMDEF", "COMDAT", "CEXTDEF"):
            raise ConvertError("a %s record" % kind)

    out = []
    taken = set()

    def section(plain, name):
        # The first segment of a class takes the plain section name.
        if plain in taken:
            return "%s.%s" % (plain, name)
        taken.add(plain)
        return plain

    for name in externals:
        out.append(".extern %s" % name)
    for index, seg in enumerate(segs, 1):
        name = lnames[seg["name"] - 1]
        cls = lnames[seg["class"] - 1] if seg["class"] else ""
        image = images[index]
        if cls == "CODE":
            out.append('.section %s,"ax",@progbits' % section(".text", name))
        elif cls == "CONST":
            out.append('.section %s,"a",@progbits' % section(".rodata", name))
        elif cls == "BSS" and not any(image) and not fixups[index]:
            out.append('.section %s,"aw",@nobits' % section(".bss", name))
        else:
            out.append('.section %s,"aw",@progbits' % section(".data", name))
        out.append(".balign %d" % ALIGN.get(seg["acbp"] >> 5, 1))
        out.append("__omf_seg%d:" % index)
        labels = publics.get(index, {})
        nobits = out[-3].endswith("@nobits")
        at = 0
        while at <= len(image):
            for label, is_global in labels.get(at, []):
                if is_global:
                    out.append(".globl %s" % label)
                out.append("%s:" % label)
            if at == len(image):
                break
            if nobits:
                step = min([o for o in labels if o > at] + [len(image)]) - at
                out.append(".skip %d" % step)
                at += step
                continue
            if at in fixups[index]:
                target, disp, relative = fixups[index][at]
                addend = int.from_bytes(image[at:at + 4], "little", signed=True) + disp
                expr = "%s + %d" % (target, addend)
                out.append(".long %s - . - 4" % expr if relative else ".long %s" % expr)
                at += 4
                continue
            out.append(".byte 0x%02x" % image[at])
            at += 1
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 1
    try:
        text = convert(omfdump.decode(open(argv[1], "rb").read()))
    except (omfdump.OmfError, ConvertError, KeyError, IndexError) as e:
        sys.stderr.write("omf_elf: %s: %s\n" % (argv[1], e))
        return 2
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "module.s")
        open(source, "w").write(text)
        done = subprocess.run(["as", "--32", "-o", argv[2], source], capture_output=True, text=True)
    if done.returncode != 0:
        sys.stderr.write("omf_elf: as: %s" % done.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
