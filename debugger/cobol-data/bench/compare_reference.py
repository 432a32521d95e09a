#!/usr/bin/python3
"""Sets the library's calls per second against GnuCOBOL loops doing the same work:
IF A = B for the comparisons, MOVE A TO B for the assignments and MOVE P TO E
(E a numeric edited item) for the display format.

usage: compare_reference.py BUILD_DIR [WORK_DIR]
"""
import json
import os
import subprocess
import sys
import tempfile
import time

LOOPS = 10_000_000

# name: (A, B, statement, compiler options)
PAIRS = {
    "PackedAgainstSigned": ("PIC S9(18) COMP-5 VALUE 123", "PIC S9(16)V9(2) COMP-3 VALUE 1.23",
                            "IF A = B ADD 1 TO HITS END-IF", []),
    "ZonedAgainstZoned": ("PIC S9(18) VALUE 123", "PIC S9(16)V9(2) VALUE 123.00",
                          "IF A = B ADD 1 TO HITS END-IF", []),
    "TextAgainstText": ("PIC X(100) VALUE ALL \"A\"", "PIC X(100) VALUE ALL \"A\"",
                        "IF A = B ADD 1 TO HITS END-IF", []),
    "HostZonedAgainstSigned": ("PIC S9(18) COMP-5 VALUE 123", "PIC S9(16)V9(2) VALUE 123.00",
                               "IF A = B ADD 1 TO HITS END-IF", ["-fsign=EBCDIC"]),
    "HostBinaryAgainstZoned": ("PIC S9(18) COMP-5 VALUE 123",
                               "PIC S9(16)V9(2) BINARY VALUE 123.00",
                               "IF A = B ADD 1 TO HITS END-IF", []),
    "SignedIntoHostZoned": ("PIC S9(18) COMP-5 VALUE -1234567", "PIC S9(16)V9(2)",
                            "MOVE A TO B", ["-fsign=EBCDIC"]),
    "SignedIntoPacked": ("PIC S9(18) COMP-5 VALUE -1234567", "PIC S9(16)V9(2) COMP-3",
                         "MOVE A TO B", []),
    "PackedDisplay": ("PIC S9(18) COMP-3 VALUE -12345678", "PIC -9(18)", "MOVE A TO B", []),
}


def cobol_source(first, second, statement):
    return f"""       >>SOURCE FORMAT IS FREE
IDENTIFICATION DIVISION.
PROGRAM-ID. LOOP.
DATA DIVISION.
WORKING-STORAGE SECTION.
01 A {first}.
01 B {second}.
01 I PIC 9(9) COMP-5.
01 HITS PIC 9(9) COMP-5 VALUE 0.
PROCEDURE DIVISION.
PERFORM VARYING I FROM 1 BY 1 UNTIL I > {LOOPS}
  {statement}
END-PERFORM
DISPLAY HITS
STOP RUN.
"""


def cobol_rate(work, name, first, second, statement, options):
    src = os.path.join(work, f"{name}.cob")
    exe = os.path.join(work, name)
    with open(src, "w") as f:
        f.write(cobol_source(first, second, statement))
    subprocess.run(["cobc", "-x", "-O2", *options, "-o", exe, src], check=True)
    start = time.perf_counter()
    subprocess.run([exe], check=True, stdout=subprocess.DEVNULL)
    return LOOPS / (time.perf_counter() - start)


def library_rates(build):
    bench = os.path.join(build, "bench", "cobol_data_bench")
    out = subprocess.run([bench, "--benchmark_format=json"], check=True, capture_output=True,
                         text=True).stdout
    return {b["name"]: b["items_per_second"] for b in json.loads(out)["benchmarks"]}


def main():
    build = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp()
    rates = library_rates(build)
    print(f"{'case':24} {'library/s':>14} {'GnuCOBOL/s':>14} {'ratio':>7}")
    for name, (first, second, statement, options) in PAIRS.items():
        reference = cobol_rate(work, name, first, second, statement, options)
        ours = rates[name]
        print(f"{name:24} {ours:14.0f} {reference:14.0f} {ours / reference:7.2f}")


if __name__ == "__main__":
    main()
