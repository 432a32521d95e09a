"""The wide decimal program's expectation, computed with Python's decimal
module from the unit's table of operands: for each case the sum,
difference, product and quotient with the precision and scale of a FIXED
DECIMAL result (sum and difference: scale max(q1, q2), precision
max(p1 - q1, p2 - q2) + scale + 1; product: scale q1 + q2, precision
p1 + p2 + 1; each at most 31 digits; quotient: precision 31, scale
31 - p1 + q1 - q2, truncated). A result whose value needs more digits than
its precision raises FIXEDOVERFLOW: the ON-unit's line comes first, and the
result keeps its low digits. Exit status 0, nothing on the error output."""
import decimal
import sys

from exceptions import ONCODE
from make_units import DECIMAL_CASES
from print_layout import Printer, fixed_binary_text, fixed_text, initial, packed

decimal.getcontext().prec = 400
decimal.getcontext().traps[decimal.Inexact] = True  # every step here is exact


def attributes(op, p1, q1, p2, q2):
    if op in "+-":
        q = max(q1, q2)
        return min(31, max(p1 - q1, p2 - q2) + q + 1), q
    if op == "*":
        return min(31, p1 + p2 + 1), q1 + q2
    return 31, 31 - p1 + q1 - q2


def result(op, x, y, p, q):
    """The stored integer of the result and whether it overflowed."""
    if op == "+":
        v = x + y
    elif op == "-":
        v = x - y
    elif op == "*":
        v = x * y
    else:
        v = (x.scaleb(q) // y).scaleb(-q)  # divide-integer truncates toward zero
    stored = int(v.scaleb(q))
    assert decimal.Decimal(stored).scaleb(-q) == v
    overflow = abs(stored) >= 10**p
    if overflow:
        stored = (abs(stored) % 10**p) * (-1 if stored < 0 else 1)
    return stored, overflow


text = open(sys.argv[1]).read()
out = Printer()
for k, (left, right) in enumerate(DECIMAL_CASES):
    (p1, q1, a), (p2, q2, b) = left, right
    # The unit holds the table's values (a static, or the static an
    # automatic is filled from).
    for side, v in (("a", a), ("b", b)):
        name = "%s%d" % (side, k)
        held = packed(text, name) if ("initial sym=$%s " % name) in text else packed(text, "i" + name)
        assert held == v, (name, held, v)
    x, y = decimal.Decimal(a).scaleb(-q1), decimal.Decimal(b).scaleb(-q2)
    lines = []
    for op in "+-*/":
        p, q = attributes(op, p1, q1, p2, q2)
        stored, overflow = result(op, x, y, p, q)
        if overflow:
            out.skip()
            out.item(initial(text, "overflow_unit_text").decode())
            out.item(fixed_binary_text(ONCODE["FIXEDOVERFLOW"]))
        lines.append((stored, p, q))
    for pair in (lines[:2], lines[2:]):
        out.skip()
        for stored, p, q in pair:
            out.item(fixed_text(stored, p, q))
open(sys.argv[2], "w").write(out.output())
open("want.err", "w").close()
print(0)
