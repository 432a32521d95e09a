#!/usr/bin/python3
"""Expected source text layouts, worked out from the layout rules on their
own: one case a line, the inputs then the outputs, all integers.

inputs:  H W prop lines record prefix width height first0 column0 cursor
outputs: F L partial firstColumn lastColumn prefixRight textLeft textWidth
         pitch proportional scale barHigh barVisible barThumb
"""
import random


def zeros(count, w, prop):
    # The width of COUNT zero characters in the tests' fonts.
    return count * w + (count // 3 if prop else 0)


def fit(low, high, old_first, count, keep):
    first = max(low, old_first)
    last = old_first + count - 1
    if last > high:
        first = first - (last - high)
        last = high
        if not low <= first <= high:
            first = low
    if last < keep:
        first = first + (keep - last)
        last = keep
    return max(low, first), min(high, last)


def case(h, w, prop, lines, record, prefix, width, height, first0, column0, cursor):
    min_line, max_line = 1, (lines if lines > 0 else 1)
    min_col, max_col = 0, max(0, record - prefix - 1)
    proportional = 1 if zeros(20, w, prop) != 20 * w else 0
    rows = (height - 1) // h
    partial, f, l = 0, first0, 0
    fc, lc = column0, 0
    prefix_right = text_left = text_width = pitch = 0
    if rows <= 0:
        f, l = max(min_line, cursor), min(max_line, cursor)
    else:
        partial = 0 if height == rows * (h + 1) else 1
        f, l = fit(min_line, max_line, first0, rows, cursor)
        k = (width - 1) // w
        if proportional:
            while k > 0 and width < zeros(k - 1, w, prop):
                k -= 1
        cols = k - prefix
        if cols <= 0:
            fc = lc = column0
        else:
            fc, lc = fit(min_col, max_col, column0, cols, column0)
            pw = zeros(prefix, w, prop) + 1 if proportional else w * prefix
            pw = min(pw, width - 1)
            prefix_right = pw
            text_left = prefix_right + 2
            text_width = max(0, width - 1 - text_left)
            pitch = h
    scale = (max_line - min_line) // 32767 + 1
    if scale < 2:
        bar = (max_line, l - f + 1, f)
    else:
        bar = (max_line // scale + 1, (l - f + 1) // scale, max(min_line, f // scale))
    return [f, l, partial, fc, lc, prefix_right, text_left, text_width, pitch, proportional,
            scale] + list(bar)


def main():
    cases = [
        # 70,000 lines: scale 3, the range ends at 23,334.
        (16, 8, 0, 70000, 80, 8, 600, 400, 30001, 0, 30010),
        # Not taller than H: F and L collapse onto the cursor line.
        (16, 8, 0, 40, 80, 6, 600, 16, 5, 0, 12),
        (16, 8, 0, 40, 80, 6, 600, 10, 5, 0, 12),
        # Growing at the end of the file keeps the last line at the bottom.
        (16, 8, 0, 40, 80, 6, 600, 500, 35, 0, 38),
        # Shrinking keeps F unless the cursor would fall below L.
        (16, 8, 0, 40, 80, 6, 600, 100, 10, 0, 30),
        # Exactly rows x (H + 1) high: no partial row.
        (16, 8, 0, 40, 80, 6, 600, 170, 1, 0, 1),
        # A proportional font measures the prefix as P zeros + 1.
        (16, 8, 1, 40, 80, 9, 600, 300, 1, 0, 1),
        # Too narrow for the prefix: the columns stay where they were.
        (16, 8, 0, 40, 80, 9, 60, 300, 1, 4, 1),
        # An empty view and a record no longer than the prefix.
        (13, 7, 0, 0, 6, 6, 300, 200, 0, 0, 0),
    ]
    rng = random.Random(4603)
    for _ in range(400):
        lines = rng.choice([0, 1, 5, 40, 1000, 32768, 70000, 200000])
        prefix = rng.choice([0, 6, 9, 12])
        cases.append((rng.choice([13, 16, 19]), rng.choice([7, 8, 10]), rng.choice([0, 1]), lines,
                      prefix + rng.choice([0, 1, 40, 200]), prefix, rng.randint(1, 1200),
                      rng.randint(1, 900), rng.randint(0, max(1, lines)), rng.randint(0, 60),
                      rng.randint(0, max(1, lines))))
    for c in cases:
        print(" ".join(str(v) for v in list(c) + case(*c)))


main()
