"""The decimal main program's expectation, as the packed decimal program's:
no output; the sum of its two packed items (digits, then the sign half byte:
D negative) as the exit status."""
import re
import sys


def value(hex_text):
    digits, sign = hex_text[:-1], hex_text[-1]
    return -int(digits) if sign in "bd" else int(digits)


text = open(sys.argv[1]).read()
a, b = [value(t) for t in re.findall(r'initial sym=\$[ab] .* tail=x"([0-9a-f]+)"', text)]
open(sys.argv[2], "w").close()  # no output
print((a + b) & 0xFF)
