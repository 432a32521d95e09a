"""Judges imgconv's window image with Pillow.

usage: judge_pixels.py WINDOW.png CHECKS.txt
CHECKS holds one check a line:
  icon SOURCE W H LEFT TOP   the W x H frame of SOURCE, composited over white,
                             is the window image at LEFT, TOP
  bitmap SOURCE LEFT TOP     the bitmap's RGB pixels are the window image at LEFT, TOP
  point X Y R G B            the window image's pixel at X, Y
  any X0 Y0 X1 Y1 R G B      some pixel of [X0, X1) x [Y0, Y1) has that colour
  none X0 Y0 X1 Y1 R G B     no pixel there has it
  client X0 Y0 X1 Y1         the checks after it are in the client, [X0, X1) x
                             [Y0, Y1) of the image
Prints every difference and exits non-zero when there is one.
"""
import io
import struct
import sys

from PIL import Image


def as_icon(path):
    """The file as an icon file: Pillow's cursor reader leaves out the AND
    mask, its icon reader applies it. A cursor differs from an icon in its
    type and in the two directory fields that hold the hot spot."""
    with open(path, 'rb') as f:
        data = bytearray(f.read())
    if struct.unpack_from('<H', data, 2)[0] == 2:
        struct.pack_into('<H', data, 2, 1)
        for i in range(struct.unpack_from('<H', data, 4)[0]):
            entry = 6 + 16 * i
            offset = struct.unpack_from('<I', data, entry + 12)[0]
            bits = struct.unpack_from('<H', data, offset + 14)[0]
            struct.pack_into('<HH', data, entry + 4, 1, bits)
    return io.BytesIO(bytes(data))


def window_area(window, left, top, size):
    return window.crop((left, top, left + size[0], top + size[1]))


def main():
    with Image.open(sys.argv[1]) as im:
        window = im.convert('RGB')
    whole = window
    failures = []
    with open(sys.argv[2], encoding='utf-8') as f:
        checks = [line.split('\t') for line in f.read().splitlines() if line]
    for check in checks:
        kind = check[0]
        if kind == 'client':
            x0, y0, x1, y1 = map(int, check[1:])
            window = whole.crop((x0, y0, x1, y1))
            continue
        if kind == 'point':
            x, y, r, g, b = map(int, check[1:])
            got = window.getpixel((x, y))
            if got != (r, g, b):
                failures.append(f'point {x},{y}: {got} instead of {(r, g, b)}')
            continue
        if kind in ('any', 'none'):
            x0, y0, x1, y1, r, g, b = map(int, check[1:])
            found = any(window.getpixel((x, y)) == (r, g, b)
                        for y in range(y0, y1) for x in range(x0, x1))
            if found != (kind == 'any'):
                failures.append(f'{kind}: {(r, g, b)} in {x0},{y0} .. {x1},{y1}')
            continue
        if kind == 'icon':
            source, w, h, left, top = check[1], *map(int, check[2:])
            with Image.open(as_icon(source)) as im:
                frame = im.ico.getimage((w, h)).convert('RGBA')
            white = Image.new('RGBA', frame.size, (255, 255, 255, 255))
            expected = Image.alpha_composite(white, frame).convert('RGB')
        else:
            source, left, top = check[1], *map(int, check[2:])
            with Image.open(source) as im:
                expected = im.convert('RGB')
        got = window_area(window, left, top, expected.size)
        bad = [(x, y) for y in range(expected.size[1]) for x in range(expected.size[0])
               if got.getpixel((x, y)) != expected.getpixel((x, y))]
        if bad:
            x, y = bad[0]
            failures.append(f'{kind} {source} at {left},{top}: {len(bad)} pixels differ, first '
                            f'{x},{y}: {got.getpixel((x, y))} instead of '
                            f'{expected.getpixel((x, y))}')
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
