"""The wide arithmetic program's expectation: no output; (a * b) / c - a % d
of its 64-bit constants (C's truncating division) as the exit status."""
import re
import sys

text = open(sys.argv[1]).read()
words = re.findall(r"const/value v1=(-?\d+) v2=(-?\d+) dtype=5 size=8", text)
a, b, c, d = [(int(high) << 32) + (int(low) & 0xFFFFFFFF) for low, high in words]


def quotient(x, y):
    q = abs(x) // abs(y)
    return q if (x < 0) == (y < 0) else -q


r = quotient(a * b, c) - (a - quotient(a, d) * d)
print("")
print(r & 0xFF)
