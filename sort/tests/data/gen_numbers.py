#!/usr/bin/env python3
"""Seeded generator of mixed text lines for numeric and text keys in every locale: numbers
with signs, leading zeros, thousands groups (comma, dot, no-break spaces) and decimal points
(dot and comma) between words of both cases, accented letters, CJK, blanks (spaces and
tabs), colons and other punctuation; empty lines, and a few long lines.

usage: gen_numbers.py SEED OUT --lines N [--long-share F]
       gen_numbers.py keep THOUSANDS IN OUT [KEY ARGUMENT ...]
The second form writes the lines of IN that no rule of the sort keeps apart from coreutils
for the key arguments given, under a locale whose thousands separator is THOUSANDS ("none"
where it has none); it prints the count of lines left out under each rule.
"""
import argparse
import random
import re
import sys

LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
ACCENTED = "éèÉåÅßñÑøØłŁžŽčČřŘšŠůÚçüÜœæäöÄÖ"
CJK = "漢字日本語中文한국어かなカナ"
PUNCT = "-.,_;!?/()[]#%&*'\"=@~|<>$"
SEPARATORS = [" ", " ", " ", "  ", "\t", ":", ":", " : "]


def number(rng):
    sign = rng.choice(["", "", "", "", "-", "-", "+", " ", " -", "\t"])
    digits = rng.choice([1, 1, 2, 3, 4, 5, 7, 12])
    # Few distinct values, so that equal numbers of different spellings meet.
    if rng.random() < 0.5:
        integer = str(rng.randint(0, 20))
    else:
        integer = "".join(rng.choice("0123456789") for _ in range(digits))
    if rng.random() < 0.15:
        integer = "0" * rng.randint(1, 3) + integer
    if len(integer) > 3 and rng.random() < 0.4:
        group = rng.choice([",", ".", "\u00a0", "\u202f"])
        head = len(integer) % 3 or 3
        parts = [integer[:head]] + [integer[k : k + 3] for k in range(head, len(integer), 3)]
        integer = group.join(parts)
    text = sign + integer
    r = rng.random()
    if r < 0.5:
        point = rng.choice([".", ",", ".", ","])
        text += point + "".join(rng.choice("0123456789") for _ in range(rng.randint(0, 4)))
    elif r < 0.55:
        text = sign + rng.choice([".", ","]) + str(rng.randint(0, 99))
    elif r < 0.58:
        text = sign
    return text


def word(rng):
    n = rng.randint(1, 9)
    out = []
    for _ in range(n):
        r = rng.random()
        if r < 0.72:
            out.append(rng.choice(LETTERS))
        elif r < 0.85:
            out.append(rng.choice(ACCENTED))
        elif r < 0.9:
            out.append(rng.choice(CJK))
        elif r < 0.96:
            out.append(rng.choice("0123456789"))
        else:
            out.append(rng.choice(PUNCT))
    return "".join(out)


def line(rng, long_share):
    r = rng.random()
    if r < 0.02:
        return ""
    if r < 0.02 + long_share:
        target = rng.randint(500, 4000)
        parts = []
        size = 0
        while size < target:
            piece = word(rng) if rng.random() < 0.8 else number(rng)
            parts.append(piece)
            size += len(piece.encode("utf-8")) + 1
        return " ".join(parts).encode("utf-8")[:target].decode("utf-8", "ignore")
    tokens = []
    for _ in range(rng.randint(1, 6)):
        tokens.append(number(rng) if rng.random() < 0.45 else word(rng))
    text = tokens[0]
    for t in tokens[1:]:
        text += rng.choice(SEPARATORS) + t
    if rng.random() < 0.05:
        text = rng.choice([" ", "\t", "  "]) + text
    if rng.random() < 0.03:
        text += rng.choice([" ", "\t", ":"])
    return text


def generate(args):
    rng = random.Random(args.seed)
    with open(args.out, "wb") as out:
        for _ in range(args.lines):
            out.write((line(rng, args.long_share) + "\n").encode("utf-8"))


# Keys as coreutils reads them: (start field, end field or None, options), 1-based.
def parse_keys(words):
    keys, separator, global_opts = [], None, ""
    k = 0
    while k < len(words):
        w = words[k]
        if w == "-t":
            separator = words[k + 1]
            k += 2
            continue
        if w.startswith("-k"):
            spec = w[2:] or words[k + 1]
            if not w[2:]:
                k += 1
            m = re.fullmatch(r"(\d+)(?:\.(\d+))?([a-z]*)(?:,(\d+)(?:\.(\d+))?([a-z]*))?", spec)
            keys.append(
                {
                    "start": int(m.group(1)),
                    "start_char": int(m.group(2) or 0),
                    "end": int(m.group(4)) if m.group(4) else None,
                    "opts": (m.group(3) or "") + (m.group(6) or ""),
                }
            )
        elif w.startswith("-"):
            global_opts += w[1:]
        k += 1
    for key in keys:
        if not re.search(r"[bdfgimnrhMRV]", key["opts"]):
            key["opts"] += global_opts
    if not keys:
        keys.append({"start": 1, "start_char": 0, "end": None, "opts": global_opts})
    return keys, separator


def fields(text, separator):
    """The fields of TEXT: blank-separated ones keep the blanks before them."""
    if separator is not None:
        return text.split(separator)
    out, at = [], 0
    while at < len(text):
        start = at
        while at < len(text) and text[at] in " \t":
            at += 1
        while at < len(text) and text[at] not in " \t":
            at += 1
        out.append(text[start:at])
    return out or [""]


def extent(text, key, separator):
    parts = fields(text, separator)
    first = key["start"] - 1
    if first >= len(parts):
        return ""
    end = len(parts) if key["end"] is None else key["end"]
    joiner = separator if separator is not None else ""
    field = joiner.join(parts[first:end])
    if "b" in key["opts"]:
        field = field.lstrip(" \t")
    return field[key["start_char"] - 1 if key["start_char"] else 0 :]


def keep(thousands, source_name, out_name, words):
    keys, separator = parse_keys(words)
    rules = {
        "a leading + is skipped in a number": 0,
        "a comma between digits is left out of a number": 0,
        "-i keeps tabs": 0,
    }
    with open(source_name, "rb") as source, open(out_name, "wb") as out:
        for raw in source:
            text = raw[:-1].decode("utf-8")
            broken = None
            for key in keys:
                field = extent(text, key, separator)
                if "n" in key["opts"]:
                    if re.match(r"[ \t]*\+", field):
                        broken = "a leading + is skipped in a number"
                    elif thousands == "none" and re.match(r"[ \t]*-?[0-9]*,", field):
                        broken = "a comma between digits is left out of a number"
                if "i" in key["opts"] and "\t" in field:
                    broken = "-i keeps tabs"
                if broken:
                    break
            if broken:
                rules[broken] += 1
            else:
                out.write(raw)
    for rule, count in rules.items():
        print(f"{count} lines left out: {rule}")


def main():
    if len(sys.argv) >= 5 and sys.argv[1] == "keep":
        return keep(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    parser = argparse.ArgumentParser()
    parser.add_argument("seed", type=int, nargs="?")
    parser.add_argument("out", nargs="?")
    parser.add_argument("--lines", type=int, default=1000)
    parser.add_argument("--long-share", type=float, default=0.003)
    args = parser.parse_args()
    if args.out is None:
        parser.error("SEED and OUT are needed")
    else:
        generate(args)


if __name__ == "__main__":
    sys.exit(main())
