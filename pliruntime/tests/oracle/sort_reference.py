# Reference sort of fixed records: stdin holds the record size, then the
# records' hex text one a line; keys are char bytes 5-8 ascending, then the
# packed decimal in bytes 1-2 descending. Prints the sorted records in hex.
import sys
from decimal import Decimal

lines = sys.stdin.read().split()
size = int(lines[0])
records = [bytes.fromhex(h) for h in lines[1:]]

def packed(b):
    digits = ''.join('%02X' % x for x in b)
    sign = -1 if digits[-1] in 'BD' else 1
    return sign * Decimal(digits[:-1])

records.sort(key=lambda r: (r[4:8], -packed(r[0:2])))
for r in records:
    print(r.hex().upper())
