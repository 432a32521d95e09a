"""The PUT LIST program's expectation: PUT LIST (n, d, s) of a FIXED
BINARY(31), a FIXED DECIMAL(5,2) and a CHARACTER(5) value and PUT SKIP LIST
(t, m) of a CHARACTER(6) and a FIXED BINARY(31) value, from the unit's
initial values; exit status 0."""
import sys

from print_layout import Printer, fixed_binary, fixed_binary_text, fixed_text, initial, packed

text = open(sys.argv[1]).read()
p = Printer()
p.item(fixed_binary_text(fixed_binary(text, "n")))
p.item(fixed_text(packed(text, "d"), 5, 2))
p.item(initial(text, "s").decode())
p.skip()
p.item(initial(text, "t").decode())
p.item(fixed_binary_text(fixed_binary(text, "m")))
open(sys.argv[2], "w").write(p.output())
print(0)
