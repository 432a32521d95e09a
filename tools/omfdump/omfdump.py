#!/usr/bin/python3
"""Decodes an OMF object module (the 32-bit records included).

  omfdump.py OBJ                      readable dump of every record
  omfdump.py --json OBJ               the decoded module as JSON
  omfdump.py --image SEGMENT OUT OBJ  the segment's bytes rebuilt from LEDATA and
                                      LIDATA (zeros where no record wrote)
  omfdump.py --fixups SEGMENT OBJ     "offset size" of every fixed-up field of the
                                      segment, one per line

Every record's length and checksum is checked (a checksum byte of 0 means
"not computed"); a malformed module ends with exit code 2 and the reason.
"""

import json
import sys

NAMES = {
    0x80: "THEADR", 0x88: "COMENT", 0x8A: "MODEND", 0x8B: "MODEND", 0x8C: "EXTDEF",
    0x90: "PUBDEF", 0x91: "PUBDEF", 0x94: "LINNUM", 0x95: "LINNUM", 0x96: "LNAMES",
    0x98: "SEGDEF", 0x99: "SEGDEF", 0x9A: "GRPDEF", 0x9C: "FIXUPP", 0x9D: "FIXUPP",
    0xA0: "LEDATA", 0xA1: "LEDATA", 0xA2: "LIDATA", 0xA3: "LIDATA", 0xB0: "COMDEF",
    0xB4: "LEXTDEF", 0xB6: "LPUBDEF", 0xB7: "LPUBDEF", 0xBC: "CEXTDEF", 0xC2: "COMDAT",
    0xC3: "COMDAT", 0xCA: "LLNAMES", 0xCE: "VENDEXT",
}

# Location field of a FIXUP subrecord: name and size in bytes.
LOCATIONS = {
    0: ("lobyte", 1), 1: ("offset16", 2), 2: ("base", 2), 3: ("ptr16:16", 4),
    4: ("hibyte", 1), 5: ("offset16l", 2), 9: ("offset32", 4), 11: ("ptr16:32", 6),
    13: ("offset32l", 4),
}


class OmfError(Exception):
    pass


class Reader:
    def __init__(self, data, long_names=False):
        self.data = data
        self.pos = 0
        self.long_names = long_names

    def left(self):
        return len(self.data) - self.pos

    def need(self, n):
        if self.pos + n > len(self.data):
            raise OmfError("record contents end inside a field")

    def u8(self):
        self.need(1)
        self.pos += 1
        return self.data[self.pos - 1]

    def u16(self):
        self.need(2)
        v = self.data[self.pos] | self.data[self.pos + 1] << 8
        self.pos += 2
        return v

    def u24(self):
        return self.u16() | self.u8() << 16

    def u32(self):
        return self.u16() | self.u16() << 16

    def word(self, is32):
        return self.u32() if is32 else self.u16()

    def index(self):
        b = self.u8()
        if b & 0x80:
            return (b & 0x7F) << 8 | self.u8()
        return b

    def raw(self, n):
        self.need(n)
        self.pos += n
        return self.data[self.pos - n:self.pos]

    def name(self):
        n = self.u16() if self.long_names else self.u8()
        return self.raw(n).decode("latin-1")

    def rest(self):
        return self.raw(self.left())


def comdef_length(r):
    b = r.u8()
    if b <= 0x80:
        return b
    if b == 0x81:
        return r.u16()
    if b == 0x84:
        return r.u24()
    if b == 0x88:
        return r.u32()
    raise OmfError("COMDEF length prefix 0x%02x" % b)


def iterated_block(r, is32):
    """One LIDATA block: (repeat, [nested] or bytes)."""
    repeat = r.word(is32)
    blocks = r.u16()
    if blocks == 0:
        n = r.u8()
        start = r.pos
        return {"repeat": repeat, "content": r.raw(n).hex(), "content_at": start}
    return {"repeat": repeat, "blocks": [iterated_block(r, is32) for _ in range(blocks)]}


def expand_block(block, image, at, origin, where):
    """Appends the block's bytes to `image`; `where` maps each content byte's
    position in the record data to the image offsets it lands at."""
    for _ in range(block["repeat"]):
        if "content" in block:
            content = bytes.fromhex(block["content"])
            for i, b in enumerate(content):
                where.setdefault(block["content_at"] - origin + i, []).append(at + len(image))
                image.append(b)
        else:
            for nested in block["blocks"]:
                expand_block(nested, image, at, origin, where)


