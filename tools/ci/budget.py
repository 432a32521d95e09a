#!/usr/bin/env python3
"""Prints the time a build and test run took, phase by phase.

usage: budget.py BUILD_DIR

Reads BUILD_DIR/budget.txt (one line per phase of build.sh: name, wall seconds,
CPU seconds) and BUILD_DIR/.ninja_log, whose step times split the build into
the product's and the tests' compiling and linking. The two-core estimate is
the CPU time of every phase divided by two; past 60 minutes a warning line is
printed. See tools/ci-budget.md.
"""
import os
import re
import sys

LIMIT_MINUTES = 60


def read_phases(path):
    phases = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3:
                phases.append((parts[0], float(parts[1]), float(parts[2])))
    return phases


def read_test_targets(build):
    path = os.path.join(build, "orx_test_targets.txt")
    if not os.path.exists(path):
        return set()
    with open(path) as f:
        return {line.strip() for line in f if line.strip()}


def step_kind(output, test_targets):
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    if m:
        if not output.endswith((".o", ".gch")):
            return "other"
        return "test compile" if m.group(1) in test_targets else "product compile"
    name = os.path.basename(output)
    stem = re.sub(r"\.(so|a)$", "", name)
    if stem.startswith("lib") and name.endswith(".a"):
        stem = stem[3:]
    if output.startswith("tests/") or stem in test_targets:
        return "test link"
    if name.endswith((".so", ".a")) or output.startswith("bin/") and "." not in name:
        return "product link"
    return "other"


def ninja_split(build, test_targets):
    """Seconds of ninja's steps by kind (the last run of each step)."""
    path = os.path.join(build, ".ninja_log")
    if not os.path.exists(path):
        return {}
    steps = {}
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 5:
                continue
            start, end, _, output, command_hash = parts
            steps[output] = (int(start), int(end), command_hash)
    seen = set()
    split = {}
    for output, (start, end, command_hash) in steps.items():
        # one command with several outputs is one step
        if (start, end, command_hash) in seen:
            continue
        seen.add((start, end, command_hash))
        kind = step_kind(output, test_targets)
        split[kind] = split.get(kind, 0.0) + (end - start) / 1000.0
    return split


def minutes(seconds):
    return "%6.1f min" % (seconds / 60.0)


def main():
    if len(sys.argv) != 2:
        print("usage: budget.py BUILD_DIR", file=sys.stderr)
        return 2
    build = sys.argv[1]
    path = os.path.join(build, "budget.txt")
    if not os.path.exists(path):
        print("budget: %s does not exist" % path, file=sys.stderr)
        return 1
    phases = read_phases(path)
    print("== Build and test budget (cores: %d)" % len(os.sched_getaffinity(0)))
    print("%-18s %12s %12s" % ("phase", "wall", "CPU"))
    for name, wall, cpu in phases:
        print("%-18s %12s %12s" % (name, minutes(wall), minutes(cpu)))
    split = ninja_split(build, read_test_targets(build))
    build_cpu = sum(cpu for name, _, cpu in phases if name == "build")
    total_steps = sum(split.values())
    if split and total_steps > 0:
        print("build steps, as a share of the build's CPU time:")
        for kind in ("product compile", "product link", "test compile", "test link", "other"):
            if kind in split:
                share = split[kind] / total_steps
                print("  %-16s %12s  (%4.1f%%)" % (kind, minutes(build_cpu * share), 100 * share))
    total_cpu = sum(cpu for _, _, cpu in phases)
    total_wall = sum(wall for _, wall, _ in phases)
    estimate = total_cpu / 2.0
    print("%-18s %12s %12s" % ("total", minutes(total_wall), minutes(total_cpu)))
    print("two-core estimate (CPU / 2): %s" % minutes(estimate).strip())
    if estimate > LIMIT_MINUTES * 60:
        print("warning: the two-core estimate passes %d minutes" % LIMIT_MINUTES)
    return 0


if __name__ == "__main__":
    sys.exit(main())
