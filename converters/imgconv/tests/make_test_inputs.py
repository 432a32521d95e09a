"""Image files for imgconv's tests, made by Pillow, icotool, ImageMagick and
the image library's Kavos oracle.

usage: python3 make_test_inputs.py DIR
"""
import os
import shutil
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


if __name__ == '__main__':
    main(sys.argv[1])
