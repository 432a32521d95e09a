#!/usr/bin/env python3
"""link_fakes.py on its sample, compiled here: an archive of f (with its count and a constructor)
and g, and a test object that defines f, the count and the constructor again. Each is reported
once (the constructor has two mangled names), g and the inline function both sides include are
not; an allowance of either form silences them, one for another program does not, and --list
prints them in the allowance's form (with g, once the test side holds it too).

  test_link_fakes.py [C++ COMPILER]
"""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sample = os.path.join(here, "link_fakes_sample")
tool = os.path.join(here, "link_fakes.py")
compiler = sys.argv[1] if len(sys.argv) > 1 else "c++"
failures = []


def build(work):
    objects = {}
    for name in ("product_f", "product_g", "test_f"):
        objects[name] = os.path.join(work, name + ".o")
        subprocess.run([compiler, "-c", "-O0", "-o", objects[name],
                        os.path.join(sample, name + ".cpp")], check=True)
    archive = os.path.join(work, "libproduct.a")
    subprocess.run(["ar", "rcs", archive, objects["product_f"], objects["product_g"]], check=True)
    return objects["test_f"], archive


def check(what, arguments, status, lines, allowance=None):
    if allowance is not None:
        path = os.path.join(work, "allowed.txt")
        with open(path, "w") as f:
            f.write(allowance)
        arguments = ["--allow", path, *arguments]
    run = subprocess.run([sys.executable, tool, *arguments], capture_output=True, text=True)
    got = run.stdout.splitlines()
    if run.returncode != status or got != lines:
        failures.append(f"{what}: status {run.returncode} (wanted {status}), printed:\n"
                        + run.stdout + run.stderr + "wanted:\n" + "\n".join(lines))


with tempfile.TemporaryDirectory() as work:
    test_object, archive = build(work)
    sides = ["--tests", test_object, "--product", archive]
    check("no allowance", ["--program", "sample_tests", *sides], 1, [
        "sample_tests: Counter::Counter(): defined in test_f.o and in the product's "
        "libproduct.a[product_f.o]",
        "sample_tests: calls: defined in test_f.o and in the product's libproduct.a[product_f.o]",
        "sample_tests: f(): defined in test_f.o and in the product's libproduct.a[product_f.o]",
        "sample_tests: 3 product symbols defined again, 0 allowed, 3 not",
    ])
    check("allowed for every program", ["--program", "sample_tests", *sides], 0,
          ["sample_tests: 3 product symbols defined again, 3 allowed, 0 not"],
          "# the sample's fakes\nf()\ncalls\nCounter::Counter()  # both of its names\n")
    check("allowed for this program, one by its mangled name", ["--program", "sample_tests", *sides],
          0, ["sample_tests: 3 product symbols defined again, 3 allowed, 0 not"],
          "sample_tests: _Z1fv\nsample_tests: calls  # its count\nsample_tests: Counter::Counter()\n")
    check("allowed for another program", ["--program", "sample_tests", *sides], 1, [
        "sample_tests: f(): defined in test_f.o and in the product's libproduct.a[product_f.o]",
        "sample_tests: 3 product symbols defined again, 2 allowed, 1 not",
    ], "other_tests: f()\ncalls\nCounter::Counter()\n")
    check("allowed, but gone", ["--program", "sample_tests", "--tests", test_object, "--product",
                                os.path.join(work, "product_g.o")], 0, [
        "note: sample_tests: f(): allowed, but no longer defined twice (take it off the list)",
        "sample_tests: 0 product symbols defined again, 0 allowed, 0 not",
    ], "sample_tests: f()\n")
    check("listed", ["--program", "sample_tests", "--list", "--tests",
                     f"{test_object};{os.path.join(work, 'product_g.o')}", "--product", archive],
          0, ["sample_tests: Counter::Counter()", "sample_tests: calls", "sample_tests: f()",
              "sample_tests: g()"])

if failures:
    print("\n\n".join(failures))
    sys.exit(1)
print("link_fakes.py: sample checked")
