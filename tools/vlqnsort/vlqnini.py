#!/usr/bin/env python3
"""Writes a vlqnsort.ini option file.

usage: vlqnini.py OUT [--version 1.2.0] [--t2 BYTES] [--tdir TEXT] [--text2 TEXT]
                      [--length1 N] [--cut N]
--length1 writes another length for text 1 into the header; --cut drops the last N bytes.
"""
import argparse
import struct


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--version", default="1.2.0")
    parser.add_argument("--t2", type=int, default=4194304)
    parser.add_argument("--tdir", default=".")
    parser.add_argument("--text2", default="")
    parser.add_argument("--length1", type=int)
    parser.add_argument("--cut", type=int, default=0)
    args = parser.parse_args()
    major, minor, level = (int(x) for x in args.version.split("."))
    text1 = args.tdir.encode()
    text2 = args.text2.encode()
    length1 = len(text1) if args.length1 is None else args.length1
    header = struct.pack("<hhiIHHIHHIHHI", major, minor, level, args.t2, 0, 0, 0,
                         length1, 0, 0, len(text2), 0, 0)
    assert len(header) == 36
    data = header + text1 + text2
    if args.cut:
        data = data[:-args.cut]
    with open(args.out, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
