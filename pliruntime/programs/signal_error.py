"""The SIGNAL ERROR program's expectation: PUT LIST ('BEFORE'); SIGNAL ERROR
with no ON-unit established: the system action writes the message of ERROR
raised by a SIGNAL statement (280, ONCODE 9) and FINISH ends the program
before 'AFTER'. Exit status of a program ended after ERROR."""
import sys

from exceptions import AFTER_ERROR, message
from print_layout import Printer, fixed_binary, initial

text = open(sys.argv[1]).read()
assert fixed_binary(text, "condition") == 11  # ERROR
p = Printer()
p.item(initial(text, "before").decode())
# The condition's message ends the last line first.
open(sys.argv[2], "w").write(p.output() + "\n")
open("want.err", "w").write(message(280, 9) + "\n")
print(AFTER_ERROR)
