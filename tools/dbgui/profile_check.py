#!/usr/bin/python3
"""Walks a dbgui profile file and checks that it is consumed exactly.

The file is the 4-byte identifier 42240, the 2-byte format number 403 and
then records, each a 4-byte record code and the record's body in its own
layout. Every value is little-endian. A short text is a 2-byte length and
its bytes; a text a 4-byte length and its bytes; a rectangle four 4-byte
integers; a font a text, a 4-byte point size and five 4-byte style words.

A breakpoint record is the thread, the first flag byte, the from, to and
every counts and the second flag byte (six 4-byte words, a flag byte's low
byte kept) and the condition text, then its kind's fields: the address text;
a program location; a program location and a 4-byte option word; the one
name text; or, for a storage change, a text, a 4-byte word, four texts, two
4-byte words and two 2-byte values.

A window's settings block has the layout the settings file gives it (the
layouts are settings_check.py's); a program location is a 4-byte context
word, the module and part texts, a 2-byte view number, the file text, a
4-byte line and the entry's base name and name texts.

With --dump the fields of every record are printed as one JSON list.
Exit status 0 when the file is well formed, 1 (with the reason) otherwise.
"""

import json
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import settings_check  # noqa: E402

IDENTIFIER = 42240
FORMAT = 403
STACK_WINDOW = 42241
SESSION_WINDOW = 42242
STORAGE_WINDOW = 42243
PROGRAM_MONITOR = 42244
VIEW_MONITOR = 42245
POPUP_MONITOR = 42246
LOCALS_MONITOR = 42247
REGISTERS_WINDOW = 42248
PROGRAM_VIEW = 42249
ADDRESS_BREAKPOINT = 42256
LINE_BREAKPOINT = 42257
ENTRY_BREAKPOINT = 42258
LOAD_BREAKPOINT = 42259
WATCH_BREAKPOINT = 42260
BREAKPOINTS_WINDOW = 42261
COMMAND_LOG = 42262
STATUS_INFO = 42263
NAME_CAPACITY = 256
# The least bytes a monitored expression takes: four empty texts and an
# empty location.
LEAST_ENTRY = 4 + 30 + 3 * 4

Damaged = settings_check.Damaged


class Reader(settings_check.Reader):
    def left(self):
        return len(self.data) - self.at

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


def location(r):
    return {"context": r.signed("context word"), "module": r.text("module name"),
            "part": r.text("part name"), "view": r.short("view number"),
            "file": r.text("file name"), "line": r.signed("line"),
            "entryBase": r.text("entry base name"), "entry": r.text("entry name")}


def settings_block(r, layout, what):
    start = r.at
    try:
        layout(r)
    except Damaged as damage:
        raise Damaged("%s settings: %s" % (what, damage))
    return r.at - start


def monitor_body(r, code):
    record = {"code": code, "settings": settings_block(r, settings_check.monitor, "monitor")}
    record["maximized"] = r.word("maximized")
    record["minimized"] = r.word("minimized")
    record["thread"] = r.signed("thread id")
    record["popupByte"] = r.word("pop-up byte") & 0xFF
    count = r.signed("expression count")
    if count < 0 or count * LEAST_ENTRY > r.left():
        raise Damaged("expression count %d cannot be held by the %d bytes left"
                      % (count, r.left()))
    record["expressions"] = [{"text": r.text("expression"), "location": location(r),
                              "texts": [r.text("expression text") for _ in range(3)]}
                             for _ in range(count)]
    return record


def program_view(r):
    record = {"code": PROGRAM_VIEW}
    record["thread"] = r.signed("thread id")
    record["colours"] = [r.word("colour") for _ in range(16)]
    record["font"] = r.font()
    for field in ("notebook", "toolBar", "flyOverHelp", "infoArea"):
        record[field] = r.word(field + " flag")
    for field in ("module", "part", "viewKind"):
        record[field] = r.name(field + " name")
    record["rect"] = list(r.rect())
    for field in ("viewMonitor", "minimized", "maximized"):
        record[field] = r.word(field)
    record["popups"] = r.signed("pop-up count")
    if record["popups"] < 0 or record["popups"] > r.left():
        raise Damaged("pop-up count %d cannot be held by the %d bytes left"
                      % (record["popups"], r.left()))
    if record["viewMonitor"] != 0:
        record["viewMonitorRecord"] = monitor_body(r, VIEW_MONITOR)
    popups = [monitor_body(r, POPUP_MONITOR) for _ in range(record["popups"])]
    if popups:
        record["popupRecords"] = popups
    return record


