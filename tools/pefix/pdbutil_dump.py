"""Reading `llvm-pdbutil dump -l` output: the dump's sections and its line
blocks, shared by pdb_to_hll.py and pdb_to_cv.py."""

import re
import subprocess
import sys

TITLES = ("Lines", "Symbols", "Public Symbols")


def fail(program, text):
    print("%s: %s" % (program, text), file=sys.stderr)
    sys.exit(1)


def sections(program, pdb, option):
    """`llvm-pdbutil dump -l OPTION PDB` split into {title: [lines]}."""
    for tool in ("llvm-pdbutil-14", "llvm-pdbutil"):
        try:
            dump = subprocess.run([tool, "dump", "-l", option, pdb], check=True,
                                  capture_output=True, text=True).stdout
            break
        except FileNotFoundError:
            continue
        except subprocess.CalledProcessError as error:
            fail(program, "%s cannot read %s: %s" % (tool, pdb, error.stderr.strip()))
    else:
        fail(program, "llvm-pdbutil is missing")
    parts = {title: [] for title in TITLES}
    current = None
    for line in dump.splitlines():
        title = line.strip()
        if title in TITLES:
            current = title
        elif current is not None:
            parts[current].append(line)
    return parts


def line_blocks(lines):
    """Line blocks {file, segment, start, end, rows[(offset, line)]} of the
    Lines section, offsets relative to their section."""
    blocks = []
    current_file = None
    block = None
    for line in lines:
        m = re.match(r"^(\S.*?) \(MD5: [0-9A-F]+\)$", line)
        if m:
            current_file = m.group(1)
            continue
        m = re.match(r"^\s+([0-9A-F]{4}):([0-9A-F]{8})-([0-9A-F]{8}), line/addr entries = \d+",
                     line)
        if m:
            block = {"file": current_file, "segment": int(m.group(1), 16),
                     "start": int(m.group(2), 16), "end": int(m.group(3), 16), "rows": []}
            blocks.append(block)
            continue
        if block is not None:
            for number, offset in re.findall(r"(\d+) ([0-9A-F]{8}) !", line):
                block["rows"].append((int(offset, 16), int(number)))
    return blocks
