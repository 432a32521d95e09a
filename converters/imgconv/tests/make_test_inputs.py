"""Image files for imgconv's tests, made by Pillow, icotool, ImageMagick and
the image library's Kavos oracle.

usage: python3 make_test_inputs.py DIR
"""
import os
import shutil
import struct
import subprocess
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ORACLE = os.path.join(HERE, '..', '..', 'orxpcnv', 'tests', 'oracle')
sys.path.insert(0, ORACLE)
import kavos  # noqa: E402
import make_inputs  # noqa: E402


def run(*args):
    subprocess.run(list(args), check=True)


def main(out):
    os.makedirs(out, exist_ok=True)
    # The image library's own set: Kavos files of both header forms and more.
    make_inputs.main(os.path.join(out, 'lib'))
    os.chdir(out)
    # Three 16-colour icons with transparent pixels.
    for size, seed in ((16, 21), (32, 22), (48, 23)):
        make_inputs.picture((size, size), 12, seed, alpha=True).save(f'f{size}.png')
    run('icotool', '-c', '-o', 'three.ico', 'f16.png', 'f32.png', 'f48.png')
    run('icotool', '-c', '--cursor', '-X', '5', '-Y', '7', '-o', 'pointer.cur', 'f32.png')
    # A monochrome icon: black, white and transparent pixels.
    mono = Image.new('RGBA', (32, 32), (0, 0, 0, 0))
    px = mono.load()
    for y in range(32):
        for x in range(32):
            if (x + y) % 3 == 0:
                px[x, y] = (0, 0, 0, 255)
            elif (x + y) % 3 == 1:
                px[x, y] = (255, 255, 255, 255)
    mono.save('mono.png')
    run('icotool', '-c', '-o', 'mono.ico', 'mono.png')
    # A Windows bitmap of 256 colours.
    make_inputs.picture((20, 12), 30, 24).convert('RGB').save('pic.png')
    run('/usr/bin/convert', 'pic.png', '-colors', '16', '-type', 'Palette', 'BMP3:win.bmp')
    shutil.copy('win.bmp', 'UPPER.BMP')
    shutil.copy('three.ico', 'noext')
    # A Kavos 2.x icon array with four images and a Kavos 1.x pointer.
    images = [make_inputs.icon('CI', w, w, bits, seed, (1, 1))
              for w, bits, seed in ((16, 4, 31), (32, 4, 32), (20, 1, 33), (40, 8, 34))]
    with open('kavos2.ico', 'wb') as f:
        f.write(kavos.array(images, 64))
    with open('kavos1.ptr', 'wb') as f:
        f.write(kavos.single(make_inputs.icon('CP', 32, 32, 1, 35, (3, 4)), 12))
    # Cut short: each kind's reader fails.
    for name, cut in (('win.bmp', 'cut.bmp'), ('three.ico', 'cut.ico'),
                      ('pointer.cur', 'cut.cur'), ('kavos1.ptr', 'cut.ptr')):
        with open(name, 'rb') as f:
            data = f.read()
        with open(cut, 'wb') as f:
            f.write(data[:len(data) // 3])
    mask_table_icon('masks.ico')
    hostile_files(os.path.join(out, 'lib'), os.path.join(out, 'hostile'))



def mask_table_icon(path):
    """A 2-colour 16 x 16 Windows icon whose columns, in pairs, hold every
    (AND, XOR) pair: (1, 1), (0, 0), (1, 0), (0, 1), repeated."""
    size = 16
    pairs = [(1, 1), (0, 0), (1, 0), (0, 1)]

    def rows(bit):
        out = b''
        for _ in range(size):
            value = 0
            for x in range(size):
                value = (value << 1) | pairs[(x // 2) % 4][bit]
            out += value.to_bytes(2, 'big') + b'\0\0'
        return out

    xor, and_ = rows(1), rows(0)
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 1, 0, len(xor) + len(and_), 0, 0,
                         2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = header + palette + xor + and_
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, 1))
        f.write(struct.pack('<BBBBHHII', size, size, 2, 0, 1, 1, len(image), 22))
        f.write(image)



def hostile_files(lib, out):
    """Damaged files of every kind (headers pointing outside the file,
    impossible sizes, loops), named by the kind their extension gives."""
    os.makedirs(out, exist_ok=True)

    def read(name):
        with open(os.path.join(lib, name), 'rb') as f:
            return bytearray(f.read())

    def put32(b, at, v):
        struct.pack_into('<I', b, at, v & 0xFFFFFFFF)

    def get32(b, at):
        return struct.unpack_from('<I', b, at)[0]

    crafts = []

    def craft(name, source, change):
        b = read(source)
        change(b)
        crafts.append((name, bytes(b)))

    craft('offset.bmp', 'p8.bmp', lambda b: put32(b, 10, len(b) + 4))
    craft('imagesize.bmp', 'rgb24.bmp', lambda b: put32(b, 34, len(b)))
    craft('colours.bmp', 'p8.bmp', lambda b: put32(b, 46, 0x7FFFFFFF))
    craft('huge.bmp', 'rgb24.bmp',
          lambda b: (put32(b, 18, 65536), put32(b, 22, 65536), put32(b, 34, 0)))
    craft('bitcount.bmp', 'p8.bmp', lambda b: b.__setitem__(28, 3))
    craft('compressed.bmp', 'p8.bmp', lambda b: put32(b, 30, 1))
    craft('loop.bmp', 'ba64.bmp', lambda b: put32(b, get32(b, 6) + 6, get32(b, 6)))
    craft('back.bmp', 'ba64.bmp', lambda b: put32(b, get32(b, 6) + 6, 1))
    craft('next.bmp', 'ba64.bmp', lambda b: put32(b, 6, len(b) + 100))
    craft('entry.ico', 'm.ico', lambda b: put32(b, 6 + 16 + 12, len(b)))
    craft('entrysize.ico', 'm.ico', lambda b: put32(b, 6 + 8, len(b)))
    craft('header41.ico', 'm.ico', lambda b: put32(b, get32(b, 6 + 12), 41))
    craft('kavosbits.ico', 'ci64.ico', lambda b: put32(b, 10, len(b)))
    craft('kavoscolours.ico', 'ci64.ico', lambda b: put32(b, 86 + 14 + 32, 0x7FFFFFFF))
    craft('compressed.ptr', 'cp64.ptr', lambda b: put32(b, 86 + 14 + 16, 1))
    crafts.append(('entries.ico', b'\0\0\1\0\xff\xff'))
    crafts.append(('entries.cur', b'\0\0\2\0\xff\xff'))
    crafts.append(('empty.cur', b''))
    crafts.append(('header.ptr', b'BM\x4e\0\0\0'))
    crafts.append(('png.ico', bytes(read('png.ico'))))
    for name, data in crafts:
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)

if __name__ == '__main__':
    main(sys.argv[1])