def fixup_subrecords(r, is32):
    items = []
    while r.left():
        b = r.u8()
        if b & 0x80 == 0:
            is_frame = bool(b & 0x40)
            method = (b >> 2) & 7
            thread = {"kind": "thread", "frame": is_frame, "method": method, "thread": b & 3}
            if (is_frame and method < 4) or (not is_frame and method < 3):
                thread["index"] = r.index()
            items.append(thread)
            continue
        locat = b << 8 | r.u8()
        location = (locat >> 10) & 0xF
        if location not in LOCATIONS:
            raise OmfError("FIXUP location %d" % location)
        fixdat = r.u8()
        fix = {"kind": "fixup", "locat": locat, "self_relative": not (locat & 0x4000),
               "location": LOCATIONS[location][0], "size": LOCATIONS[location][1],
               "offset": locat & 0x3FF, "fixdat": fixdat}
        if fixdat & 0x80:
            fix["frame_thread"] = (fixdat >> 4) & 3
        else:
            fix["frame_method"] = (fixdat >> 4) & 7
            if fix["frame_method"] < 3:
                fix["frame_datum"] = r.index()
        if fixdat & 0x08:
            fix["target_thread"] = fixdat & 3
        else:
            fix["target_method"] = fixdat & 3
            fix["target_datum"] = r.index()
        if not fixdat & 0x04:
            fix["displacement"] = r.word(is32)
        items.append(fix)
    return items


def decode_record(rtype, body, state):
    is32 = bool(rtype & 1)
    r = Reader(body, state["long_names"])
    rec = {}
    if rtype == 0x80:
        rec["name"] = r.name()
    elif rtype == 0x88:
        rec["attribute"] = r.u8()
        rec["class"] = r.u8()
        rec["text"] = r.rest().hex()
    elif rtype in (0x8A, 0x8B):
        mtype = r.u8()
        rec["module_type"] = mtype
        if mtype & 0x40:
            fixdat = r.u8()
            rec["end_fixdat"] = fixdat
            if not fixdat & 0x80 and ((fixdat >> 4) & 7) < 3:
                rec["frame_datum"] = r.index()
            if not fixdat & 0x08:
                rec["target_datum"] = r.index()
            if not fixdat & 0x04:
                rec["displacement"] = r.word(is32)
    elif rtype in (0x8C, 0xB4):
        rec["externals"] = []
        while r.left():
            rec["externals"].append({"name": r.name(), "type": r.index()})
    elif rtype in (0x90, 0x91, 0xB6, 0xB7):
        rec["group"] = r.index()
        rec["segment"] = r.index()
        if rec["segment"] == 0:
            rec["frame"] = r.u16()
        rec["publics"] = []
        while r.left():
            rec["publics"].append({"name": r.name(), "offset": r.word(is32), "type": r.index()})
    elif rtype in (0x94, 0x95):
        rec["group"] = r.index()
        rec["segment"] = r.index()
        rec["contents"] = r.rest().hex()
    elif rtype in (0x96, 0xCA):
        rec["names"] = []
        while r.left():
            rec["names"].append(r.name())
    elif rtype in (0x98, 0x99):
        acbp = r.u8()
        rec["acbp"] = acbp
        if acbp >> 5 == 0:
            rec["frame"] = r.u16()
            rec["frame_offset"] = r.u8()
        rec["length"] = r.word(is32)
        rec["name"] = r.index()
        rec["class"] = r.index()
        rec["overlay"] = r.index()
    elif rtype == 0x9A:
        rec["name"] = r.index()
        rec["segments"] = []
        while r.left():
            if r.u8() != 0xFF:
                raise OmfError("GRPDEF component is not a segment index")
            rec["segments"].append(r.index())
    elif rtype in (0x9C, 0x9D):
        rec["subrecords"] = fixup_subrecords(r, is32)
    elif rtype in (0xA0, 0xA1):
        rec["segment"] = r.index()
        rec["offset"] = r.word(is32)
        rec["data_at"] = r.pos
        rec["data"] = r.rest().hex()
    elif rtype in (0xA2, 0xA3):
        rec["segment"] = r.index()
        rec["offset"] = r.word(is32)
        rec["data_at"] = r.pos
        rec["blocks"] = []
        while r.left():
            rec["blocks"].append(iterated_block(r, is32))
    elif rtype == 0xB0:
        rec["communals"] = []
        while r.left():
            c = {"name": r.name(), "type": r.index(), "data_type": r.u8()}
            if c["data_type"] == 0x61:
                c["count"] = comdef_length(r)
                c["element_size"] = comdef_length(r)
            else:
                c["size"] = comdef_length(r)
            rec["communals"].append(c)
    elif rtype == 0xBC:
        rec["externals"] = []
        while r.left():
            rec["externals"].append({"name_index": r.index(), "type": r.index()})
    elif rtype in (0xC2, 0xC3):
        rec["flags"] = r.u8()
        rec["attributes"] = r.u8()
        rec["align"] = r.u8()
        rec["offset"] = r.word(is32)
        rec["type"] = r.index()
        if rec["attributes"] & 0x0F == 0:
            rec["group"] = r.index()
            rec["segment"] = r.index()
            if rec["segment"] == 0:
                rec["frame"] = r.u16()
        rec["name_index"] = r.index()
        rec["data_at"] = r.pos
        if rec["flags"] & 0x02:
            rec["blocks"] = []
            while r.left():
                rec["blocks"].append(iterated_block(r, is32))
        else:
            rec["data"] = r.rest().hex()
    elif rtype == 0xCE:
        rec["vendor"] = r.u16()
        rec["bytes"] = r.rest().hex()
    else:
        rec["contents"] = r.rest().hex()
    return rec


