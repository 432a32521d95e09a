"""Kavos bitmap, icon and pointer files built from their published layouts.

Every Kavos image starts with a 14-byte file header (type, header size,
hot spot x and y, bits offset) and an information header of 12 or 64 bytes,
followed by its colour table (3- or 4-byte entries). Arrays put a 14-byte
"BA" header in front of every entry; the bits of all entries follow the last
entry's tables.
"""
import struct


def stride(width, bits):
    return ((width * bits + 31) // 32) * 4


def bits_size(width, height, bits):
    return stride(width, bits) * height


class Image:
    """One header of a Kavos image: what it describes and its bits."""

    def __init__(self, type_, width, height, bitcount, table, bits, hotspot=(0, 0),
                 planes=1, colours_used=None):
        self.type = type_
        self.width = width
        self.height = height
        self.bitcount = bitcount
        self.table = list(table)  # (blue, green, red)
        self.bits = bytes(bits)
        self.hotspot = hotspot
        self.planes = planes
        self.colours_used = len(self.table) if colours_used is None else colours_used


def _header(img, form, bits_offset):
    size = 26 if form == 12 else 78
    out = img.type.encode() + struct.pack('<IhhI', size, img.hotspot[0], img.hotspot[1],
                                           bits_offset)
    if form == 12:
        out += struct.pack('<IHHHH', 12, img.width, img.height, img.planes, img.bitcount)
        out += b''.join(bytes((b, g, r)) for b, g, r in img.table)
    else:
        out += struct.pack('<IIIHHIIIIII', 64, img.width, img.height, img.planes, img.bitcount,
                           0, len(img.bits), 0, 0, img.colours_used, img.colours_used)
        out += bytes(24)
        out += b''.join(bytes((b, g, r, 0)) for b, g, r in img.table)
    return out


def _layout(entries, form, array, display=None):
    """ENTRIES: lists of Image (one list per entry). Returns the file bytes."""
    head = bytearray()
    fixups = []  # (position of the bits-offset field, bits)
    next_fields = []
    for n, entry in enumerate(entries):
        if array:
            if next_fields:
                struct.pack_into('<I', head, next_fields[-1], len(head))
            dw, dh = display[n] if display else (0, 0)
            head += b'BA' + struct.pack('<I', 40 if form == 12 else 92)
            next_fields.append(len(head))
            head += struct.pack('<IHH', 0, dw, dh)
        for img in entry:
            fixups.append((len(head) + 10, img.bits))
            head += _header(img, form, 0)
    for field, bits in fixups:
        struct.pack_into('<I', head, field, len(head))
        head += bits
    return bytes(head)


def single(images, form=64):
    """A single bitmap, icon or pointer: one or two headers."""
    return _layout([images], form, False)


def array(entries, form=64, display=None):
    return _layout(entries, form, True, display)


def rewrap(data, at):
    """Cuts out the image whose file header is at AT as a standalone "BM" file."""
    info = struct.unpack_from('<I', data, at + 14)[0]
    bits_offset = struct.unpack_from('<I', data, at + 10)[0]
    if info == 12:
        width, height, planes, bitcount = struct.unpack_from('<HHHH', data, at + 18)
        entry = 3
    else:
        width, height, planes, bitcount = struct.unpack_from('<IIHH', data, at + 18)
        entry = 4
    colours = (1 << bitcount) if bitcount <= 8 else 0
    if info == 64:
        used = struct.unpack_from('<I', data, at + 14 + 32)[0]
        if used:
            colours = min(colours, used) if colours else 0
    header = data[at + 14:at + 14 + info + entry * colours]
    bits = data[bits_offset:bits_offset + bits_size(width, height, bitcount)]
    offset = 14 + len(header)
    return b'BM' + struct.pack('<IHHI', offset + len(bits), 0, 0, offset) + header + bits


def headers(data):
    """Offsets of every image file header in a Kavos file, entry by entry."""
    def image_headers(at):
        found = [at]
        type_ = data[at:at + 2]
        info = struct.unpack_from('<I', data, at + 14)[0]
        if type_ in (b'CI', b'CP'):
            found.append(at + 14 + info + (3 if info == 12 else 4) * 2)
        return found

    if data[:2] != b'BA':
        return [image_headers(0)]
    result = []
    at = 0
    while True:
        result.append(image_headers(at + 14))
        nxt = struct.unpack_from('<I', data, at + 6)[0]
        if nxt == 0:
            return result
        at = nxt
