#!/usr/bin/python3
"""Lists the menus, accelerators and strings of a compiled resource file as
i686-w64-mingw32-windres decompiles them, in the form the loader test
writes, and compares the two.

resource_oracle.py RES_FILE LOADER_LISTING
"""
import re
import subprocess
import sys


def windres_listing(res_file):
    text = subprocess.run(
        ["i686-w64-mingw32-windres", "-i", res_file, "-O", "rc"],
        check=True, capture_output=True, text=True).stdout
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    out = {"menu": [], "accel": [], "string": []}
    section = None
    depth = 0
    for raw in text.splitlines():
        line = raw.strip()
        if not line or line.startswith("LANGUAGE"):
            continue
        if re.match(r"^\S+ MENU\b", line):
            section, depth = "menu", 0
            continue
        if re.match(r"^\S+ ACCELERATORS\b", line):
            section, depth = "accel", 0
            continue
        if line.startswith("STRINGTABLE"):
            section, depth = "string", 0
            continue
        if line == "BEGIN":
            depth += 1
            continue
        if line == "END":
            depth -= 1
            continue
        if section == "menu":
            out["menu"].append(" " * (depth - 1) + line)
        elif section:
            out[section].append(line)
    return out


def loader_listing(path):
    out = {"menu": [], "accel": [], "string": []}
    section = None
    with open(path, encoding="latin-1") as listing:
        for raw in listing:
            line = raw.rstrip("\n")
            if line.endswith(":") and line[:-1] in out:
                section = line[:-1]
            elif section:
                out[section].append(line)
    return out


def main():
    expected = windres_listing(sys.argv[1])
    actual = loader_listing(sys.argv[2])
    status = 0
    for part in ("menu", "accel", "string"):
        if expected[part] != actual[part]:
            print(f"{part}: windres {expected[part]} != loaders {actual[part]}")
            status = 1
    if not any(expected.values()):
        print("windres listed nothing")
        status = 1
    return status


sys.exit(main())
