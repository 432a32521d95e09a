#!/usr/bin/python3
"""Draws the debugger's tool-bar bitmaps into debugger/sui/res/.

Each pictogram is drawn on a 16 by 16 grid in the 16 colours of PALETTE,
without anti-aliasing, on the button face colour (192, 192, 192), so a
button of the class library's tool bar (24 by 24, 4 pixels round its
bitmap) shows it on its own face. The tool bar loads the bitmap id + 100
of the ids in TWINS (what DebuggerFrameWindow::toolBarBitmapId gives), the
id itself for every other one; the id of a twin holds the same pictogram
at twice the size (32 by 32). Writes 8-bit palette BMPs and the resource
script toolbar_bitmaps.rc that names them; the same run gives the same
bytes.

usage: toolbar_bitmaps.py [RES_DIR]
"""
import os
import sys

from PIL import Image, ImageDraw

PALETTE = {
    "black": (0, 0, 0),
    "maroon": (128, 0, 0),
    "green": (0, 128, 0),
    "olive": (128, 128, 0),
    "navy": (0, 0, 128),
    "purple": (128, 0, 128),
    "teal": (0, 128, 128),
    "face": (192, 192, 192),
    "grey": (128, 128, 128),
    "red": (255, 0, 0),
    "lime": (0, 255, 0),
    "yellow": (255, 255, 0),
    "blue": (0, 0, 255),
    "magenta": (255, 0, 255),
    "cyan": (0, 255, 255),
    "white": (255, 255, 255),
}
NAMES = list(PALETTE)
SIZE = 16

# 3 by 5 glyphs: one string of three characters a row, "#" set.
GLYPHS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["##.", "..#", ".#.", "#..", "###"],
    "3": ["##.", "..#", ".#.", "..#", "##."],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "5": ["###", "#..", "##.", "..#", "##."],
    "8": ["###", "#.#", "###", "#.#", "###"],
    "9": ["###", "#.#", "###", "..#", "##."],
    "A": [".#.", "#.#", "###", "#.#", "#.#"],
    "B": ["##.", "#.#", "##.", "#.#", "##."],
    "C": [".##", "#..", "#..", "#..", ".##"],
    "F": ["###", "#..", "##.", "#..", "#.."],
    "X": ["#.#", "#.#", ".#.", "#.#", "#.#"],
    "-": ["...", "...", "###", "...", "..."],
    ".": ["...", "...", "...", "...", ".#."],
}


