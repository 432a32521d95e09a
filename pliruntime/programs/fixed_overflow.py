"""The FIXEDOVERFLOW program's expectation: PUT LIST ('BEFORE'); k + 1
overflows (k is the largest FIXED BINARY(31)) and m / n overflows (the
smallest one divided by -1): each runs the ON-unit, which puts SKIP LIST
('HANDLED', 310) and returns; FIXEDOVERFLOW allows that, so the program goes
on and puts SKIP LIST ('AFTER'). Exit status 0, nothing on the error output."""
import sys

from exceptions import ONCODE
from print_layout import Printer, fixed_binary, fixed_binary_text, initial

text = open(sys.argv[1]).read()
k, m, n = (fixed_binary(text, s) for s in "kmn")
p = Printer()
p.item(initial(text, "before").decode())
for exact in (k + 1, m // n):
    assert not -2**31 <= exact < 2**31
    p.skip()
    p.item(initial(text, "overflow_unit_text").decode())
    p.item(fixed_binary_text(ONCODE["FIXEDOVERFLOW"]))
p.skip()
p.item(initial(text, "after").decode())
open(sys.argv[2], "w").write(p.output())
open("want.err", "w").close()
print(0)
