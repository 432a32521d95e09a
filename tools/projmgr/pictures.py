#!/usr/bin/python3
"""Draws the project manager's pictures into projmgr/util/res/.

The project tool bar's bitmaps (16 by 16, on the button face colour, as the
debugger's tool-bar bitmaps are drawn: tools/dbgui/toolbar_bitmaps.py, whose
palette and drawing this script shares), the open or create project
dialog's picture (32 by 32) and the icons of the project window (its frame,
closed and open folders: 32 by 32, transparent round the pictogram). The
same run gives the same bytes.

usage: pictures.py [RES_DIR]
"""
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dbgui"))
import toolbar_bitmaps as tb  # noqa: E402


def build(c):
    """Build Kenning: a hammer over a brick."""
    c.box(1, 11, 14, 14, "maroon")
    c.box(1, 12, 14, 12, "red")
    c.box(7, 13, 7, 14, "face")
    for i in range(7):
        c.box(6 + i, 3 + i, 7 + i, 3 + i, "olive")
    c.box(1, 1, 8, 4, "grey")
    c.frame(1, 1, 8, 4, "black")


def settings(c):
    """Settings: a notebook page with its tabs and checked rows."""
    c.box(1, 2, 12, 14, "white")
    c.frame(1, 2, 12, 14, "black")
    for y in (3, 7, 11):
        c.box(13, y, 14, y + 2, "teal")
        c.box(14, y, 14, y + 2, "black")
    for y in (5, 8, 11):
        c.box(3, y, 4, y + 1, "green")
        c.box(6, y, 10, y, "grey")


def refresh(c):
    """Refresh: two arrows chasing each other round a circle."""
    for box in ([2, 2, 13, 13], [3, 3, 12, 12]):
        c.draw.arc(box, 200, 330, fill=tb.NAMES.index("green"))
        c.draw.arc(box, 20, 150, fill=tb.NAMES.index("green"))
    c.polygon([(10, 6), (15, 6), (12, 9)], "green")
    c.polygon([(0, 9), (5, 9), (3, 6)], "green")


def folder(c, open_=False):
    c.polygon([(1, 3), (5, 3), (6, 4), (14, 4), (14, 13), (1, 13)], "yellow", "olive")
    if not open_:
        c.box(1, 5, 14, 5, "olive")
        return
    # The front leaf swung down, the back showing above it.
    c.polygon([(3, 7), (15, 7), (13, 13), (1, 13)], "yellow", "olive")
    c.box(2, 5, 13, 5, "white")


def closed_folder(c):
    folder(c)


def open_folder(c):
    folder(c, True)


def project(c):
    """A project: a folder holding a source page."""
    c.polygon([(1, 4), (5, 4), (6, 5), (14, 5), (14, 14), (1, 14)], "yellow", "olive")
    c.box(5, 1, 12, 10, "white")
    c.frame(5, 1, 12, 10, "black")
    for y in (3, 5, 7):
        c.box(7, y, 10, y, "navy")
    c.polygon([(1, 8), (14, 8), (14, 14), (1, 14)], "yellow", "olive")


def picture(draw, scale=1):
    image = tb.pictogram(draw)
    return image.resize((tb.SIZE * scale, tb.SIZE * scale), Image.NEAREST)


def icon(draw):
    """32 by 32, the face colour transparent."""
    image = picture(draw, 2).convert("RGBA")
    face = tb.PALETTE["face"] + (255,)
    image.putdata([(0, 0, 0, 0) if p == face else p for p in image.getdata()])
    return image


# Bitmap id, file name, pictogram, scale.
BITMAPS = [
    (1, "ORXWPRJ1.bmp", build, 1),
    (2, "ORXWPRJ2.bmp", settings, 1),
    (3, "ORXWPRJ3.bmp", refresh, 1),
    (4, "ORXWPRJ4.bmp", project, 2),
]
# File name, pictogram.
ICONS = [
    ("ORXWPROJ.ico", project),
    ("ORXWFLDC.ico", closed_folder),
    ("ORXWFLDO.ico", open_folder),
]


def main():
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "projmgr", "util", "res")
    for _, name, draw, scale in BITMAPS:
        picture(draw, scale).save(os.path.join(res, name), "BMP")
    for name, draw in ICONS:
        icon(draw).save(os.path.join(res, name), "ICO", sizes=[(32, 32)])


if __name__ == "__main__":
    main()
