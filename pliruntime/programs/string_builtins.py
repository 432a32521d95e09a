"""The string built-ins program's expectation, from the unit's initial
values: PUT LIST (INDEX(s, t), VERIFY(s, v), TRANSLATE(s, r, p)) and PUT
SKIP LIST (SUBSTR(s, i, j), FIXED BINARY(31) of c, CHARACTER(10) of the
FIXED DECIMAL(5,2) d); exit status 0."""
import sys

from print_layout import Printer, fixed_binary, fixed_binary_text, fixed_text, initial, packed

text = open(sys.argv[1]).read()
s, t, v, r, p, c = (initial(text, name).decode() for name in "stvrpc")
i, j = fixed_binary(text, "i"), fixed_binary(text, "j")
out = Printer()
out.item(fixed_binary_text(s.find(t) + 1))
out.item(fixed_binary_text(next((k + 1 for k, ch in enumerate(s) if ch not in v), 0)))
# TRANSLATE: the first occurrence of a character in p decides; r padded with blanks
table = {}
for k, ch in enumerate(p):
    table.setdefault(ch, r[k] if k < len(r) else " ")
out.item("".join(table.get(ch, ch) for ch in s))
out.skip()
out.item(s[i - 1:i - 1 + j])
out.item(fixed_binary_text(int(c.strip())))
# Assigned to CHARACTER(10): the field's characters, then blanks.
out.item(fixed_text(packed(text, "d"), 5, 2)[:10].ljust(10))
open(sys.argv[2], "w").write(out.output())
print(0)