def stack(r):
    record = {"code": STACK_WINDOW, "settings": settings_block(r, settings_check.stack, "stack")}
    record["maximized"] = r.word("maximized")
    record["minimized"] = r.word("minimized")
    record["thread"] = r.signed("thread id")
    return record


def session(r):
    return {"code": SESSION_WINDOW,
            "settings": settings_block(r, settings_check.general, "general")}


def storage(r):
    record = {"code": STORAGE_WINDOW, "display": r.word("display word"),
              "maximized": r.word("maximized"), "minimized": r.word("minimized")}
    record["settings"] = settings_block(r, settings_check.storage, "storage")
    record["kind"] = r.word("storage kind") & 0xFF
    record["expression"] = r.text("expression")
    if record["kind"] == 0:
        record["location"] = location(r)
    return record


def registers(r):
    record = {"code": REGISTERS_WINDOW,
              "settings": settings_block(r, settings_check.registers, "registers")}
    record["thread"] = r.signed("thread id")
    return record


def flag(r, what):
    value = r.word(what)
    if value > 0xFF:
        raise Damaged("%s %d is not a byte" % (what, value))
    return value


def breakpoint_common(r, code):
    return {"code": code, "thread": r.signed("breakpoint thread"),
            "flag1": flag(r, "first flag byte"), "from": r.word("from count"),
            "to": r.word("to count"), "every": r.word("every count"),
            "flag2": flag(r, "second flag byte"), "condition": r.text("condition")}


def address_breakpoint(r):
    record = breakpoint_common(r, ADDRESS_BREAKPOINT)
    record["address"] = r.text("address text")
    return record


def line_breakpoint(r):
    record = breakpoint_common(r, LINE_BREAKPOINT)
    record["location"] = location(r)
    return record


def entry_breakpoint(r):
    record = breakpoint_common(r, ENTRY_BREAKPOINT)
    record["location"] = location(r)
    record["option"] = flag(r, "entry option")
    return record


def load_breakpoint(r):
    record = breakpoint_common(r, LOAD_BREAKPOINT)
    record["name"] = r.text("load name")
    return record


def watch_breakpoint(r):
    record = breakpoint_common(r, WATCH_BREAKPOINT)
    texts = [r.text("watch text 1")]
    record["word1"] = r.signed("watch word 1")
    texts += [r.text("watch text %d" % n) for n in range(2, 6)]
    record["texts"] = texts
    record["word2"] = r.signed("watch word 2")
    record["word3"] = r.signed("watch word 3")
    record["shorts"] = [r.short("watch value 1"), r.short("watch value 2")]
    return record


def settings_only(code, layout, what):
    return lambda r: {"code": code, "settings": settings_block(r, layout, what)}


BODIES = {
    STACK_WINDOW: stack,
    SESSION_WINDOW: session,
    STORAGE_WINDOW: storage,
    PROGRAM_MONITOR: lambda r: monitor_body(r, PROGRAM_MONITOR),
    LOCALS_MONITOR: lambda r: monitor_body(r, LOCALS_MONITOR),
    REGISTERS_WINDOW: registers,
    PROGRAM_VIEW: program_view,
    ADDRESS_BREAKPOINT: address_breakpoint,
    LINE_BREAKPOINT: line_breakpoint,
    ENTRY_BREAKPOINT: entry_breakpoint,
    LOAD_BREAKPOINT: load_breakpoint,
    WATCH_BREAKPOINT: watch_breakpoint,
    BREAKPOINTS_WINDOW: settings_only(BREAKPOINTS_WINDOW, settings_check.breakpoints,
                                      "breakpoints window"),
    COMMAND_LOG: settings_only(COMMAND_LOG, settings_check.command_log, "command log"),
    STATUS_INFO: settings_only(STATUS_INFO, settings_check.status_info, "status information"),
}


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
