#!/usr/bin/env python3
"""Random packed decimal cases with results computed by Python's decimal module.

Each output line: an operation name, its arguments and the expected result
bytes (hexadecimal, no blanks), for the run-time test that replays them.
"""
import argparse
import random
from decimal import Decimal, getcontext, ROUND_DOWN, ROUND_HALF_UP, ROUND_FLOOR, ROUND_CEILING

getcontext().prec = 100


def plen(p):
    return p // 2 + 1


def pack_int(magnitude, p, sign):
    """FIXED DECIMAL(p) bytes of a non-negative integer with a sign nibble."""
    n = 2 * plen(p) - 1
    digits = str(magnitude).rjust(n, "0")[-n:]
    return digits + "%X" % sign


def neg(sign):
    return sign in (0xB, 0xD)


def rand_operand(rng, pmax=31, pmin=1):
    p = rng.randint(pmin, pmax)
    kind = rng.random()
    if kind < 0.05:
        mag = 0
    elif kind < 0.15:
        mag = 10 ** p - 1
    else:
        mag = rng.randint(0, 10 ** rng.randint(1, p) - 1)
    sign = rng.choice((0xC, 0xD))
    return p, mag, sign


def value(mag, sign, scale=0):
    d = Decimal(mag).scaleb(-scale)
    return d.copy_negate() if neg(sign) else d


def drop_cases(rng, out, count):
    modes = (("XDRT", ROUND_DOWN), ("XDRR", ROUND_HALF_UP), ("XDRF", ROUND_FLOOR),
             ("XDRC", ROUND_CEILING))
    for _ in range(count):
        name, mode = rng.choice(modes)
        p, mag, sign = rand_operand(rng, 31, 2)
        n = rng.randint(1, p - 1)
        pt = p - n + 1
        q = value(mag, sign).scaleb(-n).quantize(Decimal(1), rounding=mode)
        res_sign = 0xD if q.is_signed() else 0xC
        out.append(f"{name} {p} {pack_int(mag, p, sign)} {pt} {n} "
                   f"{pack_int(abs(int(q)), pt, res_sign)}")


def shift_cases(rng, out, count):
    for _ in range(count):
        p, mag, sign = rand_operand(rng)
        c = rng.randint(-p - 2, 12)
        if c == 0:
            c = 1
        pt = rng.randint(1, 31)
        v = mag * 10 ** c if c > 0 else mag // 10 ** (-c)
        lost = 1 if v >= 10 ** pt else 0
        out.append(f"XDZA {p} {pack_int(mag, p, sign)} {pt} {c} "
                   f"{pack_int(v % 10 ** pt, pt, sign)} {lost}")
        n = rng.randint(0, 31 - p) if p < 31 else 0
        out.append(f"XDLT {p} {pack_int(mag, p, sign)} {p + n} {n} "
                   f"{pack_int(mag * 10 ** n, p + n, sign)}")


def move_cases(rng, out, count):
    for _ in range(count):
        p1, mag, sign = rand_operand(rng)
        q1 = rng.randint(-3, p1 + 2)
        p2 = rng.randint(1, 31)
        q2 = rng.randint(-3, p2 + 2)
        k = q2 - q1
        v = mag * 10 ** k if k >= 0 else mag // 10 ** (-k)
        size = 1 if v >= 10 ** p2 else 0
        out.append(f"CKDD {p1} {q1} {pack_int(mag, p1, sign)} {p2} {q2} "
                   f"{pack_int(v % 10 ** p2, p2, sign)} {size}")


def digit_string_cases(rng, out, count):
    for _ in range(count):
        ndig = rng.randint(1, 28)
        digits = "".join(rng.choice("0123456789") for _ in range(ndig))
        point = rng.randint(0, ndig)
        text = digits[:point] + ("." if rng.random() < 0.7 else "") + digits[point:]
        if "." not in text:
            point = ndig
        lead = rng.choice(("", "+", "-"))
        text = lead + text
        e = rng.randint(-6, 6)
        p = rng.randint(1, 31)
        q = rng.randint(-2, min(p, 12))
        mag = Decimal(int(digits)).scaleb(point - ndig + e + q)
        r = int(mag.to_integral_value(rounding=ROUND_DOWN))
        size = 1 if r >= 10 ** p else 0
        r %= 10 ** p
        s = 0xD if lead == "-" and r != 0 else 0xC
        out.append(f"DTFD {text} {e} {p} {q} {pack_int(r, p, s)} {size}")


