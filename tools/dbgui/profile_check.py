#!/usr/bin/python3
"""Walks a dbgui profile file and checks that it is consumed exactly.

The file is the 4-byte identifier 42240, the 2-byte format number 403 and
then records, each a 4-byte record code and the record's body in its own
layout. Every value is little-endian. A short text is a 2-byte length and
its bytes; a text a 4-byte length and its bytes; a rectangle four 4-byte
integers; a font a text, a 4-byte point size and five 4-byte style words.

With --dump the fields of every record are printed as one JSON list.
Exit status 0 when the file is well formed, 1 (with the reason) otherwise.
"""

import json
import struct
import sys

IDENTIFIER = 42240
FORMAT = 403
PROGRAM_VIEW = 42249
NAME_CAPACITY = 256


class Damaged(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def left(self):
        return len(self.data) - self.at

    def take(self, count, what):
        if count < 0 or self.at + count > len(self.data):
            raise Damaged("%s at offset %d runs past the end of the file (%d bytes)"
                          % (what, self.at, len(self.data)))
        chunk = self.data[self.at:self.at + count]
        self.at += count
        return chunk

    def word(self, what="word"):
        return struct.unpack("<I", self.take(4, what))[0]

    def signed(self, what="value"):
        return struct.unpack("<i", self.take(4, what))[0]

    def short(self, what="short"):
        return struct.unpack("<H", self.take(2, what))[0]

    def text(self, what="text"):
        length = self.word(what + " length")
        return self.take(length, what).decode("latin-1")

    def name(self, what):
        length = self.short(what + " length")
        if length >= NAME_CAPACITY:
            raise Damaged("%s of %d characters does not fit its %d-byte buffer"
                          % (what, length, NAME_CAPACITY))
        return self.take(length, what).decode("latin-1")

    def rect(self):
        return list(struct.unpack("<4i", self.take(16, "rectangle")))

    def font(self):
        face = self.text("font face")
        points = self.signed("font size")
        styles = [self.word("font style") for _ in range(5)]
        return {"face": face, "points": points, "styles": styles}


def program_view(r):
    record = {"code": PROGRAM_VIEW}
    record["thread"] = r.signed("thread id")
    record["colours"] = [r.word("colour") for _ in range(16)]
    record["font"] = r.font()
    for field in ("notebook", "toolBar", "flyOverHelp", "infoArea"):
        record[field] = r.word(field + " flag")
    for field in ("module", "part", "viewKind"):
        record[field] = r.name(field + " name")
    record["rect"] = r.rect()
    for field in ("viewMonitor", "minimized", "maximized", "popups"):
        record[field] = r.word(field)
    if record["viewMonitor"] != 0 or record["popups"] != 0:
        raise Damaged("the monitor records of a program view are not known to this checker")
    return record


BODIES = {PROGRAM_VIEW: program_view}


def walk(data):
    r = Reader(data)
    if r.word("identifier") != IDENTIFIER:
        raise Damaged("the file does not start with the profile identifier %d" % IDENTIFIER)
    if r.short("format") != FORMAT:
        raise Damaged("the profile format is not %d" % FORMAT)
    records = []
    while r.left() > 0:
        code = r.word("record code")
        body = BODIES.get(code)
        if body is None:
            raise Damaged("record code %d at offset %d is not known" % (code, r.at - 4))
        records.append(body(r))
    return records


def main(argv):
    args = [a for a in argv[1:] if a != "--dump"]
    if len(args) != 1:
        sys.stderr.write("usage: profile_check.py [--dump] PROFILE\n")
        return 2
    try:
        with open(args[0], "rb") as f:
            records = walk(f.read())
    except (OSError, Damaged) as problem:
        sys.stderr.write("profile_check.py: %s: %s\n" % (args[0], problem))
        return 1
    if "--dump" in argv:
        print(json.dumps(records))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
