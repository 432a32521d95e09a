#!/usr/bin/env python3
"""Checks that every batched source compiles on its own: that it includes what it uses.

usage: include-check.py BUILD_DIR [--shard K/N] [--except-in OTHER_BUILD] [-j JOBS] [--list]
                        [--all | --record] [SOURCE...]

A unity batch (CMake's Unity/unity_*.cxx) includes its sources one after the other, so a
source that uses a name it does not include compiles when a source before it in the batch
includes the header, and fails wherever it is built alone (another batch, a sanitizer build,
-DORX_PRODUCT_UNITY=OFF). The first source of a batch is compiled as it would be alone; each
of the others is compiled here on its own with its batch's command (the same flags, the same
precompiled header of standard headers) and -fsyntax-only. Generated sources (in the build
folder) are left out. --shard K/N takes every Nth source from the Kth (K from 0), so that
CTest runs the shards side by side; --except-in leaves out what OTHER_BUILD compiles (its own
check takes those: the i386 tree checks what the host tree does not build); SOURCE names
sources to check instead of all. The status is 1 when a source does not compile alone, and
its compiler's first lines are printed.

A source whose key is listed in include-check-known.txt (beside this script) is not compiled
again. The key is a digest of the compiler's version, the source's command alone, and the
text of every file its batch's compile and precompiled header read (ninja's dependency
record), with the paths of the tree's files named as one of those (a new file that the
include search could find first). --record checks that what a source reads alone is among
those files, so an unchanged key means the same compile as one that passed. --record checks
every source of BUILD_DIR (the shard and the known keys aside) and writes the keys of those
that pass into the file, keeping the entries of sources BUILD_DIR does not check; --all
checks every source whatever the file holds. See tools/ci-budget.md.
"""
import argparse
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)
HERE = os.path.dirname(os.path.realpath(__file__))
SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))
KNOWN = os.path.join(HERE, "include-check-known.txt")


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


def batch_object(entry):
    """The object a batch's command writes, as ninja names it (relative to the build)."""
    args = shlex.split(entry["command"])
    if "-o" in args:
        return args[args.index("-o") + 1]
    return entry.get("output", "")


def batch_pch(entry):
    """The precompiled header's output a batch's command uses, as ninja names it, or None."""
    args = shlex.split(entry["command"])
    for i, arg in enumerate(args[:-1]):
        if arg == "-include" and args[i + 1].endswith("cmake_pch.hxx"):
            return os.path.relpath(args[i + 1] + ".gch", entry["directory"])
    return None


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
    """(source, directory, command, batch entry) for each source after the first of a batch,
    once each."""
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
            found.append(
                (source, entry["directory"], launcher + alone_command(entry, source), entry))
    found.sort(key=lambda item: item[0])
    return found


