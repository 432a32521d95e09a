#!/usr/bin/env python3
"""Reference results of the string built-ins over text and bit strings.

Reads lines from standard input and prints one result line for each:
  C <a> <b> <start>   character strings a and b given as x followed by the hex of
                      their bytes; prints the comparison (-1, 0, 1, the shorter
                      padded with blanks), INDEX(a, b, start) and TALLY(a, b)
  B <x> <y> <start>   bit strings given as b followed by '0'/'1' text; prints the
                      comparison (the shorter padded with zero bits), AND, OR, XOR
                      and NOT over the longer length (as b-prefixed text), whether
                      x has a one bit, INDEX(x, y, start) and the position of the
                      first one bit of x
  V <s> <set> <mode> <start>
                      character strings as for C; prints the position VERIFY
                      (mode 1, -1) or SEARCH (mode 2, -2) finds from start, forward
                      for a positive mode and backward for a negative one, or 0
"""
import sys


def compare(a, b):
    return (a > b) - (a < b)


def index(s, t, start):
    if not t or start < 1 or start > len(s) + 1:
        return 0
    return s.find(t, start - 1) + 1


def tally(s, t):
    if not t:
        return 0
    return sum(1 for i in range(len(s) - len(t) + 1) if s.startswith(t, i))


def character_case(a, b, start):
    n = max(len(a), len(b))
    pa, pb = a.ljust(n, b" "), b.ljust(n, b" ")
    return f"{compare(pa, pb)} {index(a, b, start)} {tally(a, b)}"


def bit_case(x, y, start):
    n = max(len(x), len(y))
    px, py = x.ljust(n, "0"), y.ljust(n, "0")
    ix, iy = int(px or "0", 2), int(py or "0", 2)
    mask = (1 << n) - 1

    def image(v):
        return "b" + (format(v & mask, f"0{n}b") if n else "")

    return " ".join([
        str(compare(px, py)),
        image(ix & iy),
        image(ix | iy),
        image(ix ^ iy),
        image(~ix),
        "1" if "1" in x else "0",
        str(index(x, y, start)),
        str(x.find("1") + 1),
    ])


def verify_case(s, chars, mode, start):
    forward = mode > 0
    if forward and not 1 <= start <= len(s) or not forward and not 0 <= start <= len(s):
        return "0"
    wanted_in = abs(mode) == 2
    steps = range(start, len(s) + 1) if forward else range(start, 0, -1)
    for i in steps:
        if (s[i - 1] in chars) == wanted_in:
            return str(i)
    return "0"


def main():
    for line in sys.stdin:
        kind, a, b, *rest = line.split()
        start = rest[-1]
        if kind == "V":
            print(verify_case(bytes.fromhex(a[1:]), bytes.fromhex(b[1:]), int(rest[0]),
                              int(start)))
        elif kind == "C":
            print(character_case(bytes.fromhex(a[1:]), bytes.fromhex(b[1:]), int(start)))
        else:
            print(bit_case(a[1:], b[1:], int(start)))


if __name__ == "__main__":
    main()
