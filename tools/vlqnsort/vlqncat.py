#!/usr/bin/env python3
"""Writes a vlqnsort.cat message catalog.

usage: vlqncat.py OUT NUMBER=TEXT ...
"""
import struct
import sys


def main():
    out = sys.argv[1]
    entries = []
    for arg in sys.argv[2:]:
        number, text = arg.split("=", 1)
        entries.append((int(number), text.encode() + b"\0"))
    header = bytearray(32)
    struct.pack_into("<H", header, 30, len(entries))
    index = bytearray()
    texts = bytearray()
    base = 32 + 8 * len(entries)
    for number, text in entries:
        index += struct.pack("<HHI", number, 0, base + len(texts))
        texts += text
    with open(out, "wb") as f:
        f.write(bytes(header) + bytes(index) + bytes(texts))


if __name__ == "__main__":
    main()
