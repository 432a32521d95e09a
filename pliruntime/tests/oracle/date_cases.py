# Seeded dates for the calendar entries: each line is
# "YYYYMMDD lilian weekday" with Python's datetime as the judge.
import datetime
import random
import sys

seed = int(sys.stdin.readline())
rng = random.Random(seed)
first = datetime.date(1582, 10, 15).toordinal()
last = datetime.date(9999, 12, 31).toordinal()
for _ in range(10000):
    day = datetime.date.fromordinal(rng.randint(first, last))
    print(day.strftime("%Y%m%d"), day.toordinal() - first + 1, day.isoweekday() % 7 + 1)
# Seeded digit strings for VALIDDATE with YYYYMMDD: "text valid".
for _ in range(3000):
    y = rng.randint(1500, 9999)
    m = rng.randint(0, 13)
    d = rng.randint(0, 32)
    text = "%04d%02d%02d" % (y, m, d)
    try:
        ok = datetime.date(y, m, d) >= datetime.date(1582, 10, 15)
    except ValueError:
        ok = False
    print(text, int(ok))
