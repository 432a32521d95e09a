"""Decoders of the change-packet items of list kinds 1, 2, 3, 4, 10, 12 and 14.

check_item(kind, packet, start, end) answers a list of faults for the item
that occupies packet[start:end]. Offsets in items count from the packet's
start; a text is a u16 byte count followed by the bytes.
"""

import struct


class Fault(Exception):
    pass


class Item:
    def __init__(self, data, start, end):
        self.data, self.start, self.end = data, start, end

    def need(self, offset, width, what):
        if offset < self.start or offset + width > self.end:
            raise Fault(f"{what} at {offset} (+{width}) is outside the item [{self.start}, {self.end})")

    def u8(self, offset, what="field"):
        self.need(offset, 1, what)
        return self.data[offset]

    def u16(self, offset, what="field"):
        self.need(offset, 2, what)
        return struct.unpack_from(">H", self.data, offset)[0]

    def u32(self, offset, what="field"):
        self.need(offset, 4, what)
        return struct.unpack_from(">I", self.data, offset)[0]

    def f(self, relative, what="field", width=4):
        """A field relative to the item's start."""
        return (self.u32 if width == 4 else self.u16 if width == 2 else self.u8)(
            self.start + relative, what)

    def zero(self, relative, width, what):
        self.need(self.start + relative, width, what)
        if any(self.data[self.start + relative:self.start + relative + width]):
            raise Fault(f"{what} at +{relative} is not 0")

    def text_end(self, offset, what):
        """The end of the counted text at the offset, which must lie inside the item."""
        count = self.u16(offset, f"{what} count")
        self.need(offset + 2, count, f"{what} text")
        return offset + 2 + count


class Cursor:
    """Texts that follow a fixed part in the order of their fields."""

    def __init__(self, item, position):
        self.item, self.position = item, position

    def text(self, offset, what, optional=True):
        if offset == 0 and optional:
            return
        if offset != self.position:
            raise Fault(f"{what} offset {offset} is not where the texts have reached ({self.position})")
        self.position = self.item.text_end(offset, what)


def finish(item, position, what="item"):
    if position != item.end:
        raise Fault(f"{what} reaches {position - item.start} bytes but the item is "
                    f"{item.end - item.start}")


def thread_item(it):
    if it.f(16) != 3:
        raise Fault("view count at +16 is not 3")
    if it.f(0, width=2) > 4 or it.f(2, width=2) > 2:
        raise Fault("state words outside their values")
    finish(it, it.start + 56)


def register_item(it):
    state = it.f(20)
    name, value = it.f(12), it.f(16)
    if state == 0x80000000:
        if name or value:
            raise Fault("a removed row has text offsets")
        return finish(it, it.start + 28)
    c = Cursor(it, it.start + 28)
    c.text(name, "name", optional=False)
    c.text(value, "value", optional=False)
    finish(it, c.position)


def module_item(it):
    k = it.f(13, width=2)
    c = Cursor(it, it.start + 15 + 2 * k)
    it.need(it.start + 15, 2 * k, "part identifiers")
    c.text(it.f(5), "module name", optional=False)
    c.text(it.f(9), "file name", optional=False)
    finish(it, c.position)


def breakpoint_item(it):
    for zero in (8, 50, 78):
        it.zero(zero, 4, "reserved word")
    if it.f(82, width=2) != 3:
        raise Fault("view count at +82 is not 3")
    offsets = [it.f(r) for r in (26, 30, 34, 38, 42, 74)]
    state = it.f(4, width=2)
    if state & 0x8000:
        if any(offsets):
            raise Fault("a deleted breakpoint has offsets")
        it.zero(54, 16, "entry and first view")
        it.zero(84, 36, "views")
        return finish(it, it.start + 120)
    c = Cursor(it, it.start + 120)
    for offset, what in zip(offsets[:4], ("function", "module", "part", "file")):
        c.text(offset, what)
    block = offsets[4]
    if block:
        if block != c.position:
            raise Fault(f"condition block at {block} is not where the texts have reached")
        if it.u32(block) != block + 16 or it.u32(block + 4) != block + 28:
            raise Fault("condition block offsets do not point at its location and text")
        c.position = it.text_end(block + 28, "condition")
    c.text(offsets[5], "address")
    finish(it, c.position)


def part_item(it):
    if it.f(4) != 3:
        raise Fault("view count at +4 is not 3")
    position = it.start + 24
    entries = []
    for block in range(3):
        count = it.u16(position, "file count")
        position += 6
        for e in range(max(count, 1)):
            entries.append((block, position))
            position += 22
    c = Cursor(it, position)
    c.text(it.f(8), "part name", optional=False)
    c.text(it.f(12), "first unit name")
    c.text(it.f(16), "second unit name")
    for block, entry in entries:
        c.text(it.u32(entry + 12), f"block {block + 1} path", optional=block != 1)
        c.text(it.u32(entry + 16), f"block {block + 1} name")
    finish(it, c.position)


def representation_list(it, position):
    it.u16(position, "representation index")
    n = it.u16(position + 2, "representation count")
    it.need(position + 4, 2 * n, "representation codes")
    return position + 4 + 2 * n


