"""The floating-conditions program's expectation: PUT LIST ('BEFORE'); the
store of tiny * tiny underflows: the ON-unit puts SKIP LIST ('UNDERFLOW',
330) and returns, and u holds the result the fix-up gives, the denormal
2**-1060 (exact, so rounding has no say); PUT SKIP LIST ('U', its two
words); the store of big * big overflows: the ON-unit puts SKIP LIST
('OVERFLOW', 300) and goes to M (label value 7): PUT SKIP LIST ('AFTER',
7). Exit status 0, nothing on the error output."""
import struct
import sys

from print_layout import Printer, fixed_binary_text, initial

text = open(sys.argv[1]).read()
big, tiny = (struct.unpack("<d", initial(text, s))[0] for s in ("big", "tiny"))
assert big * big == float("inf") and tiny * tiny == 2.0**-1060 and 2.0**-1060 < 2.0**-1022
low, high = struct.unpack("<ii", struct.pack("<d", tiny * tiny))
p = Printer()
p.item(initial(text, "text_before").decode())
p.skip()
p.item(initial(text, "underflow_unit_text").decode())
p.item(fixed_binary_text(330))
p.skip()
p.item(initial(text, "text_u").decode())
p.item(fixed_binary_text(low))
p.item(fixed_binary_text(high))
p.skip()
p.item(initial(text, "text_overflow").decode())
p.item(fixed_binary_text(300))
p.skip()
p.item(initial(text, "text_after").decode())
p.item(fixed_binary_text(7))
open(sys.argv[2], "w").write(p.output())
open("want.err", "w").close()
print(0)
