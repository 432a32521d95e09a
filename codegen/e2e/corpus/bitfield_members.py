#!/usr/bin/python3
"""Bit fields in items that have members, optimised: an integer member that
holds the field's bytes is the unit it is read and written in, and a
neighbouring field's wider unit is taken up. With --twin: the table of fields
for the C driver."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bitfields  # noqa: E402

# (byte offset, bit offset, width, signed, packed, members: (offset, size word, dtype))
FIELDS = [
    (1, 0, 4, False, False, [(0, 4, 6)]),          # the 4-byte member is the unit
    (0, 6, 4, False, False, [(0, 4, 5)]),          # a signed member read as unsigned
    (2, 3, 5, True, False, [(0, 4, 6)]),           # an unsigned member read as signed
    (1, 0, 3, False, False, [(0, 0xC0000, 8)]),    # a 12-bit neighbour widens the unit
    (5, 1, 9, True, False, [(4, 4, 5)]),           # a member that misses the bytes
    (2, 4, 10, False, False, [(0, 2, 6), (2, 4, 5)]),  # the first member that holds them
]

if __name__ == "__main__":
    print(bitfields.twin(FIELDS) if len(sys.argv) > 1 and sys.argv[1] == "--twin"
          else bitfields.unit(FIELDS, 2))
