"""What the programs' expectations share: the initial values of a unit and
the layout of list-directed output on SYSPRINT, a PRINT file without ASA
characters: an arithmetic item is its value right-aligned in a field whose
width follows from its precision and scale, a CHARACTER item is written
bare; each item starts at the next tab position (columns 1, 25, 49, 73, 97
of a 120-column line) and is followed by one blank. The page eject before
the first line is a form feed and each further line is preceded by a line
feed (the carriage-control characters turned into line ends)."""
import re
import struct

TABS = [25, 49, 73, 97, 121]
LINESIZE = 120


def initial(text, sym):
    m = re.search(r'initial sym=\$%s length=\d+ offset=0 dtype=\d+ tail=x"([0-9a-f]*)"' % sym, text)
    return bytes.fromhex(m.group(1))


def fixed_binary(text, sym):
    return struct.unpack("<i", initial(text, sym)[:4])[0]


def packed(text, sym):
    digits = initial(text, sym).hex()
    return -int(digits[:-1]) if digits[-1] in "bd" else int(digits[:-1])


def fixed_text(value, p, q):
    """A FIXED value of precision p and scale 0 <= q <= p as list-directed
    output and conversion to CHARACTER write it: p + 3 positions."""
    sign = "-" if value < 0 else ""
    magnitude = abs(value)
    body = str(magnitude) if q == 0 else "%d.%0*d" % (magnitude // 10**q, q, magnitude % 10**q)
    return (sign + body).rjust(p + 3)


def binary_digits(p):
    return 0 if p == 0 else p * 256 // 851 + 1


def fixed_binary_text(value, p=31):
    return fixed_text(value, binary_digits(p) + 1, 0)


class Printer:
    def __init__(self):
        self.lines = []
        self.line = None

    def skip(self):
        self.lines.append(self.line or "")
        self.line = ""

    def item(self, text):
        if self.line is None:
            self.line = ""
        elif self.line:
            # The first tab position past the characters already on the line:
            # an item that ends one before a tab position is followed there.
            tab = next((t for t in TABS if t > len(self.line)), None)
            if tab is None or tab > LINESIZE + 1:
                self.lines.append(self.line.ljust(LINESIZE))
                self.line = ""
            else:
                self.line = self.line.ljust(tab - 1)
        self.line += text + " "

    def output(self):
        lines = self.lines + ([self.line] if self.line is not None else [])
        return "\f" + "\n".join(lines) if lines else ""
