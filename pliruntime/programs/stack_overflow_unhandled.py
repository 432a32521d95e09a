"""The unhandled stack-overflow program's expectation: PUT LIST ('BEFORE');
the overflow of the stack by R, with no ON-unit established, writes the
message of an unrecognised condition (113, ONCODE 9999) and FINISH ends the
program before 'AFTER'. Exit status of a program ended after ERROR."""
import sys

from exceptions import AFTER_ERROR, ONCODE, message
from print_layout import Printer, initial

text = open(sys.argv[1]).read()
p = Printer()
p.item(initial(text, "text_before").decode())
# The condition's message ends the last line first.
open(sys.argv[2], "w").write(p.output() + "\n")
open("want.err", "w").write(message(113, ONCODE["UNRECOGNISED"]) + "\n")
print(AFTER_ERROR)
