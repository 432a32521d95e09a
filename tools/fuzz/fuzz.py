#!/usr/bin/env python3
"""Seeded fuzzing of the programs that read outside input.

  fuzz.py run TARGET --bin DIR --source DIR --runs N [--first K] [--seed S] [--seconds T]
              [--plugin SO] [--slow]
  fuzz.py replay TARGET --bin DIR --source DIR [--plugin SO] [--slow]
  fuzz.py fresh all|TARGET,... --bin DIR --source DIR --runs N [--jobs J] [--slice M]
              [--seed S] [--plugin SO] [--slow]
  fuzz.py show CASE.json --source DIR

A case (JSON, in tools/fuzz/seeds/TARGET and tools/fuzz/found/TARGET) names the program's
arguments, its standard input and the files it finds in its working folder, each a content.
Texts hold bytes as the code points 0-255; a content is a text, or a list of texts and pieces
{"repeat": CONTENT, "times": N}, {"file": PATH below the source folder} and {"built": PATH below
the folder of the built programs}. A "wcasm" entry {BASE: CONTENT} is assembled into BASE.wh,
.wi, .w and .ws before the run; symdump's NAME.desc files are built into the images NAME by
pefix, imgconv's NAME.kavos images are written as the Kavos files NAME by imgconv_drive, and
the engine's NAME.epdc texts of requests are assembled into the sessions NAME (seeds are built
once, so that mutations reach the built bytes). An "expect" entry pins the
exit status ("rc") and texts that standard output or error must hold ("stdout", "stderr").

run: mutates the seeds (bit flips, byte inserts and deletes, chunks repeated up to tens of
thousands of times, boundary integers, truncation, argument edits) with the seed of run K (of
the fuzz seed S: without one, the same mutations every time) and runs the program on each, N
runs or as many as T seconds allow. A run fails on a signal, a sanitizer report, no end within the time
bound, output past the target's limit on a stream or in a file (the program is stopped and the
first bytes kept; no fault where the case's own words ask for more, as deeply nested calls of a
stringizing macro do), an exit status that disagrees with what the program printed, or a file left
behind half-written. Failing cases are written below $ORX_TEST_TMPDIR (or the temporary folder)
for keeping in found/TARGET.

replay: runs every kept case of TARGET and checks it the same way, and against its "expect".

fresh: runs N mutations of each target named (all: every target) on a fuzz seed drawn for it
(or S), in slices of --slice runs, --jobs harnesses side by side; prints a line per target (its
runs, seed, failures, slowest run) and the failing cases.
"""
import argparse
import copy
import json
import os
import random
import re
import resource
import selectors
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

SANITIZER = re.compile(rb"ERROR: (Address|Leak|Memory|Thread)Sanitizer|runtime error:|"
                       rb"SUMMARY: \w*Sanitizer")
# An instrumented program past the memory bound (sanitizer_env).
MEMORY_EXHAUSTED = re.compile(rb"Sanitizer: hard rss limit exhausted")

# ---------------------------------------------------------------------------------------------
# Case contents.


def expand(content, source, built=None):
    """The bytes of a case content."""
    if content is None:
        return None
    if isinstance(content, str):
        return content.encode("latin-1")
    if isinstance(content, dict):
        content = [content]
    out = bytearray()
    for piece in content:
        if isinstance(piece, str):
            out += piece.encode("latin-1")
        elif "repeat" in piece:
            out += expand(piece["repeat"], source, built) * int(piece["times"])
        elif "file" in piece:
            with open(os.path.join(source, piece["file"]), "rb") as f:
                out += f.read()
        elif "built" in piece and built is not None:
            with open(os.path.join(built, piece["built"]), "rb") as f:
                out += f.read()
        else:
            raise ValueError("unknown piece %r" % piece)
    return bytes(out)


REPEATED = re.compile(rb"(.{1,64}?)\1{15,}", re.S)


