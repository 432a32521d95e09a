#!/usr/bin/python3
"""Renders the monitor's 38 parameter formats from their definitions.

Reads the resource texts as JSON ({"number": "text"}) on standard input and
the values to render as arguments; prints one line "INDEX VALUE TEXT" for
every format and value."""
import json
import struct
import sys


def main():
    texts = {int(k): v for k, v in json.load(sys.stdin).items()}
    prefix, sep, sep2 = texts[11313], texts[11314], texts[11315]
    open_, close, quote = texts[11317], texts[11318], texts[11319]
    # Virtual-key code -> number of its name text.
    key_texts = {0x01: 12020, 0x02: 12021, 0x03: 12023, 0x04: 12022, 0x08: 12024,
                 0x09: 12025, 0x0D: 12027, 0x10: 12028, 0x11: 12029, 0x12: 12030,
                 0x13: 12032, 0x14: 12033, 0x1B: 12034, 0x20: 12035, 0x21: 12036,
                 0x22: 12037, 0x23: 12038, 0x24: 12039, 0x25: 12040, 0x26: 12041,
                 0x27: 12042, 0x28: 12043, 0x2C: 12044, 0x2D: 12045, 0x2E: 12046,
                 0x90: 12048, 0x91: 12047}
    for n in range(24):
        key_texts[0x70 + n] = 12051 + n

    def printable(b):
        return 0x20 <= b <= 0x7E  # the C locale's isprint

    def hex32(v): return prefix + '%08X' % v
    def pointer(v): return prefix + '%08X' % v
    def s32(v): return '%d' % struct.unpack('<i', struct.pack('<I', v))[0]
    def u32(v): return '%d' % v
    def hex16(w): return prefix + '%04X' % w
    def s16(w): return '%d' % struct.unpack('<h', struct.pack('<H', w))[0]
    def u16(w): return '%d' % w
    def hex8(b): return prefix + '%02X' % b
    def u8(b): return '%d' % b

    def char(b):
        if printable(b):
            return quote + chr(b) + quote
        return open_ + hex8(b) + close

    def fields(*parts): return sep.join(parts)

    def key_name(w):
        return texts[key_texts[w]] if w in key_texts else ''

    def render(i, v):
        lo, hi = struct.unpack('<HH', struct.pack('<I', v))
        b0, b1, b2, b3 = struct.unpack('<BBBB', struct.pack('<I', v))
        rows = {
            0: lambda: hex32(v), 1: lambda: s32(v), 2: lambda: u32(v), 3: lambda: pointer(v),
            4: lambda: s16(hi) + sep + sep2 + u16(lo),
            5: lambda: '%f' % (struct.unpack('<h', struct.pack('<H', hi))[0] + lo / 65536.0),
            6: lambda: fields(hex16(lo), hex16(hi)), 7: lambda: fields(s16(lo), s16(hi)),
            8: lambda: fields(u16(lo), u16(hi)), 9: lambda: fields(hex16(lo), s16(hi)),
            10: lambda: fields(hex16(lo), u16(hi)), 11: lambda: fields(s16(lo), hex16(hi)),
            12: lambda: fields(s16(lo), u16(hi)), 13: lambda: fields(u16(lo), hex16(hi)),
            14: lambda: fields(u16(lo), s16(hi)),
            15: lambda: fields(hex16(lo), char(b2), char(b3)),
            16: lambda: fields(hex16(lo), hex8(b2), hex8(b3)),
            17: lambda: fields(hex16(lo), u8(b2), u8(b3)),
            18: lambda: fields(s16(lo), char(b2), char(b3)),
            19: lambda: fields(s16(lo), hex8(b2), hex8(b3)),
            20: lambda: fields(s16(lo), u8(b2), u8(b3)),
            21: lambda: fields(u16(lo), char(b2), char(b3)),
            22: lambda: fields(u16(lo), hex8(b2), hex8(b3)),
            23: lambda: fields(u16(lo), u8(b2), u8(b3)),
            24: lambda: fields(char(b0), char(b1), hex16(hi)),
            25: lambda: fields(char(b0), char(b1), s16(hi)),
            26: lambda: fields(char(b0), char(b1), u16(hi)),
            27: lambda: fields(hex8(b0), hex8(b1), hex16(hi)),
            28: lambda: fields(hex8(b0), hex8(b1), s16(hi)),
            29: lambda: fields(hex8(b0), hex8(b1), u16(hi)),
            30: lambda: fields(u8(b0), u8(b1), hex16(hi)),
            31: lambda: fields(u8(b0), u8(b1), s16(hi)),
            32: lambda: fields(u8(b0), u8(b1), u16(hi)),
            33: lambda: fields(char(b0), char(b1), char(b2), char(b3)),
            34: lambda: fields(hex8(b0), hex8(b1), hex8(b2), hex8(b3)),
            35: lambda: fields(u8(b0), u8(b1), u8(b2), u8(b3)),
            36: lambda: '',
            37: lambda: (texts[12002] + (quote + chr(b0) + quote if printable(b0) else '')
                         + open_ + hex16(lo) + close + sep2 + texts[12003]
                         + key_name(hi) + open_ + hex16(hi) + close),
        }
        return rows[i]()

    for i in range(38):
        for arg in sys.argv[1:]:
            v = int(arg, 0)
            print('%d %s %s' % (i, arg, render(i, v)))


if __name__ == '__main__':
    main()
