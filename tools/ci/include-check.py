#!/usr/bin/env python3
"""Checks that every batched source compiles on its own: that it includes what it uses.

usage: include-check.py BUILD_DIR [--shard K/N] [--except-in OTHER_BUILD] [-j JOBS] [--list]
                        [SOURCE...]

A unity batch (CMake's Unity/unity_*.cxx) includes its sources one after the other, so a
source that uses a name it does not include compiles when a source before it in the batch
includes the header, and fails wherever it is built alone (another batch, a sanitizer build,
-DORX_PRODUCT_UNITY=OFF). The first source of a batch is compiled as it would be alone; each
of the others is compiled here on its own with its batch's command (the same flags, the same
precompiled header of standard headers) and -fsyntax-only. Generated sources (in the build
folder) are left out. --shard K/N takes every Nth source from the Kth (K from 0), so that
CTest runs the shards side by side; --except-in leaves out what OTHER_BUILD compiles (its own
check takes those: the i386 tree checks what the host tree does not build); SOURCE names
sources to check instead of all. The status
is 1 when a source does not compile alone, and its compiler's first lines are printed.
See tools/ci-budget.md.
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def alone_command(entry, source):
    """The batch's compile command for SOURCE alone, checking only."""
    args = shlex.split(entry["command"])
    out = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD") or arg == entry["file"]:
            continue
        out.append(arg)
    return out + ["-fsyntax-only", source]


def compiled_sources(build):
    """Every source BUILD compiles, alone or in a batch (none when it is not configured)."""
    path = os.path.join(build, "compile_commands.json")
    if not os.path.exists(path):
        return set()
    with open(path) as f:
        entries = json.load(f)
    found = set()
    for entry in entries:
        if "/Unity/" not in entry["file"]:
            found.add(os.path.realpath(entry["file"]))
            continue
        with open(entry["file"]) as f:
            found.update(os.path.realpath(s) for s in UNITY_INCLUDE.findall(f.read()))
    return found


def launchers(build):
    """Target name to the compiler launcher its commands run through (CMake leaves it out
    of compile_commands.json): the test targets compiled with clang."""
    path = os.path.join(build, "orx_test_launcher.txt")
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        lines = f.read().splitlines()
    if not lines:
        return {}
    launcher = lines[0].split(";")
    return {name: launcher for name in lines[1:] if name}


TARGET_DIR = re.compile(r"CMakeFiles/([^/]+)\.dir/")


def batched_sources(build):
    """(source, directory, command) for each source after the first of a batch, once each."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    launcher_of = launchers(build)
    build_root = os.path.realpath(build) + os.sep
    seen = set()
    found = []
    for entry in entries:
        if "/Unity/" not in entry["file"]:
            continue
        with open(entry["file"]) as f:
            sources = UNITY_INCLUDE.findall(f.read())
        for source in sources[1:]:
            real = os.path.realpath(source)
            if real in seen or real.startswith(build_root):
                continue
            seen.add(real)
            target = TARGET_DIR.search(entry["file"])
            launcher = launcher_of.get(target.group(1), []) if target else []
            found.append((source, entry["directory"], launcher + alone_command(entry, source)))
    found.sort()
    return found


def check(item):
    source, directory, command = item
    start = time.monotonic()
    result = subprocess.run(command, cwd=directory, capture_output=True, text=True)
    return source, result.returncode, result.stdout + result.stderr, time.monotonic() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--shard", default="0/1")
    parser.add_argument("--except-in", metavar="OTHER_BUILD")
    parser.add_argument("-j", "--jobs", type=int, default=1)
    parser.add_argument("--list", action="store_true", help="list the sources, check none")
    parser.add_argument("sources", nargs="*")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.build, "compile_commands.json")):
        print(f"include-check: {args.build} has no compile_commands.json (configure it first)")
        return 2
    index, count = (int(n) for n in args.shard.split("/"))
    items = batched_sources(args.build)
    if args.except_in:
        others = compiled_sources(args.except_in)
        items = [i for i in items if os.path.realpath(i[0]) not in others]
    if args.sources:
        wanted = {os.path.realpath(s) for s in args.sources}
        items = [i for i in items if os.path.realpath(i[0]) in wanted]
    items = items[index::count]
    if args.list:
        for source, _, _ in items:
            print(source)
        return 0
    failed = 0
    with ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for source, status, output, _ in pool.map(check, items):
            if status == 0:
                continue
            failed += 1
            print(f"FAILED: {source} does not compile on its own:")
            print("\n".join(output.splitlines()[:12]))
    print(f"{len(items) - failed} of {len(items)} batched sources compile on their own")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