def node_kind_part(it, record, end):
    """The end of the record's kind part and texts."""
    part = record + 40
    if it.u32(record + 36) != part:
        raise Fault(f"node at {record}: offset 36 does not point right after its header")
    if end == part:
        return part
    tag = it.u16(part, "kind tag")
    if tag == 3:
        texts = [(part + 4, True), (part + 12, True)]
        fixed = representation_list(it, part + 16)
    elif tag == 8:
        texts = [(part + 6, True), (part + 18, True)]
        fixed = representation_list(it, part + 22)
    elif tag == 4:
        texts, fixed = [(part + 6, True)], part + 14
    elif tag == 5:
        texts = [(part + 20, True)]
        fixed = representation_list(it, part + 32)
    elif tag == 11:
        texts, fixed = [(part + 9, True)], part + 17
    else:
        raise Fault(f"node at {record}: unknown kind tag {tag}")
    c = Cursor(it, fixed)
    for field, required in texts:
        c.text(it.u32(field, "node text offset"), f"node at {record} text", optional=not required)
    return c.position


def monitor_item(it):
    if it.f(6) == 0:
        for r in (2, 10, 14, 30, 34, 38, 42):
            it.zero(r, 4, "field of a deleted monitor")
        return finish(it, it.start + 46)
    if it.f(6) != it.start + 46 or it.f(14) != it.start + 58:
        raise Fault("location or expression offset is not where it belongs")
    c = Cursor(it, it.start + 58)
    for r, what in ((14, "expression"), (34, "module"), (38, "part"), (42, "file")):
        c.text(it.f(r), what, optional=False)
    area = it.f(2)
    if area != c.position:
        raise Fault(f"node area offset {area} is not right after the texts ({c.position})")
    if area == it.end:
        return
    # Walk the links in pre-order from the root; the records must lie there in that order.
    order, depth = [], {area: 0}
    stack = [area]
    seen = set()
    while stack:
        record = stack.pop()
        if record in seen:
            raise Fault(f"node links revisit the record at {record}")
        seen.add(record)
        order.append(record)
        if it.u16(record + 4, "depth") != depth[record]:
            raise Fault(f"node at {record}: depth {it.u16(record + 4)} != {depth[record]}")
        children = []
        child = it.u32(record + 16, "first child")
        while child:
            it.need(child, 40, "child record")
            if it.u32(child + 12) != record:
                raise Fault(f"node at {child}: parent offset is not {record}")
            depth[child] = depth[record] + 1
            children.append(child)
            following = it.u32(child + 28)
            if following and it.u32(following + 24) != child:
                raise Fault(f"node at {following}: previous sibling is not {child}")
            child = following
        if it.u16(record + 8) != len(children):
            raise Fault(f"node at {record}: {it.u16(record + 8)} children counted, {len(children)} linked")
        if it.u32(record + 20) != (children[-1] if children else 0):
            raise Fault(f"node at {record}: last-child offset does not point at its last child")
        stack.extend(reversed(children))
    if it.u32(area + 12) or it.u32(area + 24) or it.u32(area + 28):
        raise Fault("the root has a parent or siblings")
    ends = order[1:] + [it.end]
    for record, end in zip(order, ends):
        if end <= record:
            raise Fault(f"node records are not in pre-order at {record}")
        reached = node_kind_part(it, record, end)
        if reached != end:
            raise Fault(f"node at {record} reaches {reached} but the next record starts at {end}")


def stack_item(it, columns=8):
    n, first, mode = it.f(4), it.f(8), it.f(12)
    if mode not in (1, 4, 6):
        raise Fault(f"mode {mode}")
    position = it.start + 16
    table = []
    if n > 1:
        table = [it.u32(position + 4 * k, "entry offset") for k in range(n)]
        position += 4 * n
    full = 0
    for k in range(n):
        if table and table[k] != position:
            raise Fault(f"entry offset {k} ({table[k]}) is not the record start {position}")
        number = it.u16(position, "entry number")
        if number == 0:
            it.need(position, 54, "zero record")
            if any(it.data[position:position + 54]):
                raise Fault(f"unchanged record at {position} is not zero")
            position += 54
            continue
        if number != first + full:
            raise Fault(f"record {k} has number {number}, not {first + full}")
        full += 1
        base = position
        c = Cursor(it, base + 54)
        for col in range(columns):
            c.text(it.u32(base + 2 + 4 * col), f"column {col}", optional=False)
        c.text(it.u32(base + 38), "thread text", optional=False)
        if it.u32(base + 46) != 3 or it.u32(base + 50) != c.position:
            raise Fault(f"record at {base}: view entries not right after its texts")
        it.need(c.position, 36, "view entries")
        position = c.position + 36
    expected = 0 if mode == 1 else n - first + 1
    if full != expected:
        raise Fault(f"{full} full records, the header says {expected}")
    finish(it, position)


DECODERS = {1: part_item, 2: breakpoint_item, 3: thread_item, 4: monitor_item,
            10: stack_item, 12: module_item, 14: register_item}


def check_item(kind, data, start, end):
    decoder = DECODERS.get(kind)
    if decoder is None:
        return []
    try:
        decoder(Item(data, start, end))
    except Fault as fault:
        return [str(fault)]
    return []
