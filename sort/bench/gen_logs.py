#!/usr/bin/env python3
"""Seeded log-like lines with the numeric fields users sort by, about BYTES in all (or LINES
lines), for the numeric-key benchmark and tests:

  1 a time stamp, seconds since the epoch with microseconds     1767225600.123456
  2 a count, right-aligned in 8 columns (leading blanks)              42
  3 a size in bytes (grouped by thousands with --thousands)     1,234,567
  4 a duration in seconds, 1 to 6 decimals                      0.0123
  5 a change, negative as often as not, some zeros (-0, 0.00)   -12.50
  6 an identifier with leading zeros                            000123
  7 a ratio written with an exponent (what -g reads)            4.5e-03
  then a level, a method, a path and a status: text.

Half of the counts and sizes come from a few hundred values, so that equal keys of different
lines meet (stable and unique sorts then have work). No number starts with "+" and no comma
is written without --thousands: where coreutils' reading of those differs from the sort's, the
lines would come out otherwise.

usage: gen_logs.py SEED OUT (--bytes N | --lines N) [--thousands SEP]
"""
import argparse
import random

LEVELS = ["INFO", "INFO", "INFO", "WARN", "ERROR", "DEBUG"]
METHODS = ["GET", "GET", "GET", "POST", "PUT", "DELETE"]
PATHS = ["/api/v1/items", "/api/v1/users", "/static/app.js", "/login", "/api/v2/orders",
         "/health", "/images/logo.png", "/search"]
STATUS = ["200", "200", "200", "200", "304", "404", "500", "201"]


def grouped(value, separator):
    text = str(value)
    if not separator or len(text) <= 3:
        return text
    head = len(text) % 3 or 3
    return separator.join([text[:head]] + [text[k:k + 3] for k in range(head, len(text), 3)])


def block(rng, n, separator, start):
    common_counts = [rng.randint(0, 999) for _ in range(300)]
    common_sizes = [rng.randint(0, 99999999) for _ in range(300)]
    lines = []
    stamp = start
    for _ in range(n):
        stamp += rng.randint(0, 2000)
        seconds, micros = divmod(stamp, 1000000)
        if rng.random() < 0.5:
            count = rng.choice(common_counts)
        else:
            count = int(rng.paretovariate(0.6)) - 1
        if rng.random() < 0.5:
            size = rng.choice(common_sizes)
        else:
            size = rng.randint(0, 10 ** rng.randint(1, 11))
        places = rng.randint(1, 6)
        duration = "%.*f" % (places, rng.expovariate(4.0))
        r = rng.random()
        if r < 0.05:
            change = rng.choice(["0", "-0", "0.00", "-0.0"])
        else:
            change = "%.2f" % rng.uniform(-500.0, 500.0)
        ident = "%06d" % rng.randint(0, 999999)
        ratio = "%.1e" % (rng.random() * 10.0 ** rng.randint(-8, 8))
        lines.append("%d.%06d %8d %s %s %s %s %s %s %s %s/%d %s" % (
            seconds, micros, count, grouped(size, separator), duration, change, ident, ratio,
            rng.choice(LEVELS), rng.choice(METHODS), rng.choice(PATHS), rng.randint(0, 9999),
            rng.choice(STATUS)))
    return lines, stamp


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("seed", type=int)
    parser.add_argument("out")
    parser.add_argument("--bytes", type=int)
    parser.add_argument("--lines", type=int)
    parser.add_argument("--thousands", default="")
    args = parser.parse_args()
    if args.bytes is None and args.lines is None:
        parser.error("--bytes or --lines is needed")
    rng = random.Random(args.seed)
    written = count = 0
    stamp = 1767225600 * 1000000
    with open(args.out, "wb") as out:
        while (args.lines is None or count < args.lines) and (
                args.bytes is None or written < args.bytes):
            n = 4096 if args.lines is None else min(4096, args.lines - count)
            lines, stamp = block(rng, n, args.thousands, stamp)
            data = ("\n".join(lines) + "\n").encode()
            if args.bytes is not None and written + len(data) > args.bytes:
                data = data[:data.rfind(b"\n", 0, args.bytes - written) + 1]
                if not data:
                    break
            out.write(data)
            written += len(data)
            count += n


if __name__ == "__main__":
    main()
