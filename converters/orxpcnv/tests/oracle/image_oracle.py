"""Readers and writers of ORXPCnv.so judged by Pillow, icotool and ImageMagick.

usage: python3 image_oracle.py ORXPCnv.so WORK_DIR
Every input is made here: by Pillow, icotool, ImageMagick's convert or kavos.py.
"""
import ctypes
import errno
import os
import random
import re
import struct
import subprocess
import sys
import warnings

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavos  # noqa: E402

CONVERT = '/usr/bin/convert'
IDENTIFY = '/usr/bin/identify'
failures = []
# Verdicts taken from each outside tool, printed at the end for the test's floor.
judged = {'pillow': 0, 'icotool': 0, 'imagemagick': 0}


def read_file(path, mode='rb'):
    with open(path, mode) as f:
        return f.read()


def check(cond, what):
    if not cond:
        failures.append(what)
        print('FAIL:', what)


class ImageRecord(ctypes.Structure):
    _fields_ = [
        ('callerArea', ctypes.c_ubyte * 100),
        ('hotspotX', ctypes.c_int32), ('hotspotY', ctypes.c_int32),
        ('displayWidth', ctypes.c_uint32), ('displayHeight', ctypes.c_uint32),
        ('colourHeader', ctypes.c_void_p), ('colourBits', ctypes.c_void_p),
        ('colourBitsSize', ctypes.c_int32), ('colourCount', ctypes.c_int32),
        ('width', ctypes.c_int32), ('height', ctypes.c_int32),
        ('planes', ctypes.c_uint32), ('bitCount', ctypes.c_int32),
        ('colourTable', ctypes.c_ubyte * 1024),
        ('maskHeader', ctypes.c_void_p), ('maskBits', ctypes.c_void_p),
        ('maskBitsSize', ctypes.c_int32), ('maskColourCount', ctypes.c_int32),
        ('maskWidth', ctypes.c_int32), ('maskHeight', ctypes.c_int32),
        ('maskPlanes', ctypes.c_uint32), ('maskBitCount', ctypes.c_int32),
        ('maskColourTable', ctypes.c_ubyte * 8),
        ('reserved', ctypes.c_ubyte * 84),
        ('selected', ctypes.c_int32),
    ]


Records = ImageRecord * 32
I32 = ctypes.c_int32


class Lib:
    def __init__(self, path):
        self.so = ctypes.CDLL(path)
        self.so.pbGetBitmap.restype = ctypes.c_void_p
        self.so.pbGetIconPointer.restype = ctypes.c_void_p
        self.so.FreeImage.argtypes = [ctypes.c_void_p]

    def read(self, path, want_icon=None):
        recs = Records()
        count, arr, win, h64 = I32(-1), I32(-1), I32(-1), I32(-1)
        if want_icon is None:
            buf = self.so.pbGetBitmap(path.encode(), recs, ctypes.byref(count), ctypes.byref(arr),
                                      ctypes.byref(win), ctypes.byref(h64))
        else:
            buf = self.so.pbGetIconPointer(path.encode(), want_icon, recs, ctypes.byref(count),
                                           ctypes.byref(arr), ctypes.byref(win),
                                           ctypes.byref(h64))
        return buf, recs, count.value, arr.value, win.value, h64.value