def decode(data):
    records = []
    state = {"long_names": False}
    pos = 0
    next_length = None
    while pos < len(data):
        if pos + 3 > len(data):
            raise OmfError("record header cut at offset %d" % pos)
        rtype = data[pos]
        length = data[pos + 1] | data[pos + 2] << 8
        if next_length is not None:
            length, next_length = next_length, None
        if rtype not in NAMES:
            raise OmfError("unknown record type 0x%02x at offset %d" % (rtype, pos))
        if length < 1 or pos + 3 + length > len(data):
            raise OmfError("%s at offset %d: length %d runs past the file" %
                           (NAMES[rtype], pos, length))
        whole = data[pos:pos + 3 + length]
        if whole[-1] != 0 and sum(whole) & 0xFF:
            raise OmfError("%s at offset %d: bad checksum" % (NAMES[rtype], pos))
        try:
            rec = decode_record(rtype, whole[3:-1], state)
        except OmfError as e:
            raise OmfError("%s at offset %d: %s" % (NAMES[rtype], pos, e))
        rec = {"record_type": rtype, "record": NAMES[rtype], "at": pos, "record_length": length,
               **rec}
        if rtype == 0xCE and rec["vendor"] == 2 and rec["bytes"] == "000a":
            state["long_names"] = True
        if rtype == 0xCE and rec["vendor"] == 0 and rec["bytes"][:4] == "0001":
            next_length = int.from_bytes(bytes.fromhex(rec["bytes"][4:12]), "little")
        records.append(rec)
        pos += 3 + length
        if rtype in (0x8A, 0x8B) and pos < len(data):
            raise OmfError("%d bytes after MODEND" % (len(data) - pos))
    if not records or records[0]["record_type"] != 0x80:
        raise OmfError("the module does not start with THEADR")
    if records[-1]["record_type"] not in (0x8A, 0x8B):
        raise OmfError("the module does not end with MODEND")
    return records


def segment_names(records):
    """Segment index (1-based) -> name, from LNAMES/LLNAMES and SEGDEF."""
    lnames, segs = [], []
    for rec in records:
        if rec["record"] in ("LNAMES", "LLNAMES"):
            lnames += rec["names"]
        elif rec["record"] == "SEGDEF":
            segs.append(rec)
    return {i + 1: lnames[s["name"] - 1] for i, s in enumerate(segs)}, segs


