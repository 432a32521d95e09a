#!/usr/bin/env python3
"""Summarises one vlqnsort run: its system calls (strace -ff -y output, a file per thread)
and its own trace.

usage: sort_trace_summary.py TRACE INPUT OUTPUT TEMP_DIR STRACE_FILE...

Prints, for the input, the work files and the output, how many reads and writes moved how
many bytes and in what block sizes; the work files made, the calls made once per file
(stat, share locks, folder reads, block claims), and the runs and merges from the trace.
"""
import collections
import re
import statistics
import sys

CALL = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\d+)")
FD_PATH = re.compile(r"^(\d+)<([^>]*)>")
ONCE_PER_FILE = ["newfstatat", "fstat", "statx", "stat", "lstat", "flock", "getdents64",
                 "fallocate", "unlink", "unlinkat", "fcntl"]


def kind_of(path, input_path, output_path, temp_dir):
    if path == input_path:
        return "input"
    if path.startswith(temp_dir.rstrip("/") + "/"):
        return "work files"
    if path == output_path or path.startswith(output_path + ".vlqn"):
        return "output"
    return None


def sizes_line(name, sizes):
    if not sizes:
        return "  %-16s none" % name
    return "  %-16s %7d calls %8.1f MB  block median %8d  max %8d  min %8d" % (
        name, len(sizes), sum(sizes) / 1e6, statistics.median(sizes), max(sizes), min(sizes))


def main():
    trace, input_path, output_path, temp_dir = sys.argv[1:5]
    moved = collections.defaultdict(list)
    counts = collections.Counter()
    created = 0
    lines = (line for name in sys.argv[5:] for line in open(name, errors="replace"))
    for line in lines:
        m = CALL.match(line.strip())
        if not m:
            continue
        name, args, result = m.group(1), m.group(2), int(m.group(3))
        counts[name] += 1
        if name == "openat" and "O_CREAT" in args and temp_dir in args and result >= 0:
            created += 1
        if name in ("read", "write") and result > 0:
            fd = FD_PATH.match(args)
            kind = kind_of(fd.group(2), input_path, output_path, temp_dir) if fd else None
            if kind:
                moved[(kind, name)].append(result)
    print("Transfers (bytes per call):")
    for kind, name in (("input", "read"), ("work files", "write"), ("work files", "read"),
                       ("output", "write")):
        print(sizes_line("%s %s" % (kind, name), moved[(kind, name)]))
    print("Work files created: %d" % created)
    print("Other calls: " + ", ".join("%s %d" % (n, counts[n]) for n in ONCE_PER_FILE
                                       if counts[n]))
    text = open(trace, errors="replace").read()
    runs = text.count("---( WriteSortedRun")
    merges = text.count("---( SingleMerge")
    # Every intermediate merge takes original runs only (the smallest), so the data pass
    # through the work files once more at most.
    passes = 0 if merges == 0 else (2 if merges > 1 else 1)
    allowed = 1
    while 256 ** allowed < runs:
        allowed += 1
    print("Runs written: %d; merges: %d (%d intermediate, then the final one); passes over "
          "the data: %d; ceil(log256 %d) = %d" % (runs, merges, max(merges - 1, 0), passes,
                                                   runs, allowed))

if __name__ == "__main__":
    main()
