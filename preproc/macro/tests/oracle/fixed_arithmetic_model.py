#!/usr/bin/python3
"""Seeded cases of open-code FIXED arithmetic and the results and messages they must give.

Each line: mode<TAB>left<TAB>operator<TAB>right<TAB>value<TAB>messages (comma separated).
Operands are written as character constants so that any 32-bit magnitude reaches the
conversion; small ones also as numeric literals. A text whose magnitude is beyond the FIXED
limit is no number to the conversion (8658), and an operator with such an operand gives 8720
and the value 1.
"""
import seeded_cases

MAX31 = 2**31 - 1
# Option strings and the FIXED limit each gives.
MODES = [("", 99999), ("FIXED(BIN)", MAX31), ("DFT(KTW)", MAX31), ("DEFAULT(KTW) FIXED(DEC)", 99999)]
OPERATORS = ["+", "-", "*", "/", "//"]


def operand(rng, limit):
    kind = rng.randrange(5)
    if limit < MAX31 and kind >= 2 and rng.random() < 0.8:
        kind = rng.randrange(2)  # most operands within the decimal limit, so results reach it
    if kind == 0:
        v = rng.randint(-3, 3)
    elif kind == 1:
        v = rng.choice([99999, 99998, 100000, 100001, 50000, 49999, 316, 317]) + rng.randint(-1, 1)
    elif kind == 2:
        v = MAX31 - rng.randint(0, 2)
    elif kind == 3:
        v = rng.choice([2**30, 2**16, 46340, 46341, 1073741823]) + rng.randint(-1, 1)
    else:
        v = rng.randint(-MAX31, MAX31)
    return -v if rng.random() < 0.5 else v


def truncating_div(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def evaluate(left, op, right, limit, texts):
    """The value and messages of left op right: 64-bit exact result, then the two limits."""
    failed = [8658 for v, text in zip((left, right), texts) if text and abs(v) > limit]
    if failed:
        return 1, failed + [8720]
    if op in ("/", "//") and right == 0:
        return 0, [8676]
    if op == "+":
        exact = left + right
    elif op == "-":
        exact = left - right
    elif op == "*":
        exact = left * right
    elif op == "/":
        exact = truncating_div(left, right)
    else:
        exact = left - truncating_div(left, right) * right
    if abs(exact) > MAX31:
        return 0, [8676]
    if abs(exact) > limit:
        reduced = abs(exact) % (limit + 1)
        return (-reduced if exact < 0 else reduced), [8659]
    return exact, []


def spelled(v, limit, rng):
    # A literal only where the scanner takes it without a message; negatives in parentheses.
    if abs(v) <= limit and rng.random() < 0.5:
        return f"({v})" if v < 0 else str(v)
    return f"'{v}'"


def case(rng):
    mode, limit = rng.choice(MODES)
    left, right, op = operand(rng, limit), operand(rng, limit), rng.choice(OPERATORS)
    shown = spelled(left, limit, rng), spelled(right, limit, rng)
    value, messages = evaluate(left, op, right, limit, [t.startswith("'") for t in shown])
    return [mode, shown[0], op, shown[1], str(value), ",".join(map(str, messages))]


if __name__ == "__main__":
    seeded_cases.run(__doc__, case)
