"""The stack-overflow program's expectation: PUT LIST ('BEFORE'); each
overflow of the stack by R runs MAIN's ON-unit for ERROR, which puts SKIP
LIST ('STACK OVERFLOW', 9999) and goes to M, where the program puts SKIP
LIST ('AFTER', rounds): twice. Exit status 0, nothing on the error output."""
import sys

from exceptions import ONCODE
from print_layout import Printer, fixed_binary_text, initial

text = open(sys.argv[1]).read()
p = Printer()
p.item(initial(text, "text_before").decode())
for rounds in (1, 2):
    p.skip()
    p.item(initial(text, "text_stack_overflow").decode())
    p.item(fixed_binary_text(ONCODE["UNRECOGNISED"]))
    p.skip()
    p.item(initial(text, "text_after").decode())
    p.item(fixed_binary_text(rounds))
open(sys.argv[2], "w").write(p.output())
open("want.err", "w").close()
print(0)
