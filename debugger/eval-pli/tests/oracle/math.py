#!/usr/bin/python3
"""Correctly rounded results of the evaluator's mathematical built-ins.

Each input line: function bits m1 e1 [m2 e2], an argument being m * 2**e
(integers). Each output line: the sign (+ or -), m and e of the result rounded to bits
bits, m unsigned.
"""
import sys

import mpmath


def main():
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        name, bits = words[0], int(words[1])
        mpmath.mp.prec = 256
        args = [mpmath.ldexp(mpmath.mpf(int(words[i])), int(words[i + 1]))
                for i in range(2, len(words), 2)]
        if name == "SQRT":
            r = mpmath.sqrt(args[0])
        elif name == "LOG":
            r = mpmath.log(args[0])
        elif name == "ATAN":
            r = mpmath.atan2(args[0], args[1])
        elif name == "ATAND":
            r = mpmath.degrees(mpmath.atan2(args[0], args[1]))
        else:
            raise SystemExit("unknown function " + name)
        mpmath.mp.prec = bits
        r = +r
        sign, m, e, _ = r._mpf_
        print("-" if sign else "+", int(m), int(e))


if __name__ == "__main__":
    main()
