"""The return code program's expectation: no output, the product of the two
constants it multiplies as the exit status."""
import re
import sys

text = open(sys.argv[1]).read()
# a = the first constant; a times the second is the return code
a = int(re.search(r"const/value v1=(-?\d+) dtype=5 size=4\nstore/sym sym=\$a", text).group(1))
b = int(re.search(r"const/value v1=(-?\d+) dtype=5 size=4\nmul/plain", text).group(1))
open(sys.argv[2], "w").close()  # no output
print(a * b)
