#!/usr/bin/env python3
"""Lists the tests a CTest run skipped, each with the reason its output gives.

usage: skipped.py JUNIT_FILE

JUNIT_FILE is what `ctest --output-junit` wrote. CTest's own summary names the skipped
tests ("did not run") but not why; this prints one line a test: its name and the line of
its output that says why (GoogleTest's message after "Skipped", else the first line).
"""
import sys
import xml.etree.ElementTree as ElementTree


def reason(output):
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    for i, line in enumerate(lines):
        # GoogleTest: "FILE:LINE: Skipped", then the message streamed into GTEST_SKIP().
        if line.endswith(": Skipped") and i + 1 < len(lines) and not lines[i + 1].startswith("["):
            return lines[i + 1]
    for line in lines:
        if not line.startswith(("Note: Google Test filter", "[")):
            return line
    return "(no reason given)"


def main():
    if len(sys.argv) != 2:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    try:
        cases = ElementTree.parse(sys.argv[1]).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        print(f"skipped.py: {error}", file=sys.stderr)
        return 1
    skipped = [(c.get("name"), reason(c.findtext("system-out") or ""))
               for c in cases if c.find("skipped") is not None]
    if skipped:
        print(f"Skipped tests ({len(skipped)}):")
    for name, why in skipped:
        print(f"  {name}: {why}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
