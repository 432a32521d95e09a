#!/usr/bin/env python3
"""Prints what each failed test of a build folder printed, from ctest's log, from its first
failure on.

  failed-output.py BUILD_DIR [LINES]

CI's own output is long and kept by its end; this puts each failure's cause there.
"""
import re
import sys
from pathlib import Path


def failures(log):
    name, output, inside = None, [], False
    status = re.compile(r"^\d+/\d+ Test: (.*)$")
    for line in log.splitlines():
        if m := status.match(line):
            name, output, inside = m.group(1), [], False
        elif line == "Output:":
            inside = True
        elif line == "<end of output>":
            inside = False
        elif line.startswith("Test Failed") and name:
            yield name, output
            name = None
        elif inside and not line.startswith("-" * 50):
            output.append(line)


# A test's own report of a failure (gtest's), not a test that has the word in its name.
failure = re.compile(r": Failure$|^\[  FAILED  \]|^FAILED:")


def main():
    if len(sys.argv) < 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(sys.argv) >= 2 else 2
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    folder = Path(sys.argv[1]) / "Testing" / "Temporary"
    for log in (folder / "LastTest.log", folder / "LastTest.log.tmp"):
        if log.exists():
            break
    else:
        return 0
    for name, output in failures(log.read_text(errors="replace")):
        first = next((i for i, l in enumerate(output) if failure.search(l)), None)
        shown = output[first:first + lines] if first is not None else output[-lines:]
        print(f"== failed in {sys.argv[1]}: {name}")
        print("\n".join(shown))
    return 0


if __name__ == "__main__":
    sys.exit(main())