class Keys:
    """Check keys of the sources of one build folder."""

    def __init__(self, build):
        self.build = os.path.realpath(build)
        # The build, the tree and the folder beside it (../shared), each where a path starts
        # and ends: longest first, so that the build's folder is not taken as the tree's.
        marks = {self.build: "@BUILD@", SOURCE_ROOT: "@SOURCE@",
                 os.path.dirname(SOURCE_ROOT): "@SOURCE@/.."}
        marks.pop("/", None)
        self._marks = marks
        self._marks_bytes = {k.encode(): v.encode() for k, v in marks.items()}
        alternatives = "|".join(re.escape(r) for r in sorted(marks, key=len, reverse=True))
        pattern = r"(?<![./])(?:" + alternatives + r")(?![\w.\-])"
        self._roots_text = re.compile(pattern)
        self._roots_bytes = re.compile(pattern.encode())
        self.deps = self._ninja_deps()
        self.digests = {}
        self.compilers = {}
        self.batches = {}
        self.names = None

    def _ninja_deps(self):
        """Ninja's record of what each step read: {output: [absolute paths]}, valid ones only."""
        done = subprocess.run(["ninja", "-C", self.build, "-t", "deps"], capture_output=True,
                              text=True)
        deps, current = {}, None
        for line in done.stdout.splitlines():
            if not line.startswith(" "):
                current = None
                if line.endswith("(VALID)"):
                    current = deps.setdefault(line.split(": #deps", 1)[0], [])
            elif current is not None and line.strip():
                current.append(os.path.normpath(os.path.join(self.build, line.strip())))
        return deps

    def normal(self, text):
        """TEXT with the build's and the tree's own paths made the same wherever they lie."""
        return self._roots_text.sub(lambda m: self._marks[m.group(0)], text)

    def digest(self, path):
        """The digest of a file's text; in a file of the build, its paths made the same."""
        if path not in self.digests:
            try:
                with open(path, "rb") as f:
                    data = f.read()
            except OSError:
                data = None
            if data is not None and path.startswith(self.build + os.sep):
                data = self._roots_bytes.sub(lambda m: self._marks_bytes[m.group(0)], data)
            self.digests[path] = ("missing" if data is None
                                  else hashlib.sha256(data).hexdigest())
        return self.digests[path]

    def _tree_names(self):
        """{file name: the tree's files of that name}: the tracked files and the others git
        does not ignore (build folders are ignored), or every file outside .git and build
        folders when the tree is not a git checkout."""
        if self.names is None:
            self.names = {}
            done = subprocess.run(["git", "-C", SOURCE_ROOT, "ls-files", "-co", "--exclude-standard"],
                                  capture_output=True, text=True)
            if done.returncode == 0:
                files = done.stdout.splitlines()
            else:
                files = []
                for folder, subs, names in os.walk(SOURCE_ROOT):
                    subs[:] = sorted(s for s in subs if s != ".git" and not os.path.exists(
                        os.path.join(folder, s, "CMakeCache.txt")))
                    rel = os.path.relpath(folder, SOURCE_ROOT)
                    files += [os.path.normpath(os.path.join(rel, n)) for n in names]
            for path in sorted(files):
                self.names.setdefault(os.path.basename(path), []).append(path)
        return self.names

    def read_by_batch(self, entry):
        """Every file the batch's compile and its precompiled header read, or None when
        ninja has no valid record of them."""
        obj = batch_object(entry)
        if obj not in self.deps:
            return None
        files = set(self.deps[obj])
        pch = batch_pch(entry)
        if pch is not None:
            if pch not in self.deps:
                return None
            files.update(self.deps[pch])
        return files

    def batch(self, entry):
        obj = batch_object(entry)
        if obj not in self.batches:
            files = self.read_by_batch(entry)
            if files is None:
                self.batches[obj] = None
            else:
                lines = []
                names = self._tree_names()
                for path in sorted(files, key=self.normal):
                    lines.append(f"{self.normal(path)} {self.digest(path)}")
                    base = os.path.basename(path)
                    lines.append(f"named {base}: {' '.join(names.get(base, []))}")
                self.batches[obj] = hashlib.sha256("\n".join(lines).encode()).hexdigest()
        return self.batches[obj]

    def compiler(self, program):
        if program not in self.compilers:
            done = subprocess.run([program, "--version"], capture_output=True, text=True)
            self.compilers[program] = done.stdout.splitlines()[0] if done.stdout else program
        return self.compilers[program]

    def key(self, item):
        """The source's key, or None when its batch's reads are not known."""
        source, _, command, entry = item
        batch = self.batch(entry)
        if batch is None:
            return None
        # A test batch's command starts with its launcher (its text is part of the compile),
        # then the compiler it runs.
        parts = []
        program = command[0]
        if program.endswith("/clang-test-cxx"):
            parts.append(self.digest(os.path.realpath(program)))
            program = command[1]
        # The level of debug information changes nothing a check sees: the line tables of
        # CI's product (-g1, .ci/run) take the keys of the full debug information (-g).
        words = ["-g" if word == "-g1" else word for word in command]
        parts += [self.compiler(program), self.normal(" ".join(words)),
                  self.normal(os.path.realpath(source)), batch]
        text = "\n".join(parts)
        return hashlib.sha256(text.encode()).hexdigest()[:32]


