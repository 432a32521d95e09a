#!/usr/bin/python3
"""Packed decimal values of 31 digits through the decimal interpreter: sums
and differences (32 digits), products (62 digits, and kept to their low 31),
quotients rounded at scale 10 and truncated, remainders and moduli,
negation, absolute value, changes of scale both ways and comparisons, for
every pair of a table of operands (zero, one, the largest values, powers of
ten and long digit strings of both signs).
With --twin: the operand table and every expected result, computed with
Python's decimal module, as C data for the driver."""
import decimal
import sys

decimal.getcontext().prec = 200
decimal.getcontext().traps[decimal.Inexact] = True  # every step is exact

N31 = 10**31 - 1
VALUES = [0, 1, -1, 7, -3, 5, N31, -N31, 10**30, -10**30, 5 * 10**29, 99999,
          1234567890123456789012345678901, -987654321098765432109876543210,
          3141592653589793238462643383279, -2718281828459045235360287471352,
          4294967296, -18446744073709551616, 10**15 + 1, -(10**20 - 7)]

# Results: name -> digits.
RESULTS = {"s": 32, "d": 32, "p": 62, "t": 31, "q": 41, "i": 31, "r": 31, "m": 31,
           "n": 31, "a": 31, "z": 27, "w": 51}


def unit():
    out = ["options lang=5 level=1", "type type=&t4 size=4 dtype=5"]
    for name in ("x", "y"):
        out.append('declare sym=$%s class=6 dtype=9 size=31 align=1 name="%s"' % (name, name))
    for name, digits in RESULTS.items():
        out.append('declare sym=$%s class=6 dtype=9 size=%d align=1 name="dw_%s"'
                   % (name, digits, name))
    for name in ("lt", "eq"):
        out.append('declare sym=$%s class=6 dtype=5 size=4 align=4 name="dw_%s"' % (name, name))
    procs = {
        "dw_plain": [("s", ["load/sym sym=$x", "load/sym sym=$y", "add/plain"]),
                     ("d", ["load/sym sym=$x", "load/sym sym=$y", "sub/plain"]),
                     ("p", ["load/sym sym=$x", "load/sym sym=$y", "mul/plain"]),
                     ("t", ["load/sym sym=$x", "load/sym sym=$y", "mul/plain"]),
                     ("n", ["load/sym sym=$x", "neg/plain"]),
                     ("a", ["load/sym sym=$y", "abs/plain"]),
                     ("z", ["load/sym sym=$x", "op82/hbb h4=0 b6=-5 b7=1"]),
                     ("w", ["load/sym sym=$x", "op82/hbb h4=0 b6=20 b7=0"]),
                     ("lt", ["load/sym sym=$x", "load/sym sym=$y", "op22/typed dtype=5"]),
                     ("eq", ["load/sym sym=$x", "load/sym sym=$y", "op18/typed dtype=5"])],
        "dw_divide": [("q", ["load/sym sym=$x", "load/sym sym=$y", "div/hbb h4=41 b6=10 b7=1"]),
                      ("i", ["load/sym sym=$x", "load/sym sym=$y", "div/hbb h4=31 b6=0 b7=0"]),
                      ("r", ["load/sym sym=$x", "load/sym sym=$y", "rem/plain"]),
                      ("m", ["load/sym sym=$x", "load/sym sym=$y", "mod/plain"])],
    }
    for name in procs:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
    for name in procs:
        out.append("entry sym=$%s linkage=31" % name)
    out.append("file w")
    for name, stores in procs.items():
        out.append("entry/sym sym=$%s" % name)
        for target, tree in stores:
            out += tree + ["store/sym sym=$%s" % target]
        out += ["ret/plain", "exit/plain"]
    return "\n".join(out) + "\n"


def rounded(n, dv):
    """n / dv rounded half away from zero (n and dv integers)."""
    qt, rt = divmod(abs(n), abs(dv))
    if 2 * rt >= abs(dv):
        qt += 1
    return qt if (n < 0) == (dv < 0) else -qt


def low(v, digits):
    m = abs(v) % 10**digits
    return -m if v < 0 else m


def expected(x, y):
    X, Y = decimal.Decimal(x), decimal.Decimal(y)
    e = {"s": X + Y, "d": X - Y, "p": X * Y, "t": low(int(X * Y), 31), "n": -X, "a": abs(Y),
         "z": rounded(x, 10**5), "w": X.scaleb(20), "lt": int(X < Y), "eq": int(X == Y)}
    if y != 0:
        r = X % Y  # the remainder of the quotient truncated toward zero
        e.update({"q": rounded(x * 10**10, y), "i": X // Y, "r": r,
                  "m": r if r >= 0 else r + abs(Y)})
    return {k: int(v) for k, v in e.items()}


def packed(value, digits):
    nibbles = "%0*d" % (digits // 2 * 2 + 1, abs(value))
    assert len(nibbles) == digits // 2 * 2 + 1, (value, digits)
    return bytes.fromhex(nibbles + ("d" if value < 0 else "c"))


def c_bytes(b):
    return "{" + ", ".join("0x%02x" % c for c in b) + "}"


def twin():
    out = ["/* Operands and results of the 31-digit decimal programs. */",
           "#ifndef DW_VALUES", "#define DW_VALUES %d" % len(VALUES),
           "static const unsigned char dw_values[DW_VALUES][16] = {"]
    out += ["  %s," % c_bytes(packed(v, 31)) for v in VALUES]
    out.append("};")
    out.append("struct dw_case {")
    for name, digits in RESULTS.items():
        out.append("  unsigned char %s[%d];" % (name, digits // 2 + 1))
    out += ["  int lt, eq;", "};", "static const struct dw_case dw_cases[DW_VALUES][DW_VALUES] = {"]
    for x in VALUES:
        out.append("  {")
        for y in VALUES:
            e = expected(x, y)
            fields = [c_bytes(packed(e.get(name, 0), digits)) for name, digits in RESULTS.items()]
            out.append("    {%s, %d, %d}," % (", ".join(fields), e["lt"], e["eq"]))
        out.append("  },")
    out += ["};", "#endif"]
    return "\n".join(out) + "\n"


sys.stdout.write(twin() if "--twin" in sys.argv[1:] else unit())