class Canvas:
    def __init__(self):
        self.image = Image.new("P", (SIZE, SIZE), NAMES.index("face"))
        flat = []
        for name in NAMES:
            flat.extend(PALETTE[name])
        self.image.putpalette(flat)
        self.draw = ImageDraw.Draw(self.image)

    def dot(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.image.putpixel((x, y), NAMES.index(colour))

    def box(self, x0, y0, x1, y1, colour):
        """Filled, both corners inside."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        self.box(x0, y0, x1, y0, colour)
        self.box(x0, y1, x1, y1, colour)
        self.box(x0, y0, x0, y1, colour)
        self.box(x1, y0, x1, y1, colour)

    def polygon(self, points, colour, outline=None):
        self.draw.polygon(points, fill=NAMES.index(colour),
                          outline=NAMES.index(outline or colour))

    def line(self, points, colour):
        self.draw.line(points, fill=NAMES.index(colour), width=1)

    def text(self, x, y, word, colour):
        for glyph in word:
            for row, bits in enumerate(GLYPHS[glyph]):
                for column, bit in enumerate(bits):
                    if bit == "#":
                        self.dot(x + column, y + row, colour)
            x += 4

    def window(self, title="navy"):
        """A small window: outline, title bar and white client."""
        self.box(1, 2, 14, 13, "white")
        self.frame(1, 2, 14, 13, "black")
        self.box(2, 3, 13, 4, title)


# Arrows: a two-pixel shaft and a head five wide.
def arrow_down(c, x, top, tip, colour):
    c.box(x, top, x + 1, tip - 3, colour)
    for i in range(3):
        c.box(x - 2 + i, tip - 2 + i, x + 3 - i, tip - 2 + i, colour)


def arrow_up(c, x, tip, bottom, colour):
    c.box(x, tip + 3, x + 1, bottom, colour)
    for i in range(3):
        c.box(x - 2 + i, tip + 2 - i, x + 3 - i, tip + 2 - i, colour)


def arrow_right(c, y, left, tip, colour):
    c.box(left, y, tip - 3, y + 1, colour)
    for i in range(3):
        c.box(tip - 2 + i, y - 2 + i, tip - 2 + i, y + 3 - i, colour)


def block(c, top, bottom=14, left=3, right=12):
    """A bracketed block of two source lines: the call stepped in, over or out of."""
    c.box(left, top, left, bottom, "black")
    c.box(left, top, left + 1, top, "black")
    c.box(left, bottom, left + 1, bottom, "black")
    c.box(right, top, right, bottom, "black")
    c.box(right - 1, top, right, top, "black")
    c.box(right - 1, bottom, right, bottom, "black")
    for y in range(top + 2, bottom - 1, 2):
        c.box(left + 2, y, right - 2, y, "grey")


def run(c):
    c.polygon([(4, 2), (12, 8), (4, 14)], "lime", "green")


def halt(c):
    c.polygon([(5, 1), (10, 1), (14, 5), (14, 10), (10, 14), (5, 14), (1, 10), (1, 5)],
              "red", "maroon")
    c.box(4, 7, 11, 8, "white")


def step_over(c):
    block(c, 7, 14, 4, 11)
    c.box(1, 3, 2, 9, "navy")
    c.box(1, 2, 13, 3, "navy")
    arrow_down(c, 12, 2, 10, "navy")


def step_into(c):
    block(c, 8)
    arrow_down(c, 7, 1, 11, "navy")


def step_debug(c):
    block(c, 8)
    arrow_down(c, 5, 1, 11, "navy")
    # A small bug beside the arrow: the step goes where there is debug data.
    c.box(10, 2, 13, 5, "red")
    c.box(11, 1, 12, 1, "black")
    c.box(11, 3, 12, 3, "black")
    c.dot(9, 3, "black")
    c.dot(14, 3, "black")


def step_return(c):
    block(c, 6, 13)
    arrow_up(c, 7, 1, 10, "navy")


def stack_window(c):
    c.window()
    for i, (x0, x1, colour) in enumerate([(4, 11, "teal"), (3, 12, "teal"), (4, 11, "teal")]):
        y = 6 + 2 * i
        c.box(x0, y, x1, y, colour)
    c.box(3, 12, 12, 12, "black")


def registers_window(c):
    c.window()
    c.text(3, 6, "A", "black")
    c.text(8, 6, "4", "red")
    c.box(3, 12, 12, 12, "grey")


def storage_window(c):
    c.window()
    c.text(3, 6, "0F", "blue")
    c.box(3, 12, 12, 12, "grey")


def session_window(c):
    c.window()
    # A tree: a program, its thread, the thread's state.
    c.box(3, 6, 6, 6, "black")
    c.box(4, 7, 4, 10, "grey")
    c.box(5, 8, 9, 8, "black")
    c.box(5, 10, 11, 10, "black")
    c.box(3, 12, 8, 12, "black")


def breakpoints_window(c):
    c.window()
    for y in (6, 9, 12):
        c.box(3, y - 1, 4, y, "red")
        c.box(6, y, 12, y, "black")


def monitor_expression(c):
    for y in (3, 6, 9):
        c.box(1, y, 8, y, "grey")
    c.frame(5, 2, 11, 8, "black")
    c.box(6, 3, 10, 7, "cyan")
    c.dot(5, 2, "face")
    c.dot(11, 2, "face")
    c.dot(5, 8, "face")
    c.dot(11, 8, "face")
    for i in range(4):
        c.box(10 + i, 9 + i, 11 + i, 10 + i, "maroon")


def page(c, x0, y0, x1, y1):
    c.box(x0, y0, x1, y1, "white")
    c.frame(x0, y0, x1, y1, "black")
    for y in range(y0 + 2, y1 - 1, 2):
        c.box(x0 + 2, y, x1 - 2, y, "grey")


def next_view(c):
    page(c, 5, 1, 14, 11)
    page(c, 1, 4, 9, 14)
    arrow_right(c, 12, 8, 15, "navy")


def edit_source(c):
    page(c, 1, 1, 10, 14)
    # A pencil from the top right down to its point.
    for i in range(7):
        c.box(13 - i, 3 + i, 14 - i, 3 + i, "yellow")
        c.dot(12 - i, 3 + i, "olive")
    c.dot(14, 2, "red")
    c.dot(13, 2, "red")
    c.box(6, 10, 7, 10, "black")
    c.dot(6, 11, "black")


def project_window(c):
    c.polygon([(1, 4), (5, 4), (6, 5), (14, 5), (14, 13), (1, 13)], "yellow", "olive")
    c.box(1, 6, 14, 6, "olive")


def reverse_rows(c):
    arrow_up(c, 3, 1, 14, "navy")
    arrow_down(c, 10, 1, 14, "navy")


def list_rows(c):
    c.box(1, 1, 14, 14, "white")
    c.frame(1, 1, 14, 14, "black")
    for y in (4, 7, 10):
        c.box(3, y, 12, y, "grey")


def cross(c, x0, y0, size):
    for i in range(size):
        c.box(x0 + i, y0 + i, x0 + i + 1, y0 + i, "red")
        c.box(x0 + size - i - 1, y0 + i, x0 + size - i, y0 + i, "red")


def delete_selected(c):
    list_rows(c)
    c.box(2, 6, 13, 8, "navy")
    c.box(3, 7, 9, 7, "white")
    cross(c, 9, 9, 6)


def delete_all(c):
    list_rows(c)
    cross(c, 2, 2, 12)


def next_representation(c):
    c.text(1, 1, "10", "black")
    arrow_down(c, 11, 1, 8, "navy")
    c.text(6, 10, "0A", "blue")


def storage_tile(c, words):
    c.box(0, 1, 15, 14, "white")
    c.frame(0, 1, 15, 14, "black")
    for i, (x, word, colour) in enumerate(words):
        c.text(x, 3 + 6 * i, word, colour)


def hex_and_character(c):
    storage_tile(c, [(2, "41", "blue"), (6, "A", "black")])


def character(c):
    storage_tile(c, [(2, "ABC", "black")])


def signed_decimal(c):
    storage_tile(c, [(2, "-12", "black"), (10, "4", "red")])


def unsigned_decimal(c):
    storage_tile(c, [(4, "12", "black"), (10, "4", "red")])


def float4(c):
    storage_tile(c, [(2, "1.5", "black"), (10, "4", "red")])


def float8(c):
    storage_tile(c, [(2, "1.5", "black"), (10, "8", "red")])


# Bitmap id, file name, pictogram.
BITMAPS = [
    (26000, "run", run),
    (26002, "step_debug", step_debug),
    (26004, "step_over", step_over),
    (26006, "step_into", step_into),
    (26008, "step_return", step_return),
    (26010, "stack", stack_window),
    (26011, "registers", registers_window),
    (26012, "storage", storage_window),
    (26013, "session_control", session_window),
    (26014, "halt", halt),
    (26015, "next_view", next_view),
    (26017, "monitor_expression", monitor_expression),
    (26020, "breakpoints", breakpoints_window),
    (26021, "reverse_rows", reverse_rows),
    (26022, "delete_selected", delete_selected),
    (26023, "delete_all", delete_all),
    (26024, "next_representation", next_representation),
    (26025, "hex_and_character", hex_and_character),
    (26026, "character", character),
    (26027, "unsigned_decimal", unsigned_decimal),
    (26028, "signed_decimal", signed_decimal),
    (26030, "float8", float8),
    (26031, "float4", float4),
    (26035, "edit_source", edit_source),
    (26136, "project_window", project_window),
]
# Every id but the project window's has its tool-bar form at id + 100.
TWINS = [bitmap_id for bitmap_id, _, _ in BITMAPS if bitmap_id != 26136]


def pictogram(draw):
    canvas = Canvas()
    draw(canvas)
    return canvas.image


def main():
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "debugger", "sui", "res")
    lines = ["// The tool-bar bitmaps, drawn by tools/dbgui/toolbar_bitmaps.py: the",
             "// buttons' 16 by 16 forms; an id whose buttons load id + 100 holds the",
             "// same pictogram at 32 by 32.", ""]
    for bitmap_id, name, draw in BITMAPS:
        image = pictogram(draw)
        forms = [(bitmap_id, image)]
        if bitmap_id in TWINS:
            forms = [(bitmap_id, image.resize((2 * SIZE, 2 * SIZE), Image.NEAREST)),
                     (bitmap_id + 100, image)]
        for form_id, form in forms:
            file_name = "tb%d_%s.bmp" % (form_id, name)
            form.save(os.path.join(res, file_name), "BMP")
            lines.append('%d BITMAP "%s"' % (form_id, file_name))
    with open(os.path.join(res, "toolbar_bitmaps.rc"), "w") as script:
        script.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
