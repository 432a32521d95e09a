# F(w,d) of decimal values: each input line "value w d" gives the value
# rounded half up to d places, right-aligned in w characters.
import sys
from decimal import Decimal, ROUND_HALF_UP

for line in sys.stdin:
    value, w, d = line.split()
    q = Decimal(1).scaleb(-int(d))
    text = str(Decimal(value).quantize(q, rounding=ROUND_HALF_UP))
    print(text.rjust(int(w)))
