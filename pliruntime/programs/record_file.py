"""The record file program's expectation: the three records it writes (the
initial values of r1, r2 and r3), read back in order and put to SYSPRINT one
a line; the file holds them as lines ended by CR LF (TYPE(CRLF)). Exit
status 0."""
import os
import re
import sys

from print_layout import Printer, initial

text = open(sys.argv[1]).read()
p = Printer()
for k, name in enumerate(("r1", "r2", "r3")):
    if k:
        p.skip()
    p.item(initial(text, name).decode())
open(sys.argv[2], "w").write(p.output())
name = re.search(r'initial sym=\$file_title .* tail=x"([0-9a-f]*)"', text).group(1)
name = bytes.fromhex(name).decode().lstrip("/").split(",")[0]
os.makedirs("want.files", exist_ok=True)
records = b"".join(initial(text, r) + b"\r\n" for r in ("r1", "r2", "r3"))
open(os.path.join("want.files", name), "wb").write(records)
print(0)