def compact(data):
    """DATA as a case content: runs of a short repeated unit become repeat pieces."""
    pieces = []
    last = 0
    for m in REPEATED.finditer(data):
        if m.start() > last:
            pieces.append(data[last:m.start()].decode("latin-1"))
        unit = m.group(1)
        pieces.append({"repeat": unit.decode("latin-1"), "times": len(m.group(0)) // len(unit)})
        last = m.end()
    if last < len(data) or not pieces:
        pieces.append(data[last:].decode("latin-1"))
    return pieces[0] if len(pieces) == 1 and isinstance(pieces[0], str) else pieces


class Case:
    """A program's arguments, standard input and working-folder files, as bytes."""

    def __init__(self, args=None, stdin=None, files=None, wcasm=None, expect=None, note=""):
        self.args = list(args or [])
        self.stdin = stdin
        self.files = dict(files or {})
        self.wcasm = dict(wcasm or {})
        self.expect = expect
        self.note = note

    @staticmethod
    def load(path, source, built=None):
        with open(path, encoding="utf-8") as f:
            d = json.load(f)
        return Case(args=[expand(a, source, built) for a in d.get("args", [])],
                    stdin=expand(d.get("stdin"), source, built),
                    files={k: expand(v, source, built) for k, v in d.get("files", {}).items()},
                    wcasm={k: expand(v, source, built) for k, v in d.get("wcasm", {}).items()},
                    expect=d.get("expect"), note=d.get("note", ""))

    def save(self, path, target, reason):
        d = {"target": target, "note": reason, "args": [compact(a) for a in self.args]}
        if self.stdin is not None:
            d["stdin"] = compact(self.stdin)
        if self.files:
            d["files"] = {k: compact(v) for k, v in sorted(self.files.items())}
        if self.wcasm:
            d["wcasm"] = {k: compact(v) for k, v in sorted(self.wcasm.items())}
        with open(path, "w", encoding="utf-8") as f:
            json.dump(d, f, indent=1, ensure_ascii=True)
            f.write("\n")

    def copy(self):
        return Case(self.args, self.stdin, self.files, self.wcasm, None, self.note)


# ---------------------------------------------------------------------------------------------
# Mutation.

BOUNDARY_TEXTS = [b"0", b"-1", b"1", b"127", b"128", b"255", b"256", b"32767", b"32768", b"-32768",
                  b"65535", b"65536", b"2147483647", b"2147483648", b"-2147483648",
                  b"4294967295", b"4294967296", b"9223372036854775807",
                  b"18446744073709551616", b"99999999999999999999999"]
BOUNDARY_WORDS = [0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000,
                  0xFFFFFFFF]
INTERESTING = b"\x00\xff\x80\n\r\t \"'(),;#\\*%&|~<>=?:[]{}0123456789"
REPEATS = [2, 3, 8, 64, 255, 256, 1000, 4096, 10000, 32768, 40000]
MAX_SIZE = 1 << 21


def mutate_bytes(data, r, binary):
    data = bytearray(data)
    for _ in range(r.randint(1, 4)):
        op = r.randrange(8)
        pos = r.randrange(len(data) + 1)
        if op == 0 and data:  # bit flip
            i = min(pos, len(data) - 1)
            data[i] ^= 1 << r.randrange(8)
        elif op == 1:  # byte insert
            data[pos:pos] = bytes([r.choice(INTERESTING) if r.random() < 0.7
                                   else r.randrange(256)])
        elif op == 2 and data:  # delete a byte or a range
            data[pos:pos + r.choice([1, 1, 2, r.randint(1, 64)])] = b""
        elif op == 3 and data:  # chunk repeat: long lines, deep nesting
            start = min(pos, len(data) - 1)
            chunk = bytes(data[start:start + r.randint(1, 24)])
            times = r.choice(REPEATS)
            times = max(1, min(times, (MAX_SIZE - len(data)) // max(1, len(chunk))))
            data[start:start] = chunk * times
        elif op == 4 and binary and len(data) >= 4:  # boundary integer in place
            width = r.choice([1, 2, 4])
            i = r.randrange(len(data) - width + 1)
            value = r.choice(BOUNDARY_WORDS) & ((1 << (8 * width)) - 1)
            data[i:i + width] = value.to_bytes(width, "little")
        elif op == 4 or op == 5:  # boundary integer for a number written in the text
            numbers = [m.span() for m in re.finditer(rb"-?\d+", bytes(data))]
            if numbers:
                a, b = r.choice(numbers)
                data[a:b] = r.choice(BOUNDARY_TEXTS)
            else:
                data[pos:pos] = r.choice(BOUNDARY_TEXTS)
        elif op == 6 and data:  # truncation
            del data[r.randrange(len(data)):]
        elif data:  # a line or piece copied elsewhere
            a = r.randrange(len(data))
            piece = bytes(data[a:a + r.randint(1, 80)])
            data[pos:pos] = piece
    return bytes(data[:MAX_SIZE])


def mutate(case, r, target):
    case = case.copy()
    for _ in range(r.randint(1, 3)):
        parts = target.parts(case)
        if case.stdin is not None:
            parts += ["stdin", "stdin"]
        if not parts:
            break
        part = r.choice(parts)
        if part == "args":
            target.mutate_args(case, r)
        elif part == "stdin":
            case.stdin = mutate_bytes(case.stdin, r, False)
        else:
            case.files[part] = target.mutate_file(part, case.files[part], r)
    return case


def edit_args(args, r, pool, fixed=0):
    """Argument edits: a mutated argument, an option from POOL inserted, one dropped or doubled.
    The first FIXED arguments stay."""
    args = list(args)
    op = r.randrange(5)
    free = range(fixed, len(args))
    if op == 0 and len(free):
        i = r.choice(free)
        args[i] = mutate_bytes(args[i], r, False)[:4096]
    elif op == 1 or not len(free):
        i = r.randint(fixed, len(args))
        args[i:i] = r.choice(pool)
    elif op == 2:
        del args[r.choice(free)]
    elif op == 3:
        i = r.choice(free)
        args.insert(i, args[i])
    else:
        i = r.choice(free)
        args[i] = r.choice(r.choice(pool))
    return args


# ---------------------------------------------------------------------------------------------
# Targets: how a case runs and what its output must agree with.


# A run's address space: a program that grows past it fails its allocation, and is a fault,
# instead of taking the machine's memory. Instrumented builds map their shadow memory far past
# any such bound, and run without it: their sanitizer ends the program with a report when its
# resident memory passes the limit.
MEMORY_LIMIT = 4 << 30


class Target:
    name = ""
    program = ""
    arg_weight = 1  # how often the arguments are mutated against each file
    file_weight = 2
    pool = [[b"-"]]

    # A run that prints more than this to one stream, or writes a file larger, fails.
    output_limit = 64 << 20
    # The address space of a run.
    memory_limit = MEMORY_LIMIT

    def __init__(self, ctx):
        self.ctx = ctx
        self.last_cpu = 0.0  # CPU seconds of the last run

    def binary(self, part):
        return False

    def parts(self, case):
        """What a mutation round picks from: "args" and the case's file names, as often as
        they should be picked."""
        return ["args"] * self.arg_weight + sorted(case.files) * self.file_weight

    def mutate_args(self, case, r):
        case.args = edit_args(case.args, r, self.pool)

    def mutate_file(self, name, data, r):
        return mutate_bytes(data, r, self.binary(name))

    def prepare(self, case, cwd, env):
        """Last steps in the working folder before the run."""

    def command(self, case):
        return [os.path.join(self.ctx.bin, self.program)] + [sanitize(a) for a in case.args]

    def consistent(self, rc, out, err):
        """Why the exit status disagrees with the output, or None."""
        if rc != 0 and not (out.strip() or err.strip()):
            return "exit status %d without a message" % rc
        return None

    def left_behind(self, case, cwd, rc):
        """What the run left in its folder that it must not have, or None."""
        return None

    # The messages by which the program says it stopped a case's own steps at its limit (a
    # loop's jumps, say); a case whose program has named one gets the short bound from then
    # on, and no fault for running past it. No other case is excused a hang.
    step_limit_messages = ()

    def may_run_for_ever(self, case):
        """Whether the case's own program may be an endless loop: no end in time is no fault."""
        return False

    def counted(self, cwd):
        """Whether the run in CWD has named one of its step limits so far."""
        return False

    def may_print_without_bound(self, case):
        """Whether the case's own words ask for more output than any bound: output past the
        limit is then no fault."""
        return False

    def build(self, case, cwd):
        """Turns what a case holds as text to be built into the files it stands for (once; the
        case keeps the bytes)."""
        if case.wcasm:
            assemble(self.ctx, case, cwd)


def sanitize(arg):
    # Runs stay in their own folder: no argument names a path outside it.
    return arg.replace(b"/", b"_").replace(b"\0", b"_")


def has_line(pattern, text):
    return re.search(pattern, text, re.M) is not None


class Vlqnsort(Target):
    name = program = "vlqnsort"
    arg_weight = 3
    pool = [[b"-c"], [b"-m"], [b"-u"], [b"-s", b"sort"], [b"-s", b"merge"], [b"-s", b"copy"],
            [b"-k", b"1,1"], [b"-k", b"2,2n"], [b"-k2.3,3.1r"], [b"-t", b","], [b"-o", b"out.txt"],
            [b"-b"], [b"-d"], [b"-f"], [b"-i"], [b"-n"], [b"-r"], [b"-y", b"1000"], [b"-z", b"100"],
            [b"-T", b"."], [b"-x", b"'skiprec 1'"], [b"-x", b"'stopaft 2'"],
            [b"-x", b"'format char 5 char 5 int'"], [b"-x", b"ustop"], [b"-x", b"'locale C'"],
            [b"-x", b"'trace trace.txt'"], [b"-p", b"params.par"], [b"-A"], [b"--"],
            [b"in.txt"], [b"-nrk2,2"]]

    def binary(self, part):
        return part.endswith(".ini")

    def prepare(self, case, cwd, env):
        # Parameter files and the option file name files too: they stay in the folder.
        for name in list(case.files):
            if name.endswith(".par") or name.endswith(".ini"):
                path = os.path.join(cwd, name)
                with open(path, "rb") as f:
                    data = f.read()
                with open(path, "wb") as f:
                    f.write(data.replace(b"/", b"_"))
        if "vlqnsort.ini" in case.files:
            subprocess.run([os.path.join(self.ctx.bin, "vlqninipath"),
                            os.path.join(cwd, "vlqnsort.ini")], env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def consistent(self, rc, out, err):
        # Messages below 256 are errors and set the exit status; the others are notices, but
        # the usage text (800) ends with status 1.
        numbers = [int(n) for n in re.findall(rb"^Velquin: 7731-(\d+)", err, re.M)]
        errors = [n for n in numbers if n < 256]
        if rc == 0 and errors:
            return "exit status 0 after message %d" % errors[0]
        if rc != 0 and not errors and 800 not in numbers:
            return "exit status %d without an error message" % rc
        return None


class Zrccnv(Target):
    name = program = "zrccnv"
    file_weight = 6
    pool = [[b"-w"], [b"-o"], [b"-c"], [b"-oc"], [b"-wnc"], [b"-wls"], [b"-os"], [b"-e"],
            [b"-i"], [b"-ic"], [b"in.rc"], [b"out.rc"], [b"-W"], [b"-O"]]

    def consistent(self, rc, out, err):
        error = has_line(rb"^(Internal )?Error", err)
        if rc == 0 and error:
            return "exit status 0 after an error"
        if rc != 0 and not (error or b"Usage" in err):
            return "exit status %d without an error" % rc
        return None


class Wcasm(Target):
    name = program = "wcasm"
    arg_weight = 0

    def consistent(self, rc, out, err):
        said = has_line(rb"^wcasm: ", err)
        if rc == 0 and err:
            return "exit status 0 after a message"
        if rc != 0 and not said:
            return "exit status %d without a message" % rc
        return None


BACKEND_ERROR = rb"\) : (severe error|error|unrecoverable error)\b| : severe error :"
# The back end's own handler turns a fault or a stack overflow into messages 4005 and 4007.
BACKEND_FAULT = re.compile(rb"ORX400[57]:|severe error 400[57]:|An internal error occurred "
                           rb"while compiling|The stack overflowed while compiling")


class Wcdump(Target):
    name = program = "wcdump"
    pool = [[b"--no-check"], [b"u"]]

    def binary(self, part):
        return True

    def mutate_args(self, case, r):
        case.args = [b"--no-check", b"u"] if r.random() < 0.3 else [b"u"]

    def consistent(self, rc, out, err):
        if BACKEND_FAULT.search(out + err):
            return "fault caught by the back end's handler"
        error = has_line(rb"^wcdump: ", err) or has_line(BACKEND_ERROR, out + err)
        if rc == 0 and error:
            return "exit status 0 after an error"
        if rc != 0 and not error:
            return "exit status %d without an error" % rc
        return None


class Backend(Target):
    name = program = "backend"
    pool = [[b"-I", b"0"], [b"-I", b"1"], [b"-I", b"2"], [b"-I", b"3"], [b"-O", b"u.obj"],
            [b"-A", b"u.lst"], [b"-?"], [b"-S", b"u.pli"], [b"-F", b"u"], [b"-T", b"x"],
            [b"-C", b"1"], [b"-E", b"1"], [b"-D"]]

    def binary(self, part):
        return True

    def mutate_args(self, case, r):
        # The unit is the input; options are taken from the pool and edited now and then.
        case.args = edit_args(case.args, r, self.pool, fixed=4) if r.random() < 0.3 else \
            case.args

    def consistent(self, rc, out, err):
        if BACKEND_FAULT.search(out + err):
            return "fault caught by the back end's handler"
        error = has_line(BACKEND_ERROR, out + err)
        if rc == 0 and error:
            return "exit status 0 after an error"
        if rc != 0 and not (out.strip() or err.strip()):
            return "exit status %d without a message" % rc
        return None


class Cxxpp(Target):
    name = program = "cxxpp"
    pool = [[b"-E"], [b"-P"], [b"--tokens"], [b"--tokens", b"-q"], [b"-I", b"inc"],
            [b"-D", b"X=1"], [b"-D", b"F(a)=a a"], [b"-U", b"X"], [b"--assertions"],
            [b"--include-once"], [b"--nesting", b"3"], [b"--ansi"], [b"--digraphs"], [b"--c++"],
            [b"--margins", b"2,72"], [b"--sequence", b"73,80"], [b"--trigraph-protect"]]

    # A function-like macro that stringizes a parameter: each call of it nested in another
    # escapes the quotes and backslashes of the one inside, doubling them (gcc's output
    # grows alike).
    STRINGIZING = re.compile(rb"#\s*define\s+\w+\(([^)\n]*)\)[^\n]*?(?<!#)#\s*(?!#)\w")
    NESTED_DEEP = 16

    def may_print_without_bound(self, case):
        for data in case.files.values():
            if not self.STRINGIZING.search(data):
                continue
            depth = deepest = 0
            for c in data:
                if c == 0x28:
                    depth += 1
                    deepest = max(deepest, depth)
                elif c == 0x29 and depth:
                    depth -= 1
            if deepest >= self.NESTED_DEEP:
                return True
        return False

    def consistent(self, rc, out, err):
        # The program fails when it stops or after an error; notices alone leave status 0.
        if rc != 0 and not err.strip():
            return "exit status %d without a message" % rc
        if rc == 0 and (b"cxxpp: stopped" in err or b"internal assertion" in err):
            return "exit status 0 after a stop"
        return None


class Ppdrive(Target):
    name = program = "ppdrive"
    arg_weight = 3
    commands = [b"LOADMSG ORXMF", b"READ", b"INCLUDE LIB(MEM)", b"INCLUDE NOSUCH", b"COPY 80",
                b"COPY 00", b"OUTPUT 00 0 3 text", b"PRINT1 line", b"PRINT4 line", b"PAGE Title",
                b"SKIP 2", b"REPORT1 text", b"REPORT2 NAME", b"REPORT5 42",
                b"MESSAGE 8003 2 7", b"SEVERITY 8658 8", b"GET 100", b"GET 0", b"FREE",
                b"TERM", b"RC 8 4"]
    profiles = [b"macro", b"nmacro", b"quil", b"strict"]

    def mutate_args(self, case, r):
        args = list(case.args)
        i = args.index(b"--options") + 1 if b"--options" in args else None
        if i is None:
            args += [b"--options", b""]
            i = len(args) - 1
        script = args[i].split(b";")
        op = r.randrange(4)
        if op == 0:
            script.insert(r.randint(0, len(script)), b" " + r.choice(self.commands))
        elif op == 1 and script:
            del script[r.randrange(len(script))]
        elif op == 2:
            args[i] = mutate_bytes(args[i], r, False)[:65536]
            case.args = args
            return
        else:
            k = args.index(b"--profile") + 1 if b"--profile" in args else None
            if k is None:
                args += [b"--profile", r.choice(self.profiles)]
            else:
                args[k] = r.choice(self.profiles)
        args[i] = b";".join(script)
        case.args = args

    # The output ppdrive holds is bounded: a source may, by its own words (a loop, includes, a
    # value that names itself), make gigabytes of text. (ppdrive holds some six times the
    # output's bytes; found/orxnmac/self_naming_value_lines makes 133 MB.)
    held_output_limit = 256 << 20

    # Where ppdrive names each message as the preprocessor names it (--issued), for the
    # targets that count their steps: the run may not end, and the names are needed before.
    ISSUED = ".issued"

    def bounded(self):
        issued = ["--issued", self.ISSUED] if self.step_limit_messages else []
        return ["--output-limit", str(self.held_output_limit)] + issued

    def counted(self, cwd):
        try:
            with open(os.path.join(cwd, self.ISSUED), "rb") as f:
                named = f.read()
        except OSError:
            return False
        return any(int(n) in self.step_limit_messages for n in named.split() if n.isdigit())

    def command(self, case):
        args = [sanitize(a) for a in case.args]
        return [os.path.join(self.ctx.bin, self.program), "--lib", self.ctx.plugin,
                "--entry", "PPTEST"] + self.bounded() + args

    def consistent(self, rc, out, err):
        if rc == 3 and has_line(rb"^ppdrive: the output passed \d+ bytes; the run is stopped$",
                                err):
            return None
        finding = has_line(rb"^finding: ", out)
        tool = has_line(rb"^(ppdrive: |usage: )", err)
        # Otherwise the status is the preprocessor's return code, as the run printed it (which
        # may itself be 1 or 2).
        printed = re.search(rb"^return code (\d+),", out, re.M)
        verdict = int(printed.group(1)) if printed else 0
        if rc == 0 and (finding or tool):
            return "exit status 0 after a finding or an error"
        if rc == 1 and not finding and verdict != 1:
            return "exit status 1 without a finding"
        if rc == 2 and not tool and verdict != 2:
            return "exit status 2 without an error"
        if rc not in (1, 2) and rc != min(max(verdict, 0), 255):
            return "exit status %d after return code %d" % (rc, verdict)
        return None


class ToolTarget(Target):
    """A tool that says "PROGRAM: ..." and ends with 1 on an error, gives its usage and ends with
    2 on a bad command line, and ends with 0 otherwise."""

    message = None  # the pattern of its messages when not "PROGRAM: "

    def consistent(self, rc, out, err):
        said = has_line(self.message or rb"^" + self.program.encode() + rb": ", err)
        usage = has_line(rb"^usage: " + self.program.encode() + rb" ", out + err)
        if rc == 0 and said:
            return "exit status 0 after an error"
        if rc == 1 and not said:
            return "exit status 1 without a message"
        if rc == 2 and not usage:
            return "exit status 2 without the usage"
        if rc not in (0, 1, 2):
            return "exit status %d" % rc
        return None

def elf32_debug_sections(data):
    """(contents offset, size, header offset) of the .debug_ sections of a 32-bit ELF."""
    if len(data) < 52 or data[:4] != b"\x7fELF":
        return []
    word = lambda at, n: int.from_bytes(data[at:at + n], "little")
    table, size, count, names = word(32, 4), word(46, 2), word(48, 2), word(50, 2)
    if size < 40 or count == 0 or names >= count or table + count * size > len(data):
        return []
    names_at = word(table + names * size + 16, 4)
    out = []
    for i in range(count):
        header = table + i * size
        name_at = names_at + word(header, 4)
        name = data[name_at:name_at + 16].split(b"\0")[0]
        offset, length = word(header + 16, 4), word(header + 20, 4)
        if name.startswith(b".debug_") and length and offset + length <= len(data):
            out.append((offset, length, header))
    return out


class Dbgtwin(ToolTarget):
    name = program = "dbgtwin"
    message = rb"^dbgtwin: (?!warning: )"
    arg_weight = 1
    file_weight = 8
    pool = [[b"prog"], [b"prog", b"twin.exe"], [b"prog", b"prog"], [b"--help"], [b""],
            [b"missing"], [b"prog", b"no_such_folder_x/twin.exe"]]

    def binary(self, part):
        return True

    def mutate_file(self, name, data, r):
        # Most runs change the DWARF in place, where the ELF around it stays
        # readable: bytes, numbers, and sections cut short or emptied.
        sections = elf32_debug_sections(data)
        if not sections or r.random() < 0.25:
            return mutate_bytes(data, r, True)
        data = bytearray(data)
        for _ in range(r.randint(1, 3)):
            offset, length, header = r.choice(sections)
            op = r.randrange(5)
            at = offset + r.randrange(length)
            if op == 0:
                data[at] ^= 1 << r.randrange(8)
            elif op == 1 and length >= 4:
                at = offset + r.randrange(length - 3)
                data[at:at + 4] = r.choice(BOUNDARY_WORDS).to_bytes(4, "little")
            elif op == 2:
                data[header + 20:header + 24] = r.randrange(length).to_bytes(4, "little")
            elif op == 3:
                run = r.randint(1, 32)
                end = min(at + run, offset + length)
                data[at:end] = bytes(r.randrange(256) for _ in range(end - at))
            else:
                data[at] = r.choice(INTERESTING)
        return bytes(data)

    def left_behind(self, case, cwd, rc):
        # A twin only after a success; never a temporary file.
        names = set(os.listdir(cwd)) - set(case.files)
        temporary = [n for n in names if re.search(r"\.exe\.[A-Za-z0-9]{6}$", n)]
        if temporary:
            return "temporary file left: %s" % temporary[0]
        if rc != 0 and any(n.endswith(".exe") for n in names):
            return "a twin written by a run that failed"
        return None


# ---------------------------------------------------------------------------------------------
# The readers of images, debug data, preprocessor sources and editor documents.



class Pefix(ToolTarget):
    """The image builder on a mutated description: an image and its manifest after a success,
    neither after a failure."""
    name = program = "pefix"
    arg_weight = 1
    file_weight = 6
    pool = [[b"d"], [b"d", b"o.exe"], [b"--help"], [b"graft", b"d", b"0x10", b"d", b"o.exe"],
            [b"graft-cv", b"d", b"0", b"d", b"o.exe"], [b"missing", b"o.exe"]]
    outputs = ["o.exe", "o.exe.json"]

    def left_behind(self, case, cwd, rc):
        if case.args != [b"d", b"o.exe"]:
            return None
        there = [n for n in self.outputs if os.path.exists(os.path.join(cwd, n))]
        if rc != 0 and there:
            return "%s written by a run that failed" % there[0]
        if rc == 0 and len(there) != len(self.outputs):
            return "a success without %s" % (set(self.outputs) - set(there)).pop()
        return None


def build_images(ctx, case, cwd):
    """Turns the case's NAME.desc files into the images NAME that pefix builds from them."""
    for name in sorted(n for n in case.files if n.endswith(".desc")):
        desc = os.path.join(cwd, "seed.desc")
        with open(desc, "wb") as f:
            f.write(case.files[name])
        image = os.path.join(cwd, "seed.img")
        p = subprocess.run([os.path.join(ctx.bin, "pefix"), desc, image],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if p.returncode != 0:
            raise RuntimeError("pefix refuses a seed: %s" % p.stdout.decode("latin-1"))
        with open(image, "rb") as f:
            case.files[name[:-len(".desc")]] = f.read()
        del case.files[name]
        for f in (desc, image, image + ".json"):
            os.unlink(f)


class Symdump(ToolTarget):
    """The engine's image and symbol readers on mutated PE images with HLL and CodeView data
    (the seeds' descriptions are built by pefix)."""
    name = program = "symdump"
    arg_weight = 1
    file_weight = 8
    pool = [[b"--at", b"0x401000"], [b"--at", b"0x401004", b"0x400000"], [b"--at", b"0"],
            [b"--at", b"0xFFFFFFFF"], [b"--help"], [b"missing.exe"]]

    def binary(self, part):
        return True

    def build(self, case, cwd):
        Target.build(self, case, cwd)
        build_images(self.ctx, case, cwd)

    def mutate_args(self, case, r):
        case.args = edit_args(case.args, r, self.pool, fixed=1)



class PreprocessorTarget(Ppdrive):
    """A preprocessor library through ppdrive; the seeds are its golden sources."""
    library = entry = ""
    arg_weight = 1
    file_weight = 4
    pool = [[b"--flags", b"80"], [b"--flags", b"00"], [b"--data-flags", b"80"],
            [b"--data-flags", b"C0"], [b"--margins", b"2,72"], [b"--margins", b"1,100"],
            [b"--fold", b"identity"], [b"--fold", b"upper"], [b"--options", b"X"],
            [b"--options", b"TRACE COUNT"], [b"--options", b"SOURCE(X) NOSOURCE"],
            [b"--profile", b"strict"], [b"--system", b"2"], [b"--option-length", b"0"],
            [b"--script", b"input:2:8"],
            [b"--script", b"get:1:8"], [b"--script", b"output:1:4"],
            [b"--severity", b"3006=16"]]
    # ppdrive's own options of the seeds that stay: the source and its members.
    fixed = 4

    def mutate_args(self, case, r):
        case.args = edit_args(case.args, r, self.pool, fixed=self.fixed)

    def command(self, case):
        args = [sanitize(a) for a in case.args]
        return [os.path.join(self.ctx.bin, "ppdrive"), "--lib", self.library, "--entry",
                self.entry] + self.bounded() + args


class Sqlprep(PreprocessorTarget):
    name = "sqlprep"
    library, entry = "sqlprep.so", "ORXMSQL"


class Orxmexec(PreprocessorTarget):
    name = "orxmexec"
    library, entry = "orxmexec.so", "ORXMEXEC"


class Orxnmac(PreprocessorTarget):
    name = "orxnmac"
    library, entry = "orxnmac.so", "ORXMAKRO"
    # The facility counts the steps of a run and ends one that takes too many (3955): a loop
    # that never ends by its own words ends there, and a run past the time bound is a fault.


class Macro(PreprocessorTarget):
    name = "macro"
    library, entry = "macro.so", "BMMACRO"
    # Each invocation counts its jumps and its replacements of a value in the text, and stops
    # past their limits with 9001 and 9044: a case that has reached one runs as long as its own
    # words say (every reference to a looping procedure runs the loop again), and gets the
    # short bound from then on.
    step_limit_messages = (9001, 9044)


class Lsdrive(ToolTarget):
    """The editor's PL/I parser through lsdrive: a mutated document and script."""
    name = program = "lsdrive"
    arg_weight = 1
    file_weight = 4
    pool = [[b"--param", b"TABS=4"], [b"--param", b"LANGUAGE=PLI"], [b"--log-all"],
            [b"--dump", b"dump.txt"], [b"--log", b"log.txt"], [b"--data", b"missing.dat"]]

    def mutate_args(self, case, r):
        case.args = edit_args(case.args, r, self.pool, fixed=6)



class Imgconv(ToolTarget):
    """imgconv's Open and Save (through imgconv_drive) on mutated image files; a seed's
    NAME.kavos file is first written in the Kavos format by the same program."""
    name = "imgconv"
    program = "imgconv_drive"
    arg_weight = 1
    file_weight = 8
    pool = [[b"windows"], [b"kavos"], [b"group"], [b"single"], [b"bitmap"], [b"icon"],
            [b"pointer"], [b"cursor"]]

    def binary(self, part):
        return True

    def build(self, case, cwd):
        Target.build(self, case, cwd)
        for name in sorted(n for n in case.files if n.endswith(".kavos")):
            source, made = os.path.join(cwd, "seed.in"), os.path.join(cwd, "seed.out")
            with open(source, "wb") as f:
                f.write(case.files[name])
            kind = case.args[0].decode("latin-1")
            p = subprocess.run([os.path.join(self.ctx.bin, self.program), kind, source, made,
                                "kavos"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if p.returncode != 0:
                raise RuntimeError("imgconv_drive refuses a seed: %s" % p.stdout.decode("latin-1"))
            with open(made, "rb") as f:
                case.files[name[:-len(".kavos")]] = f.read()
            del case.files[name]
            os.unlink(source)
            os.unlink(made)

    def mutate_args(self, case, r):
        # The kind, the file and the output stay mostly; the format and layout change.
        case.args = edit_args(case.args, r, self.pool, fixed=3) if r.random() < 0.8 else \
            edit_args(case.args, r, self.pool)

    def left_behind(self, case, cwd, rc):
        if rc == 0 or len(case.args) < 3 or case.args[2] != b"out":
            return None
        if os.path.exists(os.path.join(cwd, "out")):
            return "out written by a run that failed"
        return None


READER_TARGETS = (Pefix, Symdump, Sqlprep, Orxmexec, Orxnmac, Macro, Lsdrive, Imgconv)


TARGETS = {t.name: t for t in (Vlqnsort, Zrccnv, Wcasm, Wcdump, Backend, Cxxpp, Ppdrive, Dbgtwin)}
TARGETS.update((t.name, t) for t in READER_TARGETS)
# The C++ evaluator's tools, and the project manager's DezoViru and build programs.


class Cxxeval(Target):
    name = program = "cxxeval"
    pool = [[b"--fixture", b"probe.fix"], [b"--test"], [b"--repeat", b"3"], [b"--language", b"3"],
            [b"--update", b"0"], [b"--update", b"15"], [b"--repeat", b"0"], [b"--help"]]

    def consistent(self, rc, out, err):
        said = has_line(rb"^cxxeval: ", err)
        if rc == 0 and said:
            return "exit status 0 after an error"
        if rc != 0 and not said:
            return "exit status %d without a message" % rc
        return None


class Cxxparse(Target):
    name = program = "cxxparse"
    pool = [[b"--syntax"], [b"--checked"], [b"--tsv"], [b"--steps"], [b"--fixture", b"f.fix"],
            [b"--switch", b"3"], [b"--switch", b"64"], [b"--no-generate"], [b"--memberwise"],
            [b"--option", b"xref"], [b"--option", b"align=packed"], [b"--help"]]

    def consistent(self, rc, out, err):
        # A line that fails prints "error" and its messages (with --tsv in its columns) and ends
        # the run with status 1; a bad argument or fixture is status 2 with a message.
        if rc == 1 and not (err.strip() or re.search(rb"^error|\t\d{4}\(", out, re.M)):
            return "exit status 1 without a message"
        if rc == 2 and not has_line(rb"^(cxxparse: |usage: )", out + err):
            return "exit status 2 without an error"
        if rc not in (0, 1, 2):
            return "exit status %d" % rc
        return None


class Cxxnames(Target):
    name = program = "cxxnames"
    pool = [[b"--text-only"], [b"--maker"], [b"--help"], [b"-x"]]


# Stored options hold words separated by blanks; many of them make long commands.
OPTION_WORDS = [b"/action", b"/action \"Link\"", b"/genMakeFile", b"/nogenForce", b"/genDepFile",
                b"/genScript", b"/prompt", b"/make", b"/toolName", b"/buildSubprojects"]


class ProjectProgram(Target):
    """A program of the project manager run on a project, its options file and its solution,
    which it finds on CONFIG_PATH."""
    file_weight = 3

    def mutate_file(self, name, data, r):
        if name.upper().endswith(".PXO") and r.random() < 0.3:
            lines = data.split(b"\n")
            i = r.randrange(len(lines))
            lines[i] = lines[i].rstrip(b"\r") + b" " + b" ".join(
                r.choice(OPTION_WORDS) for _ in range(r.choice([1, 4, 1000, 20000]))) + b"\r"
            return b"\n".join(lines)
        return mutate_bytes(data, r, False)

    def prepare(self, case, cwd, env):
        env["CONFIG_PATH"] = cwd
        env["QT_QPA_PLATFORM"] = "offscreen"
        # Windows, locks and named objects of the run stay its own, made from the caller's
        # namespace (a test's, whose named objects go with it).
        env["ORX_OBJECT_NAMESPACE"] = "%s-fuzz-%d-%s" % (
            os.environ.get("ORX_OBJECT_NAMESPACE") or "orx", os.getpid(), os.path.basename(cwd))
        # Builds run a make of our own that does nothing; the tools of the solution are not
        # found.
        stub = os.path.join(cwd, ".stub")
        os.makedirs(stub, exist_ok=True)
        with open(os.path.join(stub, "make"), "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(stub, "make"), 0o755)
        env["PATH"] = stub + os.pathsep + self.ctx.bin
        for name in case.files:
            if name.lower().endswith(".pxp"):
                path = os.path.join(cwd, name)
                with open(path, "rb") as f:
                    data = f.read()
                with open(path, "wb") as f:
                    f.write(data.replace(b"@SRC@", b"Src").replace(b"/", b"_"))


    def command(self, case):
        # Options begin with "/"; a word with no other separator is never taken as a path.
        return [os.path.join(self.ctx.bin, self.program)] + [
            b"/" + sanitize(a[1:]).replace(b"\\", b"_") if a.startswith(b"/") else sanitize(a)
            for a in case.args]


class Orxwmak1(ProjectProgram):
    name = program = "orxwmak1"
    pool = [[b"/project", b"hello.pxp"], [b"/action", b"Compile"], [b"/action", b"Link"],
            [b"/genMakeFile"], [b"/nogenForce"], [b"/genDepFile", b"d"], [b"/genScript", b"s"],
            [b"/noprompt"], [b"/display"], [b"/?"], [b"--help"]]


class Qtrwbld1(ProjectProgram):
    name = program = "qtrwbld1"
    pool = [[b"/project", b"hello.pxp"], [b"/toolName", b"Compile"], [b"/make", b"true"],
            [b"/buildSubprojects"], [b"/nolockProjects"], [b"/checkTargets"], [b"/noprompt"],
            [b"/action", b"Link"], [b"/?"], [b"--help"]]


TARGETS.update((t.name, t) for t in (Cxxeval, Cxxparse, Cxxnames, Orxwmak1, Qtrwbld1))


# ---------------------------------------------------------------------------------------------
# The debug engine's requests.


def assemble_requests(text):
    """The session engine_drive reads, from a text of one request a line ('#' starts a comment).
    A line's fields: u8:N, u16:N and u32:N (big-endian), text:T (a u16 count and the bytes of T),
    len (the request's byte count as a u32), @NAME (a place) and &NAME (the place's offset in the
    request as a u32, 0 when the request has no such place). Each request is written as a u32
    byte count and its bytes."""
    session = bytearray()
    for line in text.decode("latin-1").splitlines():
        fields = shlex.split(line, comments=True)
        if not fields:
            continue
        request = bytearray()
        places, patches = {}, []
        for field in fields:
            kind, _, value = field.partition(":")
            if field == "len" or field.startswith("&"):
                patches.append((len(request), field))
                request += bytes(4)
            elif field.startswith("@"):
                places[field[1:]] = len(request)
            elif kind in ("u8", "u16", "u32") and value:
                width = {"u8": 1, "u16": 2, "u32": 4}[kind]
                request += (int(value, 0) & ((1 << 8 * width) - 1)).to_bytes(width, "big")
            elif kind == "text":
                data = value.encode("latin-1")
                request += len(data).to_bytes(2, "big") + data
            else:
                raise ValueError("unknown request field %r" % field)
        for at, field in patches:
            value = len(request) if field == "len" else places.get(field[1:], 0)
            request[at:at + 4] = value.to_bytes(4, "big")
        session += len(request).to_bytes(4, "big") + request
    return bytes(session)


def session_requests(data):
    """The requests of a session as engine_drive reads them."""
    requests = []
    at = 0
    while at + 4 <= len(data):
        n = int.from_bytes(data[at:at + 4], "big")
        requests.append(data[at + 4:at + 4 + n])
        at += 4 + n
    return requests


def session_bytes(requests):
    return b"".join(len(q).to_bytes(4, "big") + q for q in requests)


# A mutated session keeps this many requests: a session's time grows with its requests, and the
# time bound is the session's.
SESSION_REQUESTS = 200

# The request codes the engine knows; a bare header of one is a request cut short.
EPDC_CODES = list(range(1, 16)) + list(range(17, 67)) + list(range(84, 91)) + \
    list(range(201, 205)) + list(range(209, 229))


class Engine(Target):
    """The debug engine library ORXDDLE1 through engine_drive, on mutated request sessions: a
    seed's NAME.epdc text is assembled into the session NAME (assemble_requests); a debuggee is
    a test program of the build, run by the engine under qemu-i386. Every request must be
    answered, with sound packets."""
    name = "engine"
    program = "engine_drive"
    arg_weight = 0
    # qemu-i386 reserves the debuggee's 4 GB of address space as it starts.
    memory_limit = Target.memory_limit + (4 << 30)

    def __init__(self, ctx):
        Target.__init__(self, ctx)
        # Requests of every seed, to be put in other sessions, and the seeds' debuggees.
        self.requests = []
        self.debuggees = set()
        folder = os.path.join(HERE, "seeds", self.name)
        for f in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            if f.endswith(".json"):
                case = Case.load(os.path.join(folder, f), ctx.source, ctx.bin)
                for name, data in case.files.items():
                    if name.endswith(".epdc"):
                        self.requests += session_requests(assemble_requests(data))
                    elif name.startswith("prog"):
                        self.debuggees.add(data)

    def binary(self, part):
        return True

    def parts(self, case):
        # The session nearly always; the debuggee now and then.
        return [n for n in sorted(case.files) for _ in range(1 if n.startswith("prog") else 12)]

    def build(self, case, cwd):
        Target.build(self, case, cwd)
        for name in [n for n in case.files if n.endswith(".epdc")]:
            case.files[name[:-len(".epdc")]] = assemble_requests(case.files.pop(name))

    def mutate_file(self, name, data, r):
        if name.startswith("prog"):
            return mutate_bytes(data, r, True)
        requests = session_requests(data)
        op = r.randrange(7)
        if op <= 1 and requests:  # the bytes of one request
            i = r.randrange(len(requests))
            requests[i] = mutate_bytes(requests[i], r, True)
        elif op == 2 and requests:  # one left out
            del requests[r.randrange(len(requests))]
        elif op == 3 and requests:  # one sent again, elsewhere
            requests.insert(r.randint(0, len(requests)), r.choice(requests))
        elif op == 4 and len(requests) > 1:  # one sent earlier or later
            q = requests.pop(r.randrange(len(requests)))
            requests.insert(r.randint(0, len(requests)), q)
        elif op == 5:  # a request of another session, or a bare header
            q = r.choice(self.requests) if self.requests and r.random() < 0.7 else \
                r.choice(EPDC_CODES).to_bytes(4, "big") + r.choice([8, 0, 12]).to_bytes(4, "big")
            requests.insert(r.randint(0, len(requests)), q)
        else:  # the session's bytes, its counts too
            requests = session_requests(mutate_bytes(data, r, True))
        return session_bytes(requests[:SESSION_REQUESTS])

    def may_run_for_ever(self, case):
        # A changed debuggee may loop for ever, and a run of it rightly waits.
        return any(n.startswith("prog") and data not in self.debuggees
                   for n, data in case.files.items())

    def prepare(self, case, cwd, env):
        for name in case.files:
            if name.startswith("prog"):
                os.chmod(os.path.join(cwd, name), 0o755)

    def command(self, case):
        # The driver's own bound comes first, so that it names the request left unanswered.
        return [os.path.join(self.ctx.bin, self.program), "--wait",
                str(self.ctx.timeout // 2)] + [sanitize(a) for a in case.args]

    def consistent(self, rc, out, err):
        if rc != 0:
            lines = err.decode("latin-1", "replace").strip().splitlines()
            return lines[-1] if lines else "exit status %d without a message" % rc
        return None


TARGETS[Engine.name] = Engine

# ---------------------------------------------------------------------------------------------
# Running a case.


class Context:
    def __init__(self, opts):
        self.bin = os.path.abspath(opts.bin)
        self.source = os.path.abspath(opts.source)
        self.plugin = os.path.abspath(opts.plugin) if opts.plugin else ""
        self.slow = opts.slow
        self.timeout = 60 if opts.slow else 20
        self.plain_bin = os.path.abspath(opts.plain_bin) if opts.plain_bin else ""
        base = os.environ.get("ORX_TEST_TMPDIR") or tempfile.gettempdir()
        self.work = tempfile.mkdtemp(prefix="fuzz-", dir=base)

    @staticmethod
    def plain(ctx):
        """The context of the plain build beside an instrumented one: its programs, its test
        plug-in, its bound; the same work folder."""
        plain = copy.copy(ctx)
        plain.bin = ctx.plain_bin
        plain.slow = False
        plain.timeout = 20
        plain.plain_bin = ""
        plugin = os.path.join(os.path.dirname(ctx.plain_bin), "tools", "ppdrive", "tests",
                              "pptest.so")
        plain.plugin = plugin if os.path.exists(plugin) else ctx.plugin
        return plain


def assemble(ctx, case, cwd):
    """Turns the case's wcasm texts into unit files (once; the case keeps the bytes)."""
    for base, text in sorted(case.wcasm.items()):
        src = os.path.join(cwd, base + ".wca")
        with open(src, "wb") as f:
            f.write(text)
        p = subprocess.run([os.path.join(ctx.bin, "wcasm"), src, os.path.join(cwd, base)],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if p.returncode != 0:
            raise RuntimeError("wcasm refuses a seed: %s" % p.stdout.decode("latin-1"))
        for ext in (".wh", ".wi", ".w", ".ws"):
            with open(os.path.join(cwd, base + ext), "rb") as f:
                case.files[base + ext] = f.read()
        os.unlink(src)
    case.wcasm = {}


def sanitizer_env(env, source):
    """The options of an instrumented run: the memory bound, a stop at the first report, and
    the leak checker's suppressions when the caller gave none (as ./build.sh gives them)."""
    def add(name, options):
        env[name] = ":".join(o for o in (env.get(name), options) if o)
    add("ASAN_OPTIONS", "hard_rss_limit_mb=%d" % (MEMORY_LIMIT >> 20))
    add("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1")
    if "suppressions=" not in env.get("LSAN_OPTIONS", ""):
        add("LSAN_OPTIONS", "suppressions=%s:print_suppressions=0" %
            os.path.join(source, "tools", "sanitize", "lsan.supp"))


def limit_files(limit, memory=None):
    # No file the program writes grows past the limit: the write past it ends the program.
    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    if memory is not None:
        resource.setrlimit(resource.RLIMIT_AS, (memory, memory))


def collect(proc, stdin, timeout, limit, counted=None, short=None):
    """Feeds STDIN to PROC and reads its output until it ends: (stdout, stderr, reason or None,
    whether COUNTED held). A stream past LIMIT bytes or no end within TIMEOUT seconds stops the
    program's group; of each stream the first LIMIT bytes are kept. Once COUNTED() holds (looked
    at once a second at most), the run has SHORT seconds left."""
    streams = {proc.stdout.fileno(): bytearray(), proc.stderr.fileno(): bytearray()}
    out, err = streams[proc.stdout.fileno()], streams[proc.stderr.fileno()]
    sel = selectors.DefaultSelector()
    for f in (proc.stdout, proc.stderr):
        os.set_blocking(f.fileno(), False)
        sel.register(f.fileno(), selectors.EVENT_READ)
    pending = memoryview(stdin)
    stdin_fd = proc.stdin.fileno()
    if pending:
        os.set_blocking(proc.stdin.fileno(), False)
        sel.register(proc.stdin.fileno(), selectors.EVENT_WRITE)
    else:
        proc.stdin.close()
    deadline = time.monotonic() + timeout
    why = None
    seen_counted = False
    next_look = time.monotonic() + 1.0
    while sel.get_map() and why is None:
        now = time.monotonic()
        if counted is not None and not seen_counted and now >= next_look:
            next_look = now + 1.0
            if counted():
                seen_counted = True
                deadline = min(deadline, now + short)
        left = deadline - now
        if left <= 0:
            why = "no end within %d s" % timeout
            break
        for key, _ in sel.select(min(left, 1.0)):
            fd = key.fd
            if fd == stdin_fd:
                try:
                    pending = pending[os.write(fd, pending[:65536]):]
                except (BrokenPipeError, BlockingIOError) as e:
                    if isinstance(e, BrokenPipeError):
                        pending = pending[:0]
                if not pending:
                    sel.unregister(fd)
                    proc.stdin.close()
                continue
            try:
                data = os.read(fd, 1 << 16)
            except BlockingIOError:
                continue
            if not data:
                sel.unregister(fd)
                continue
            kept = streams[fd]
            room = limit - len(kept)
            kept += data[:room]
            if len(data) > room:
                why = "%s past %d bytes" % ("stdout" if kept is out else "stderr", limit)
                break
    sel.close()
    if why is None:
        # Both streams closed: the program may still run (it closed them itself).
        try:
            proc.wait(max(deadline - time.monotonic(), 0))
        except subprocess.TimeoutExpired:
            why = "no end within %d s" % timeout
            seen_counted = seen_counted or (counted is not None and counted())
    if why:
        os.killpg(proc.pid, signal.SIGKILL)
    for f in (proc.stdin, proc.stdout, proc.stderr):
        if not f.closed:
            f.close()
    proc.wait()
    return bytes(out), bytes(err), why, seen_counted


def run_case(target, case, cwd):
    """Runs CASE in the empty folder CWD: (reason or None, rc, stdout, stderr)."""
    ctx = target.ctx
    target.build(case, cwd)
    for name, data in case.files.items():
        rel = os.path.normpath(name)
        if os.path.isabs(rel) or rel.startswith(".."):
            raise ValueError("case file %s leaves the folder" % name)
        path = os.path.join(cwd, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    env = dict(os.environ)
    env["ORX_CONFIG_DIR"] = os.path.join(cwd, ".config")
    os.makedirs(env["ORX_CONFIG_DIR"], exist_ok=True)
    env.setdefault("LC_ALL", "C")
    if ctx.slow:
        sanitizer_env(env, ctx.source)
    target.prepare(case, cwd, env)
    limit = target.output_limit
    # The CPU seconds of the run (and of the children it waited for), whatever else the machine
    # does: how near a case comes to its time bound on a machine without other work.
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    proc = subprocess.Popen(target.command(case), cwd=cwd, env=env, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            start_new_session=True,
                            preexec_fn=lambda: limit_files(
                                limit, None if ctx.slow else target.memory_limit))
    # A case whose own steps the program has counted past its limit gets the short bound from
    # then on and no fault for it; so does a changed debuggee, whose own code may loop.
    short = 3 if ctx.slow else 1
    endless = target.may_run_for_ever(case)
    timeout = min(ctx.timeout, short) if endless else ctx.timeout
    out, err, why, counted = collect(proc, case.stdin or b"", timeout, limit,
                                     lambda: target.counted(cwd), short)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    target.last_cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if why and why.startswith("no end") and (endless or counted):
        return None, None, out, err
    if why and why.startswith("no end"):
        return hang(target, case, cwd, why), None, out, err
    if why and " past " in why and not why.startswith("no end") and \
            target.may_print_without_bound(case):
        return None, None, out, err
    if why:
        return why, None, out, err
    rc = proc.returncode
    if rc == -signal.SIGXFSZ:
        return "a file written past %d bytes" % limit, rc, out, err
    if rc < 0:
        return "ended by signal %d" % -rc, rc, out, err
    if MEMORY_EXHAUSTED.search(err):
        return "memory past %d MB" % (MEMORY_LIMIT >> 20), rc, out, err
    if SANITIZER.search(err) or SANITIZER.search(out):
        return "sanitizer report", rc, out, err
    return target.consistent(rc, out, err) or target.left_behind(case, cwd, rc), rc, out, err


def hang(target, case, cwd, why):
    """The reason given for a hang: under the sanitizers, with what the plain build (--plain-bin)
    does with the case, which ends a case the sanitizers only slow down."""
    ctx = target.ctx
    if not ctx.slow or not ctx.plain_bin:
        return why
    plain = Context.plain(ctx)
    again = type(target)(plain)
    folder = os.path.join(cwd, ".plain")
    os.makedirs(folder)
    start = time.monotonic()
    reason, rc, _, _ = run_case(again, case, folder)
    took = time.monotonic() - start
    if reason and reason.startswith("no end"):
        return "%s, nor within %d s in the plain build" % (why, plain.timeout)
    return "%s under the sanitizers; the plain build ends it in %.1f s (exit status %s)" % (
        why, took, rc)


def check_expect(case, rc, out, err):
    e = case.expect or {}
    if "rc" in e and rc != e["rc"]:
        return "exit status %s, expected %s" % (rc, e["rc"])
    for key, text in (("stdout", out), ("stderr", err)):
        for want in e.get(key, []):
            if want.encode("latin-1") not in text:
                return "%s lacks %r" % (key, want)
    return None


def report(target, case, reason, rc, out, err, name):
    ctx = target.ctx
    path = os.path.join(ctx.work, "%s-%s.json" % (target.name, name))
    case.save(path, target.name, reason)
    print("FAIL %s %s: %s (exit status %s)" % (target.name, name, reason, rc))
    print("  case kept in %s (ORX_KEEP_TEST_TMPDIR=1 keeps it after the test)" % path)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if len(text) < 4000:
        print("  " + text.rstrip().replace("\n", "\n  "))
    tail = (err or b"")[-600:].decode("latin-1", "replace")
    if tail:
        print("  stderr: ..." + tail.replace("\n", "\n    "))


def kept_cases(ctx, name):
    cases = []
    for kind in ("seeds", "found"):
        folder = os.path.join(HERE, kind, name)
        if not os.path.isdir(folder):
            continue
        for f in sorted(os.listdir(folder)):
            if f.endswith(".json"):
                cases.append((kind + "/" + f,
                              Case.load(os.path.join(folder, f), ctx.source, ctx.bin)))
    return cases


def fresh_dir(ctx, label):
    d = os.path.join(ctx.work, label)
    os.makedirs(d)
    return d


class Slowest:
    """The run of the most wall seconds, and that of the most CPU seconds."""

    def __init__(self):
        self.wall = self.cpu = 0.0
        self.wall_run = self.cpu_run = None

    def add(self, run, wall, cpu):
        if self.wall_run is None or wall > self.wall:
            self.wall, self.wall_run = wall, run
        if self.cpu_run is None or cpu > self.cpu:
            self.cpu, self.cpu_run = cpu, run

    def text(self):
        return "slowest %.1f s (%s), most CPU %.1f s (%s)" % (self.wall, self.wall_run, self.cpu,
                                                              self.cpu_run)


def replay(target):
    ctx = target.ctx
    failures = 0
    slowest = Slowest()
    cases = kept_cases(ctx, target.name)
    for label, case in cases:
        cwd = fresh_dir(ctx, label.replace("/", "_"))
        start = time.monotonic()
        reason, rc, out, err = run_case(target, case, cwd)
        slowest.add(label, time.monotonic() - start, target.last_cpu)
        reason = reason or check_expect(case, rc, out, err)
        if reason:
            failures += 1
            report(target, case, reason, rc, out, err, label.replace("/", "_"))
        else:
            shutil.rmtree(cwd, ignore_errors=True)
    print("%s: %d kept cases, %d failures, %s" % (target.name, len(cases), failures,
                                                  slowest.text()))
    return failures


def fuzz(target, runs, first, fuzz_seed=None, seconds=None):
    ctx = target.ctx
    seeds = [case for label, case in kept_cases(ctx, target.name) if label.startswith("seeds/")]
    if not seeds:
        print("%s: no seeds" % target.name)
        return 1
    # Built once, so that mutations reach the built files.
    for i, seed in enumerate(seeds):
        target.build(seed, fresh_dir(ctx, "seed-%d" % i))
    failures = 0
    slowest = Slowest()
    statuses = {}
    end = time.monotonic() + seconds if seconds else None
    done = 0
    for k in range(first, first + runs):
        if end is not None and time.monotonic() >= end:
            break
        done += 1
        r = random.Random("%s:%d" % (target.name, k) if fuzz_seed is None else
                          "%s:%d:%d" % (target.name, fuzz_seed, k))
        case = mutate(r.choice(seeds), r, target)
        cwd = fresh_dir(ctx, "run-%d" % k)
        start = time.monotonic()
        reason, rc, out, err = run_case(target, case, cwd)
        slowest.add("run %d" % k, time.monotonic() - start, target.last_cpu)
        statuses[rc] = statuses.get(rc, 0) + 1
        if reason:
            failures += 1
            report(target, case, reason, rc, out, err, "run-%d" % k)
            print("  again: fuzz.py run %s --first %d --runs 1%s" %
                  (target.name, k, "" if fuzz_seed is None else " --seed %d" % fuzz_seed))
        shutil.rmtree(cwd, ignore_errors=True)
    print("%s: %d runs from %d%s, %d failures, %s, exit statuses %s" %
          (target.name, done, first, "" if fuzz_seed is None else " of seed %d" % fuzz_seed, failures,
           slowest.text(),
           ", ".join("%s: %d" % (k, v) for k, v in sorted(statuses.items(), key=str))))
    return failures


SUMMARY = re.compile(r"^(\S+): (\d+) runs from \d+ of seed \d+, (\d+) failures, slowest ([\d.]+) s "
                     r"\((run \d+)\), most CPU ([\d.]+) s \((run \d+)\)", re.M)


def fresh(names, opts):
    """Every target of NAMES on a fresh fuzz seed of its own (or --seed), its runs cut into
    slices that --jobs harnesses run side by side; a line per target, and the cases that fail."""
    import concurrent.futures
    draw = random.SystemRandom()
    seeds = {name: opts.seed if opts.seed is not None else draw.randrange(1 << 31)
             for name in names}
    size = max(1, min(opts.slice, opts.runs))
    tasks = [(name, first, min(size, opts.runs - first))
             for name in names for first in range(0, opts.runs, size)]
    common = ["--bin", opts.bin, "--source", opts.source] + \
        (["--plugin", opts.plugin] if opts.plugin else []) + (["--slow"] if opts.slow else []) + \
        (["--plain-bin", opts.plain_bin] if opts.plain_bin else [])

    def run_slice(task):
        name, first, runs = task
        p = subprocess.run([sys.executable, os.path.abspath(__file__), "run", name, "--first",
                            str(first), "--runs", str(runs), "--seed", str(seeds[name])] + common,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return task, p.returncode, p.stdout.decode("latin-1", "replace")

    totals = {name: {"runs": 0, "failures": 0, "slices": 0, "wall": (0.0, ""), "cpu": (0.0, "")}
              for name in names}
    broken = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        for (name, first, runs), rc, text in pool.map(run_slice, tasks):
            t = totals[name]
            t["slices"] += 1
            m = SUMMARY.search(text)
            if not m:
                broken.append(name)
                t["failures"] += 1
                print(text.rstrip(), flush=True)
                continue
            t["runs"] += int(m.group(2))
            t["failures"] += int(m.group(3))
            t["wall"] = max(t["wall"], (float(m.group(4)), m.group(5)))
            t["cpu"] = max(t["cpu"], (float(m.group(6)), m.group(7)))
            if int(m.group(3)) or rc:
                print(text[:m.start()].rstrip(), flush=True)
            if t["slices"] == sum(1 for task in tasks if task[0] == name):
                print("%-9s %5d runs of seed %10d: %d failures, slowest %.1f s (%s), most CPU "
                      "%.1f s (%s)" % (name, t["runs"], seeds[name], t["failures"], t["wall"][0],
                                       t["wall"][1], t["cpu"][0], t["cpu"][1]), flush=True)
    failed = sum(t["failures"] for t in totals.values())
    print("%d targets, %d runs, %d failures%s" % (
        len(names), sum(t["runs"] for t in totals.values()), failed,
        "" if not broken else "; no summary from %s" % ", ".join(sorted(set(broken)))))
    return 1 if failed else 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("mode", choices=["run", "replay", "show", "fresh"])
    parser.add_argument("target", help="a target; for fresh, targets separated by commas or all")
    parser.add_argument("--bin", default=".")
    parser.add_argument("--source", default=os.path.dirname(os.path.dirname(HERE)))
    parser.add_argument("--plugin")
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("--first", type=int, default=0)
    parser.add_argument("--seed", type=int, help="the fuzz seed the runs' mutations come from")
    parser.add_argument("--seconds", type=float, help="no run starts after this many seconds")
    parser.add_argument("--slow", action="store_true", help="an instrumented build")
    parser.add_argument("--plain-bin", help="with --slow: the programs of the plain build, "
                        "which run a case again that had no end in time")
    parser.add_argument("--jobs", type=int, default=2, help="fresh: harnesses side by side")
    parser.add_argument("--slice", type=int, default=250, help="fresh: runs a harness takes")
    opts = parser.parse_args(argv[1:])
    if opts.mode == "fresh":
        names = sorted(TARGETS) if opts.target == "all" else opts.target.split(",")
        unknown = [n for n in names if n not in TARGETS]
        if unknown:
            print("fuzz.py: unknown target %s" % unknown[0], file=sys.stderr)
            return 2
        return fresh(names, opts)
    if opts.mode == "show":
        case = Case.load(opts.target, opts.source, os.path.abspath(opts.bin))
        print("args:", [a.decode("latin-1") for a in case.args])
        for name, data in sorted(case.files.items()):
            print("file %s: %d bytes" % (name, len(data)))
        if case.stdin is not None:
            print("stdin: %d bytes" % len(case.stdin))
        return 0
    if opts.target not in TARGETS:
        print("fuzz.py: unknown target %s" % opts.target, file=sys.stderr)
        return 2
    ctx = Context(opts)
    target = TARGETS[opts.target](ctx)
    try:
        failures = replay(target) if opts.mode == "replay" else \
            fuzz(target, opts.runs, opts.first, opts.seed, opts.seconds)
    finally:
        # The failing cases stay; the folder goes when none did.
        if os.environ.get("ORX_KEEP_TEST_TMPDIR") is None:
            for entry in os.listdir(ctx.work):
                if not entry.endswith(".json"):
                    shutil.rmtree(os.path.join(ctx.work, entry), ignore_errors=True)
            if not os.listdir(ctx.work):
                os.rmdir(ctx.work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
