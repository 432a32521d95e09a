"""Scripts converted by zrccnv, compiled by llvm-rc-14 or windres and dumped by windres.

usage: python3 rc_oracle.py ZRCCNV CORPUS WORK
Each Kavos script of CORPUS is converted to the Windows native format and
compiled; windres's dump of the result must equal CORPUS/<name>.dump. Image
resources are compared with the files they name. Windows scripts make a round
trip through the Kavos syntax and must compile to the same resources.
"""
import os
import shutil
import struct
import subprocess
import sys

from PIL import Image

LLVM_RC = 'llvm-rc-14'
WINDRES = 'i686-w64-mingw32-windres'
failures = []


def read_file(path, mode='rb'):
    with open(path, mode) as f:
        return f.read()

# (script, zrccnv options, compiler)
CASES = [
    ('menus.k', '-wn', 'llvm'),
    ('menus_untranslatable.k', '-wns', 'llvm'),
    ('strings.k', '-wn', 'llvm'),
    ('accels.k', '-wn', 'llvm'),
    ('accels_alt.k', '-wn', 'windres'),  # ALT on character keys: llvm-rc refuses it
    ('help.k', '-wn', 'llvm'),
    ('images.k', '-wn', 'llvm'),
]
ROUND_TRIPS = ['roundtrip.w']
compared = []  # the cases whose resources reached the comparison


def check(cond, what):
    if not cond:
        failures.append(what)
        print('FAIL:', what)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def compile_rc(rc, res, compiler):
    if compiler == 'llvm':
        r = run([LLVM_RC, '/I', '.', '/fo', res, rc])
    else:
        r = run([WINDRES, '--preprocessor=cpp', '-I', '.', '-i', rc, '-O', 'res', '-o', res])
    check(r.returncode == 0, f'{rc}: {compiler} compiles it: {r.stdout}{r.stderr}')
    return r.returncode == 0


def dump(res):
    r = run([WINDRES, '-i', res, '-O', 'rc'])
    check(r.returncode == 0, f'{res}: windres dumps it: {r.stderr}')
    return r.stdout


def resources(path):
    """(type, name, data) of every resource of a .res file."""
    data = read_file(path)
    out = []
    pos = 0

    def ident(p):
        if struct.unpack_from('<H', data, p)[0] == 0xFFFF:
            return struct.unpack_from('<H', data, p + 2)[0], p + 4
        end = p
        while struct.unpack_from('<H', data, end)[0] != 0:
            end += 2
        return data[p:end].decode('utf-16-le'), end + 2

    while pos + 8 <= len(data):
        size, header = struct.unpack_from('<II', data, pos)
        kind, p = ident(pos + 8)
        name, p = ident(p)
        start = pos + header
        if size:
            out.append((kind, name, data[start:start + size]))
        pos = (start + size + 3) & ~3
    return out


def make_images():
    img = Image.new('RGBA', (16, 16), (0, 0, 0, 0))
    for i in range(16):
        img.putpixel((i, i), (200, 30, 40, 255))
        img.putpixel((15 - i, i), (20, 130, 240, 255))
    img.save('a.png')
    img.resize((32, 32)).save('b.png')
    subprocess.run(['icotool', '-c', '-o', 'app.ico', 'a.png', 'b.png'], check=True)
    subprocess.run(['icotool', '-c', '--cursor', '-X', '4', '-Y', '7', '-o', 'arrow.cur',
                    'a.png'], check=True)
    img.convert('RGB').quantize(16).save('logo.bmp')


def ico_images(path):
    data = read_file(path)
    count = struct.unpack_from('<H', data, 4)[0]
    images = []
    for i in range(count):
        x, y, size, off = struct.unpack_from('<HHII', data, 6 + 16 * i + 4)
        images.append((x, y, data[off:off + size]))
    return images


def check_images(res):
    got = resources(res)
    by = {}
    for kind, name, data in got:
        by[(kind, name)] = data
    icons = ico_images('app.ico')
    cursor = ico_images('arrow.cur')
    bmp = read_file('logo.bmp')
    check(by.get((2, 5)) == bmp[14:], 'BITMAP 5 holds logo.bmp')
    for group, kind, item, name, source, is_cursor in [(14, 3, 'ICON', 1, icons, False),
                                                       (14, 3, 'ICON', 2, icons, False),
                                                       (12, 1, 'CURSOR', 3, cursor, True),
                                                       (12, 1, 'CURSOR', 4, cursor, True)]:
        directory = by.get((group, name))
        check(directory is not None, f'{item} {name} has a group resource')
        if directory is None:
            continue
        count = struct.unpack_from('<H', directory, 4)[0]
        check(count == len(source), f'{item} {name}: {count} images')
        for i in range(min(count, len(source))):
            ident = struct.unpack_from('<H', directory, 6 + 14 * i + 12)[0]
            x, y, image = source[i]
            expected = struct.pack('<HH', x, y) + image if is_cursor else image
            check(by.get((kind, ident)) == expected, f'{item} {name}: image {i} is the file\'s')


def main(zrccnv, corpus, work):
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(corpus, work)
    os.chdir(work)
    make_images()
    for script, options, compiler in CASES:
        r = run([zrccnv, options, script + '.rc', script + '.out.rc'])
        check(r.returncode == 0, f'{script}: zrccnv {options}: {r.stderr}')
        if not compile_rc(script + '.out.rc', script + '.res', compiler):
            continue
        compared.append(script)
        if script == 'images.k':
            check_images(script + '.res')
            continue
        got = dump(script + '.res')
        expected = read_file(script + '.dump', 'r')
        check(got == expected, f'{script}: windres dump differs:\n{got}')
    for script in ROUND_TRIPS:
        r1 = run([zrccnv, '-o', script + '.rc', script + '.kavos.rc'])
        r2 = run([zrccnv, '-wn', script + '.kavos.rc', script + '.back.rc'])
        check(r1.returncode == 0 and r2.returncode == 0,
              f'{script}: round trip converts: {r1.stderr}{r2.stderr}')
        if compile_rc(script + '.rc', 'a.res', 'llvm') and \
                compile_rc(script + '.back.rc', 'b.res', 'llvm'):
            compared.append(script)
            first, second = dump('a.res'), dump('b.res')
            check(first == second and 'ACCELERATORS' in first and 'MENU' in first,
                  f'{script}: round trip changes the resources:\n{first}\n---\n{second}')
    cases = [c[0] for c in CASES] + ROUND_TRIPS
    for c in cases:
        if c not in compared:
            print('not compared:', c)
    print('cases %d compared %d' % (len(cases), len(compared)))
    print('failures:', len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:4]))
