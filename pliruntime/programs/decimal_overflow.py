"""The decimal overflow program's expectation: PUT LIST ('BEFORE'); a + b of
the largest FIXED DECIMAL(31) value and 1 needs 32 digits, so its program,
ended under the overflow directive, raises FIXEDOVERFLOW; with no ON-unit its
message (482, ONCODE 310) is written and ERROR and then FINISH end the program
before 'AFTER'. Exit status of a program ended after ERROR."""
import decimal
import sys

from exceptions import AFTER_ERROR, ONCODE, message
from print_layout import Printer, initial, packed

text = open(sys.argv[1]).read()
decimal.getcontext().prec = 100
total = decimal.Decimal(packed(text, "a")) + decimal.Decimal(packed(text, "b"))
assert abs(total) >= decimal.Decimal(10)**31  # past FIXED DECIMAL(31)
p = Printer()
p.item(initial(text, "before").decode())
# The condition's message ends the last line first.
open(sys.argv[2], "w").write(p.output() + "\n")
open("want.err", "w").write(message(482, ONCODE["FIXEDOVERFLOW"]) + "\n")
print(AFTER_ERROR)
