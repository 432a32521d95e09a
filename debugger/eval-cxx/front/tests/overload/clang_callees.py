"""Prints, for each call line of an overloads file, the candidate clang chose.

Usage: clang_callees.py SOURCE. Each output line is "CASE TAG", where TAG is the chosen
declaration's tag, "builtin" for a built-in operator, "ambiguous" or "none".
"""
import bisect
import json
import re
import subprocess
import sys

source = sys.argv[1]
text = open(source, encoding="utf-8").read()
starts = [0] + [m.end() for m in re.finditer("\n", text)]


def line_of(offset):
    return bisect.bisect_right(starts, offset)


tags, cases = {}, {}
for number, line in enumerate(text.split("\n"), 1):
    m = re.search(r"// @(\S+)", line)
    if m:
        tags[number] = m.group(1)
    m = re.search(r"// #(\S+)", line)
    if m:
        cases[number] = m.group(1)

run = subprocess.run(["clang", "-std=c++98", "-m32", "-fsyntax-only", "-Xclang",
                      "-ast-dump=json", source], capture_output=True, text=True)
result = {}
for m in re.finditer(r":(\d+):\d+: error: (.*)", run.stderr):
    line = int(m.group(1))
    if line in cases:
        result[cases[line]] = "ambiguous" if "ambiguous" in m.group(2) else "none"

decl_lines, calls, builtins = {}, [], []


def callee(node):
    if node.get("kind") == "DeclRefExpr":
        return node.get("referencedDecl", {}).get("id")
    if node.get("kind") == "MemberExpr":
        return node.get("referencedMemberDecl")
    for child in node.get("inner", []):
        found = callee(child)
        if found:
            return found
    return None


def walk(node):
    kind = node.get("kind")
    if kind in ("FunctionDecl", "CXXMethodDecl") and "offset" in node.get("loc", {}):
        decl_lines[node["id"]] = line_of(node["loc"]["offset"])
    begin = node.get("range", {}).get("begin", {}).get("offset")
    if kind in ("CallExpr", "CXXMemberCallExpr", "CXXOperatorCallExpr") and begin is not None:
        calls.append((line_of(begin), callee(node["inner"][0]) if node.get("inner") else None))
    if kind == "BinaryOperator" and begin is not None:
        builtins.append(line_of(begin))
    for child in node.get("inner", []):
        walk(child)


walk(json.loads(run.stdout))
for line, decl in calls:
    if line in cases and cases[line] not in result and decl in decl_lines:
        result[cases[line]] = tags.get(decl_lines[decl], "untagged")
for line in builtins:
    if line in cases and cases[line] not in result:
        result[cases[line]] = "builtin"
for name in sorted(result):
    print(name, result[name])
