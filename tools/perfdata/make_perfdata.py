#!/usr/bin/env python3
"""Writes a performance-data block, and the counter titles, into a registry tree.

make_perfdata.py CONFIG-DIR TABLE.json

CONFIG-DIR is the configuration folder whose "registry" folder holds the tree
(the platform's file form: one folder per key, a "values" file per folder with
one line per value, "<type> <name> <data>" in hexadecimal, "-" when empty).

The table (JSON):
  "titles": {"230": "Process", ...}   counter and object titles
  "last_counter": N                   perflib "Last Counter" (default: the highest title)
  "titles_unterminated": true         the title text lacks its closing NULs
  "version": true                     perflib "Version" present: the titles go to the
                                      performance key's "Counter 009", otherwise to
                                      "Counters" of the perflib sub-key 009
  "value": "230 232"                  name of the performance-key value for the block
  "objects": [ {
      "title": 230,
      "counters": [ {"title": 784, "offset": 8, "size": 4} ],
      "instances": [ {"name": "Idle", "parent": [0, 0], "values": {"784": 0}} ]
                                      (null: an object without instances, one counter block
                                       with "values")
  } ]
Hostile layouts, by overriding what the writer computes:
  block: "size" (pad with zeros to this many bytes), "num_object_types", "truncate"
  object: "total_length", "definition_length", "num_counters", "num_instances"
  counter: "length", "stated_offset" (the offset written into the definition)
  instance: "byte_length", "name_offset", "counter_block_length"

The layout is the 32-bit one: data block header 88 bytes, object type 64, counter
definition 40, instance definition 24 followed by its UTF-16 name, counter block
starting with its 32-bit length. Every field little-endian.
"""
import json
import os
import struct
import sys

REG_BINARY = 3
REG_DWORD = 4
REG_SZ = 1
REG_MULTI_SZ = 7

PERFLIB = ["software", "microsoft", "windows nt", "currentversion", "perflib"]


def align8(n):
    return (n + 7) & ~7


def counter_block(counters, values, length_override):
    end = 4
    for counter in counters:
        end = max(end, counter["offset"] + counter.get("size", 4))
    body = bytearray(align8(end))
    for counter in counters:
        value = values.get(str(counter["title"]), 0)
        size = counter.get("size", 4)
        body[counter["offset"]:counter["offset"] + size] = value.to_bytes(size, "little")
    struct.pack_into("<I", body, 0, length_override if length_override is not None else len(body))
    return bytes(body)


def instance_record(instance, counters):
    name = instance["name"].encode("utf-16-le") + b"\0\0"
    name_field = name + bytes(align8(len(name)) - len(name))
    parent_title, parent_instance = instance.get("parent", [0, 0])
    byte_length = instance.get("byte_length", 24 + len(name_field))
    header = struct.pack("<IIIiII", byte_length, parent_title, parent_instance, -1,
                         instance.get("name_offset", 24), len(name))
    return header + name_field + counter_block(counters, instance.get("values", {}),
                                               instance.get("counter_block_length"))


def object_record(obj):
    counters = obj.get("counters", [])
    definitions = b"".join(
        struct.pack("<IIIIIiIIII", c.get("length", 40), c["title"], 0, c["title"] + 1, 0, 0, 100,
                    0x10000, c.get("size", 4), c.get("stated_offset", c["offset"]))
        for c in counters)
    instances = obj.get("instances")
    if instances is None:
        body = counter_block(counters, obj.get("values", {}), None)
        count = -1
    else:
        body = b"".join(instance_record(i, counters) for i in instances)
        count = len(instances)
    definition_length = obj.get("definition_length", 64 + len(definitions))
    total = obj.get("total_length", 64 + len(definitions) + len(body))
    header = struct.pack("<IIIIIIIIIiiIqq", total, definition_length, 64, obj["title"], 0,
                         obj["title"] + 1, 0, 100, obj.get("num_counters", len(counters)), -1,
                         obj.get("num_instances", count), 0, 0, 10000000)
    return header + definitions + body


def data_block(table):
    system = "ORXHOST".encode("utf-16-le") + b"\0\0"
    header_length = align8(88 + len(system))
    objects = b"".join(object_record(o) for o in table.get("objects", []))
    size = max(table.get("size", 0), header_length + len(objects))
    count = table.get("num_object_types", len(table.get("objects", [])))
    header = bytearray(header_length)
    header[0:8] = "PERF".encode("utf-16-le")
    struct.pack_into("<IIIIIIi", header, 8, 1, 1, 1, size, header_length, count, -1)
    struct.pack_into("<qqqII", header, 56, 0, 10000000, 0, len(system), 88)
    header[88:88 + len(system)] = system
    block = bytes(header) + objects
    block += bytes(size - len(block))
    if "truncate" in table:
        block = block[:table["truncate"]]
    return block


def key_folder(config, root, parts):
    folder = os.path.join(config, "registry", root,
                          *[p.replace("%", "%25").replace("/", "%2F") for p in parts])
    os.makedirs(folder, exist_ok=True)
    return folder


def set_values(folder, values):
    """Puts VALUES (name -> (type, bytes), or None to delete) into the folder's value file,
    keeping the others."""
    path = os.path.join(folder, "values")
    lines = []
    if os.path.exists(path):
        with open(path, encoding="ascii") as f:
            lines = [line.rstrip("\n") for line in f if line.strip()]
    wanted = {name.lower() for name in values}
    kept = []
    for line in lines:
        fields = line.split(" ")
        name = b"" if len(fields) < 2 or fields[1] == "-" else bytes.fromhex(fields[1])
        if name.decode("latin-1").lower() not in wanted:
            kept.append(line)
    for name, value in values.items():
        if value is None:
            continue
        kind, data = value
        kept.append("%x %s %s" % (kind, name.encode("latin-1").hex() or "-", data.hex() or "-"))
    temp = path + ".tmp.%d" % os.getpid()
    with open(temp, "w", encoding="ascii") as f:
        f.write("".join(line + "\n" for line in kept))
    os.replace(temp, path)


def title_text(titles):
    text = b""
    for number, name in sorted(titles.items(), key=lambda item: int(item[0])):
        text += str(number).encode("ascii") + b"\0" + name.encode("latin-1") + b"\0"
    return text + b"\0"


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    config, table_path = argv[1], argv[2]
    with open(table_path, encoding="utf-8") as f:
        table = json.load(f)

    titles = table.get("titles")
    if titles is not None:
        last = table.get("last_counter", max([int(n) for n in titles] + [0]))
        perflib = {"Last Counter": (REG_DWORD, struct.pack("<I", last)), "Version": None}
        text = title_text(titles)
        if table.get("titles_unterminated"):
            text = text[:-2]  # no empty string, and the last name without its NUL
        # Only one source of titles is left in the tree.
        version = table.get("version", True)
        if version:
            perflib["Version"] = (REG_DWORD, struct.pack("<I", 1))
        set_values(key_folder(config, "HKEY_PERFORMANCE_DATA", []),
                   {"Counter 009": (REG_MULTI_SZ, text) if version else None})
        set_values(key_folder(config, "HKEY_LOCAL_MACHINE", PERFLIB + ["009"]),
                   {"Counters": None if version else (REG_MULTI_SZ, text)})
        set_values(key_folder(config, "HKEY_LOCAL_MACHINE", PERFLIB), perflib)

    if "objects" in table:
        set_values(key_folder(config, "HKEY_PERFORMANCE_DATA", []),
                   {table["value"]: (REG_BINARY, data_block(table))})
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
