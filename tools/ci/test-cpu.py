#!/usr/bin/env python3
"""Runs a build folder's tests and records each test's CPU time.

usage: test-cpu.py BUILD_DIR [-j JOBS] [-R REGEX] [-L LABEL] [-o FILE] [--top N]

CTest records each test's wall time only; many tests wait on programs they
start (qemu-i386, gcc, python), so the CPU they cost is not their wall time.
This runs the tests CTest lists (ctest --show-only=json-v1, with -R and -L as
for ctest), each as CTest would (its command, folder and environment), JOBS at
a time, and writes one line per test to FILE (default BUILD_DIR/test-cpu.txt):
wall seconds, CPU seconds (user + system of the test and every process it
waited for), exit status, name. Then it prints the totals, the CPU by test
program, the tests of most CPU and the tests that wait most (wall time far above
CPU time: on two cores such a test keeps a core idle unless CTest runs more
tests than cores). See tools/ci-budget.md.
"""
import argparse
import collections
import json
import os
import subprocess
import sys
import threading
import time


def list_tests(build, regex, label):
    cmd = ["ctest", "--test-dir", build, "--show-only=json-v1"]
    if regex:
        cmd += ["-R", regex]
    if label:
        cmd += ["-L", label]
    data = json.loads(subprocess.run(cmd, check=True, capture_output=True, text=True).stdout)
    tests = []
    for t in data["tests"]:
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        if props.get("DISABLED"):
            continue
        env = dict(os.environ)
        for entry in props.get("ENVIRONMENT", []):
            key, _, value = entry.partition("=")
            env[key] = value
        tests.append((t["name"], t["command"], props.get("WORKING_DIRECTORY", build), env,
                      float(props.get("TIMEOUT", 600))))
    return tests


def run_one(test):
    name, command, cwd, env, timeout = test
    t0 = time.monotonic()
    proc = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    killer = threading.Timer(timeout, lambda: os.killpg(proc.pid, 9))
    killer.start()
    _, status, usage = os.wait4(proc.pid, 0)
    killer.cancel()
    proc.returncode = os.waitstatus_to_exitcode(status)
    return name, time.monotonic() - t0, usage.ru_utime + usage.ru_stime, proc.returncode


def program_of(test):
    """The test program, or for a script the test's name up to its first dot."""
    exe = os.path.basename(test[1][0])
    if exe in ("bash", "sh", "python3", "cmake") or exe.endswith((".sh", ".py")):
        return test[0].split(".")[0]
    return exe


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("build")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count())
    ap.add_argument("-R", "--regex")
    ap.add_argument("-L", "--label")
    ap.add_argument("-o", "--output")
    ap.add_argument("--top", type=int, default=40)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    out = args.output or os.path.join(build, "test-cpu.txt")
    tests = list_tests(build, args.regex, args.label)
    # The longest first, as CTest orders them from its cost data.
    costs = {}
    cost_file = os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")
    if os.path.exists(cost_file):
        with open(cost_file) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 3:
                    costs[parts[0]] = float(parts[2])
    tests.sort(key=lambda t: -costs.get(t[0], 0.0))
    results = []
    lock = threading.Lock()
    pending = list(reversed(tests))

    def worker():
        while True:
            with lock:
                if not pending:
                    return
                test = pending.pop()
            r = run_one(test)
            with lock:
                results.append(r)

    t0 = time.monotonic()
    threads = [threading.Thread(target=worker) for _ in range(args.jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    wall = time.monotonic() - t0
    results.sort(key=lambda r: -r[2])
    with open(out, "w") as f:
        for name, w, cpu, rc in results:
            f.write(f"{w:.3f} {cpu:.3f} {rc} {name}\n")
    total = sum(r[2] for r in results)
    failed = [r[0] for r in results if r[3] != 0]
    print(f"{len(results)} tests, {wall / 60:.1f} min wall, {total / 60:.1f} CPU-min, "
          f"{len(failed)} failed")
    for name in failed[:20]:
        print(f"  failed: {name}")
    programs = {t[0]: program_of(t) for t in tests}
    by_program = collections.defaultdict(lambda: [0, 0.0])
    for name, _, cpu, _ in results:
        entry = by_program[programs[name]]
        entry[0] += 1
        entry[1] += cpu
    print("CPU-s by test program (tests):")
    for prog, (n, cpu) in sorted(by_program.items(), key=lambda kv: -kv[1][1])[:args.top]:
        print(f"  {cpu:8.1f} {prog} ({n})")
    print("tests of most CPU (CPU-s, wall s):")
    for name, w, cpu, _ in results[:args.top]:
        print(f"  {cpu:8.1f} {w:7.1f} {name}")
    waiting = sorted(results, key=lambda r: r[2] - r[1])
    print("tests that wait most (idle s, wall s, CPU-s):")
    for name, w, cpu, _ in waiting[:args.top]:
        if w - cpu < 1:
            break
        print(f"  {w - cpu:8.1f} {w:7.1f} {cpu:7.1f} {name}")
    print(f"written to {out}")


if __name__ == "__main__":
    sys.exit(main())
