#!/usr/bin/python3
"""Walks a dbgui settings file and checks that it is consumed exactly.

The file is a signature word, twenty presence words and then the record of
each present slot, in slot order, each in its own layout. Every value is
little-endian; a text is a 4-byte length and its bytes; a colour is three
bytes; a rectangle four 4-byte integers; a font a text, a 4-byte point size
and five 4-byte style words.

Exit status 0 when the file is well formed, 1 (with the reason) otherwise.
"""

import struct
import sys

SIGNATURE = 0xA55A0193
SLOTS = 20


class Damaged(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, count, what):
        if count < 0 or self.at + count > len(self.data):
            raise Damaged("%s at offset %d runs past the end of the file (%d bytes)"
                          % (what, self.at, len(self.data)))
        chunk = self.data[self.at:self.at + count]
        self.at += count
        return chunk

    def word(self, what="word"):
        return struct.unpack("<I", self.take(4, what))[0]

    def words(self, count, what="word"):
        for _ in range(count):
            self.word(what)

    def text(self, what="text"):
        length = self.word(what + " length")
        return self.take(length, what).decode("latin-1")

    def colour(self):
        self.take(3, "colour")

    def rect(self):
        return struct.unpack("<4i", self.take(16, "rectangle"))

    def font(self):
        face = self.text("font face")
        points = struct.unpack("<i", self.take(4, "font size"))[0]
        self.words(5, "font style")
        return face, points

    def counted_texts(self, what, limit):
        count = struct.unpack("<i", self.take(4, what + " count"))[0]
        if count < 0 or count > limit:
            raise Damaged("%s count %d is not between 0 and %d" % (what, count, limit))
        for _ in range(count):
            self.text(what)


def breakpoints(r):
    r.colour(); r.colour(); r.font(); r.rect()
    r.words(4)  # maximized, minimized, column word, column choice


def message_queue(r):
    r.words(3)


def representations(r):
    r.words(1 + 10 * 20 * 4)


def general(r):
    r.rect(); r.colour(); r.colour(); r.font()
    r.colour(); r.colour(); r.font(); r.font()
    r.words(3)  # session options, general options, split


def exceptions(r):
    count = r.word("exception count")
    if count > 1024:
        raise Damaged("exception count %d is above 1024" % count)
    r.words(count, "exception status")
    r.words(2)  # filled, reserved


def monitor(r):
    r.rect(); r.colour(); r.colour(); r.font()
    r.words(5)  # tool bar, fly-over help, info area, flags, second pane
    r.take(4, "split percentage")


def monitor_dialogs(r):
    r.words(1)


def process(r):
    r.words(2)


def stack(r):
    r.words(1); r.font(); r.colour(); r.colour(); r.rect()


def storage(r):
    r.rect(); r.colour(); r.colour(); r.font()
    r.words(5)  # second style, first style, option, count, frame flags


def startup(r):
    r.words(2)
    r.text("job")
    for _ in range(10):
        r.text("history")


def program_view(r):
    r.words(1 + 16 + 10)  # mouse action, colour pairs, view order
    r.font(); r.rect()
    r.words(5 + 2 + 4)


def registers(r):
    r.rect(); r.words(2); r.font(); r.colour(); r.colour()
    r.words(4)  # container flag, frame flags, column titles, display option
    count = r.word("register group count")
    if count > 10:
        raise Damaged("register group count %d is above 10" % count)
    r.words(20)


def command_log(r):
    r.words(1); r.font(); r.colour(); r.colour(); r.rect(); r.words(2)


def environment(r):
    r.counted_texts("environment", 10)


def source_paths(r):
    r.counted_texts("source path", 10)


def status_info(r):
    r.font(); r.colour(); r.colour(); r.rect(); r.words(3)


LAYOUTS = [
    ("breakpoints window", breakpoints),
    ("message queue mode", message_queue),
    ("data representations", representations),
    ("general", general),
    ("exceptions", exceptions),
    ("locals monitor", monitor),
    ("monitor dialogs", monitor_dialogs),
    ("program monitor", monitor),
    ("view monitor", monitor),
    ("popup monitor", monitor),
    ("profile content", process),
    ("stack window", stack),
    ("storage window", storage),
    ("start-up", startup),
    ("program view", program_view),
    ("registers window", registers),
    ("command log", command_log),
    ("environment", environment),
    ("source paths", source_paths),
    ("status information", status_info),
]


def check(data):
    r = Reader(data)
    if r.word("signature") != SIGNATURE:
        raise Damaged("the file does not start with the signature 93 01 5A A5")
    present = [r.word("presence word") for _ in range(SLOTS)]
    found = []
    for slot, flag in enumerate(present, start=1):
        if flag == 0:
            continue
        if flag != 1:
            raise Damaged("presence word of slot %d is %d" % (slot, flag))
        name, layout = LAYOUTS[slot - 1]
        start = r.at
        try:
            layout(r)
        except Damaged as damage:
            raise Damaged("slot %d (%s): %s" % (slot, name, damage))
        found.append("%d %s %d" % (slot, name, r.at - start))
    if r.at != len(data):
        raise Damaged("%d bytes follow the last record" % (len(data) - r.at))
    return found


def main(argv):
    if len(argv) != 2 or argv[1] in ("-h", "--help"):
        print("usage: settings_check.py SETTINGS-FILE\n"
              "Checks that a dbgui settings file holds exactly its records and\n"
              "prints one line per record: slot, name and size in bytes.")
        return 0 if len(argv) == 2 else 1
    try:
        with open(argv[1], "rb") as f:
            data = f.read()
    except OSError as error:
        print("settings_check.py: %s: %s" % (argv[1], error.strerror), file=sys.stderr)
        return 1
    try:
        for line in check(data):
            print(line)
    except Damaged as damage:
        print("settings_check.py: %s: %s" % (argv[1], damage), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
