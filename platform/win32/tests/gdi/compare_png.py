#!/usr/bin/python3
"""Compares two PNGs pixel for pixel, or prints one pixel.

compare_png.py compare ACTUAL REFERENCE [LEFT,TOP,RIGHT,BOTTOM ...]
    Exact everywhere but inside the given glyph boxes (right and bottom
    outside), where each channel may differ by 8. Exit 0 when equal.
compare_png.py pixel FILE X Y
    Prints "R G B" of the pixel.
"""
import sys

from PIL import Image


def rgb(path):
    return Image.open(path).convert("RGB")


def compare(actual_path, reference_path, boxes):
    actual, reference = rgb(actual_path), rgb(reference_path)
    if actual.size != reference.size:
        print(f"size {actual.size} != {reference.size}")
        return 1
    boxes = [tuple(int(v) for v in b.split(",")) for b in boxes]
    a, r = actual.load(), reference.load()
    bad = 0
    for y in range(actual.size[1]):
        for x in range(actual.size[0]):
            glyph = any(l <= x < rr and t <= y < bb for l, t, rr, bb in boxes)
            limit = 8 if glyph else 0
            if any(abs(p - q) > limit for p, q in zip(a[x, y], r[x, y])):
                if bad < 5:
                    print(f"({x},{y}): {a[x, y]} != {r[x, y]}")
                bad += 1
    if bad:
        print(f"{bad} pixels differ")
    return 1 if bad else 0


def main():
    if sys.argv[1] == "compare":
        return compare(sys.argv[2], sys.argv[3], sys.argv[4:])
    if sys.argv[1] == "pixel":
        print(*rgb(sys.argv[2]).getpixel((int(sys.argv[3]), int(sys.argv[4]))))
        return 0
    return 2


sys.exit(main())
