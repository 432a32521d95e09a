"""Judges imgconv's outputs with Pillow.

usage: judge_output.py ico SOURCE OUTPUT   the output icon or cursor's one frame has the
                                           pixels of the source's frame of its size
       judge_output.py bmp SOURCE OUTPUT   the output bitmap has the source's pixels
Prints what differs and exits non-zero when they differ.
"""
import sys

from PIL import Image


def icon_frames(path):
    with Image.open(path) as im:
        out = {}
        for size in im.info['sizes']:
            frame = im.ico.getimage(size)
            frame.load()
            out[size] = frame.convert('RGBA')
        return out


def rgb(path):
    with Image.open(path) as im:
        im.load()
        return im.convert('RGB')


def main():
    kind, source_path, output_path = sys.argv[1:4]
    if kind == 'ico':
        output_frames = icon_frames(output_path)
        if len(output_frames) != 1:
            print(f'{len(output_frames)} frames')
            sys.exit(1)
        size, output = next(iter(output_frames.items()))
        source = icon_frames(source_path).get(size)
        if source is None:
            print(f'no source frame of {size}')
            sys.exit(1)
    else:
        source, output = rgb(source_path), rgb(output_path)
    if source.size != output.size:
        print(f'size {output.size} instead of {source.size}')
        sys.exit(1)
    bad = sum(1 for a, b in zip(source.getdata(), output.getdata()) if a != b)
    if bad:
        print(f'{bad} pixels differ')
        sys.exit(1)


if __name__ == '__main__':
    main()
