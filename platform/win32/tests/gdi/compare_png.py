#!/usr/bin/python3
"""Compares two PNGs pixel for pixel, or prints one pixel.

compare_png.py compare ACTUAL REFERENCE [LEFT,TOP,RIGHT,BOTTOM ...]
    Exact everywhere but inside the given glyph boxes (right and bottom
    outside), where each channel may differ by 8. Exit 0 when equal.
compare_png.py pixel FILE X Y
    Prints "R G B" of the pixel.
compare_png.py compose OUT BASE [IMAGE,X,Y ...]
    Writes BASE with each IMAGE drawn over it at X, Y (in that order), as
    windows that lie over one another on a screen; the picture grows to
    hold them, white where none lies.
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


def compose(out_path, base_path, placed):
    base = rgb(base_path)
    layers = [(base, 0, 0)]
    for entry in placed:
        path, x, y = entry.rsplit(",", 2)
        layers.append((rgb(path), int(x), int(y)))
    width = max(x + im.size[0] for im, x, _ in layers)
    height = max(y + im.size[1] for im, _, y in layers)
    if any(x < 0 or y < 0 for _, x, y in layers):
        print("an image lies left of or above the base")
        return 1
    picture = Image.new("RGB", (width, height), (255, 255, 255))
    for im, x, y in layers:
        picture.paste(im, (x, y))
    picture.save(out_path)
    return 0


def main():
    if sys.argv[1] == "compare":
        return compare(sys.argv[2], sys.argv[3], sys.argv[4:])
    if sys.argv[1] == "compose":
        return compose(sys.argv[2], sys.argv[3], sys.argv[4:])
    if sys.argv[1] == "pixel":
        print(*rgb(sys.argv[2]).getpixel((int(sys.argv[3]), int(sys.argv[4]))))
        return 0
    return 2


sys.exit(main())
