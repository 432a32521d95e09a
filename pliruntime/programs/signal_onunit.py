"""The SIGNAL program's expectation: PUT LIST ('BEFORE'); each SIGNAL
CONDITION statement runs the ON-unit, which adds 1 to k (from its initial
value), puts SKIP LIST ('HANDLED', k) and returns, so the program goes on
after the SIGNAL; then PUT SKIP LIST ('AFTER', k). Exit status 0."""
import sys

from print_layout import Printer, fixed_binary, fixed_binary_text, initial

text = open(sys.argv[1]).read()
k = fixed_binary(text, "k")
signals = text.count("call/call callee=$signal args=2")
p = Printer()
p.item(initial(text, "before").decode())
for _ in range(signals):
    k += 1
    p.skip()
    p.item(initial(text, "handled").decode())
    p.item(fixed_binary_text(k))
p.skip()
p.item(initial(text, "after").decode())
p.item(fixed_binary_text(k))
open(sys.argv[2], "w").write(p.output())
print(0)
