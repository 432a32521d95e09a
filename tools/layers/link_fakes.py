#!/usr/bin/env python3
"""Product functions a test program defines again, checked against an allowance list.

  link_fakes.py [--program NAME] [--allow FILE] [--list] --tests PATH... --product PATH...

A test program that defines a function a product archive it links defines too gets its own
definition: the linker takes an archive member only for a symbol still undefined. This lists
every external symbol of code, data, bss or read-only data defined both in one of the test's
PATHs (its own objects, or an archive of its test support) and in one of the product's PATHs
(archives or objects). Weak definitions (inline functions, template instances, vtables and
typeinfo emitted in every object: nm's W, V, u, i) and common symbols are everyone's and are
not counted.

  --program NAME   the test program the objects are of (for the allowance and the report)
  --allow FILE     allowed symbols, one a line: "SYMBOL" for every program, or
                   "PROGRAM: SYMBOL" for one; demangled or mangled; a comment starts
                   with # at the start of a line or after a blank
  --list           print every duplicate as an allowance line ("PROGRAM: SYMBOL") and pass
  --tests PATH...  the test program's objects; an argument may hold several, split by ";"
  --product PATH...  the product archives and objects it links, likewise

Exit status: 0 when every duplicate is allowed, 1 when one is not (each printed, demangled,
with the object of each side), 2 on a usage or tool error. An allowed symbol no longer defined
twice is printed as a note; it does not fail the check.
"""
import argparse
import os
import re
import subprocess
import sys

# Strong definitions: text, data, bss, read-only data and their small-data forms.
STRONG = set("TDBRGS")
# Symbols the sanitizers add beside every global they watch.
ADDED = ("__odr_asan", "__asan_", "__ubsan_")
ALLOWANCE = re.compile(r"^([A-Za-z0-9_.+-]+):\s+(\S.*)$")


def fail(message):
    print(f"link_fakes: {message}", file=sys.stderr)
    sys.exit(2)


def paths_of(arguments):
    found = []
    for argument in arguments:
        found.extend(p for p in argument.split(";") if p)
    return found


def definitions(paths):
    """{mangled name: [where]} of the strong external definitions in PATHS."""
    defined = {}
    if not paths:
        return defined
    for path in paths:
        if not os.path.exists(path):
            fail(f"no such file: {path}")
    run = subprocess.run(["nm", "-A", "-P", "--defined-only", "--extern-only", *paths],
                         capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"nm failed:\n{run.stderr}")
    for line in run.stdout.splitlines():
        where, _, rest = line.rpartition(": ")
        fields = rest.split()
        if not where or len(fields) < 2:
            continue
        name, kind = fields[0], fields[1]
        if kind not in STRONG or name.startswith(ADDED):
            continue
        defined.setdefault(name, []).append(where)
    return defined


def demangled(names):
    if not names:
        return {}
    run = subprocess.run(["c++filt"], input="\n".join(names) + "\n", capture_output=True,
                         text=True)
    if run.returncode != 0:
        fail(f"c++filt failed:\n{run.stderr}")
    plain = run.stdout.splitlines()
    if len(plain) != len(names):
        fail("c++filt gave back another number of names")
    return dict(zip(names, plain))


def read_allowance(path):
    """The allowed names: {program or None: set of names} and each entry's line."""
    allowed = {}
    with open(path) as f:
        for number, line in enumerate(f, 1):
            # A comment starts a line or follows a blank: a demangled lambda holds "#1".
            line = re.sub(r"(^|\s)#.*$", "", line).strip()
            if not line:
                continue
            program = None
            if m := ALLOWANCE.match(line):
                program, line = m.group(1), m.group(2).strip()
            allowed.setdefault(program, {})[line] = number
    return allowed


def short(where):
    return os.path.basename(where.split("[", 1)[0]) + (
        "[" + where.split("[", 1)[1] if "[" in where else "")


def main():
    title, usage, rest = __doc__.strip().split("\n\n", 2)
    parser = argparse.ArgumentParser(
        prog="link_fakes.py", usage=usage.strip(), description=title + "\n\n" + rest,
        formatter_class=argparse.RawDescriptionHelpFormatter, add_help=False)
    parser.add_argument("-h", "--help", action="help", help=argparse.SUPPRESS)
    hidden = argparse.SUPPRESS
    parser.add_argument("--program", default="", help=hidden)
    parser.add_argument("--allow", help=hidden)
    parser.add_argument("--list", action="store_true", help=hidden)
    parser.add_argument("--tests", nargs="+", required=True, help=hidden)
    parser.add_argument("--product", nargs="+", required=True, help=hidden)
    options = parser.parse_args()

    tests = definitions(paths_of(options.tests))
    product = definitions(paths_of(options.product))
    twice = sorted(set(tests) & set(product))
    names = demangled(twice)
    program = options.program

    # A constructor or destructor has several mangled names (complete, base, deleting), one
    # demangled name: it is one symbol here.
    mangled = {}
    for name in twice:
        mangled.setdefault(names[name], []).append(name)
    plain = sorted(mangled)

    if options.list:
        for name in plain:
            print(f"{program}: {name}" if program else name)
        return 0

    allowed = read_allowance(options.allow) if options.allow else {}
    for_all = allowed.get(None, {})
    for_this = allowed.get(program, {}) if program else {}
    refused, used = [], set()
    for name in plain:
        hit = [n for n in (name, *mangled[name]) if n in for_this or n in for_all]
        if hit:
            used.update(hit)
            continue
        refused.append(name)

    label = f"{program}: " if program else ""
    for name in refused:
        first = mangled[name][0]
        print(f"{label}{name}: defined in {short(tests[first][0])} and in the product's "
              f"{short(product[first][0])}")
    for entry in sorted(set(for_this) - used):
        print(f"note: {label}{entry}: allowed, but no longer defined twice "
              "(take it off the list)")
    print(f"{label}{len(plain)} product symbols defined again, {len(plain) - len(refused)} "
          f"allowed, {len(refused)} not")
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
