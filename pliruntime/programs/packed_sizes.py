"""The packed sizes program's expectation: PUT LIST of the automatics t1,
t7 and t15 copied from the initialised statics, then a line each of the
zeroed and of the communal statics computed from them; exit status 0."""
import sys

from print_layout import Printer, fixed_text, packed

text = open(sys.argv[1]).read()
t = {d: packed(text, "i%d" % d) for d in (1, 7, 15)}
z = {1: t[1] - t[1], 7: t[7] + t[1], 15: t[15] + t[7]}
m = {1: t[1], 7: z[7] - t[7], 15: z[15] + t[15]}
p = Printer()
for values in (t, z, m):
    if values is not t:
        p.skip()
    for d in (1, 7, 15):
        p.item(fixed_text(values[d], d, 0))
open(sys.argv[2], "w").write(p.output())
print(0)
