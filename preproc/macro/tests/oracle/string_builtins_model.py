#!/usr/bin/python3
"""Seeded cases of the open-code SUBSTR, INDEX, VERIFY and REPEAT built-ins and their results.

Each line: expression<TAB>result text<TAB>messages (comma separated), under FIXED(BIN) so
that FIXED results are their bare digits.
"""
import seeded_cases

ALPHABET = "AB C"


def text(rng):
    return "".join(rng.choice(ALPHABET) for _ in range(rng.randint(0, 8)))


def substr(s, i, j):
    if j is None:
        j = len(s) - i + 1
    if j == 0:
        return "", []
    if i <= 0:
        return "", [8634]
    if i > len(s):
        return "", [8635]
    if j < 0:
        return "", [8636]
    if i + j - 1 > len(s):
        return "", [8638]
    return s[i - 1:i - 1 + j], []


def index(s, t, i):
    if i < 1 or i > len(s) + 1:
        return "0", [8302]
    return str(s.find(t, i - 1) + 1), []


def verify(s, t, i):
    if i < 1 or i > len(s) + 1:
        return "0", [8302]
    for k in range(i - 1, len(s)):
        if s[k] not in t:
            return str(k + 1), []
    return "0", []


def repeat(s, n):
    if n < 0:
        return s, [8301]
    return s * (n + 1), []


def case(rng):
    s, t = text(rng), text(rng)
    i, j = rng.randint(-1, len(s) + 2), rng.randint(-1, len(s) + 2)
    third = rng.random() < 0.7
    q = lambda x: "'" + x + "'"
    function = rng.choice(["SUBSTR", "INDEX", "VERIFY", "REPEAT"])
    if function == "SUBSTR":
        expression = f"SUBSTR({q(s)}, {i}, {j})" if third else f"SUBSTR({q(s)}, {i})"
        result = substr(s, i, j if third else None)
    elif function == "INDEX":
        expression = f"INDEX({q(s)}, {q(t)}, {i})" if third else f"INDEX({q(s)}, {q(t)})"
        result = index(s, t, i if third else 1)
    elif function == "VERIFY":
        expression = f"VERIFY({q(s)}, {q(t)}, {i})" if third else f"VERIFY({q(s)}, {q(t)})"
        result = verify(s, t, i if third else 1)
    else:
        n = rng.randint(-1, 3)
        expression = f"REPEAT({q(s)}, {n})" if third else f"REPEAT({q(s)})"
        result = repeat(s, n if third else 0)
    return [expression, result[0], ",".join(map(str, result[1]))]


if __name__ == "__main__":
    seeded_cases.run(__doc__, case)
