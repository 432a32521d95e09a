"""What the expectations of the decimal_zero_divide programs share: PUT LIST
('BEFORE'); q = n / d with d a FIXED DECIMAL(digits) zero raises ZERODIVIDE.
An ON-unit puts SKIP LIST ('HANDLED', 320) and returns normally; with or
without one, ZERODIVIDE's message (301) is written, then ERROR and FINISH end
the program before 'AFTER', as after a binary divide by zero. Exit status of
a program ended after ERROR."""
import re

from exceptions import AFTER_ERROR, ONCODE, message
from print_layout import Printer, fixed_binary_text, initial, packed


def expect(argv, digits, handled):
    text = open(argv[1]).read()
    for sym in ("n", "d"):
        assert re.search(r'declare sym=\$%s class=\d+ dtype=9 size=%d ' % (sym, digits), text)
    assert packed(text, "d") == 0 and packed(text, "n") != 0
    assert ("zerodivide_unit_text" in text) == handled
    p = Printer()
    p.item(initial(text, "before").decode())
    if handled:
        p.skip()
        p.item(initial(text, "zerodivide_unit_text").decode())
        p.item(fixed_binary_text(ONCODE["ZERODIVIDE"]))
    # The condition's message ends the last line first.
    open(argv[2], "w").write(p.output() + "\n")
    open("want.err", "w").write(message(301, ONCODE["ZERODIVIDE"]) + "\n")
    print(AFTER_ERROR)