def segment_image(records, segment_name):
    """The segment's bytes and the image offsets of its fixed-up fields."""
    names, segs = segment_names(records)
    index = [i for i, n in names.items() if n == segment_name]
    if not index:
        raise OmfError("no segment %s" % segment_name)
    index = index[0]
    image = bytearray(segs[index - 1]["length"])
    fields = []
    last = None  # (data record, {record data offset: [image offsets]})
    for rec in records:
        if rec["record"] != "FIXUPP":
            last = None  # a FIXUPP belongs to the record just before it
        if rec["record"] == "LEDATA" and rec["segment"] == index:
            data = bytes.fromhex(rec["data"])
            end = rec["offset"] + len(data)
            if end > len(image):
                raise OmfError("LEDATA at offset %d passes the segment's end" % rec["at"])
            image[rec["offset"]:end] = data
            last = (rec, {i: [rec["offset"] + i] for i in range(len(data))})
        elif rec["record"] == "LIDATA" and rec["segment"] == index:
            out, where = bytearray(), {}
            for block in rec["blocks"]:
                expand_block(block, out, rec["offset"], rec["data_at"], where)
            end = rec["offset"] + len(out)
            if end > len(image):
                raise OmfError("LIDATA at offset %d passes the segment's end" % rec["at"])
            image[rec["offset"]:end] = out
            last = (rec, where)
        elif rec["record"] == "FIXUPP" and last is not None:
            for sub in rec["subrecords"]:
                if sub["kind"] != "fixup":
                    continue
                for at in last[1].get(sub["offset"], []):
                    fields.append((at, sub["size"]))
    return bytes(image), sorted(fields)


def comdat_image(records, name):
    """The bytes of the COMDAT records named `name` (a procedure's or a
    communal's own records, placed by their data offsets) and the image
    offsets of their fixed-up fields."""
    lnames = []
    for rec in records:
        if rec["record"] in ("LNAMES", "LLNAMES"):
            lnames += rec["names"]
    image = bytearray()
    fields = []
    last = None
    found = False
    for rec in records:
        if rec["record"] != "FIXUPP":
            last = None
        if rec["record"] == "COMDAT" and 0 < rec["name_index"] <= len(lnames) and \
                lnames[rec["name_index"] - 1] == name:
            found = True
            if "blocks" in rec:
                out, where = bytearray(), {}
                for block in rec["blocks"]:
                    expand_block(block, out, rec["offset"], rec["data_at"], where)
            else:
                out = bytes.fromhex(rec["data"])
                where = {i: [rec["offset"] + i] for i in range(len(out))}
            end = rec["offset"] + len(out)
            if end > len(image):
                image += bytes(end - len(image))
            image[rec["offset"]:end] = out
            last = (rec, where)
        elif rec["record"] == "FIXUPP" and last is not None:
            for sub in rec["subrecords"]:
                if sub["kind"] == "fixup":
                    for at in last[1].get(sub["offset"], []):
                        fields.append((at, sub["size"]))
    if not found:
        raise OmfError("no COMDAT named %s" % name)
    return bytes(image), sorted(fields)


def text_dump(records, out):
    for rec in records:
        fields = {k: v for k, v in rec.items() if k not in ("record_type", "record", "at", "record_length")}
        out.write("%06x %-7s (%02X) len %d\n" % (rec["at"], rec["record"], rec["record_type"],
                                                 rec["record_length"]))
        for k, v in fields.items():
            if k == "subrecords":
                for sub in v:
                    out.write("    %s\n" % json.dumps(sub, sort_keys=True))
            elif k in ("data_at",):
                continue
            else:
                out.write("    %s: %s\n" % (k, json.dumps(v)))


def main(argv):
    args = argv[1:]
    try:
        if args[:1] == ["--json"] and len(args) == 2:
            json.dump(decode(open(args[1], "rb").read()), sys.stdout, indent=1)
            sys.stdout.write("\n")
        elif args[:1] == ["--image"] and len(args) == 4:
            image, _ = segment_image(decode(open(args[3], "rb").read()), args[1])
            open(args[2], "wb").write(image)
        elif args[:1] == ["--fixups"] and len(args) == 3:
            _, fields = segment_image(decode(open(args[2], "rb").read()), args[1])
            for at, size in fields:
                print(at, size)
        elif len(args) == 1 and not args[0].startswith("--"):
            text_dump(decode(open(args[0], "rb").read()), sys.stdout)
        else:
            sys.stderr.write(__doc__)
            return 1
    except OmfError as e:
        sys.stderr.write("omfdump: %s\n" % e)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
