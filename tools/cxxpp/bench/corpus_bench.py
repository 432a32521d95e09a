#!/usr/bin/python3
"""corpus_bench.py CXXPP [--corpus DIR] [--runs N] [--only NAME[,NAME...]] [--macros MB[,MB...]]

`cxxpp -E -P` against `gcc -E -P` on what users preprocess: zlib's 15 units one by one, the Tiny
C Compiler's 12 units one by one and its one-source build (from the corpus archives in DIR,
../shared/corpus beside the clone by default), and a file that includes 100 of the C library's
headers; with --macros, also on generated files of MB megabytes of nested function-like macros
with X-macro tables, `#`, `##` and new names throughout (gen_macros.py beside the corpus, in
../shared/bench). A benchmark: it prints figures and judges nothing but the tokens.

Both read the system's headers (-I /usr/include, its multiarch folder and gcc's own) in gcc's
dialect switches (-undef -nostdinc -std=gnu89 -trigraphs -funsigned-char); the dialect's
differences that the inputs meet are given on cxxpp's command line, and listed with the figures
(DIALECT below). Each case runs RUNS times (7 by default) after a warm-up, the two programs in
turn; a run of a case of several units is the sum of its units' runs, each unit ours then gcc's.
It prints each side's median wall and CPU seconds, the median of the run-by-run ratios (gcc's
time over ours: our speed in times gcc's), both peak memories, whether the token sequences are
the same, the machine's load average at the case's start and end, and our lookups of files
(strace, when it is there) against the bound of one call a folder and one open a file.
Inputs are made in a temporary folder that is removed at the end."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import pptokens  # noqa: E402

DIALECT = ["-undef", "-nostdinc", "-std=gnu89", "-trigraphs", "-funsigned-char"]
SYSTEM = ["/usr/include", "/usr/include/x86_64-linux-gnu", "/usr/lib/gcc/x86_64-linux-gnu/12/include"]
# What gcc defines in that dialect and cxxpp does not: given to cxxpp with -D.
DIALECT_TABLE = [
    ("__STDC__", "1", "gcc defines it; this dialect does not (the C89 headers test it)"),
    ("__STDC_HOSTED__", "1", "the same"),
]
ZLIB_UNITS = ["adler32", "compress", "crc32", "deflate", "gzclose", "gzlib", "gzread", "gzwrite",
              "infback", "inffast", "inflate", "inftrees", "trees", "uncompr", "zutil"]
TCC_UNITS = ["tcc", "tcctools", "libtcc", "tccpp", "tccgen", "tccdbg", "tccelf", "tccasm",
             "tccrun", "i386-gen", "i386-link", "i386-asm"]
TCC_DEFINES = ['-DCONFIG_TRIPLET="i386-linux-gnu"', "-DTCC_TARGET_I386"]
# 100 headers of the C library that this dialect reads as gcc does, each alone and all together
# (no variadic macro on their way: netdb.h, resolv.h and ifaddrs.h reach one in linux/stddef.h).
HEADERS = """aio aliases alloca ar argp argz assert byteswap complex cpio ctype dirent dlfcn elf endian
envz err errno error execinfo fcntl features-time64 features fenv fmtmsg fnmatch fstab fts ftw
gconv getopt glob gnu-versions grp gshadow iconv inttypes langinfo lastlog libgen libintl limits
link locale malloc math mcheck memory mntent monetary mqueue nl_types nss obstack paths poll
printf proc_service pthread pty pwd re_comp regex sched search semaphore setjmp sgtty shadow
signal spawn stab stdc-predef stdint stdio stdio_ext stdlib string strings syscall sysexits
syslog tar termio termios thread_db threads time ttyent uchar ucontext ulimit unistd utime utmp
utmpx values wait wchar wctype""".split()


def load():
    return "%.1f" % os.getloadavg()[0]


def run_once(command, folder):
    """Wall and CPU seconds of one run, its output thrown away."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        child = subprocess.Popen(command, cwd=folder, stdout=null, stderr=null)
        _, _, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    return wall, usage.ru_utime + usage.ru_stime


