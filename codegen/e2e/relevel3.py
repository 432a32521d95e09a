#!/usr/bin/python3
"""Writes every corpus's unit with its options line at level 3 and without
the bit that turns scheduling off, as OUT_DIR/NAME.wca, and the C twin of a
driver that takes one as OUT_DIR/NAME.twin.h. With processor bytes given,
the corpora take them in turn (a corpus that names its processor keeps it).
With --part K/N, only the corpora whose place in the sorted list is K modulo N.
  relevel3.py [--part K/N] E2E_DIR OUT_DIR [PROCESSOR_BYTE...]"""
import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def relevel(text, proc=None):
    text = text.split("\n")
    for n, line in enumerate(text):
        if line.startswith("options"):
            line = re.sub(r"level=\d", "level=3", line)
            if proc is not None and not re.search(r"\bproc=", line):
                line += " proc=" + proc
            bits = re.search(r"bits=(\S+)", line)
            if bits:
                line = line.replace(bits.group(0), "bits=%#x" % (int(bits.group(1), 0) & ~0x40000))
            else:
                line += " bits=0"
            text[n] = line
            break
    return "\n".join(text)


def generate(script, *args):
    return subprocess.run(["/usr/bin/python3", "-S", script, *args], check=True,
                          capture_output=True, text=True).stdout


def one(here, out, name, proc):
    corpus = os.path.join(here, "corpus", name)
    if os.path.exists(corpus + ".target"):
        shutil.copy(corpus + ".target", os.path.join(out, name + ".target"))
    if os.path.exists(corpus + ".py"):
        text = generate(corpus + ".py")
        with open(os.path.join(here, "drivers", name + ".c"), encoding="latin-1") as f:
            if '"twin.h"' in f.read():
                with open(os.path.join(out, name + ".twin.h"), "w") as t:
                    t.write(generate(corpus + ".py", "--twin"))
        with open(os.path.join(out, name + ".wca"), "w") as u:
            u.write(relevel(text, proc))
    else:
        with open(corpus + ".wca", encoding="utf-8", errors="surrogateescape") as f:
            text = f.read()
        with open(os.path.join(out, name + ".wca"), "w", encoding="utf-8",
                  errors="surrogateescape") as u:
            u.write(relevel(text, proc))


def main():
    args = sys.argv[1:]
    part, parts = 0, 1
    if args[:1] == ["--part"]:
        part, parts = (int(n) for n in args[1].split("/"))
        args = args[2:]
    here, out = args[:2]
    processors = args[2:]
    names = sorted(f[:-2] for f in os.listdir(os.path.join(here, "drivers")) if f.endswith(".c"))
    jobs = [(name, processors[turn % len(processors)] if processors else None)
            for turn, name in enumerate(names) if turn % parts == part]
    with ThreadPoolExecutor(2) as pool:
        for f in [pool.submit(one, here, out, name, proc) for name, proc in jobs]:
            f.result()


if __name__ == "__main__":
    main()
