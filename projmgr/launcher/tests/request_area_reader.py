#!/usr/bin/python3
"""Decodes a dumped request area: word 0 the command offset, word 1 the
language offset (0: none), the project list at byte 8; texts end with NUL.
Prints one line per field."""
import struct
import sys

AREA_SIZE = 4096
LIST_OFFSET = 8


def text_at(area, offset):
    end = area.index(b"\0", offset)
    return area[offset:end].decode("latin-1")


def main(path):
    with open(path, "rb") as f:
        area = f.read()
    if len(area) != AREA_SIZE:
        sys.exit("area is %d bytes" % len(area))
    command_offset, language_offset = struct.unpack_from("<II", area, 0)
    projects = text_at(area, LIST_OFFSET)
    # The pieces follow one another directly.
    if command_offset != LIST_OFFSET + len(projects) + 1:
        sys.exit("command offset %d does not follow the list" % command_offset)
    command = text_at(area, command_offset)
    print("projects=" + projects)
    print("command=" + command)
    if language_offset:
        if language_offset != command_offset + len(command) + 1:
            sys.exit("language offset %d does not follow the command" % language_offset)
        print("language=" + text_at(area, language_offset))


if __name__ == "__main__":
    main(sys.argv[1])
