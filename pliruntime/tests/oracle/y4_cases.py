# Seeded two-digit-year dates with a century window, judged by Python's
# datetime: "YYMMDD window YYYYMMDD-or-bad" lines, then "YYDDD window
# YYYYDDD-or-bad" lines.
import calendar
import datetime
import random
import sys

seed = int(sys.stdin.readline())
rng = random.Random(seed)


def widen(yy, window):
    return 100 * (window // 100) + yy + (100 if yy < window % 100 else 0)


for _ in range(3000):
    yy, m, d = rng.randint(0, 99), rng.randint(0, 13), rng.randint(0, 32)
    window = rng.randint(1600, 9900)
    year = widen(yy, window)
    try:
        result = datetime.date(year, m, d).strftime("%Y%m%d")
    except ValueError:
        result = "bad"
    print("%02d%02d%02d" % (yy, m, d), window, result)
for _ in range(3000):
    yy, ddd = rng.randint(0, 99), rng.randint(0, 367)
    window = rng.randint(1600, 9900)
    year = widen(yy, window)
    last = 366 if calendar.isleap(year) else 365
    result = "%04d%03d" % (year, ddd) if 1 <= ddd <= last else "bad"
    print("%02d%03d" % (yy, ddd), window, result)
