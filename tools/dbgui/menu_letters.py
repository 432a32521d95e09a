#!/usr/bin/python3
"""Checks that the items of each menu of resource scripts have letters of their own.

Every MENU of each script given, and every pull-down in it, is read: an item's letter is
the character after its single '&' (the text before a tab, "&&" being a plain '&'); two
items of one menu with the same letter (in either case) make Alt and that letter choose
only the first. Exit status 0 when no menu has such a pair, 1 (with each pair) otherwise.

menu_letters.py SCRIPT.rc...
"""

import collections
import re
import sys


def letter(text):
    label = text.split("\\t")[0]
    at = 0
    while True:
        at = label.find("&", at)
        if at < 0 or at + 1 >= len(label):
            return None
        if label[at + 1] != "&":
            return label[at + 1].lower()
        at += 2


def menus(path):
    """Each menu and pull-down: (name, [item texts])."""
    found, stack = [], []
    with open(path, encoding="utf-8", errors="replace") as script:
        for line in script:
            text = line.strip()
            if not stack:
                if re.match(r"^\w+\s+MENU\b", text):
                    stack.append((text.split()[0] + " MENU", []))
                continue
            popup = re.match(r'POPUP\s+"([^"]*)"', text)
            item = re.match(r'MENUITEM\s+"([^"]*)"', text)
            if popup:
                stack[-1][1].append(popup.group(1))
                stack.append((popup.group(1), []))
            elif item:
                stack[-1][1].append(item.group(1))
            elif text == "END":
                found.append(stack.pop())
    return found


def main(paths):
    clashes = 0
    for path in paths:
        for name, items in menus(path):
            seen = collections.defaultdict(list)
            for item in items:
                key = letter(item)
                if key is not None:
                    seen[key].append(item)
            for key, shared in seen.items():
                if len(shared) > 1:
                    clashes += 1
                    print("%s: %s: '%s' is the letter of %s" % (path, name, key, ", ".join(shared)))
    return 1 if clashes else 0


if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        sys.exit(0 if len(sys.argv) > 1 else 2)
    sys.exit(main(sys.argv[1:]))
