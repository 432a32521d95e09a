#!/usr/bin/python3
"""Times the build program against plain GNU make, side by side in one run.

A C project of 200 sources in a folder with capitals and blanks: qtrwbld1
(makefile generator, then make) against make on a hand-written makefile
that runs the same gcc commands (the same text: quoted names make run
them through the shell), once from clean, then with nothing to do (the
median of a few runs each, taken in turns). Prints the times, the ratios and the goals
(clean within 1.1x, nothing to do within 5x).

usage: noop_build_bench.py BUILD_DIR [SOURCES]
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

NOTHING_TO_DO_RUNS = 9
CLEAN_RUNS = 3

SOLUTION = """-Info
+name=Bench
+version=1.0
-Types::C
+mask=*.c
-Types::OBJ
+mask=*.o
-Types::EXE
+mask=*bench
-FileTools::Compile
+title=Compile
+program=gcc
+input=C
+output=OBJ
+parm=-c %f -o "%q%n.o"
-FileTools::Link
+title=Link
+program=gcc
+input=OBJ
+output=EXE
+parm=-o %o %a %z
+target=%o
"""


def write_sources(folder, count):
    for i in range(count):
        with open(os.path.join(folder, f"s{i}.c"), "w") as out:
            out.write(f"int f{i}(void) {{ return {i}; }}\n")
    with open(os.path.join(folder, "s0.c"), "a") as out:
        out.write("int main(void) { return f0(); }\n")


def hand_written(count):
    """The same commands as the generated makefile runs, quotes and all."""
    objects = " ".join(f"s{i}.o" for i in range(count))
    quoted = " ".join(f'"./s{i}.o"' for i in range(count))
    rules = [".SUFFIXES:", "all: bench", f"bench: {objects}", f"\tgcc -o bench {quoted}"]
    for i in range(count):
        rules += [f"s{i}.o: s{i}.c", f'\tgcc -c "./s{i}.c" -o "./s{i}.o"']
    return "\n".join(rules) + "\n"


def remove_outputs(folder):
    for name in os.listdir(folder):
        if name.endswith(".o") or name == "bench":
            os.remove(os.path.join(folder, name))


def timed(command, folder, env):
    """Wall seconds and the CPU seconds of the command and its children: on a busy machine
    the CPU time tells the build's own cost where the wall time moves with the load."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, cwd=folder, env=env, check=True, stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    return wall, cpu


def median_of(runs):
    return tuple(statistics.median(run[i] for run in runs) for i in range(2))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    root = tempfile.mkdtemp(prefix="orx-bench-")
    try:
        project = os.path.join(root, "My Projects", "Bench Project")
        src = os.path.join(project, "Src")
        plain = os.path.join(root, "plain")
        config = os.path.join(root, "Config")
        for folder in (src, plain, config):
            os.makedirs(folder)
        with open(os.path.join(config, "bench.slx"), "w") as out:
            out.write(SOLUTION)
        with open(os.path.join(project, "bench.pxp"), "w") as out:
            out.write(f"-ProjectInfo\n+name=Bench\n+type=bench.slx\n-BuildInfo\n+target=bench\n"
                      f"+makefile=bench.mak\n-LocationInfo\n+defaultDir={src}\n+dirs={src}\n")
        with open(os.path.join(project, "bench.PXO"), "w") as out:
            out.write('-Project::Build normal\n+data=/action "Compile" /action "Link"\n')
        write_sources(src, count)
        write_sources(plain, count)
        with open(os.path.join(plain, "makefile"), "w") as out:
            out.write(hand_written(count))
        env = dict(os.environ, ORX_CONFIG_DIR=root, CONFIG_PATH=config, HOME=root)
        ours = [os.path.join(build, "bin", "qtrwbld1"), "/project", "bench.pxp",
                "/make", "make -f %makefile%"]
        make = ["make"]
        # A clean build, as often, in turns: the outputs removed before each.
        ours_runs, make_runs = [], []
        for _ in range(CLEAN_RUNS):
            remove_outputs(src)
            ours_runs.append(timed(ours, project, env))
            remove_outputs(plain)
            make_runs.append(timed(make, plain, env))
        rows = [("clean", median_of(ours_runs), median_of(make_runs))]
        # A build with nothing to do takes milliseconds: the median of a few
        # runs, taken in turns, so that a busy machine weighs on both alike.
        ours_runs, make_runs = [], []
        for _ in range(NOTHING_TO_DO_RUNS):
            ours_runs.append(timed(ours, project, env))
            make_runs.append(timed(make, plain, env))
        rows.append(("nothing to do", median_of(ours_runs), median_of(make_runs)))
        print(f"{count} sources (wall seconds, and CPU seconds of the programs run)")
        print(f"{'build':<14} {'qtrwbld1 s':>11} {'make s':>8} {'ratio':>7} "
              f"{'qtrwbld1 cpu':>13} {'make cpu':>9} {'ratio':>7} {'goal':>6}")
        for (name, ours_s, make_s), goal in zip(rows, (1.1, 5.0)):
            print(f"{name:<14} {ours_s[0]:11.3f} {make_s[0]:8.3f} {ours_s[0] / make_s[0]:7.2f} "
                  f"{ours_s[1]:13.3f} {make_s[1]:9.3f} {ours_s[1] / make_s[1]:7.2f} {goal:6.1f}")
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
