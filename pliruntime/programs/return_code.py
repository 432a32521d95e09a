"""The return code program's expectation: no output, the product of the two
constants it multiplies as the exit status."""
import re
import sys

text = open(sys.argv[1]).read()
values = [int(v) for v in re.findall(r"const/value v1=(-?\d+)", text)]
open(sys.argv[2], "w").close()  # no output
print(values[0] * values[1])