def peak_of(command, folder, peak_file):
    """The peak resident KB of one run, as /usr/bin/time reports it (a child of this process
    counts this process's pages until its exec)."""
    with open(os.devnull, "wb") as null:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file] + command, cwd=folder,
                       stdout=null, stderr=null)
    with open(peak_file) as f:
        return int(f.read().split()[-1])


class Case:
    def __init__(self, name, folder, units, ours, theirs):
        self.name, self.folder, self.units = name, folder, units
        self.ours, self.theirs = ours, theirs  # argument lists before the unit's name


def same_tokens(case):
    for unit in case.units:
        outs = []
        for command in (case.ours, case.theirs):
            done = subprocess.run(command + [unit], cwd=case.folder, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
            outs.append(pptokens.tokens(done.stdout.decode("latin-1")))
        if outs[0] != outs[1]:
            return False, unit
    return True, None


def lookups(case, work):
    """Our file lookups on the case's first unit, against the bound."""
    if not shutil.which("strace"):
        return "strace is not installed"
    log = os.path.join(work, "lookups.strace")
    subprocess.run(["strace", "-f", "-o", log] + case.ours + [case.units[0]], cwd=case.folder,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    counted = subprocess.run([sys.executable, os.path.join(os.path.dirname(HERE),
                                                           "lookup_calls.py"), log,
                              case.folder] + SYSTEM, stdout=subprocess.PIPE, text=True).stdout
    os.remove(log)
    return "%s (%s)" % (counted.strip(), case.units[0])


def bench(case, runs, work):
    start_load = load()
    same, differ = same_tokens(case)
    peak_file = os.path.join(work, "peak.txt")
    # The warm-up, which also takes the peaks.
    peaks = [max(peak_of(command + [unit], case.folder, peak_file) for unit in case.units)
             for command in (case.ours, case.theirs)]
    ours, theirs = [], []
    for _ in range(runs):
        sums = [[0.0, 0.0], [0.0, 0.0]]
        for unit in case.units:
            for side, command in enumerate((case.ours, case.theirs)):
                wall, cpu = run_once(command + [unit], case.folder)
                sums[side][0] += wall
                sums[side][1] += cpu
        ours.append(sums[0])
        theirs.append(sums[1])
    wall = statistics.median(t[0] / o[0] for o, t in zip(ours, theirs))
    cpu = statistics.median(t[1] / o[1] for o, t in zip(ours, theirs))
    med = lambda rs, i: statistics.median(r[i] for r in rs)  # noqa: E731
    print("%s (%d unit%s): tokens %s" % (case.name, len(case.units),
                                          "s" if len(case.units) > 1 else "",
                                          "the same as gcc's" if same else "DIFFER in " + differ))
    print("  cxxpp -E -P  %7.4f s wall %7.4f s CPU  peak %6.1f MB" % (
        med(ours, 0), med(ours, 1), peaks[0] / 1024))
    print("  gcc -E -P    %7.4f s wall %7.4f s CPU  peak %6.1f MB" % (
        med(theirs, 0), med(theirs, 1), peaks[1] / 1024))
    print("  speed: %.2f times gcc's by wall time, %.2f by CPU time (medians of %d runs in turn); "
          "load %s to %s" % (wall, cpu, runs, start_load, load()))
    if case.name != "macros":
        print("  lookups: %s" % lookups(case, work))
    sys.stdout.flush()
    return same


def corpus_cases(corpus, work, cxxpp):
    system = sum((["-I", d] for d in SYSTEM), [])
    ours = [cxxpp, "-E", "-P"] + ["-D%s=%s" % (n, v) for n, v, _ in DIALECT_TABLE]
    theirs = ["gcc", "-E", "-P"] + DIALECT + ["-x", "c"]
    cases = []
    zlib_archive = os.path.join(corpus, "zlib-src.tar.gz")
    if os.path.exists(zlib_archive):
        subprocess.run(["tar", "xzf", zlib_archive, "-C", work], check=True)
        zlib = os.path.join(work, "zlib")
        cases.append(Case("zlib", zlib, [u + ".c" for u in ZLIB_UNITS], ours + ["-I", "."] +
                          system, theirs + ["-I", "."] + system))
    else:
        print("zlib: skipped, %s is missing" % zlib_archive)
    tcc_archive = os.path.join(corpus, "tinycc-src.tar.gz")
    if os.path.exists(tcc_archive):
        subprocess.run(["tar", "xzf", tcc_archive, "-C", work], check=True)
        tcc = os.path.join(work, "tinycc")
        # config.h as the corpus's README makes it, and the predefined text tccpp.c includes.
        subprocess.run(["sh", "./configure", "--cpu=i386"], cwd=tcc, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["gcc", "-DC2STR", "conftest.c", "-o", "c2str.exe"], cwd=tcc, check=True)
        subprocess.run(["./c2str.exe", "include/tccdefs.h", "tccdefs_.h"], cwd=tcc, check=True)
        flags = TCC_DEFINES + ["-I", "."] + system
        cases.append(Case("tinycc", tcc, [u + ".c" for u in TCC_UNITS],
                          ours + flags + ["-DONE_SOURCE=0"], theirs + flags + ["-DONE_SOURCE=0"]))
        cases.append(Case("tinycc one source", tcc, ["tcc.c"], ours + flags, theirs + flags))
    else:
        print("tinycc: skipped, %s is missing" % tcc_archive)
    headers = os.path.join(work, "headers")
    os.makedirs(headers)
    with open(os.path.join(headers, "h100.c"), "w") as f:
        for h in HEADERS:
            f.write("#include <%s.h>\n" % h)
    cases.append(Case("100 C library headers", headers, ["h100.c"], ours + system,
                      theirs + system))
    return cases


def macro_cases(sizes, generator, work, cxxpp):
    cases = []
    for mb in sizes:
        folder = os.path.join(work, "macros%d" % mb)
        os.makedirs(folder)
        with open(os.path.join(folder, "m.c"), "w") as out:
            subprocess.run([sys.executable, generator, str(mb)], stdout=out, check=True)
        case = Case("macros", folder, ["m.c"], [cxxpp, "-E", "-P"],
                    ["gcc", "-E", "-P"] + DIALECT + ["-x", "c"])
        case.mb = mb
        cases.append(case)
    return cases


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("cxxpp")
    root = os.path.normpath(os.path.join(HERE, "..", "..", "..", ".."))
    parser.add_argument("--corpus", default=os.path.join(root, "shared", "corpus"))
    parser.add_argument("--generator", default=os.path.join(root, "shared", "bench",
                                                            "gen_macros.py"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--only", default="")
    parser.add_argument("--macros", default="")
    options = parser.parse_args()
    cxxpp = os.path.abspath(options.cxxpp)
    only = [w for w in options.only.split(",") if w]
    print("load average %s on %d processors at the start" % (load(), os.cpu_count()))
    print("dialect differences given to cxxpp: " +
          "; ".join("-D%s=%s (%s)" % entry for entry in DIALECT_TABLE))
    equal = True
    work = tempfile.mkdtemp(prefix="cxxpp-corpus-bench-")
    try:
        cases = [] if only == ["macros"] else corpus_cases(options.corpus, work, cxxpp)
        if options.macros:
            if os.path.exists(options.generator):
                cases += macro_cases([int(m) for m in options.macros.split(",")],
                                     options.generator, work, cxxpp)
            else:
                print("macros: skipped, %s is missing" % options.generator)
        for case in cases:
            if only and not any(case.name.startswith(o) for o in only):
                continue
            if case.name == "macros":
                print("%d MB of nested function-like macros (gen_macros.py %d):" % (case.mb,
                                                                                    case.mb))
            equal = bench(case, options.runs, work) and equal
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("load average %s at the end" % load())
    return 0 if equal else 1


if __name__ == "__main__":
    sys.exit(main())
