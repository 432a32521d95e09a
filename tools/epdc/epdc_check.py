#!/usr/bin/env python3
"""Checks a file of EPDC packets.

The file holds records: u32 packet kind (0 request, 1 reply, 2 change packet),
u32 byte count, then the packet; integers big-endian. Every packet's header
length, the reply's message offset, each change packet's offset table and the
item totals across continuation packets are checked, together with the rule
that cuts a list into packets of just over 50,000 bytes.

With --requests, the requests of modules, parts, views, program control and
entries are checked against their layouts as well (epdc_requests.py).

With --items, every item of the change lists of kinds 1, 2, 3, 4, 10, 12 and
14 is decoded as well: text offsets must point at counted texts inside their
item, stack offset tables and monitor node links at record starts inside it,
and each item must be exactly its fixed part plus what its offsets reach.

Exit status 0 when every packet is sound, 1 otherwise (the faults are printed).
"""

import struct
import sys

from epdc_items import check_item
from epdc_requests import check_request

THRESHOLD = 50000
VERSION_CODE = 66


def u32(data, offset):
    return struct.unpack_from(">I", data, offset)[0]


class Checker:
    def __init__(self, items=False, requests=False):
        self.items = items
        self.requests = requests
        self.faults = []
        self.open_list = None  # [kind, total, received, [item sizes per packet], first record]

    def fault(self, record, text):
        self.faults.append(f"record {record}: {text}")

    def request(self, record, data):
        if len(data) < 8:
            return self.fault(record, f"request of {len(data)} bytes is shorter than its header")
        if u32(data, 4) != len(data):
            self.fault(record, f"request length word {u32(data, 4)} != {len(data)}")
        if self.requests:
            for text in check_request(data):
                self.fault(record, text)

    def reply(self, record, data):
        if len(data) == 20 and u32(data, 0) == VERSION_CODE and u32(data, 4) == 20:
            if u32(data, 8) not in (0, 1):
                self.fault(record, "version reply: agreement word is neither 0 nor 1")
            if u32(data, 16) != 0:
                self.fault(record, "version reply: message offset is not 0")
            return
        if len(data) < 24:
            return self.fault(record, f"reply of {len(data)} bytes is shorter than its header")
        if u32(data, 20) != len(data):
            self.fault(record, f"reply length word {u32(data, 20)} != {len(data)}")
        message = u32(data, 12)
        if message:
            if message < 24 or message + 2 > len(data):
                return self.fault(record, f"message offset {message} outside the reply")
            count = struct.unpack_from(">H", data, message)[0]
            if message + 2 + count > len(data):
                self.fault(record, f"message text of {count} bytes runs past the reply")

    def change(self, record, data):
        if len(data) < 20:
            return self.fault(record, f"change packet of {len(data)} bytes is shorter than its header")
        zero, kind, length, total, count = struct.unpack_from(">5I", data, 0)
        if zero != 0:
            self.fault(record, f"first word {zero} is not 0")
        if length != len(data):
            return self.fault(record, f"length word {length} != {len(data)}")
        sizes = self.item_sizes(record, data, count)
        if sizes is None:
            return
        if self.items:
            start = 20 if count == 1 else 20 + 4 * count
            for index, size in enumerate(sizes):
                for text in check_item(kind, data, start, start + size):
                    self.fault(record, f"list kind {kind}, item {index} at {start}: {text}")
                start += size
        if self.open_list is None:
            self.open_list = [kind, total, 0, [], record]
        elif self.open_list[0] != kind or self.open_list[1] != total:
            self.fault(record, f"list kind {kind} total {total} arrived while list kind "
                       f"{self.open_list[0]} still waits for items")
            self.open_list = [kind, total, 0, [], record]
        current = self.open_list
        current[2] += count
        current[3].append(sizes)
        if current[2] > total:
            self.fault(record, f"items received ({current[2]}) exceed the list total {total}")
            self.open_list = None
        elif current[2] == total:
            self.check_cut(current)
            self.open_list = None

    def item_sizes(self, record, data, count):
        length = len(data)
        if count == 0:
            if length != 20:
                self.fault(record, "a packet without items is not 20 bytes")
                return None
            return []
        if count == 1:
            if length <= 20:
                self.fault(record, "the one item is empty")
                return None
            return [length - 20]
        table_end = 20 + 4 * count
        if table_end > length:
            self.fault(record, f"offset table of {count} entries runs past the packet")
            return None
        offsets = [u32(data, 20 + 4 * k) for k in range(count)]
        if offsets[0] != table_end:
            self.fault(record, f"first offset {offsets[0]} != {table_end}")
            return None
        for k in range(1, count):
            if offsets[k] <= offsets[k - 1]:
                self.fault(record, f"offset {k} ({offsets[k]}) does not follow {offsets[k - 1]}")
                return None
        if offsets[-1] >= length:
            self.fault(record, f"last offset {offsets[-1]} is not inside the packet")
            return None
        ends = offsets[1:] + [length]
        return [end - start for start, end in zip(offsets, ends)]

    def check_cut(self, current):
        kind, _, _, packets, record = current
        for index, sizes in enumerate(packets):
            if not sizes:
                continue
            # The item taken last is not known from the packet; whichever it was,
            # the packet without its largest item cannot be longer.
            running_all = 20 + sum(s + 4 for s in sizes)
            running_before_last = running_all - max(sizes) - 4
            if running_before_last > THRESHOLD:
                self.fault(record, f"list kind {kind}, packet {index}: it passed "
                           f"{THRESHOLD} bytes before its last item")
            if index + 1 < len(packets) and running_all <= THRESHOLD:
                self.fault(record, f"list kind {kind}, packet {index}: a continuation "
                           f"follows although it stays within {THRESHOLD} bytes")

    def finish(self):
        if self.open_list is not None:
            kind, total, received, _, record = self.open_list
            self.fault(record, f"list kind {kind}: {received} of {total} items arrived")


def check(path, items=False, requests=False):
    with open(path, "rb") as f:
        blob = f.read()
    checker = Checker(items, requests)
    pos = 0
    record = 0
    while pos < len(blob):
        if pos + 8 > len(blob):
            checker.fault(record, "record header cut off")
            break
        kind, length = struct.unpack_from(">II", blob, pos)
        data = blob[pos + 8:pos + 8 + length]
        if len(data) != length:
            checker.fault(record, f"record of {length} bytes cut off at {len(data)}")
            break
        if kind == 0:
            checker.request(record, data)
        elif kind == 1:
            checker.reply(record, data)
        elif kind == 2:
            checker.change(record, data)
        else:
            checker.fault(record, f"unknown packet kind {kind}")
        pos += 8 + length
        record += 1
    checker.finish()
    return checker.faults


def main(argv):
    if "--help" in argv[1:]:
        print("usage: epdc_check.py [--items] [--requests] FILE")
        return 0
    options = argv[1:-1]
    if len(argv) < 2 or any(o not in ("--items", "--requests") for o in options):
        print("usage: epdc_check.py [--items] [--requests] FILE", file=sys.stderr)
        return 2
    faults = check(argv[-1], "--items" in options, "--requests" in options)
    for line in faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
