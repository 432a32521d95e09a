#!/usr/bin/env python3
"""Reference model of select, reformat and sum for the sort tests.

usage: binary_model.py make    -- writes the inputs and cases.txt (name|input|arguments)
       binary_model.py check   -- compares NAME.ours, NAME.rc and NAME.err with the model
"""
import struct
import sys

CASES = []
EXPECT = {}


def case(name, data, args, output=None, rc=0, message=None):
    with open(name + ".in", "wb") as f:
        f.write(data)
    CASES.append("%s|%s.in|%s" % (name, name, args))
    EXPECT[name] = (output, rc, message)


def packed(value, length):
    digits = str(abs(value)).rjust(2 * length - 1, "0")
    sign = 0xD if value < 0 else 0xC
    nibbles = [int(d) for d in digits] + [sign]
    return bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, len(nibbles), 2))


def zoned(value, length):
    digits = str(abs(value)).rjust(length, "0")
    out = bytearray(0xF0 | int(d) for d in digits)
    out[-1] = ((0xD if value < 0 else 0xC) << 4) | int(digits[-1])
    return bytes(out)


def build():
    # Sum of short fields: 32767 + 1 overflows, both written; 5 + 6 = 11.
    recs = [(b"a ", 32767), (b"a ", 1), (b"b ", 5), (b"b ", 6), (b"c ", -4)]
    data = b"".join(k + struct.pack("<h", v) for k, v in recs)
    out = b"a " + struct.pack("<h", 32767) + b"a " + struct.pack("<h", 1) + \
        b"b " + struct.pack("<h", 11) + b"c " + struct.pack("<h", -4)
    case("sumshort", data, "-x \"'format char 2 short'\" -k1,1 -x \"'sum 2,2'\"", out,
         message="Velquin: 7731-257 Sum overflow occurred")
    # Floating sums trap their exceptions: 1e308 + 1e308 overflows and inf + -inf is
    # invalid, so both pairs are written apart; 1.5 + 2.25 = 3.75. The same in float.
    for name, form, big in (("sumdouble", "<d", 1e308), ("sumfloat", "<f", 3e38)):
        recs = [(b"a ", big), (b"a ", big), (b"b ", 1.5), (b"b ", 2.25),
                (b"c ", float("inf")), (b"c ", float("-inf"))]
        data = b"".join(k + struct.pack(form, v) for k, v in recs)
        out = b"".join(k + struct.pack(form, v) for k, v in recs[:2] + [(b"b ", 3.75)] + recs[4:])
        kind = "double" if form == "<d" else "float"
        case(name, data, "-x \"'format char 2 %s'\" -k1,1 -x \"'sum 2,2'\"" % kind, out,
             message="Velquin: 7731-257 Sum overflow occurred")
    # Packed +5 and -5 sum to zero with sign C; zoned -3 and +1 to -2 with sign D.
    data = b"k " + packed(5, 2) + b"k " + packed(-5, 2)
    case("sumpacked", data, "-x \"'format char 2 packed 2'\" -k1,1 -x \"'sum 2,2'\"",
         b"k " + bytes([0x00, 0x0C]))
    data = b"k " + zoned(-3, 2) + b"k " + zoned(1, 2)
    case("sumzoned", data, "-x \"'format char 2 zoned 2'\" -k1,1 -x \"'sum 2,2'\"",
         b"k " + bytes([0xF0, 0xD2]))
    # Select on int and char fields.
    recs = [(5, b"ABCD"), (11, b"wxyz"), (-20, b"ABCD"), (300, b"ABCE"), (10, b"ABCD")]
    data = b"".join(struct.pack("<i", v) + t for v, t in recs)
    keep = [r for r in recs if r[0] > 10 or r[1] == b"ABCD"]
    keep.sort(key=lambda r: r[0])
    case("selectint", data,
         "-x \"'format int char 4'\" -k1,1 -x \"'select 1,1 gt 0d10 or 2,2 eq 0x41424344'\"",
         b"".join(struct.pack("<i", v) + t for v, t in keep))
    keep = [r for r in recs if not (r[0] > 10 or r[1] == b"ABCD")]
    case("selectnot", data,
         "-s copy -x \"'format int char 4'\" -x \"'select not ( 1,1 gt 0d10 or 2,2 eq \\\"ABCD\\\" )'\"",
         b"".join(struct.pack("<i", v) + t for v, t in keep))
    # Packed against zoned by value.
    recs = [(12, 12), (12, 13), (-7, -7), (0, 0), (-7, 7)]
    data = b"".join(packed(p, 2) + zoned(z, 3) for p, z in recs)
    keep = [r for r in recs if r[0] == r[1]]
    case("packedzoned", data, "-s copy -x \"'format packed 2 zoned 3'\" -x \"'select 1,1 eq 2,2'\"",
         b"".join(packed(p, 2) + zoned(z, 3) for p, z in keep))
    # NULL indicators: field 1 equal to the NULL constant selects the null records.
    recs = [(1, 5), (0, 6), (1, 7), (0, 8)]
    data = b"".join(bytes([n]) + struct.pack("<i", v) for n, v in recs)
    keep = [r for r in recs if r[0] == 1]
    case("nulls", data, "-s copy -x \"'format null int'\" -x \"'select 1,1 eq NULL'\"",
         b"".join(bytes([n]) + struct.pack("<i", v) for n, v in keep))
    # Reformat of text records.
    text = b"b 2 x\na 1 y\n"
    out = b""
    for line in text.splitlines():
        fields = line.split(b" ")
        body = b" " + fields[1] + b"-" + fields[0]
        out += struct.pack("<H", len(body) + 2) + body
    case("reformat", text, "-s copy -x \"'reformat rlength2 2,2 \\\"-\\\" 1,1'\"", out)
    out = b"".join(b"   " + line.split(b" ")[0] for line in text.splitlines())
    case("repeat", text, "-s copy -x \"'reformat 3 * 0x20 1,1'\"", out)
    # Variable-length records: a missing field sorts before present ones, a shorter value
    # before its extensions.
    values = [b"abc", b"ab", b"", b"abcdef", b"b", b"ab"]
    data = b"".join(struct.pack("<H", 2 + len(v)) + v for v in values)
    order = sorted(range(len(values)), key=lambda i: (len(values[i]) > 0, values[i], i))
    case("rlength", data, "-x \"'format rlength2 char 6'\" -k2,2",
         b"".join(struct.pack("<H", 2 + len(values[i])) + values[i] for i in order))
    data = b"".join(struct.pack("<I", 4 + len(v)) + v for v in values)
    order = sorted(range(len(values)), key=lambda i: (len(values[i]) > 0, values[i], i),
                   reverse=False)
    case("rlength4", data, "-x \"'format rlength4 char 6'\" -k2,2",
         b"".join(struct.pack("<I", 4 + len(values[i])) + values[i] for i in order))
    # bin keys, descending.
    recs = [b"\x00\x01ab", b"\xff\x00cd", b"\x00\x00ef", b"\x80\x7fgh"]
    case("bin", b"".join(recs), "-x \"'format bin 2 char 2'\" -k1,1r",
         b"".join(sorted(recs, key=lambda r: r[:2], reverse=True)))
    # Null indicators: nulls lowest by default, highest with nullhighest.
    recs = [(0, 5), (1, 0), (0, -6), (1, 9), (0, 7)]
    data = b"".join(bytes([n]) + struct.pack("<i", v) for n, v in recs)
    low = [r for r in recs if r[0] == 1] + sorted((r for r in recs if r[0] == 0),
                                                  key=lambda r: r[1])
    case("nulllow", data, "-x \"'format null int'\" -k2,2",
         b"".join(bytes([n]) + struct.pack("<i", v) for n, v in low))
    high = sorted((r for r in recs if r[0] == 0), key=lambda r: r[1]) + \
        [r for r in recs if r[0] == 1]
    case("nullhigh", data, "-x \"'format null int'\" -x nullhighest -k2,2",
         b"".join(bytes([n]) + struct.pack("<i", v) for n, v in high))
    # Parse errors.
    errors = [
        ("e9", "-x \"'select 1,1 eq'\"", 9),
        ("e9b", "-x \"'select 1,1 eq \\\"a\\\" and'\"", 9),
        ("e9c", "-x \"'select 1,1 eq \\\"a\\\" )'\"", 9),
        ("e17", "-x \"'format char 2'\" -x \"'select 5,5 eq \\\"a\\\"'\"", 17),
        ("e18", "-x \"'format short'\" -x \"'select 1,1 eq 0d50000'\"", 18),
        ("e19", "-x \"'format int char 4'\" -x \"'select 1,1 eq \\\"A\\\"'\"", 19),
        ("e20", "-x \"'format int char 4'\" -x \"'select 1,1 eq 2,2'\"", 20),
        ("e21", "-x \"'format char 10 rlength2'\"", 21),
        ("e22", "-x \"'format bin 2'\" -x \"'reformat 1.1.3'\"", 22),
        ("e23", "-x \"'reformat NULL'\"", 23),
        ("e24", "-x \"'format char 4 int'\" -x \"'reformat 1,1'\" -x \"'sum 2,2'\"", 24),
        ("e30", "-x \"'format char 4 int'\" -x \"'sum 1,1'\"", 30),
    ]
    for name, args, rc in errors:
        case(name, b"", args, None, rc)


def check():
    build_only = False
    failures = 0
    for name, (output, rc, message) in EXPECT.items():
        got_rc = int(open(name + ".rc").read().strip())
        err = open(name + ".err", "rb").read().decode(errors="replace")
        if got_rc != rc:
            print("%s: return code %d, expected %d\n%s" % (name, got_rc, rc, err))
            failures += 1
            continue
        if rc != 0:
            if not err.startswith("Velquin: 7731-%03d " % rc):
                print("%s: message %r" % (name, err))
                failures += 1
            continue
        got = open(name + ".ours", "rb").read()
        if got != output:
            print("%s: output %r, expected %r" % (name, got, output))
            failures += 1
        if message is not None and err.count(message) != 1:
            print("%s: %r once expected in %r" % (name, message, err))
            failures += 1
    print("%d failures" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    build()
    if sys.argv[1] == "make":
        with open("cases.txt", "w") as f:
            f.write("\n".join(CASES) + "\n")
        sys.exit(0)
    sys.exit(check())
