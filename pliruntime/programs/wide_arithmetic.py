"""The wide arithmetic program's expectation: no output; (a * b) / c - a rem d
of its 64-bit initial values (C's truncating division) as the exit status."""
import re
import sys

text = open(sys.argv[1]).read()
tails = re.findall(r'initial sym=\$[abcd] length=8 .* tail=x"([0-9a-f]{16})"', text)
a, b, c, d = [int.from_bytes(bytes.fromhex(t), "little", signed=True) for t in tails]


def quotient(x, y):
    q = abs(x) // abs(y)
    return q if (x < 0) == (y < 0) else -q


r = quotient(a * b, c) - (a - quotient(a, d) * d)
open(sys.argv[2], "w").close()  # no output
print(r & 0xFF)
