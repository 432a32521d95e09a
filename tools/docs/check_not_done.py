#!/usr/bin/env python3
"""Checks the README's list of what the system does not do against not_done.txt.

Every line of not_done.txt (but comments) is "AREA | WORDS": a thing the system does not do,
and the words the README's section "What it does not do" says it in. The check fails when
the section lacks the words of a line, when a bullet of the section is covered by no line
(the list and the README say the same things), or when a bullet says what the system does
instead of what it does not do (it holds no negative word).
usage: check_not_done.py README not_done.txt
"""
import re
import sys

NEGATIVE = re.compile(r"\b(not|no|none|nothing|cannot|never|only|without)\b|n't\b", re.I)


def section(text, title):
    match = re.search(r"^## " + re.escape(title) + r"\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    return match.group(1) if match else None


def bullets(body):
    items, current = [], None
    for line in body.splitlines():
        if line.startswith("- "):
            current = [line[2:]]
            items.append(current)
        elif current is not None and line.startswith("  "):
            current.append(line.strip())
        elif line.strip():
            current = None
    return [" ".join(" ".join(item).split()) for item in items]


def entries(text):
    out = []
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        area, sep, words = line.partition("|")
        if not sep or not area.strip() or not words.strip():
            raise SystemExit(f"not_done.txt:{number}: expected AREA | WORDS")
        out.append((number, area.strip(), " ".join(words.split())))
    return out


def main(argv):
    if len(argv) != 3 or argv[1] in ("-h", "--help"):
        print(__doc__.strip().splitlines()[-1])
        return 0 if len(argv) == 2 else 2
    readme = open(argv[1], encoding="utf-8").read()
    body = section(readme, "What it does not do")
    if body is None:
        print(f"{argv[1]}: no section \"What it does not do\"")
        return 1
    items = bullets(body)
    listed = entries(open(argv[2], encoding="utf-8").read())
    faults = []
    for item in items:
        if not NEGATIVE.search(item):
            faults.append(f"a bullet says what the system does: {item[:100]}")
    covered = [False] * len(items)
    for number, area, words in listed:
        found = [i for i, item in enumerate(items) if words in item]
        if not found:
            faults.append(f"not_done.txt:{number} ({area}): the README does not say \"{words}\"")
        for i in found:
            covered[i] = True
    for item, hit in zip(items, covered):
        if not hit:
            faults.append(f"a bullet no line of not_done.txt names: {item[:100]}")
    for fault in faults:
        print(fault)
    print(f"{len(items)} bullets, {len(listed)} things not done, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
