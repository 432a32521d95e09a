#!/usr/bin/python3
"""Expected storage view layouts, worked out from the layout rules on their
own: one case a line, fields separated by tabs:

  style unit unitsPerLine contentsLength
  A U T N unitsPerColumn
  then "H" and the N headings ("#ID" for a resource text), then "C" and
  the N cell texts of the line whose texts the test makes the same way.
"""

# style: (name text, bytes per unit, characters per unit, layout)
# Style 17 has no name and no values; 20 and 21 take the sizes the program
# chose for them (four- and eight-byte units).
STYLES = {
    1: (17520, 1, 2, "grouped"),
    2: (17521, 1, 1, "text"),
    3: (17522, 2, 6, "unit"),
    4: (17523, 2, 5, "unit"),
    5: (17524, 2, 4, "unit"),
    6: (17525, 4, 11, "unit"),
    7: (17526, 4, 10, "unit"),
    8: (17527, 4, 8, "unit"),
    9: (17528, 4, 16, "unit"),
    10: (17529, 8, 24, "unit"),
    11: (17530, 16, 28, "unit"),
    12: (17531, 2, 4, "unit"),
    13: (17532, 4, 9, "unit"),
    14: (17533, 4, 8, "unit"),
    15: (17534, 1, 2, "grouped"),
    16: (17535, 1, 1, "text"),
    17: (None, 0, 0, "unit"),
    18: (17536, 1, 2, "grouped"),
    19: (17537, 1, 1, "text"),
    20: (17538, 4, 16, "unit"),
    21: (17538, 8, 24, "unit"),
}

PATTERN = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


def contents(length):
    return "".join(PATTERN[i % len(PATTERN)] for i in range(length))


def case(style, unit, per_line, length):
    name, size, chars, layout = STYLES[style]
    a = 2 if unit == 3 else 1
    if layout == "grouped":
        u, t, upc = -(-per_line // 4), 1, 4
    elif layout == "text":
        u, t, upc = 0, 1, 1
    else:
        u, t, upc = per_line, 0, 1
    n = a + u + t
    if a == 2:
        headings = ["#17510", "#17511"]
    else:
        headings = ["#17511" if unit == 2 else "#17510"]
    headings += [str(j * size * upc) for j in range(u)]
    headings += [("#%d" % name) if name else ""] * t

    first = contents(length)
    cells = ["ADDR1"] + (["ADDR2"] if a == 2 else [])
    if layout == "text":
        cells.append(first)
    else:
        width = chars * upc
        for j in range(u):
            piece = first[j * width:(j + 1) * width]
            cells.append(piece + " " * (width - len(piece)))
        if layout == "grouped":
            cells.append("CHARS")
    fields = [style, unit, per_line, length, a, u, t, n, upc, "H"] + headings + ["C"] + cells
    return "\t".join(str(f) for f in fields)


def main():
    for style in range(1, 22):
        for unit in (1, 2, 3):
            for per_line in range(1, 33):
                _, _, chars, layout = STYLES[style]
                full = per_line * chars
                # The whole text, one that ends early and one that is longer.
                for length in sorted({full, max(0, full - 3), full + 5, 0}):
                    print(case(style, unit, per_line, length))


main()
