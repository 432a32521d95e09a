#!/usr/bin/python3
"""Sets the evaluator's condition tests per second against a GnuCOBOL loop of
IF AMT OF REC > 100 on the same packed item, and its formatted elements per
second against DISPLAY of the same item into a numeric edited one.

usage: eval_reference.py BUILD_DIR [WORK_DIR]
"""
import json
import os
import subprocess
import sys
import tempfile
import time

LOOPS = 10_000_000

SOURCE = """       >>SOURCE FORMAT IS FREE
IDENTIFICATION DIVISION.
PROGRAM-ID. LOOP.
DATA DIVISION.
WORKING-STORAGE SECTION.
01 REC.
  05 AMT PIC S9(3)V99 COMP-3 VALUE 123.45.
01 EDITED PIC -9(3).99.
01 I PIC 9(9) COMP-5.
01 HITS PIC 9(9) COMP-5 VALUE 0.
PROCEDURE DIVISION.
PERFORM VARYING I FROM 1 BY 1 UNTIL I > {loops}
  {statement}
END-PERFORM
DISPLAY HITS
STOP RUN.
"""

CASES = {
    "TestPackedCondition": "IF AMT OF REC > 100 ADD 1 TO HITS END-IF",
    "FormatTable": "MOVE AMT TO EDITED",
}


def cobol_rate(work, name, statement):
    src = os.path.join(work, f"{name}.cob")
    exe = os.path.join(work, name)
    with open(src, "w") as f:
        f.write(SOURCE.format(loops=LOOPS, statement=statement))
    subprocess.run(["cobc", "-x", "-O2", "-o", exe, src], check=True)
    start = time.perf_counter()
    subprocess.run([exe], check=True, stdout=subprocess.DEVNULL)
    return LOOPS / (time.perf_counter() - start)


def evaluator_rates(build):
    bench = os.path.join(build, "bench", "evalcobol_bench")
    out = subprocess.run([bench, "--benchmark_format=json"], check=True, capture_output=True,
                         text=True).stdout
    return {b["name"]: b["items_per_second"] for b in json.loads(out)["benchmarks"]}


def main():
    build = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp()
    rates = evaluator_rates(build)
    print(f"{'case':22} {'evaluator/s':>14} {'GnuCOBOL/s':>14} {'ratio':>8}")
    for name, statement in CASES.items():
        reference = cobol_rate(work, name, statement)
        ours = rates[name]
        print(f"{name:22} {ours:14.0f} {reference:14.0f} {ours / reference:8.4f}")


if __name__ == "__main__":
    main()
