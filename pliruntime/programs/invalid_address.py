"""The invalid-address program's expectation: PUT LIST ('BEFORE'); the load
from address a (in the first page, which is never mapped) raises ERROR with
no ON-unit established: the system action writes the message of an
unrecognised condition (113, ONCODE 9999) and FINISH ends the program before
'AFTER'. Exit status of a program ended after ERROR."""
import sys

from exceptions import AFTER_ERROR, ONCODE, message
from print_layout import Printer, fixed_binary, initial

text = open(sys.argv[1]).read()
assert 0 <= fixed_binary(text, "a") < 4096
p = Printer()
p.item(initial(text, "before").decode())
# The condition's message ends the last line first.
open(sys.argv[2], "w").write(p.output() + "\n")
open("want.err", "w").write(message(113, ONCODE["UNRECOGNISED"]) + "\n")
print(AFTER_ERROR)
