"""Valid image files of every kind the readers take, for the malformed-input tests.

usage: python3 make_inputs.py DIR
Writes the files into DIR and lists "name want" lines in DIR/inputs.txt, where
want is -1 for pbGetBitmap, 1 for an icon and 0 for a pointer.
"""
import os
import random
import subprocess
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavos  # noqa: E402


def picture(size, colours, seed, alpha=False):
    rnd = random.Random(seed)
    pal = [(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(colours)]
    img = Image.new('RGBA', size, (0, 0, 0, 0))
    px = img.load()
    for y in range(size[1]):
        for x in range(size[0]):
            if alpha and (x + 2 * y) % 5 == 0:
                continue
            px[x, y] = pal[rnd.randrange(colours)] + (255,)
    return img


def kavos_image(type_, w, h, bitcount, seed, hotspot=(0, 0)):
    rnd = random.Random(seed)
    colours = (1 << bitcount) if bitcount <= 8 else 0
    table = [(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(colours)]
    bits = bytes(rnd.randrange(256) for _ in range(kavos.bits_size(w, h, bitcount)))
    return kavos.Image(type_, w, h, bitcount, table, bits, hotspot)


def icon(type_, w, h, bitcount, seed, hotspot):
    mask = kavos_image(type_, w, 2 * h, 1, seed, hotspot)
    mask.table = [(0, 0, 0), (255, 255, 255)]
    return [mask, kavos_image(type_, w, h, bitcount, seed + 1, hotspot)]


def main(out):
    os.makedirs(out, exist_ok=True)
    os.chdir(out)
    inputs = []
    base = picture((13, 5), 40, 1).convert('RGB')
    base.convert('1').save('m1.bmp')
    base.quantize(40).save('p8.bmp')
    base.save('rgb24.bmp')
    inputs += [('m1.bmp', -1), ('p8.bmp', -1), ('rgb24.bmp', -1)]
    picture((9, 4), 10, 2).save('in.png')
    for fmt, name in (('BMP3', 'x4.bmp'), ('BMP2', 'core4.bmp')):
        subprocess.run(['/usr/bin/convert', 'in.png', '-alpha', 'off', '-colors', '16', '-type',
                        'Palette', f'{fmt}:{name}'], check=True)
        inputs.append((name, -1))
    picture((8, 8), 12, 3, alpha=True).save('a.png')
    picture((16, 16), 300, 4, alpha=True).save('b.png')
    subprocess.run(['icotool', '-c', '-o', 'm.ico', 'a.png', 'b.png'], check=True)
    subprocess.run(['icotool', '-c', '--cursor', '-X', '2', '-Y', '3', '-o', 'c.cur', 'a.png',
                    'b.png'], check=True)
    inputs += [('m.ico', 1), ('c.cur', 0)]
    for form in (12, 64):
        with open(f'ba{form}.bmp', 'wb') as f:
            f.write(kavos.array([[kavos_image('BM', 7, 3, 4, 5)], [kavos_image('BM', 5, 2, 8, 6)]],
                                form))
        with open(f'ci{form}.ico', 'wb') as f:
            f.write(kavos.single(icon('CI', 8, 8, 4, 7, (4, 4)), form))
        with open(f'cp{form}.ptr', 'wb') as f:
            f.write(kavos.single(icon('CP', 8, 8, 8, 9, (1, 2)), form))
        inputs += [(f'ba{form}.bmp', -1), (f'ci{form}.ico', 1), (f'cp{form}.ptr', 0)]
    with open('ciarray.ico', 'wb') as f:
        f.write(kavos.array([icon('CI', 8, 8, 4, 11, (4, 4)), icon('CI', 4, 4, 1, 13, (2, 2))]))
    inputs.append(('ciarray.ico', 1))
    # Pillow's default ICO holds PNG frames, which the readers refuse.
    picture((16, 16), 5, 8).save('png.ico', sizes=[(16, 16)])
    with open('inputs.txt', 'w') as f:
        for name, want in inputs:
            f.write(f'{name} {want}\n')


if __name__ == '__main__':
    main(sys.argv[1])
