#!/usr/bin/env python3
"""Reads the trace ring as the outside trace viewer does.

The user area: level word, ring length L, read index, write index, then the
ring. A record: thread id, process id, clock stamp (4 bytes each, little
endian), the text, a NUL; every byte at the next ring position.

  trace_reader.py find NAMESPACE              the backing file and its size
  trace_reader.py watch NAMESPACE LEVEL       sets the level word, prints
                                              "ready", then prints each record (thread, process, overflow
                                              and text, tab-separated)
                                              until stdin closes and the ring
                                              is empty
  trace_reader.py dump FILE                   records of a ring saved to FILE
  trace_reader.py place NAMESPACE INDEX       empties the ring at INDEX
"""
import glob
import mmap
import os
import select
import struct
import sys

HEADER = 8  # owner process id and use count come first


def backing_file(namespace):
    pattern = "/dev/shm/orx-%d-%s-m*" % (os.getuid(), namespace)
    files = [f for f in glob.glob(pattern) if os.path.getsize(f) == 64008]
    if len(files) != 1:
        raise SystemExit("no single trace memory among %s" % glob.glob(pattern))
    return files[0]


class Ring:
    def __init__(self, view, base):
        self.view = view
        self.base = base

    def word(self, offset):
        return struct.unpack_from("<I", self.view, self.base + offset)[0]

    def set_word(self, offset, value):
        struct.pack_into("<I", self.view, self.base + offset, value)

    def length(self):
        return self.word(4)

    def byte(self, i):
        return self.view[self.base + 16 + i]

    def next(self, i):
        return 0 if i + 1 == self.length() else i + 1

    def empty(self):
        return self.next(self.word(8)) == self.word(12)

    def read(self):
        """One record, as read() takes it out; None when the ring is empty."""
        if self.empty():
            return None
        length = self.length()
        r, w = self.word(8), self.word(12)
        p = self.next(r)
        fields = []
        for _ in range(3):
            value = 0
            for k in range(4):
                value |= self.byte(p) << (8 * k)
                p = self.next(p)
            fields.append(value)
        text = bytearray()
        while p != w and self.byte(p) != 0:
            text.append(self.byte(p))
            p = self.next(p)
        before = length - 1 if p == 0 else p - 1
        overflow = 0
        if self.byte(before) == 1:
            overflow = 1
            self.view[self.base + 16 + before] = 32
            if text:
                text[-1] = 32
        self.set_word(8, p)
        return {"tid": fields[0], "pid": fields[1], "clock": fields[2],
                "text": text.decode("latin-1"), "overflow": overflow}


def open_ring(namespace):
    path = backing_file(namespace)
    fd = os.open(path, os.O_RDWR)
    view = mmap.mmap(fd, 64008)
    os.close(fd)
    return Ring(view, HEADER)


def show(record):
    print("%d\t%d\t%d\t%s" % (record["tid"], record["pid"], record["overflow"],
                              record["text"]), flush=True)


def main():
    mode = sys.argv[1]
    if mode == "find":
        path = backing_file(sys.argv[2])
        ring = open_ring(sys.argv[2])
        print(os.path.getsize(path), ring.length(), ring.word(0))
    elif mode == "watch":
        ring = open_ring(sys.argv[2])
        ring.set_word(0, int(sys.argv[3]))
        print("ready", flush=True)
        done = False
        while True:
            record = ring.read()
            if record is not None:
                show(record)
                continue
            if done:
                break
            ready, _, _ = select.select([sys.stdin], [], [], 0.01)
            if ready and not sys.stdin.readline():
                done = True
        ring.set_word(0, 0)
    elif mode == "dump":
        with open(sys.argv[2], "r+b") as f:
            view = bytearray(f.read())
        ring = Ring(view, 0)
        while True:
            record = ring.read()
            if record is None:
                break
            show(record)
    elif mode == "place":
        ring = open_ring(sys.argv[2])
        index = int(sys.argv[3])
        ring.set_word(8, index)
        ring.set_word(12, ring.next(index))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
