"""The ZERODIVIDE program's expectation: PUT LIST ('BEFORE'); the divide by
zero runs the ON-unit, which puts SKIP LIST ('HANDLED', 320); its normal
return writes ZERODIVIDE's message (301), raises ERROR and then FINISH, which
ends the program before 'AFTER'. Exit status of a program ended after
ERROR."""
import sys

from exceptions import AFTER_ERROR, ONCODE, message
from print_layout import Printer, fixed_binary, fixed_binary_text, initial

text = open(sys.argv[1]).read()
assert fixed_binary(text, "d") == 0
p = Printer()
p.item(initial(text, "before").decode())
p.skip()
p.item(initial(text, "zerodivide_unit_text").decode())
p.item(fixed_binary_text(ONCODE["ZERODIVIDE"]))
# The condition's message ends the last line first.
open(sys.argv[2], "w").write(p.output() + "\n")
open("want.err", "w").write(message(301, ONCODE["ZERODIVIDE"]) + "\n")
print(AFTER_ERROR)
