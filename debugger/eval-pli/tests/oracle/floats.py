#!/usr/bin/env python3
"""IEEE double arithmetic of FLOAT BINARY(53) operands.

Reads lines "a b op" (a, b the operands' 8 bytes as 16 hexadecimal digits, little-endian;
op 1 add, 2 subtract, 3 multiply, 4 divide) and writes per line the result's 8 bytes the
same way; a result out of range is the infinity of its sign, as the processor gives it
(the run time's floating arithmetic raises no OVERFLOW). A zero divisor writes "zerodivide".
"""
import struct
import sys

for line in sys.stdin:
    a, b, op = line.split()
    x = struct.unpack("<d", bytes.fromhex(a))[0]
    y = struct.unpack("<d", bytes.fromhex(b))[0]
    if op == "4" and y == 0:
        print("zerodivide")
        continue
    v = {"1": lambda: x + y, "2": lambda: x - y, "3": lambda: x * y, "4": lambda: x / y}[op]()
    print(struct.pack("<d", v).hex().upper())