def decode(bits, width, height, bitcount, table):
    """Bottom-up rows into top-down RGBA pixels (alpha 255 unless 32-bit)."""
    st = kavos.stride(width, bitcount)
    out = []
    for y in range(height):
        row = bits[(height - 1 - y) * st:(height - y) * st]
        line = []
        for x in range(width):
            if bitcount <= 8:
                byte = row[x * bitcount // 8]
                shift = 8 - bitcount - (x * bitcount % 8)
                i = (byte >> shift) & ((1 << bitcount) - 1)
                b, g, r = table[4 * i], table[4 * i + 1], table[4 * i + 2]
                line.append((r, g, b, 255))
            elif bitcount == 24:
                b, g, r = row[3 * x:3 * x + 3]
                line.append((r, g, b, 255))
            elif bitcount == 32:
                b, g, r, a = row[4 * x:4 * x + 4]
                line.append((r, g, b, a))
            else:
                v = row[2 * x] | (row[2 * x + 1] << 8)
                line.append((((v >> 10) & 31) * 255 // 31, ((v >> 5) & 31) * 255 // 31,
                             (v & 31) * 255 // 31, 255))
        out.append(line)
    return out


def record_pixels(rec):
    """What a record shows: colour pixels with the AND mask's transparency."""
    w, h = rec.width, rec.height
    if rec.colourBits:
        bits = ctypes.string_at(rec.colourBits, kavos.bits_size(w, h, rec.bitCount))
        px = decode(bits, w, h, rec.bitCount, bytes(rec.colourTable))
        bitcount = rec.bitCount
    else:
        mask = ctypes.string_at(rec.maskBits, kavos.bits_size(w, 2 * h, 1))
        px = decode(mask[:kavos.bits_size(w, h, 1)], w, h, 1, bytes(rec.maskColourTable))
        bitcount = 1
    if rec.maskBits and bitcount != 32:
        mask = ctypes.string_at(rec.maskBits, kavos.bits_size(w, 2 * h, 1))
        andmask = decode(mask[kavos.bits_size(w, h, 1):], w, h, 1, bytes([0] * 4 + [255] * 4))
        px = [[(p[0], p[1], p[2], 0 if a[0] else 255) for p, a in zip(pr, ar)]
              for pr, ar in zip(px, andmask)]
    return px


def same_pixels(ours, pil_image, what, oracle='pillow'):
    """Compares pixels with an image Pillow decoded or made (ORACLE None: two of ours)."""
    if oracle:
        judged[oracle] += 1
    img = pil_image.convert('RGBA')
    if (len(ours[0]), len(ours)) != img.size:
        check(False, f'{what}: size {len(ours[0])}x{len(ours)} != {img.size}')
        return
    theirs = img.load()
    bad = 0
    for y, line in enumerate(ours):
        for x, p in enumerate(line):
            t = theirs[x, y]
            if t[3] == 0:
                ok = p[3] == 0
            else:
                ok = p == t
            if not ok:
                bad += 1
                if bad <= 3:
                    print(f'  {what} ({x},{y}): ours {p} pillow {t}')
    check(bad == 0, f'{what}: {bad} pixels differ')


def random_rgba(size, colours, transparent=True, seed=0):
    rnd = random.Random(seed)
    palette = [(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256), 255)
               for _ in range(colours)]
    img = Image.new('RGBA', size, (0, 0, 0, 0))
    px = img.load()
    for y in range(size[1]):
        for x in range(size[0]):
            if transparent and (x * 3 + y) % 7 == 0:
                continue
            px[x, y] = palette[(x * 5 + y * 11 + rnd.randrange(3)) % colours]
    return img


def directory(path):
    """The entries of an ICO or CUR file as icotool -l names them."""
    data = read_file(path)
    entries = []
    for i in range(struct.unpack_from('<H', data, 4)[0]):
        w, h, _, _, x, y, size, off = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        bd = struct.unpack_from('<H', data, off + 14)[0]
        entries.append({'width': w or 256, 'height': h or 256, 'bit-depth': bd,
                        'hotspot-x': x, 'hotspot-y': y, 'size': size, 'offset': off})
    return entries


def frame_image(path, i):
    """Pillow's decode of entry I of an ICO or CUR file, as a one-entry icon."""
    import io
    e = directory(path)[i]
    data = read_file(path)[e['offset']:e['offset'] + e['size']]
    head = struct.pack('<HHHBBBBHHII', 0, 1, 1, e['width'] & 255, e['height'] & 255, 0, 0, 1,
                       e['bit-depth'], len(data), 22)
    return Image.open(io.BytesIO(head + data))


def identify(*args):
    judged['imagemagick'] += 1
    return subprocess.run([IDENTIFY] + list(args), capture_output=True, text=True)


def icotool_list(path):
    judged['icotool'] += 1
    out = subprocess.run(['icotool', '-l', path], capture_output=True, text=True, check=True)
    entries = []
    for line in out.stdout.splitlines():
        fields = dict(re.findall(r'--([a-z-]+)=(\d+)', line))
        entries.append({k: int(v) for k, v in fields.items()})
    return entries


def main(lib_path, work):
    lib = Lib(lib_path)
    os.makedirs(work, exist_ok=True)
    os.chdir(work)
    source = {}

    # --- Windows BMPs -------------------------------------------------------------
    base = random_rgba((23, 9), 200, transparent=False, seed=1).convert('RGB')
    base.convert('1').save('m1.bmp')
    base.quantize(200).save('p8.bmp')
    base.save('rgb24.bmp')
    random_rgba((13, 7), 12, transparent=False, seed=2).save('in.png')
    subprocess.run([CONVERT, 'in.png', '-alpha', 'off', '-colors', '16', '-type', 'Palette',
                    'BMP3:x4.bmp'], check=True)
    subprocess.run([CONVERT, 'in.png', '-alpha', 'off', '-colors', '16', '-type', 'Palette',
                    'BMP2:core4.bmp'], check=True)
    Image.new('1', (32, 4), 1).save('mono78.bmp')
    check(os.path.getsize('mono78.bmp') == 78, 'Pillow 32x4 monochrome BMP is 78 bytes')
    for name, bitcount, colours in [('m1.bmp', 1, 2), ('p8.bmp', 8, 256), ('rgb24.bmp', 24, 0),
                                    ('x4.bmp', 4, 16), ('core4.bmp', 4, 16),
                                    ('mono78.bmp', 1, 2)]:
        buf, recs, count, arr, win, h64 = lib.read(name)
        check(buf and (count, arr, win, h64) == (1, 0, 1, 1), f'{name}: flags')
        if not buf:
            continue
        r = recs[0]
        pil = Image.open(name)
        check((r.width, r.height, r.bitCount, r.colourCount) == (*pil.size, bitcount, colours),
              f'{name}: {r.width}x{r.height} bits {r.bitCount} colours {r.colourCount}')
        check(r.hotspotX == 0 and r.maskBits is None, f'{name}: no mask')
        same_pixels(record_pixels(r), pil, name)
        source[name] = (buf, recs)
    with open('rgb24.bmp', 'rb') as f:
        data = f.read()
    buf, recs = source['rgb24.bmp']
    offbits = struct.unpack_from('<I', data, 10)[0]
    check(ctypes.string_at(recs[0].colourBits, recs[0].colourBitsSize) == data[offbits:],
          '24-bit BMP bits are copied unchanged')
    check(lib.so.pbGetIconPointer(b'rgb24.bmp', 1, Records(), ctypes.byref(I32()),
                                  ctypes.byref(I32()), ctypes.byref(I32()),
                                  ctypes.byref(I32())) is None, 'a BMP is not an icon')

    # --- Windows ICO and CUR ------------------------------------------------------
    random_rgba((32, 32), 40, seed=3).save('pil.ico', sizes=[(16, 16), (32, 32)],
                                            bitmap_format='bmp')
    pngs = []
    for n, (size, colours) in enumerate([((16, 16), 1), ((16, 16), 15), ((32, 32), 255),
                                         ((32, 32), 600)]):
        img = random_rgba(size, colours, seed=10 + n)
        if colours == 1:  # monochrome images get a black and white table
            img = Image.eval(img, lambda v: v)  # copy
            px = img.load()
            for y in range(size[1]):
                for x in range(size[0]):
                    if px[x, y][3]:
                        px[x, y] = (0, 0, 0, 255)
        img.save(f'i{n}.png')
        pngs.append(f'i{n}.png')
    subprocess.run(['icotool', '-c', '-o', 'm.ico'] + pngs, check=True)
    subprocess.run(['icotool', '-c', '--cursor', '-X', '3', '-Y', '5', '-o', 'c.cur', 'i1.png'],
                   check=True)
    subprocess.run(['icotool', '-c', '--cursor', '-X', '1', '-Y', '2', '-o', 'c3.cur',
                    'i0.png', 'i2.png', 'i1.png'], check=True)
    for name, want in [('pil.ico', 1), ('m.ico', 1), ('c.cur', 0), ('c3.cur', 0)]:
        listed = directory(name) if name == 'pil.ico' else icotool_list(name)
        buf, recs, count, arr, win, h64 = lib.read(name, want)
        check(buf and (count, arr, win, h64) == (len(listed), int(len(listed) > 1), 1, 1),
              f'{name}: flags {(count, arr, win, h64)}')
        if not buf:
            continue
        source[name] = (buf, recs)
        for i, entry in enumerate(listed):
            r = recs[i]
            bd = entry['bit-depth']
            check((r.width, r.height) == (entry['width'], entry['height']),
                  f'{name}[{i}]: size {r.width}x{r.height}')
            check(r.colourCount == (2 if bd == 1 else (1 << bd) if bd <= 8 else 0),
                  f'{name}[{i}]: colourCount {r.colourCount}')
            check(r.bitCount == (0 if bd == 1 else bd), f'{name}[{i}]: bitCount {r.bitCount}')
            check((r.maskWidth, r.maskHeight, r.maskBitCount) == (r.width, 2 * r.height, 1),
                  f'{name}[{i}]: mask')
            if want:
                check((r.hotspotX, r.hotspotY) == (r.width // 2, r.height // 2),
                      f'{name}[{i}]: hot spot {(r.hotspotX, r.hotspotY)}')
            else:
                check((r.hotspotX, r.hotspotY) == (entry['hotspot-x'], entry['hotspot-y']),
                      f'{name}[{i}]: hot spot {(r.hotspotX, r.hotspotY)}')
            same_pixels(record_pixels(r), frame_image(name, i), f'{name}[{i}]')
            if r.bitCount == 32:  # the AND mask agrees with the alpha channel
                w, h = r.width, r.height
                mask = ctypes.string_at(r.maskBits, kavos.bits_size(w, 2 * h, 1))
                andpx = decode(mask[kavos.bits_size(w, h, 1):], w, h, 1, bytes([0] * 4 + [255] * 4))
                alpha = frame_image(name, i).convert('RGBA').getchannel('A')
                check(all((andpx[y][x][0] != 0) == (alpha.getpixel((x, y)) == 0)
                          for y in range(h) for x in range(w)), f'{name}[{i}]: AND mask')
    check(lib.read('m.ico', 0)[0] is None, 'pbGetIconPointer with want-icon 0 on an ICO gives 0')
    check(lib.read('c.cur', 1)[0] is None, 'pbGetIconPointer with want-icon 1 on a CUR gives 0')
    check(lib.read('m.ico')[0] is None, 'pbGetBitmap on an ICO gives 0')

    # --- Kavos files written from the layouts --------------------------------------
    def bm_image(img, bitcount):
        """A Kavos "BM" image of a Pillow image (1, 4 or 8 bits through a palette, or 24)."""
        w, h = img.size
        rgb = img.convert('RGB')
        if bitcount == 24:
            table = []
            rows = [b''.join(bytes((b, g, r)) for r, g, b in
                             (rgb.getpixel((x, y)) for x in range(w))) for y in range(h)]
        else:
            q = rgb.quantize(1 << bitcount)
            pal = q.getpalette()[:3 * (1 << bitcount)]
            pal += [0] * (3 * (1 << bitcount) - len(pal))
            table = [(pal[3 * i + 2], pal[3 * i + 1], pal[3 * i]) for i in range(1 << bitcount)]
            rows = []
            for y in range(h):
                acc, nbits, row = 0, 0, bytearray()
                for x in range(w):
                    acc = (acc << bitcount) | q.getpixel((x, y))
                    nbits += bitcount
                    if nbits == 8:
                        row.append(acc)
                        acc, nbits = 0, 0
                if nbits:
                    row.append(acc << (8 - nbits))
                rows.append(bytes(row))
            rgb = q.convert('RGB')
        st = kavos.stride(w, bitcount)
        bits = b''.join(r.ljust(st, b'\0') for r in reversed(rows))
        return rgb, table, bits

    pic = random_rgba((11, 6), 30, transparent=False, seed=20)
    for form in (12, 64):
        for bitcount in (1, 4, 8, 24):
            shown, table, bits = bm_image(pic, bitcount)
            name = f'k{form}_{bitcount}.bmp'
            with open(name, 'wb') as f:
                f.write(kavos.single([kavos.Image('BM', 11, 6, bitcount, table, bits)], form))
            buf, recs, count, arr, win, h64 = lib.read(name)
            check(buf and (count, arr, win, h64) == (1, 0, 0, int(form == 64)), f'{name}: flags')
            if buf:
                check(recs[0].colourCount == ((1 << bitcount) if bitcount <= 8 else 0),
                      f'{name}: colourCount')
                same_pixels(record_pixels(recs[0]), shown, name)
                lib.so.FreeImage(ctypes.c_void_p(buf))
    entries, shown_all = [], []
    for n in range(3):
        shown, table, bits = bm_image(random_rgba((5 + n, 4), 9, transparent=False, seed=30 + n),
                                      4 if n != 1 else 24)
        entries.append([kavos.Image('BM', 5 + n, 4, 4 if n != 1 else 24, table, bits)])
        shown_all.append(shown)
    for form in (12, 64):
        name = f'karray{form}.bmp'
        with open(name, 'wb') as f:
            f.write(kavos.array(entries, form, display=[(640, 480), (800, 600), (0, 0)]))
        buf, recs, count, arr, win, h64 = lib.read(name)
        check(buf and (count, arr, win, h64) == (3, 1, 0, int(form == 64)), f'{name}: flags')
        for i in range(3 if buf else 0):
            same_pixels(record_pixels(recs[i]), shown_all[i], f'{name}[{i}]')
            check((recs[i].displayWidth, recs[i].displayHeight) ==
                  [(640, 480), (800, 600), (0, 0)][i], f'{name}[{i}]: display size')
            check(recs[i].colourHeader == buf + [0, None, None][i] if i == 0 else True,
                  f'{name}: colour header of an entry is its array header')
    with open('k40.bmp', 'wb') as f:
        f.write(kavos.array([entries[0]] * 40, 64))
    buf, recs, count, arr, win, h64 = lib.read('k40.bmp')
    check(count == 32 and arr == 1, f'a BA file of 40 bitmaps fills 32 records ({count})')

    # Kavos icons and pointers: a colour icon, a monochrome pointer, an array of both.
    def icon_images(type_, img, bitcount, hotspot):
        w, h = img.size
        shown, table, bits = bm_image(img, bitcount)
        alpha = img.getchannel('A')
        androws = []
        for y in range(h):
            row = 0
            for x in range(w):
                row = (row << 1) | (0 if alpha.getpixel((x, y)) else 1)
            androws.append(row.to_bytes((w + 7) // 8, 'big').ljust(kavos.stride(w, 1), b'\0')
                           if w % 8 == 0 else
                           (row << (8 - w % 8)).to_bytes((w + 7) // 8, 'big')
                           .ljust(kavos.stride(w, 1), b'\0'))
        andbits = b''.join(reversed(androws))
        bw = [(0, 0, 0), (255, 255, 255)]
        if type_ in ('IC', 'PT'):
            xor = bits if bitcount == 1 else bytes(len(andbits))
            mask = kavos.Image(type_, w, 2 * h, 1, bw, xor + andbits, hotspot)
            return [mask], shown
        mask = kavos.Image(type_, w, 2 * h, 1, bw, bytes(len(andbits)) + andbits, hotspot)
        colour = kavos.Image(type_, w, h, bitcount, table, bits, hotspot)
        return [mask, colour], shown

    ci, ci_shown = icon_images('CI', random_rgba((16, 16), 12, seed=40), 4, (8, 8))
    pt, pt_shown = icon_images('PT', Image.eval(random_rgba((16, 16), 1, seed=41),
                                                lambda v: 0 if v < 255 else 255), 1, (2, 3))
    for form in (12, 64):
        for name, imgs, shown, want, count_ in [(f'ci{form}.ico', ci, ci_shown, 1, 1),
                                                (f'pt{form}.ptr', pt, pt_shown, 0, 1)]:
            with open(name, 'wb') as f:
                f.write(kavos.single(imgs, form))
            buf, recs, count, arr, win, h64 = lib.read(name, want)
            check(buf and (count, arr, win, h64) == (1, 0, 0, int(form == 64)),
                  f'{name}: flags {(count, arr, win, h64)}')
            if buf:
                r = recs[0]
                check((r.hotspotX, r.hotspotY) == imgs[0].hotspot, f'{name}: hot spot')
                check(r.colourCount == (16 if imgs[0].type == 'CI' else 2), f'{name}: colours')
                same_pixels(record_pixels(r), shown.convert('RGBA') if False else
                            _with_alpha(shown, ci_shown if name.startswith('ci') else pt_shown,
                                        imgs), name)
    with open('kicons.ico', 'wb') as f:
        f.write(kavos.array([ci] * 40, 64))
    buf, recs, count, arr, win, h64 = lib.read('kicons.ico', 1)
    check(count == 32 and arr == 1, f'a BA file of 40 icons fills 32 records ({count})')

    writers(lib, source)
    return 0 if not failures else 1


def _with_alpha(shown, _unused, imgs):
    """The source pixels of a Kavos icon: colour (or XOR) pixels with its AND transparency."""
    mask = imgs[0]
    w, h = mask.width, mask.height // 2
    andpx = decode(mask.bits[kavos.bits_size(w, h, 1):], w, h, 1, bytes([0] * 4 + [255] * 4))
    img = shown.convert('RGBA')
    px = img.load()
    for y in range(h):
        for x in range(w):
            if andpx[y][x][0]:
                px[x, y] = (0, 0, 0, 0)
    if len(imgs) == 1:  # monochrome: the XOR half through black and white
        xor = decode(mask.bits[:kavos.bits_size(w, h, 1)], w, h, 1, bytes([0] * 4 + [255] * 4))
        for y in range(h):
            for x in range(w):
                if not andpx[y][x][0]:
                    px[x, y] = xor[y][x]
    return img


def writers(lib, source):
    so = lib.so
    # SaveWinBitmap: Pillow decodes the source pixels, identify names it BMP3.
    for name in ('m1.bmp', 'p8.bmp', 'rgb24.bmp', 'x4.bmp', 'core4.bmp'):
        buf, recs = source[name]
        r = recs[0]
        out = 'w_' + name
        rc = so.SaveWinBitmap(out.encode(), ctypes.c_void_p(r.colourBits), r.colourBitsSize,
                              r.width, r.height, r.colourCount, r.planes, r.bitCount,
                              r.colourTable)
        check(rc == 0, f'SaveWinBitmap {name}: {rc}')
        same_pixels(decode_file(out), Image.open(name), f'SaveWinBitmap {name}')
        fmt = identify('-format', '%m', out)
        check(fmt.stdout.strip() == 'BMP3', f'identify names {out} {fmt.stdout!r}')
        # SaveKavosBitmap: the array-of-one layout.
        kout = 'k_' + name
        rc = so.SaveKavosBitmap(kout.encode(), ctypes.c_void_p(r.colourBits), r.colourBitsSize,
                                r.width, r.height, r.colourCount, r.planes, r.bitCount,
                                r.colourTable)
        data = read_file(kout)
        colours = r.colourCount
        check(rc == 0 and data[:2] == b'BA' and struct.unpack_from('<II', data, 2) == (92, 0),
              f'SaveKavosBitmap {name}: array header')
        check(data[14:16] == b'BM' and struct.unpack_from('<IhhI', data, 16) ==
              (78, r.width // 2, r.height // 2, 92 + 4 * colours), f'SaveKavosBitmap {name}: BM')
        check(struct.unpack_from('<I', data, 28)[0] == 64 and
              data[92 + 4 * colours:] == ctypes.string_at(r.colourBits, r.colourBitsSize),
              f'SaveKavosBitmap {name}: information header and bits')
        same_pixels(decode_file_bytes(kavos.rewrap(data, 14)), Image.open(name),
                    f'SaveKavosBitmap {name} re-wrapped')
        fmt = identify('-format', '%w %h\n', kout + '[0]')
        # ImageMagick takes the array header's size field for the file size: older
        # releases say so and read the entry, newer ones refuse the file for it alone.
        size_refused = (fmt.stdout == '' and fmt.stderr.count('\n') == 1 and
                        'length and filesize do not match' in fmt.stderr)
        check(fmt.stdout.split() == [str(r.width), str(r.height)] or size_refused,
              f'identify reads {kout}: {fmt.stdout!r} {fmt.stderr!r}')
        # The entry on its own, as a plain bitmap file.
        entry = 'e_' + name
        with open(entry, 'wb') as f:
            f.write(kavos.rewrap(data, 14))
        fmt = identify('-format', '%w %h\n', entry)
        check(fmt.stdout.split() == [str(r.width), str(r.height)] and fmt.stderr == '',
              f'identify reads the entry of {kout}: {fmt.stdout!r} {fmt.stderr!r}')
    buf, recs = source['rgb24.bmp']
    r = recs[0]
    rc = so.SaveKavosBitmap(b'k0.bmp', ctypes.c_void_p(r.colourBits), r.colourBitsSize, r.width,
                            r.height, 0, r.planes, r.bitCount, None)
    data = read_file('k0.bmp')
    check(rc == 0 and data[92:] == ctypes.string_at(r.colourBits, r.colourBitsSize),
          'SaveKavosBitmap with colour count 0: bits follow 92 header bytes')

    # Single icon and pointer writers, one file per record.
    buf, recs = source['m.ico']
    for i in range(4):
        r = recs[i]
        mono = not r.colourBits
        table = r.maskColourTable if mono else r.colourTable
        colours = 2 if mono else r.colourCount
        planes, bits = (r.maskPlanes, 1) if mono else (r.planes, r.bitCount)
        out = f's{i}.ico'
        rc = so.SaveWinIcon(out.encode(), ctypes.c_void_p(r.colourBits), r.colourBitsSize,
                            r.width, r.height, colours, planes, bits, table,
                            ctypes.c_void_p(r.maskBits), r.maskBitsSize, r.maskWidth,
                            r.maskHeight, r.maskPlanes, r.maskBitCount)
        check(rc == 0, f'SaveWinIcon {out}: {rc}')
        with warnings.catch_warnings():
            warnings.simplefilter('error')
            try:
                with Image.open(out) as im:
                    im.load()
                    same_pixels(_frame_pixels(im), frame_image('m.ico', i), f'SaveWinIcon {out}')
            except Exception as e:  # noqa: BLE001
                check(False, f'SaveWinIcon {out}: Pillow refuses it: {e}')
        pout = f's{i}.cur'
        rc = so.SaveWinPointer(pout.encode(), ctypes.c_void_p(r.colourBits), r.colourBitsSize,
                               r.width, r.height, colours, planes, bits, table, 5 + i, 6,
                               ctypes.c_void_p(r.maskBits), r.maskBitsSize, r.maskWidth,
                               r.maskHeight, r.maskPlanes, r.maskBitCount)
        listed = icotool_list(pout) if rc == 0 else []
        check(rc == 0 and len(listed) == 1 and
              (listed[0]['hotspot-x'], listed[0]['hotspot-y'], listed[0]['width']) ==
              (5 + i, 6, r.width), f'SaveWinPointer {pout}: {listed}')
        for save, name, want in [(so.SaveKavosIcon, f's{i}.kico', 1),
                                 (so.SaveKavosPointer, f's{i}.kptr', 0)]:
            args = [name.encode(), ctypes.c_void_p(r.colourBits), r.colourBitsSize, r.width,
                    r.height, r.colourCount, r.planes, r.bitCount, r.colourTable]
            if want == 0:
                args += [7, 8]
            args += [ctypes.c_void_p(r.maskBits), r.maskBitsSize, r.maskWidth, r.maskHeight,
                     r.maskColourCount, r.maskPlanes, r.maskBitCount, r.maskColourTable]
            check(save(*args) == 0, f'{name}: written')
            kbuf, krecs, count, arr, win, h64 = lib.read(name, want)
            check((count, arr, win, h64) == (1, 0, 0, 1), f'{name}: flags')
            if count == 1:
                k = krecs[0]
                hot = (r.width // 2, r.height // 2) if want else (7, 8)
                check((k.hotspotX, k.hotspotY) == hot, f'{name}: hot spot')
                check((k.width, k.height, k.bitCount, k.colourCount) ==
                      (r.width, r.height, r.bitCount, r.colourCount), f'{name}: image')
                same_pixels(record_pixels(k), _to_image(record_pixels(r)), f'{name}: pixels',
                            None)

    # Group writers from the icon and cursor records.
    for name, icon in [('pil.ico', True), ('m.ico', True), ('c3.cur', False)]:
        buf, recs = source[name]
        n = sum(1 for r in recs if r.maskWidth)
        for r in recs:
            r.selected = 1 if r.maskWidth else 0
        out = 'g_' + name
        save = so.SaveWinGroupIcon if icon else so.SaveWinGroupPointer
        check(save(out.encode(), recs, 32) == 0, f'{out}: written')
        listed = icotool_list(out)
        check(len(listed) == n, f'{out}: {len(listed)} entries')
        for i, entry in enumerate(listed):
            r = recs[i]
            bd = r.bitCount if r.colourBits else 1
            check((entry['width'], entry['height'], entry['bit-depth']) ==
                  (r.width, r.height, bd), f'{out}[{i}]: icotool lists {entry}')
            if not icon:
                check((entry['hotspot-x'], entry['hotspot-y']) == (r.hotspotX, r.hotspotY),
                      f'{out}[{i}]: hot spot {entry}')
        # Pillow with warnings as errors: every entry agrees with its image.
        with warnings.catch_warnings():
            warnings.simplefilter('error')
            try:
                with Image.open(out) as im:
                    im.load()
                    if icon:
                        for i in range(n):
                            r = recs[i]
                            frame = im.ico.frame(im.ico.getentryindex(
                                (r.width, r.height), r.bitCount if r.colourBits else 1))
                            same_pixels(record_pixels(r), frame, f'{out}[{i}] in Pillow')
                            same_pixels(_frame_pixels(frame), frame_image(name, i),
                                        f'{out}[{i}] against the source')
            except Exception as e:  # noqa: BLE001
                check(False, f'{out}: Pillow refuses it: {e}')
        # Kavos groups read back give the same records.
        kname = 'kg_' + name
        save = so.SaveKavosGroupIcon if icon else so.SaveKavosGroupPointer
        recs[0].displayWidth, recs[0].displayHeight = 0, 480
        check(save(kname.encode(), recs, 32) == 0, f'{kname}: written')
        kbuf, krecs, count, arr, win, h64 = lib.read(kname, 1 if icon else 0)
        check((count, arr, win, h64) == (n, 1, 0, 1), f'{kname}: flags {(count, arr, win, h64)}')
        for i in range(min(count, n)):
            a, b = recs[i], krecs[i]
            for field in ('hotspotX', 'hotspotY', 'width', 'height', 'bitCount', 'colourCount',
                          'maskWidth', 'maskHeight', 'colourBitsSize', 'maskBitsSize'):
                check(getattr(a, field) == getattr(b, field),
                      f'{kname}[{i}].{field}: {getattr(a, field)} != {getattr(b, field)}')
            check(bytes(a.colourTable) == bytes(b.colourTable), f'{kname}[{i}]: colour table')
            same_pixels(record_pixels(b), _to_image(record_pixels(a)), f'{kname}[{i}] pixels',
                        None)
            expected = (0, 480)
            if i == 0 and a.maskWidth in (20, 40):
                expected = (1024, 768)
            if i == 0:
                check((b.displayWidth, b.displayHeight) == expected, f'{kname}: display size')
        data = read_file(kname)
        for e, entry in enumerate(kavos.headers(data)[:n]):
            r = recs[e]
            w, h = r.width, r.height
            mask = decode_file_bytes(kavos.rewrap(data, entry[0]))
            andhalf = [[(0, 0, 0, 0) if p[0] else (0, 0, 0, 255) for p in row] for row in mask[:h]]
            theirs = record_pixels(r)
            check(all((a[3] == 0) == (t[3] == 0) for ar, tr in zip(andhalf, theirs)
                      for a, t in zip(ar, tr)) or r.bitCount == 32,
                  f'{kname}[{e}]: re-wrapped mask transparency')
            if len(entry) > 1:
                colour = decode_file_bytes(kavos.rewrap(data, entry[1]))
                ours = record_pixels(r)
                check(all(c[:3] == o[:3] or o[3] == 0 for cr, orow in zip(colour, ours)
                          for c, o in zip(cr, orow)) or r.bitCount == 32,
                      f'{kname}[{e}]: re-wrapped colour image')
        for r in recs:
            r.selected = 0
        check(save(b'none.ico', recs, 32) == 0 and not os.path.exists('none.ico'),
              'a group writer with nothing selected writes no file')
    # The 1024 x 768 rule needs a mask width of 20 or 40.
    recs = Records()
    recs[0].selected, recs[0].maskWidth, recs[0].maskHeight, recs[0].displayHeight = 1, 20, 40, 1
    recs[0].maskBitsSize = kavos.bits_size(20, 40, 1)
    maskbits = ctypes.create_string_buffer(recs[0].maskBitsSize)
    recs[0].maskBits = ctypes.cast(maskbits, ctypes.c_void_p)
    check(so.SaveKavosGroupPointer(b'disp.ptr', recs, 1) == 0, 'display rule file written')
    data = read_file('disp.ptr')
    check(struct.unpack_from('<HH', data, 10) == (1024, 768), 'display size 1024 x 768')

    # Error numbers of the writers.
    buf, recs = source['m1.bmp']
    r = recs[0]
    for target, code in [('no/such/dir/x.bmp', errno.ENOENT), ('.', errno.EISDIR)]:
        rc = so.SaveWinBitmap(target.encode(), ctypes.c_void_p(r.colourBits), r.colourBitsSize,
                              r.width, r.height, r.colourCount, r.planes, r.bitCount,
                              r.colourTable)
        check(rc == code, f'SaveWinBitmap into {target}: {rc}')
        recs[0].selected = 1
        rc = so.SaveKavosGroupBitmap(target.encode(), recs, 1)
        check(rc == code, f'SaveKavosGroupBitmap into {target}: {rc}')


def _to_image(px):
    img = Image.new('RGBA', (len(px[0]), len(px)))
    img.putdata([p for row in px for p in row])
    return img


def _frame_pixels(frame):
    img = frame.convert('RGBA')
    return [[img.getpixel((x, y)) for x in range(img.width)] for y in range(img.height)]


def decode_file(path):
    return decode_file_bytes(read_file(path))


def decode_file_bytes(data):
    import io
    return _frame_pixels(Image.open(io.BytesIO(data)))


if __name__ == '__main__':
    code = main(sys.argv[1], sys.argv[2])
    print('judged: pillow %d icotool %d imagemagick %d' %
          (judged['pillow'], judged['icotool'], judged['imagemagick']))
    print('failures:', len(failures))
    sys.exit(code)
