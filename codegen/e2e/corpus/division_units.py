#!/usr/bin/python3
"""Division, remainder and modulus: x / c, x % c and both at once for every
constant c in -1000..1000 but 0 and a table of large ones, signed and
unsigned; by variables at 4, 2 and 1 bytes. The dividends come from arrays
the driver fills, one per constant. Run as division_oN.py at W-code level
N + 1; --twin writes the constant table for the driver."""
import sys

LARGE = sorted({v for k in range(1, 32) for v in (1 << k, (1 << k) + 1, (1 << k) - 1)} |
               {0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE})
SIGNED = [c for c in range(-1000, 1001) if c != 0] + \
    sorted({s * v for v in LARGE if v < 0x80000000 for s in (1, -1)} | {-0x80000000})
UNSIGNED = [c for c in range(1, 1001)] + LARGE
NARROW = [("s2", 5, 2), ("u2", 6, 2), ("s1", 5, 1), ("u1", 6, 1)]
NARROW_CONSTANTS = [1, 2, 3, 7, 10, 16, 100, -1, -3, -8, -100]


def s32(v):
    return v - (1 << 32) if v >= 1 << 31 else v


def twin():
    print("#include <stdint.h>")
    print("static const int32_t signed_divisors[] = {%s};" % ", ".join(
        "(int32_t)%dLL" % c for c in SIGNED))
    print("static const uint32_t unsigned_divisors[] = {%s};" % ", ".join(
        "%du" % c for c in UNSIGNED))
    print("static const int32_t narrow_divisors[] = {%s};" % ", ".join(
        str(c) for c in NARROW_CONSTANTS))
    print("#define N_SIGNED %d\n#define N_UNSIGNED %d\n#define N_NARROW %d" %
          (len(SIGNED), len(UNSIGNED), len(NARROW_CONSTANTS)))


def unit(level):
    out = ["options lang=5 level=%d" % level,
           "type type=&s4 size=4 dtype=5", "type type=&u4 size=4 dtype=6"]
    for name, dtype, size in NARROW:
        out.append("type type=&%s size=%d dtype=%d" % (name, size, dtype))
    procs = ["signed_constants", "unsigned_constants", "by_variables", "narrow"]
    for p in procs:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (p, p))
    arrays = [("sx", len(SIGNED)), ("sq", len(SIGNED)), ("sr", len(SIGNED)),
              ("spq", len(SIGNED)), ("spr", len(SIGNED)),
              ("ux", len(UNSIGNED)), ("uq", len(UNSIGNED)), ("ur", len(UNSIGNED)),
              ("upq", len(UNSIGNED)), ("upr", len(UNSIGNED)),
              ("nq", 4 * len(NARROW_CONSTANTS)), ("nr", 4 * len(NARROW_CONSTANTS))]
    for a, n in arrays:
        out.append('declare sym=$%s class=6 dtype=13 size=%d align=4 name="%s"' % (a, 4 * n, a))
    scalars = [("x", 5, 4), ("y", 5, 4), ("a", 6, 4), ("b", 6, 4),
               ("vq", 5, 4), ("vr", 5, 4), ("vm", 5, 4), ("wq", 6, 4), ("wr", 6, 4),
               ("wm", 6, 4), ("pq", 5, 4), ("pr", 5, 4), ("pq2", 6, 4), ("pr2", 6, 4)]
    for name, dtype, size in NARROW:
        scalars += [(name + "x", dtype, size), (name + "y", dtype, size),
                    (name + "q", dtype, size), (name + "r", dtype, size)]
    for name, dtype, size in scalars:
        out.append('declare sym=$%s class=6 dtype=%d size=%d align=%d name="%s"' %
                   (name, dtype, size, size, name))
    for p in procs:
        out.append("entry sym=$%s linkage=31" % p)
    out.append("file w")

    def constant_proc(proc, divisors, t, dtype, x, q, r, pq, pr):
        out.append("entry/sym sym=$%s" % proc)
        for i, c in enumerate(divisors):
            at = 4 * i
            for op, arr in (("div", q), ("rem", r)):
                out.append("load/ref sym=$%s type=&%s offset=%d" % (x, t, at))
                out.append("const/value v1=%d dtype=%d size=4" % (s32(c & 0xFFFFFFFF), dtype))
                out.append("%s/plain" % op)
                out.append("store/ref sym=$%s type=&%s offset=%d" % (arr, t, at))
            out.append("load/ref sym=$%s type=&%s offset=%d" % (x, t, at))
            out.append("const/value v1=%d dtype=%d size=4" % (s32(c & 0xFFFFFFFF), dtype))
            out.append("divrem/plain")
            out.append("store/ref sym=$%s type=&%s offset=%d" % (pr, t, at))
            out.append("store/ref sym=$%s type=&%s offset=%d" % (pq, t, at))
        out.extend(["ret/plain", "exit/plain"])

    constant_proc("signed_constants", SIGNED, "s4", 5, "sx", "sq", "sr", "spq", "spr")
    constant_proc("unsigned_constants", UNSIGNED, "u4", 6, "ux", "uq", "ur", "upq", "upr")

    out.append("entry/sym sym=$by_variables")
    for x, y, q, r, m, pq, pr in (("x", "y", "vq", "vr", "vm", "pq", "pr"),
                                  ("a", "b", "wq", "wr", "wm", "pq2", "pr2")):
        for op, res in (("div", q), ("rem", r), ("mod", m)):
            out += ["load/sym sym=$%s" % x, "load/sym sym=$%s" % y, "%s/plain" % op,
                    "store/sym sym=$%s" % res]
        out += ["load/sym sym=$%s" % x, "load/sym sym=$%s" % y, "divrem/plain",
                "store/sym sym=$%s" % pr, "store/sym sym=$%s" % pq]
    out += ["ret/plain", "exit/plain"]

    out.append("entry/sym sym=$narrow")
    for name, dtype, size in NARROW:
        for op in ("div", "rem"):
            out += ["load/sym sym=$%sx" % name, "load/sym sym=$%sy" % name, "%s/plain" % op,
                    "store/sym sym=$%s%s" % (name, "q" if op == "div" else "r")]
    for j, (name, dtype, size) in enumerate(NARROW):
        for i, c in enumerate(NARROW_CONSTANTS):
            at = 4 * (j * len(NARROW_CONSTANTS) + i)
            for op, arr in (("div", "nq"), ("rem", "nr")):
                out += ["load/sym sym=$%sx" % name,
                        "const/value v1=%d dtype=%d size=%d" % (c, dtype, size),
                        "%s/plain" % op,
                        "cvt/convert word=4 byte=%d" % dtype,
                        "store/ref sym=$%s type=&%s offset=%d" %
                        (arr, "s4" if dtype == 5 else "u4", at)]
    out += ["ret/plain", "exit/plain"]
    print("\n".join(out))


def main(level):
    if "--twin" in sys.argv:
        twin()
    else:
        unit(level)


if __name__ == "__main__":
    main(1)
