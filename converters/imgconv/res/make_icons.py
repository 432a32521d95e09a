#!/usr/bin/python3
"""Makes the program's icon files from text pixel maps.

Usage: make_icons.py OUTPUT.ico MAP.txt [MAP.txt ...]

A map holds one line per pixel row, top row first, one character per pixel:
a hex digit is an index into the 16-colour palette, '.' is transparent.
Each map becomes one 16-colour frame of the icon file.
"""
import struct
import sys

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def read_map(path):
    with open(path, encoding="ascii") as f:
        rows = [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]
    width = len(rows[0])
    if any(len(r) != width for r in rows) or width != len(rows):
        sys.exit(f"{path}: a map must be square")
    for r in rows:
        for c in r:
            if c != "." and c not in "0123456789abcdefABCDEF":
                sys.exit(f"{path}: bad pixel {c!r}")
    return rows


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def frame(rows):
    size = len(rows)
    xor = b""
    mask = b""
    for r in reversed(rows):  # bottom row first
        nibbles = [0 if c == "." else int(c, 16) for c in r]
        xor += padded(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2)))
        bits = 0
        out = b""
        for i, c in enumerate(r):
            bits = (bits << 1) | (1 if c == "." else 0)
            if i % 8 == 7:
                out += bytes([bits])
                bits = 0
        mask += padded(out)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask),
                         0, 0, 16, 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    return size, header + table + xor + mask


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    frames = [frame(read_map(p)) for p in sys.argv[2:]]
    out = struct.pack("<HHH", 0, 1, len(frames))
    offset = 6 + 16 * len(frames)
    for size, data in frames:
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in frames)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