def short_int(p, mag, sign):
    """The integer the multiply's short path takes, or None when it does not apply."""
    if 1 <= p <= 7:
        return -mag if neg(sign) else mag
    if 8 <= p <= 15:
        zeros = (p - 6) // 2
        if mag < 10 ** (p - 2 * zeros):
            return -mag if neg(sign) else mag
    return None


def arith_cases(rng, out, count):
    for _ in range(count):
        pa, a, sa = rand_operand(rng)
        pb, b, sb = rand_operand(rng)
        L = max(plen(pa), plen(pb))
        for name, subtract in (("XDAD", False), ("XDSD", True)):
            pr = rng.choice((max(pa, pb), max(pa, pb) + 1))
            lr = plen(pr)
            if lr > L + 1:
                pr, lr = 2 * L, L + 1
            va, vb = value(a, sa), value(b, sb)
            r = va - vb if subtract else va + vb
            mag = abs(int(r))
            if lr <= L:
                mag %= 10 ** (2 * lr - 1)
            s = 0xD if r.is_signed() else 0xC
            out.append(f"{name} {pa} {pack_int(a, pa, sa)} {pb} {pack_int(b, pb, sb)} {pr} "
                       f"{pack_int(mag, pr, s)}")
        # Multiply: odd precisions, result precision pa + pb.
        ma, mb = pa | 1, pb | 1
        pr = ma + mb
        ia = short_int(ma, a, sa)
        ib = short_int(mb, b, sb)
        if ia is not None:
            n = (ia < 0) != neg(sb)
        elif ib is not None:
            n = neg(sa) != (ib < 0)
        else:
            n = neg(sa) != neg(sb)
        out.append(f"XDMD {ma} {pack_int(a, ma, sa)} {mb} {pack_int(b, mb, sb)} {pr} "
                   f"{pack_int(a * b, pr, 0xD if n else 0xC)}")
        if b != 0:
            q = a // b
            s = 0xD if neg(sa) != neg(sb) else 0xC
            out.append(f"XDDD {pa} {pack_int(a, pa, sa)} {pb} {pack_int(b, pb, sb)} {pa} "
                       f"{pack_int(q, pa, s)}")
            va, vb = value(a, sa), value(b, sb)
            mod = int(va) % abs(int(vb))
            out.append(f"XDFD {pa} {pack_int(a, pa, sa)} {pb} {pack_int(b, pb, sb)} 31 "
                       f"{pack_int(mod, 31, 0xC)}")
            rem = va % vb
            out.append(f"XDED {pa} {pack_int(a, pa, sa)} {pb} {pack_int(b, pb, sb)} 31 "
                       f"{pack_int(abs(int(rem)), 31, 0xD if rem.is_signed() else 0xC)}")


def integer_cases(rng, out, count):
    special = (2147483647, -2147483647, -2147483648, 1, -1, 21474836, 21474837)
    for _ in range(count):
        pa, a, sa = rand_operand(rng)
        m = rng.choice(special) if rng.random() < 0.4 else rng.randint(-2 ** 31, 2 ** 31 - 1)
        if m == 0:
            m = 7
        pr = pa + 10
        n = (m < 0) != neg(sa)
        out.append(f"XDMN {pa} {pack_int(a, pa, sa)} {m} {pr} "
                   f"{pack_int(a * abs(m) % 10 ** (2 * plen(pr) - 1), pr, 0xD if n else 0xC)}")
        out.append(f"XDDN {pa} {pack_int(a, pa, sa)} {m} {pa} "
                   f"{pack_int(a // abs(m), pa, 0xD if n else 0xC)}")
        va = value(a, sa)
        out.append(f"XDFN {pa} {pack_int(a, pa, sa)} {m} 11 "
                   f"{pack_int(int(va) % abs(m), 11, 0xC)}")
        rem = va % Decimal(m)
        out.append(f"XDEN {pa} {pack_int(a, pa, sa)} {m} 11 "
                   f"{pack_int(abs(int(rem)), 11, 0xD if rem.is_signed() else 0xC)}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=200)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    out = []
    drop_cases(rng, out, args.count)
    shift_cases(rng, out, args.count)
    move_cases(rng, out, args.count)
    digit_string_cases(rng, out, args.count)
    arith_cases(rng, out, args.count)
    integer_cases(rng, out, args.count)
    print("\n".join(out))


if __name__ == "__main__":
    main()
