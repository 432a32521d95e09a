#!/usr/bin/python3
"""pe_check.py FILE MANIFEST: judges a pefix image against what its manifest
meant, through pefile and an own decoder of the NB directory and module
records. Exits non-zero at the first difference."""
import json
import struct
import sys

import pefile


def fail(text):
    print("pe_check: " + text, file=sys.stderr)
    sys.exit(1)


def same(what, got, meant):
    if got != meant:
        fail("%s: file has %r, manifest means %r" % (what, got, meant))


def check_headers(pe, manifest):
    same("image base", pe.OPTIONAL_HEADER.ImageBase, manifest["image_base"])
    same("entry", pe.OPTIONAL_HEADER.AddressOfEntryPoint, manifest["entry_rva"])
    same("characteristics", pe.FILE_HEADER.Characteristics, manifest["characteristics"])
    same("section count", len(pe.sections), len(manifest["sections"]))
    for section, meant in zip(pe.sections, manifest["sections"]):
        name = section.Name.rstrip(b"\0").decode("latin-1")
        same("section name", name, meant["name"])
        for field, key in (("VirtualAddress", "rva"), ("Misc_VirtualSize", "virtual_size"),
                           ("SizeOfRawData", "raw_size"), ("PointerToRawData", "raw_pointer"),
                           ("Characteristics", "characteristics")):
            same("%s %s" % (name, field), getattr(section, field), meant[key])


def check_exports(pe, manifest):
    if "exports" not in manifest:
        return
    meant = [(e["name"], e["rva"]) for e in manifest["exports"]]
    if not hasattr(pe, "DIRECTORY_ENTRY_EXPORT"):
        same("exports", [], meant)
        return
    got = [((s.name or b"").decode("latin-1"), s.address)
           for s in pe.DIRECTORY_ENTRY_EXPORT.symbols if s.name is not None]
    same("exports", sorted(got), sorted(meant))


def check_debug_directory(pe, manifest):
    meant = [(e["type"], e["pointer"]) for e in manifest["debug_entries"]]
    if not meant:
        return
    got = [(d.struct.Type, d.struct.PointerToRawData)
           for d in getattr(pe, "DIRECTORY_ENTRY_DEBUG", [])]
    same("debug directory", got, meant)


def u16(data, at):
    if at + 2 > len(data):
        fail("module record field at %d past the record" % at)
    return struct.unpack_from("<H", data, at)[0]


def u32(data, at):
    if at + 4 > len(data):
        fail("module record field at %d past the record" % at)
    return struct.unpack_from("<I", data, at)[0]


def short_name(data, at):
    """A length byte and the characters; answers the name and the position past it."""
    if at >= len(data):
        fail("module name past the record")
    size = data[at]
    if at + 1 + size > len(data):
        fail("module name runs past the record")
    return data[at + 1:at + 1 + size], at + 1 + size


def long_name(data, at):
    """A length byte, or with bit 7 set four big-endian bytes with bit 31 cleared."""
    if at >= len(data):
        fail("module name past the record")
    if not data[at] & 0x80:
        return short_name(data, at)
    if at + 4 > len(data):
        fail("long module name length past the record")
    size = struct.unpack_from(">I", data, at)[0] & 0x7FFFFFFF
    if at + 4 + size > len(data):
        fail("long module name runs past the record")
    return data[at + 4:at + 4 + size], at + 4 + size


def further_segments(data, at, count):
    """count - 1 ten-byte descriptors: section u16, offset u32, size u32."""
    out = []
    for _ in range(max(count - 1, 0)):
        out.append([u16(data, at), u32(data, at + 2), u32(data, at + 6)])
        at += 10
    return out


def decode_module_record(layout, data):
    """Name and segments of a module record, as the directory layout lays it out."""
    if layout == "codeview":
        count, style = u16(data, 4), u16(data, 6)
        segments = [[u16(data, 8 + 12 * i), u32(data, 12 + 12 * i), u32(data, 16 + 12 * i)]
                    for i in range(count)]
        name, _ = short_name(data, 8 + 12 * count)
        return name, segments
    count = u16(data, 14)
    first = [[u16(data, 0), u32(data, 2), u32(data, 6)]] if count else []
    if layout == "hll":
        style = u16(data, 16)
        u16(data, 18)
        version = data[18] << 8 | data[19]
        if style in (0, 0x4C48) and version >= 6:
            name, at = long_name(data, 20)
        else:
            name, at = short_name(data, 20)
    else:
        name, at = short_name(data, 16)
    return name, first + further_segments(data, at, count)


def check_module_record(layout, data, meant, i):
    name, segments = decode_module_record(layout, data)
    if "module_name" in meant:
        same("NB entry %d module name" % i, name.decode("latin-1"), meant["module_name"])
        same("NB entry %d segments" % i, segments, meant["segments"])


def check_nb(raw, manifest):
    for block in manifest["nb"]:
        base = block["base"]
        layout = block["layout"]
        same("NB signature", raw[base:base + 4].decode("latin-1"), block["signature"])
        directory = base + struct.unpack_from("<I", raw, base + 4)[0]
        if layout == "codeview":
            header, entry_size = 16, 12
            count = struct.unpack_from("<I", raw, directory + 4)[0]
        elif layout == "hll":
            header, entry_size = 8, 12
            count = struct.unpack_from("<I", raw, directory + 4)[0]
        else:
            header, entry_size = 2, 10
            count = struct.unpack_from("<H", raw, directory)[0]
        same("NB entry count", count, len(block["entries"]))
        for i, meant in enumerate(block["entries"]):
            at = directory + header + i * entry_size
            kind, module, offset = struct.unpack_from("<HHI", raw, at)
            size = struct.unpack_from("<H" if layout == "old" else "<I", raw, at + 8)[0]
            same("NB entry %d type" % i, kind, meant["type"])
            same("NB entry %d module" % i, module, meant["module"])
            same("NB entry %d size" % i, size, meant["size"])
            data = raw[base + offset:base + offset + size]
            same("NB entry %d bytes" % i, data.hex(), meant["data"])
            if kind == (0x120 if layout == "codeview" else 0x101) and size:
                check_module_record(layout, data, meant, i)
            elif "module_name" in meant:
                fail("NB entry %d: a module record under type 0x%x" % (i, kind))


def main():
    if len(sys.argv) != 3:
        fail("usage: pe_check.py FILE MANIFEST")
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    with open(sys.argv[2]) as f:
        manifest = json.load(f)
    try:
        pe = pefile.PE(data=raw)
    except pefile.PEFormatError as error:
        fail("pefile: %s" % error)
    check_headers(pe, manifest)
    check_exports(pe, manifest)
    check_debug_directory(pe, manifest)
    try:
        check_nb(raw, manifest)
    except struct.error as error:
        fail("NB data: %s" % error)
    return 0


if __name__ == "__main__":
    sys.exit(main())
