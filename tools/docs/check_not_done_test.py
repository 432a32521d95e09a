#!/usr/bin/env python3
"""Cases of check_not_done.py: what it accepts and what it refuses."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_not_done.py")

README = """# Title

## What it does not do

- It does not fly: no wings.
- Files are kept only
  as text.

## Next
"""

CASES = [
    # (readme, list, exit status, words the output must hold)
    (README, "air | does not fly\nfiles | kept only as text\n", 0, "0 faults"),
    (README, "air | does not fly\n", 1, "a bullet no line of not_done.txt names: Files"),
    (README, "air | does not fly\nfiles | kept only as text\nsea | does not swim\n", 1,
     "not_done.txt:3 (sea): the README does not say \"does not swim\""),
    (README.replace("Files are kept only", "Files are kept"), "air | does not fly\n"
     "files | kept as text\n", 1, "a bullet says what the system does: Files are kept"),
    (README.replace("What it does not do", "Limits"), "air | does not fly\n", 1,
     "no section \"What it does not do\""),
    (README, "air does not fly\n", 1, "expected AREA | WORDS"),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for number, (readme, listed, status, words) in enumerate(CASES, 1):
            readme_path = os.path.join(folder, f"README{number}.md")
            list_path = os.path.join(folder, f"list{number}.txt")
            with open(readme_path, "w", encoding="utf-8") as out:
                out.write(readme)
            with open(list_path, "w", encoding="utf-8") as out:
                out.write(listed)
            run = subprocess.run([sys.executable, CHECK, readme_path, list_path],
                                 capture_output=True, text=True)
            output = run.stdout + run.stderr
            if run.returncode != status or words not in output:
                failures += 1
                print(f"case {number}: exit {run.returncode} (expected {status}), output:\n{output}")
    print(f"{len(CASES)} cases, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
