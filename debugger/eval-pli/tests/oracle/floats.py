#!/usr/bin/env python3
"""IEEE double arithmetic of FLOAT BINARY(53) operands.

Reads lines "a b op" (a, b the operands' 8 bytes as 16 hexadecimal digits, little-endian;
op 1 add, 2 subtract, 3 multiply, 4 divide) and writes per line the result's 8 bytes the
same way; a result past the range of FLOAT BINARY(53) writes "overflow", one below its
smallest normal value "underflow" (the conditions PL/I raises), a zero divisor "zerodivide".
"""
import math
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
    # A product or quotient of non-zero operands is not 0; a sum or difference of 0 is exact.
    scaled = x != 0 and (op == "4" or (op == "3" and y != 0))
    if math.isinf(v):
        print("overflow")
    elif (v != 0 and abs(v) < sys.float_info.min) or (v == 0 and scaled):
        print("underflow")
    else:
        print(struct.pack("<d", v).hex().upper())