def read_known():
    """{source relative to the tree: key} from the file of known keys."""
    known = {}
    if os.path.exists(KNOWN):
        with open(KNOWN) as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    key, source = line.split(None, 1)
                    known[source.strip()] = key
    return known


def write_known(known):
    lines = ["# Batched sources known to compile on their own: the key of the compile that",
             "# passed, then the source. Written by tools/ci/include-check.py BUILD --record.",
             ""]
    lines += [f"{known[s]} {s}" for s in sorted(known)]
    fd, tmp = tempfile.mkstemp(dir=HERE, prefix=".include-check-known.")
    with os.fdopen(fd, "w") as f:
        f.write("\n".join(lines) + "\n")
    os.chmod(tmp, 0o644)
    os.replace(tmp, KNOWN)


def check(item, reads=None):
    """Compiles a source alone; with READS, also collects what it read into READS."""
    source, directory, command, _ = item
    start = time.monotonic()
    depfile = None
    if reads is not None:
        fd, depfile = tempfile.mkstemp(suffix=".d")
        os.close(fd)
        command = command + ["-MD", "-MF", depfile]
    try:
        result = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        if depfile is not None and result.returncode == 0:
            with open(depfile) as f:
                text = f.read().replace("\\\n", " ")
            names = text.split(":", 1)[1].split() if ":" in text else []
            reads.update(os.path.normpath(os.path.join(directory, n)) for n in names)
    finally:
        if depfile is not None:
            os.unlink(depfile)
    return source, result.returncode, result.stdout + result.stderr, time.monotonic() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--shard", default="0/1")
    parser.add_argument("--except-in", metavar="OTHER_BUILD")
    parser.add_argument("-j", "--jobs", type=int, default=1)
    parser.add_argument("--list", action="store_true", help="list the sources, check none")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--all", action="store_true", help="check the known sources too")
    mode.add_argument("--record", action="store_true",
                      help="check every source and write the keys of those that pass")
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
    if not args.record:
        items = items[index::count]
    if args.list:
        for item in items:
            print(item[0])
        return 0
    keys = Keys(args.build)
    known = read_known()

    def relative(item):
        return os.path.relpath(os.path.realpath(item[0]), SOURCE_ROOT)

    todo, skipped = [], 0
    for item in items:
        key = keys.key(item)
        if not args.all and not args.record and key is not None and \
                known.get(relative(item)) == key:
            skipped += 1
        else:
            todo.append((item, key))

    def run(pair):
        item, key = pair
        reads = set() if args.record else None
        return check(item, reads), reads

    failed = 0
    passed = {}
    with ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for (item, key), ((source, status, output, _), reads) in zip(todo, pool.map(run, todo)):
            if status != 0:
                failed += 1
                print(f"FAILED: {source} does not compile on its own:")
                print("\n".join(output.splitlines()[:12]))
                continue
            if not args.record or key is None:
                continue
            batch_reads = keys.read_by_batch(item[3])
            outside = sorted(reads - batch_reads)
            if outside:
                print(f"not recorded: {source} reads alone what its batch does not: "
                      f"{' '.join(outside[:3])}")
                continue
            passed[relative(item)] = key
    if args.record:
        checked = {relative(item) for item in items}
        kept = {s: k for s, k in known.items() if s not in checked}
        kept.update(passed)
        write_known(kept)
        print(f"{len(passed)} keys written to {KNOWN}")
    print(f"{len(todo) - failed} of {len(todo)} batched sources compile on their own"
          + (f"; {skipped} more unchanged since they passed ({os.path.basename(KNOWN)})"
             if skipped else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
