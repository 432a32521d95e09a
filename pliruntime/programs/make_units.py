"""Writes the W-code units of the programs that print (put_list, put_edit,
string_builtins, signal_onunit, record_file, zero_divide, fixed_overflow,
invalid_address, signal_error, packed_sizes, decimal_wide, decimal_overflow,
the decimal_zero_divide programs, onunit_goto, the stack_overflow programs and
float_conditions) as compiled code would have them: the
file declarations, request blocks, descriptors and frame records in static
storage, each run-time call spelled out.
    make_units.py OUTPUT_DIR [NAME...]"""
import os
import struct
import sys

STREAM, OUTPUT, INPUT, UPDATE, RECORD = 0x2, 0x4000, 0x8000, 0x2000, 0x1
PRINT_DECLARED, PRINT = 0x40, 0x400000
# What a STREAM OUTPUT PRINT declaration excludes.
PRINT_EXCLUDED = RECORD | 0x400 | UPDATE | 0x800000 | 0x20000 | 0x200000 | INPUT
LIST, SKIP = 0x40, 0x4000
# The words of a resume buffer (kbrws20.h).
KBR_RESUME_WORDS = 10
FROM, INTO = 0x01000000, 0x02000000


def hx(b):
    return 'x"' + b.hex() + '"'


def element(kind, code, w, d=0, s=128, flags=0):
    """One constant element of a compiled format list."""
    return struct.pack("<HBB", 6, kind, 0x80) + struct.pack("<BBhBB", code, flags, w, d, s) + bytes(6)


def A(sym):
    return ("addr", sym)


def L(sym):
    return ("load", sym)


def C(n):
    return ("const", n)


class Unit:
    """A main procedure that starts the run time as a main program does, with
    SYSPRINT declared; statements are added in order."""

    def __init__(self, header):
        self.head = ["# " + line for line in header]
        self.head += ["options lang=4 level=1", "type type=&t4 size=4 dtype=5"]
        self.decls, self.entries, self.init, self.code = [], [], [], []
        self.procs, self.after_finish = [], []
        self.requests = 0
        self.returns_twice = None
        self.line = 1
        self.proc("main", "main", 10, typed=False)
        self.proc("init", "ORXINIT")
        self.proc("fin", "ORXPEFSH")
        self.proc("term", "ORXTERM", typed=False)
        self.proc("fileop", "fileop")
        self.data("notopen", 4, 4, cls=6, name="ORXBOFC1")
        self.data("parm", 4, 4, dt=5)
        self.data("plen", 4, 4, dt=5)
        self.data("name", 10, 2, name="sysprint_name")
        self.data("cell", 4, 4, name="sysprint_cell")
        self.data("env", 24, 4, name="sysprint_env")
        self.data("dcl", 24, 4, name="sysprint")
        self.blob("name", struct.pack("<h", 8) + b"SYSPRINT")
        self.addr("cell", 0, "notopen")
        self.blob("env", bytes(24))
        self.addr("dcl", 0, "cell")
        self.word("dcl", 4, STREAM | OUTPUT | PRINT_DECLARED)
        self.word("dcl", 8, PRINT_EXCLUDED)
        self.addr("dcl", 12, "name")
        self.addr("dcl", 16, "env")
        self.word("dcl", 20, 0)
        for sym, head in (("type_fixed_bin31", [0, 0, 31, 128]), ("type_char", [8, 0, 0, 0]),
                          ("no_string", [0] * 4)):
            self.data(sym, 8, 4)
            self.blob(sym, bytes(head) + bytes(4))
        self.data("char_kind", 6, 2)
        self.blob("char_kind", bytes([8, 0, 0, 0, 0, 0]))

    # Declarations and initial values
    def symbol(self, sym):
        """The W-code number of a declared symbol: its place among the declarations."""
        return next(k for k, d in enumerate(self.decls, 1) if d.startswith(f"declare sym=${sym} "))

    def proc(self, sym, name, cls=11, typed=True):
        self.decls.append(f'declare sym=${sym} class={cls} dtype=14 name="{name}"')
        self.entries.append(f"entry sym=${sym} linkage=31" + (" type=&t4" if typed else ""))

    def data(self, sym, size, align, dt=13, cls=4, name=None):
        self.decls.append(
            f'declare sym=${sym} class={cls} dtype={dt} size={size} align={align} name="{name or sym}"')

    def blob(self, sym, b, off=0):
        self.init.append(f"initial sym=${sym} length={len(b)} offset={off} dtype=13 tail={hx(b)}")

    def word(self, sym, off, v):
        self.init.append(
            f"initial sym=${sym} length=4 offset={off} dtype=5 tail={hx(struct.pack('<i', v))}")

    def addr(self, sym, off, target, addend=0):
        self.init.append(
            f"initial sym=${sym} length=4 offset={off} dtype=17 tail=[{addend},${target}]")

    def string_desc(self, n):
        d = "string_char%d" % n
        if not any(f'name="{d}"' in x for x in self.decls):
            self.data(d, 8, 4)
            self.blob(d, bytes([2, 2, 0, 0]) + struct.pack("<I", n))
        return d

    def char(self, sym, text):
        self.data(sym, len(text), 1)
        self.blob(sym, text.encode())
        return self.string_desc(len(text))

    def fixed(self, sym, v):
        self.data(sym, 4, 4, dt=5)
        self.word(sym, 0, v)

    def packed(self, sym, digits_hex):
        """A packed decimal static: declared by its digits, its initial value's
        length counts bytes (digits, then the sign half byte)."""
        self.data(sym, len(digits_hex) - 1, 1, dt=9)
        self.init.append(
            f'initial sym=${sym} length={len(digits_hex) // 2} offset=0 dtype=9 tail=x"{digits_hex}"')

    def automatic(self, sym, size, dt):
        """An item of the main procedure's frame (size: digits for a packed item)."""
        self.decls.append(f'declare sym=${sym} class=1 dtype={dt} size={size} owner=$main name="{sym}"')

    # Code
    def c(self, s):
        self.code.append(s)

    def statement(self):
        self.line += 1
        self.c(f"line/imm2 v1=0 v2={self.line}")

    def push(self, a):
        kind, v = a[0], a[1]
        if kind == "field":
            self.field(v, a[2])
        elif kind == "addr":
            self.c(f"addr/sym sym=${v}")
        elif kind == "load":
            self.c(f"load/sym sym=${v}")
        else:
            self.c(f"const/value v1={v} dtype=5 size=4")

    def call(self, sym, args, result=None):
        for a in reversed(args):
            self.push(a)
        self.c(f"call/call callee=${sym} args={len(args)}")
        self.c(f"store/sym sym=${result}" if result else "eval/plain")

    def field(self, sym, off):
        self.c(f"addr/sym sym=${sym}")
        self.c(f"const/value v1={off} dtype=5 size=4")
        self.c("aadd/plain")

    def entry_call(self, args, block, code):
        """Calls the entry for code (its offset in the block) of the block that
        block() leaves, with the argument list args."""
        block()
        self.c(f"const/value v1={code} dtype=5 size=4")
        self.c("aadd/plain")
        self.c("iload/typed dtype=2")
        self.c(f"addr/sym sym=${args}")
        self.c("icall/call callee=$fileop args=1")
        self.c("eval/plain")

    def cell_block(self, dcl):
        def block():
            self.c(f"addr/sym sym=${dcl}")
            self.c("iload/typed dtype=2")
            self.c("iload/typed dtype=2")
        return block

    def put_list(self, items, skip=False):
        """items: (value, type descriptor, string descriptor), each pushed."""
        self.stream(items, LIST | (SKIP if skip else 0))

    def put_edit(self, items, elements, skip=False):
        n = self.requests + 1
        fmt, pointers = "format%d" % n, "format%d_list" % n
        self.data(fmt, 16 * len(elements), 4)
        self.blob(fmt, b"".join(elements))
        self.data(pointers, 4 * (len(elements) + 1), 4)
        for k in range(len(elements)):
            self.addr(pointers, 4 * k, fmt, 16 * k)
        self.word(pointers, 4 * len(elements), 0)
        self.stream(items, SKIP if skip else 0, pointers)

    def stream(self, items, flags, format_list=None):
        self.requests += 1
        req, args = "request%d" % self.requests, "arguments%d" % self.requests
        self.data(req, 152, 4)
        self.data(args, 12, 4)
        head = bytes(44) + struct.pack("<H", flags) + bytes(50)
        if format_list:
            self.blob(req, head)
            self.addr(req, 96, format_list)
            self.blob(req, bytes(52), 100)
        else:
            self.blob(req, head + bytes(56))
        self.word(args, 0, 0)
        self.addr(args, 4, "dcl")
        self.addr(args, 8, req)
        self.statement()

        def fcb():
            self.field(req, 52)
            self.c("iload/typed dtype=2")
        self.entry_call(args, self.cell_block("dcl"), 36)
        for item in items:
            for off, a in zip((20, 24, 28), item):
                self.field(req, off)
                self.push(a)
                self.c("istore/typed dtype=2")
            self.entry_call(args, fcb, 68)
        self.field(req, 46)
        self.c("const/value v1=1 dtype=6 size=1")
        self.c("istore/value dtype=6 size=1")
        self.entry_call(args, fcb, 68)

    def assign(self, target, left, right, op):
        """The statement target = left op right."""
        self.statement()
        self.push(left)
        self.push(right)
        self.c(f"{op}/plain")
        self.c(f"store/sym sym=${target}")

    def begin_proc(self, sym, name):
        """A local procedure (an ON-unit); its statements follow."""
        self.decls.append(f'declare sym=${sym} class=14 dtype=14 name="{name}"')
        self.entries.append(f"entry sym=${sym} linkage=31")
        self.main_code, self.code = self.code, [f"entry/sym sym=${sym}"]

    def end_proc(self):
        self.procs += self.code + ["ret/plain", "exit/plain"]
        self.code = self.main_code

    def text(self):
        start = ["entry/sym sym=$main", "line/imm2 v1=0 v2=1", "addr/sym sym=$plen",
                 "addr/sym sym=$parm", "const/value v1=0 dtype=5 size=4",
                 "call/call callee=$init args=3", "eval/plain"]
        end = [f"line/imm2 v1=0 v2={self.line + 1}", "call/call callee=$fin args=0", "eval/plain"]
        end += self.after_finish
        end += ["call/call callee=$term args=0", "eval/plain", "ret/plain", "exit/plain"]
        head, controls = self.head, []
        if self.returns_twice:
            # The procedure's flag word: returns twice, like setjmp (a block of
            # kind 21 after the options' 36 bytes).
            block = struct.pack("<HHII", 21, 0, self.symbol(self.returns_twice), 0x00100000)
            head = head[:-1] + [f"ws {hx(block)}"] + head[-1:]
            controls = ["control sub=3 block=36 blen=12"]
        lines = head + self.decls + controls + self.entries + ["file wi"] + self.init + ["file w"]
        return "\n".join(lines + start + self.code + end + self.procs) + "\n"


def put_list():
    u = Unit(["Stream output to SYSPRINT: PUT LIST (n, d, s) of a FIXED BINARY(31), a",
              "FIXED DECIMAL(5,2) and a CHARACTER(5) value, then PUT SKIP LIST (t, m).",
              "Each statement starts through the block the file's cell holds (entry 36),",
              "hands each item to the block the start stored in the request (entry 68)",
              "and ends with call flag 0x01."])
    u.fixed("n", -1234)
    u.packed("d", "12345c")
    u.data("type_fixed_dec52", 8, 4)
    u.blob("type_fixed_dec52", bytes([1, 0, 5, 130]) + bytes(4))
    sc5 = u.char("s", "HELLO")
    sc6 = u.char("t", "SECOND")
    u.fixed("m", 7)
    u.put_list([(A("n"), A("type_fixed_bin31"), A("no_string")),
                (A("d"), A("type_fixed_dec52"), A("no_string")),
                (A("s"), A("type_char"), A(sc5))])
    u.put_list([(A("t"), A("type_char"), A(sc6)), (A("m"), A("type_fixed_bin31"), A("no_string"))],
               skip=True)
    return u


def put_edit():
    u = Unit(["Edit-directed stream output to SYSPRINT: PUT EDIT (w, n, d)",
              "(A(6), F(7), X(1), F(8,1)) of a CHARACTER(5), a FIXED BINARY(31) and a",
              "FIXED DECIMAL(5,2) value, then PUT SKIP EDIT (s) (A(8)). The format lists",
              "are compiled: arrays of pointers to constant items, ended by a null one."])
    sw = u.char("w", "TOTAL")
    u.fixed("n", -1234)
    u.packed("d", "12345c")
    u.data("type_fixed_dec52", 8, 4)
    u.blob("type_fixed_dec52", bytes([1, 0, 5, 130]) + bytes(4))
    ss = u.char("s", "HELLO")
    u.put_edit([(A("w"), A("type_char"), A(sw)), (A("n"), A("type_fixed_bin31"), A("no_string")),
                (A("d"), A("type_fixed_dec52"), A("no_string"))],
               [element(1, 88, 6), element(1, 80, 7), element(2, 96, 1), element(1, 80, 8, 1)])
    u.put_edit([(A("s"), A("type_char"), A(ss))], [element(1, 88, 8)], skip=True)
    return u


def string_builtins():
    u = Unit(["String built-ins and conversions through the run time, the results put",
              "to SYSPRINT: INDEX(s, t), VERIFY(s, v) and TRANSLATE(s, r, p) in the",
              "first PUT LIST; SUBSTR(s, i, j), the CHARACTER value c converted to FIXED",
              "BINARY(31) and the FIXED DECIMAL(5,2) value d converted to CHARACTER(10)",
              "in the second (PUT SKIP LIST)."])
    for entry, sym in (("ORXPBCIN", "index"), ("ORXPBCVB", "verify_table"), ("ORXPBCVE", "verify"),
                       ("ORXPBCTD", "translate_table"), ("ORXPBCTR", "translate"),
                       ("ORXPBSUJ", "substr"), ("ORXPCCAA", "char_to_arith"),
                       ("ORXPCACA", "arith_to_char")):
        u.proc(sym, entry, typed=sym in ("index", "verify"))
    s = "ABCDEFCDXY"
    sd = u.char("s", s)
    for sym, text in (("t", "CD"), ("v", "ABCDEF"), ("r", "xy"), ("p", "CD"), ("c", " -4711 ")):
        u.char(sym, text)
    u.fixed("i", 3)
    u.fixed("j", 4)
    u.packed("d", "98765d")
    u.data("type_fixed_dec52", 8, 4)
    u.blob("type_fixed_dec52", bytes([1, 0, 5, 130]) + bytes(4))
    for sym in ("found", "first_other", "number"):
        u.data(sym, 4, 4, dt=5)
    u.data("translated", len(s), 1)
    u.data("table", 256, 4)
    u.data("dtext", 10, 1)
    u.string_desc(10)
    u.data("part", 4, 4, dt=2)
    u.data("part_string", 8, 4)
    u.statement()
    u.call("index", [A("s"), C(10), A("t"), C(2), C(1)], result="found")
    u.call("verify_table", [A("v"), C(6), C(0), C(1), A("table")])
    u.call("verify", [A("s"), C(10), A("table"), C(1), C(1)], result="first_other")
    u.call("translate_table", [A("r"), C(2), A("p"), C(2), A("table"), C(32)])
    u.call("translate", [A("s"), C(10), C(0), A("translated"), C(10), C(0), A("table")])
    u.put_list([(A("found"), A("type_fixed_bin31"), A("no_string")),
                (A("first_other"), A("type_fixed_bin31"), A("no_string")),
                (A("translated"), A("type_char"), A("string_char10"))])
    u.statement()
    u.call("substr", [A("s"), A(sd), L("i"), L("j"), A("part"), A("part_string")])
    u.call("char_to_arith",
           [A("c"), A("char_kind"), A("string_char7"), A("number"), A("type_fixed_bin31")])
    u.call("arith_to_char",
           [A("d"), A("type_fixed_dec52"), A("dtext"), A("char_kind"), A("string_char10")])
    u.put_list([(L("part"), A("type_char"), A("part_string")),
                (A("number"), A("type_fixed_bin31"), A("no_string")),
                (A("dtext"), A("type_char"), A("string_char10"))], skip=True)
    return u


def signal_onunit():
    u = Unit(["A condition raised by SIGNAL and handled by an ON-unit: the main",
              "procedure's frame holds the frame record with an established ON-unit for",
              "CONDITION (code 14) qualified by the condition's name, and is registered",
              "with the base library as a prologue registers a PL/I frame. PUT LIST",
              "('BEFORE'), SIGNAL CONDITION (OVERDRAWN) twice, PUT SKIP LIST ('AFTER',",
              "k). The ON-unit adds 1 to k and puts SKIP LIST ('HANDLED', k); it returns",
              "normally, so each SIGNAL returns."])
    u.proc("register", "kbrRegisterFrame", typed=False)
    u.proc("unregister", "kbrUnregisterFrame", typed=False)
    u.proc("signal", "ORXPESGN")
    u.data("handler", 20, 4, cls=6, name="ORX_HANDLER_DESCRIPTOR")
    u.fixed("k", 0)
    u.fixed("condition", 14)
    u.data("condition_name", 11, 2)
    u.blob("condition_name", struct.pack("<H", 9) + b"OVERDRAWN")
    # the condition's qualifier: its name and a second word
    u.data("overdrawn", 8, 4)
    u.addr("overdrawn", 0, "condition_name")
    u.word("overdrawn", 4, 0)
    b = u.char("before", "BEFORE")
    a = u.char("after", "AFTER")
    h = u.char("handled", "HANDLED")
    # frame record: ON-unit mask, qualified list, offset of the plain entries,
    # flags, resume word; the (empty) plain table; the qualified ON-unit entry
    # with its qualifier and next link
    u.data("frame", 48, 4, name="main_frame")
    u.blob("frame", bytes([0, 0x02, 0, 0]))
    u.addr("frame", 4, "frame", 28)
    u.blob("frame", struct.pack("<H", 16) + bytes(2) + bytes(4) + bytes(12) + bytes([14, 0x10, 0, 0]),
           8)
    u.addr("frame", 32, "onunit")
    u.addr("frame", 36, "frame")
    u.addr("frame", 40, "overdrawn")
    u.word("frame", 44, 0)
    register_block(u, mask(14))
    u.put_list([(A("before"), A("type_char"), A(b))])
    for _ in range(2):
        u.statement()
        u.call("signal", [L("condition"), A("overdrawn")])
    u.put_list([(A("after"), A("type_char"), A(a)), (A("k"), A("type_fixed_bin31"), A("no_string"))],
               skip=True)
    u.begin_proc("onunit", "overdrawn_unit")
    u.c("load/sym sym=$k")
    u.c("const/value v1=1 dtype=5 size=4")
    u.c("add/plain")
    u.c("store/sym sym=$k")
    u.put_list([(A("handled"), A("type_char"), A(h)), (A("k"), A("type_fixed_bin31"), A("no_string"))],
               skip=True)
    u.end_proc()
    return u


def record_file():
    u = Unit(["A CONSECUTIVE record file written and read back: OPEN FILE (F) OUTPUT",
              "TITLE (t); WRITE FILE (F) FROM (r1), (r2), (r3); CLOSE FILE (F); OPEN",
              "FILE (F) INPUT TITLE (t); three READ FILE (F) INTO (b), each followed by",
              "PUT LIST (b) (the first) or PUT SKIP LIST (b); CLOSE FILE (F). Every",
              "file statement calls the entry of the block the file's cell holds (OPEN",
              "28, CLOSE 32, WRITE 44, READ 56)."])
    # Not named "title", which an assembler takes for its directive.
    td = u.char("file_title", "/records.dat,type(crlf),recsize(80),append(n)")
    u.data("fname", 3, 2)
    u.blob("fname", struct.pack("<H", 1) + b"F")
    u.data("fcell", 4, 4)
    u.addr("fcell", 0, "notopen")
    u.data("fenv", 24, 4)
    u.blob("fenv", bytes(24))
    u.data("fdcl", 24, 4, name="file_f")
    u.addr("fdcl", 0, "fcell")
    u.word("fdcl", 4, RECORD)
    u.word("fdcl", 8, STREAM | PRINT_DECLARED | PRINT)
    u.addr("fdcl", 12, "fname")
    u.addr("fdcl", 16, "fenv")
    u.word("fdcl", 20, 0)
    for n, attributes in (("output", RECORD | OUTPUT), ("input", RECORD | INPUT)):
        excluded = STREAM | PRINT_DECLARED | PRINT | UPDATE | (INPUT if attributes & OUTPUT else OUTPUT)
        o = "open_" + n
        u.data(o, 28, 4)
        u.word(o, 0, attributes)
        u.word(o, 4, excluded)
        u.word(o, 8, 0)
        u.word(o, 12, 0)
        u.addr(o, 16, "file_title")
        u.addr(o, 20, td)
        u.word(o, 24, 0)
        r = "open_request_" + n
        u.data(r, 12, 4)
        u.word(r, 0, 0)
        u.addr(r, 4, "fdcl")
        u.addr(r, 8, o)
    u.data("close_request", 12, 4)
    u.word("close_request", 0, 0)
    u.addr("close_request", 4, "fdcl")
    u.word("close_request", 8, 0)
    for k, text in enumerate(["ALPHA   ", "BETA    ", "GAMMA   "], 1):
        u.char("r%d" % k, text)
    u.data("b", 8, 1)
    sd = u.string_desc(8)
    u.data("indicator", 4, 4, dt=5)
    u.word("indicator", 0, 0)

    def record_statement(name, code, options, data):
        op, st, rq = name + "_operand", name + "_statement", name + "_request"
        u.data(op, 12, 4)
        u.addr(op, 0, data)
        u.word(op, 4, 0)
        u.word(op, 8, 8)
        u.data(st, 24, 4)
        u.word(st, 0, code)
        u.word(st, 4, options)
        u.addr(st, 8, op)
        u.word(st, 12, 0)
        u.word(st, 16, 0)
        u.addr(st, 20, "indicator")
        u.data(rq, 12, 4)
        u.word(rq, 0, 0)
        u.addr(rq, 4, "fdcl")
        u.addr(rq, 8, st)
        return rq
    writes = [record_statement("write%d" % k, 44, 0x200 | FROM, "r%d" % k) for k in (1, 2, 3)]
    read = record_statement("read", 56, 0x2000 | INTO, "b")

    def file_statement(request, code):
        u.statement()
        u.entry_call(request, u.cell_block("fdcl"), code)
    file_statement("open_request_output", 28)
    for w in writes:
        file_statement(w, 44)
    file_statement("close_request", 32)
    file_statement("open_request_input", 28)
    for k in range(3):
        file_statement(read, 56)
        u.put_list([(A("b"), A("type_char"), A(sd))], skip=k > 0)
    file_statement("close_request", 32)
    return u


def mask(*codes):
    """A condition mask: bit n of a big-endian bit string for code n."""
    m = bytearray(4)
    for n in codes:
        m[n // 8] |= 0x80 >> (n % 8)
    return bytes(m)


def register_frame(u, units):
    """The main procedure's frame record with established plain ON-unit
    entries (condition code, ON-unit symbol), its block information and its
    registration with the base library, as a prologue registers a PL/I frame."""
    u.proc("register", "kbrRegisterFrame", typed=False)
    u.proc("unregister", "kbrUnregisterFrame", typed=False)
    u.data("handler", 20, 4, cls=6, name="ORX_HANDLER_DESCRIPTOR")
    # ON-unit mask, qualified list, offset of the plain entries, flags, resume
    # word; the plain entries (code, state, code, frame) and the closing one
    size = 16 + 12 * (len(units) + 1)
    u.data("frame", size, 4, name="main_frame")
    u.blob("frame", mask(*(code for code, _ in units)) + bytes(4) + struct.pack("<H", 16) + bytes(6))
    for k, (code, unit) in enumerate(units):
        at = 16 + 12 * k
        u.blob("frame", bytes([code, 0x10, 0, 0]), at)
        u.addr("frame", at + 4, unit)
        u.addr("frame", at + 8, "frame")
    u.blob("frame", bytes(12), size - 12)
    register_block(u, mask(*(code for code, _ in units)))


def register_block(u, onunit_mask):
    """The main block's information (its frame record at the frame base, the
    ON-unit mask, no enablement information, the bounds of its code) and the
    frame's registration,
    made as the first statement; the frame leaves the chain after FINISH,
    before the run time ends the process."""
    u.data("block_name", 6, 2)
    u.blob("block_name", struct.pack("<H", 4) + b"MAIN")
    u.data("block", 28, 4, name="main_block")
    u.blob("block", struct.pack("<i", 0) + onunit_mask + bytes(4) + bytes([0x80, 0, 0, 0]))
    u.addr("block", 16, "block_name")
    # The block's code: from main's entry to the procedure the unit puts
    # right after it, so that a condition's location is an offset in MAIN.
    u.addr("block", 20, "main")
    u.addr("block", 24, "main_end")
    u.begin_proc("main_end", "main_end")
    u.end_proc()
    u.data("registration", 16, 4)
    u.word("registration", 0, 0)
    u.addr("registration", 4, "handler")
    u.addr("registration", 8, "frame")
    u.addr("registration", 12, "block")
    u.statement()
    u.call("register", [A("registration")])
    u.after_finish = ["addr/sym sym=$registration", "call/call callee=$unregister args=1",
                      "eval/plain"]


def oncode_unit(u, sym, name, text):
    """An ON-unit that puts SKIP LIST (text, ONCODE()) and returns normally."""
    if not any('name="ORXPEOCD"' in x for x in u.decls):
        u.proc("oncode_of", "ORXPEOCD")
        u.data("oncode", 4, 4, dt=5)
    h = u.char(sym + "_text", text)
    u.begin_proc(sym, name)
    u.statement()
    u.c("call/call callee=$oncode_of args=0")
    u.c("const/value v1=65535 dtype=5 size=4")
    u.c("and/plain")
    u.c("store/sym sym=$oncode")
    u.put_list([(A(sym + "_text"), A("type_char"), A(h)),
                (A("oncode"), A("type_fixed_bin31"), A("no_string"))], skip=True)
    u.end_proc()


def zero_divide():
    u = Unit(["A hardware divide by zero raised as ZERODIVIDE and handled by its ON-unit:",
              "PUT LIST ('BEFORE'); q = n / d with d zero, an integer divide the processor",
              "refuses; PUT SKIP LIST ('AFTER', q). The ON-unit for ZERODIVIDE puts SKIP",
              "LIST ('HANDLED', ONCODE()) and returns normally, which ZERODIVIDE does not",
              "allow: its message, then ERROR and FINISH end the program."])
    for sym, v in (("n", 1000), ("d", 0), ("q", 0)):
        u.fixed(sym, v)
    b, a = u.char("before", "BEFORE"), u.char("after", "AFTER")
    register_frame(u, [(1, "zerodivide_unit")])
    u.put_list([(A("before"), A("type_char"), A(b))])
    u.assign("q", L("n"), L("d"), "div")
    u.put_list([(A("after"), A("type_char"), A(a)), (A("q"), A("type_fixed_bin31"), A("no_string"))],
               skip=True)
    oncode_unit(u, "zerodivide_unit", "zerodivide_unit", "HANDLED")
    return u


def fixed_overflow():
    u = Unit(["FIXEDOVERFLOW from the processor, handled by its ON-unit and resumed:",
              "PUT LIST ('BEFORE'); k = k + 1 with k the largest FIXED BINARY(31), whose",
              "overflow check raises the overflow interrupt; q = m / n with m the",
              "smallest FIXED BINARY(31) and n = -1, a quotient the divide instruction",
              "cannot hold; PUT SKIP LIST ('AFTER'). The ON-unit puts SKIP LIST",
              "('HANDLED', ONCODE()) and returns normally: the program goes on after the",
              "instruction that failed."])
    for sym, v in (("k", 2**31 - 1), ("m", -2**31), ("n", -1), ("q", 0)):
        u.fixed(sym, v)
    b, a = u.char("before", "BEFORE"), u.char("after", "AFTER")
    register_frame(u, [(2, "overflow_unit")])
    u.put_list([(A("before"), A("type_char"), A(b))])
    u.assign("k", L("k"), C(1), "add")
    u.assign("q", L("m"), L("n"), "div")
    u.put_list([(A("after"), A("type_char"), A(a))], skip=True)
    oncode_unit(u, "overflow_unit", "overflow_unit", "HANDLED")
    return u


def invalid_address():
    u = Unit(["A load through an address no storage is mapped at, with no ON-unit",
              "established: PUT LIST ('BEFORE'); k = the FIXED BINARY(31) value at",
              "address a; PUT SKIP LIST ('AFTER', k). The ERROR condition's system",
              "action writes its message and FINISH ends the program."])
    for sym, v in (("a", 16), ("k", 0)):
        u.fixed(sym, v)
    b, a = u.char("before", "BEFORE"), u.char("after", "AFTER")
    register_frame(u, [])
    u.put_list([(A("before"), A("type_char"), A(b))])
    u.statement()
    u.c("load/sym sym=$a")
    u.c("iload/typed dtype=5")
    u.c("store/sym sym=$k")
    u.put_list([(A("after"), A("type_char"), A(a)), (A("k"), A("type_fixed_bin31"), A("no_string"))],
               skip=True)
    return u


def signal_error():
    u = Unit(["ERROR raised by SIGNAL with no ON-unit established: PUT LIST",
              "('BEFORE'); SIGNAL ERROR; PUT SKIP LIST ('AFTER'). The system action",
              "writes the condition's message with its location in MAIN (where MAIN",
              "called the run time, found on the stack) and FINISH ends the program."])
    u.proc("signal", "ORXPESGN")
    u.fixed("condition", 11)
    b, a = u.char("before", "BEFORE"), u.char("after", "AFTER")
    register_frame(u, [])
    u.put_list([(A("before"), A("type_char"), A(b))])
    u.statement()
    u.call("signal", [L("condition"), C(0)])
    u.put_list([(A("after"), A("type_char"), A(a))], skip=True)
    return u


def packed_sizes():
    u = Unit(["Packed decimal items of 1, 7 and 15 digits take digits / 2 + 1 bytes: 1,",
              "4 and 8. i1, i7 and i15 are initialised statics, z1, z7 and z15 statics",
              "initialised to zero bytes, m1, m7 and m15 communal statics, t1, t7 and",
              "t15 automatics. t = i; z1 = t1 - i1; z7 = t7 + i1; z15 = t15 + t7;",
              "m1 = t1; m7 = z7 - t7; m15 = z15 + t15; PUT LIST (t1, t7, t15), then",
              "PUT SKIP LIST of the z and of the m items."])
    for digits, value in ((1, "7c"), (7, "1234567d"), (15, "123456789012345c")):
        u.packed("i%d" % digits, value)
        u.data("z%d" % digits, digits, 1, dt=9)
        u.init.append(f'initial sym=$z{digits} length={digits // 2 + 1} offset=0 dtype=9 '
                      f'tail=x"{"00" * (digits // 2 + 1)}"')
        u.data("m%d" % digits, digits, 1, dt=9)
        u.automatic("t%d" % digits, digits, 9)
        u.data("type_fixed_dec%d" % digits, 8, 4)
        u.blob("type_fixed_dec%d" % digits, bytes([1, 0, digits, 128]) + bytes(4))
    for digits in (1, 7, 15):
        u.statement()
        u.c(f"load/sym sym=$i{digits}")
        u.c(f"store/sym sym=$t{digits}")
    for target, left, right, op in (("z1", "t1", "i1", "sub"), ("z7", "t7", "i1", "add"),
                                    ("z15", "t15", "t7", "add"), ("m7", "z7", "t7", "sub"),
                                    ("m15", "z15", "t15", "add")):
        u.assign(target, L(left), L(right), op)
    u.statement()
    u.c("load/sym sym=$t1")
    u.c("store/sym sym=$m1")
    for kind in "tzm":
        u.put_list([(A("%s%d" % (kind, digits)), A("type_fixed_dec%d" % digits), A("no_string"))
                    for digits in (1, 7, 15)], skip=kind != "t")
    return u


# The operands of decimal_wide: (precision, scale, stored integer) of the
# left and right operand of each case, the left a static, the right an
# automatic filled from a static, or the other way round in odd cases.
N31 = 10**31 - 1
DECIMAL_CASES = [
    ((19, 4, 1234567890123456789), (25, 10, -9876543210987654321098765)),
    ((31, 0, N31), (31, 0, 1)),
    ((31, 0, -N31), (31, 0, -N31)),
    ((25, 10, 0), (19, 4, -1)),
    ((19, 0, -4000000000000000000), (19, 0, 3)),
    ((31, 12, 1234567890123456789012345678901), (25, 5, 9876543210987654321012345)),
    ((31, 30, 5 * 10**29), (25, 0, 5000000000000000000000000)),
    ((31, 0, N31), (19, 0, -9999999999999999999)),
    ((31, 15, 3333333333333333333333333333333), (25, 3, -7777777777777777777777777)),
    ((19, 19, 9999999999999999999), (19, 0, 7)),
    ((31, 31, -N31), (25, 0, -2)),
    ((31, 0, 10**30), (31, 0, 10**30)),
    ((25, 2, 1234567890123456789012345), (25, 2, -999999999999999999999999)),
    ((19, 0, 999999999999999), (19, 0, -888888888888888)),
    ((25, 3, -678), (31, 2, 12345)),
    ((31, 0, 123456789012345678901234567890), (31, 0, -987654321098765432109876543210)),
]


def decimal_attributes(op, p1, q1, p2, q2):
    """Precision and scale of a FIXED DECIMAL result (31 digits at most), and
    for a division the scale its quotient is computed at."""
    if op in ("add", "sub"):
        q = max(q1, q2)
        return min(31, max(p1 - q1, p2 - q2) + q + 1), q
    if op == "mul":
        return min(31, p1 + p2 + 1), q1 + q2
    return 31, 31 - p1 + q1 - q2


def packed_hex(digits, value):
    return "%0*d%s" % (digits // 2 * 2 + 1, abs(value), "d" if value < 0 else "c")


def decimal_wide():
    u = Unit(["FIXED DECIMAL arithmetic of 19, 25 and 31 digits in static and",
              "automatic storage, at mixed scales: for each case the sum, difference,",
              "product and quotient, each with the precision and scale of a FIXED",
              "DECIMAL result (31 digits at most; a quotient of 31 digits and scale",
              "31 - p1 + q1 - q2). Operands are aligned to the result's scale by a",
              "change of scale; each result's change to its precision is checked, so",
              "a result of more than 31 digits raises FIXEDOVERFLOW, whose ON-unit",
              "puts SKIP LIST ('FIXEDOVERFLOW', ONCODE()) and returns. Then PUT SKIP",
              "LIST (sum, difference) and PUT SKIP LIST (product, quotient)."])
    register_frame(u, [(2, "overflow_unit")])
    types = set()
    for k, (left, right) in enumerate(DECIMAL_CASES):
        names = []
        for side, (digits, scale, value) in (("a", left), ("b", right)):
            sym = "%s%d" % (side, k)
            # Odd cases have the left operand in the frame, even ones the right.
            if (side == "b") == (k % 2 == 0):
                u.packed("i" + sym, packed_hex(digits, value))
                u.automatic(sym, digits, 9)
                u.statement()
                u.c(f"load/sym sym=$i{sym}")
                u.c(f"store/sym sym=${sym}")
            else:
                u.packed(sym, packed_hex(digits, value))
            names.append((sym, digits, scale))
        (a, p1, q1), (b, p2, q2) = names
        results = []
        for op in ("add", "sub", "mul", "div"):
            p, q = decimal_attributes(op, p1, q1, p2, q2)
            r = "%s%d" % (op, k)
            if k % 2 == 0:
                u.automatic(r, p, 9)
            else:
                u.data(r, p, 1, dt=9)
            types.add((p, q))
            results.append((r, p, q))
            u.statement()
            if op in ("add", "sub"):
                for sym, shift in ((a, q - q1), (b, q - q2)):
                    u.c(f"load/sym sym=${sym}")
                    if shift:
                        u.c(f"op82/hbb h4=0 b6={shift} b7=0")
                u.c(f"{op}/plain")
                u.c(f"op82/hbb h4={p} b6=0 b7=0")
            elif op == "mul":
                u.c(f"load/sym sym=${a}")
                u.c(f"load/sym sym=${b}")
                u.c("mul/plain")
                u.c(f"op82/hbb h4={p} b6=0 b7=0")
            else:
                # The quotient of the stored integers at scale 31 - p1 is the
                # quotient at the result's scale.
                u.c(f"load/sym sym=${a}")
                u.c(f"load/sym sym=${b}")
                u.c(f"div/hbb h4=31 b6={31 - p1} b7=0")
            u.c(f"store/sym sym=${r}")
        for pair in (results[:2], results[2:]):
            u.put_list([(A(r), A("type_fixed_dec%d_%d" % (p, q)), A("no_string"))
                        for r, p, q in pair], skip=True)
    for p, q in sorted(types):
        t = "type_fixed_dec%d_%d" % (p, q)
        u.data(t, 8, 4)
        u.blob(t, bytes([1, 0, p, 128 + q]) + bytes(4))
    oncode_unit(u, "overflow_unit", "overflow_unit", "FIXEDOVERFLOW")
    return u


def decimal_overflow():
    u = Unit(["A FIXED DECIMAL(31) sum past 31 digits under the overflow directive,",
              "with no ON-unit established: PUT LIST ('BEFORE'); r = a + b, a the",
              "largest FIXED DECIMAL(31) value and b = 1, whose decimal program ends",
              "by raising the overflow exception; PUT SKIP LIST ('AFTER', r).",
              "FIXEDOVERFLOW's system action writes its message, located where MAIN",
              "called the interpreter, and raises ERROR; FINISH ends the program."])
    u.packed("a", packed_hex(31, N31))
    u.packed("b", packed_hex(31, 1))
    u.data("r", 31, 1, dt=9)
    u.data("type_fixed_dec31_0", 8, 4)
    u.blob("type_fixed_dec31_0", bytes([1, 0, 31, 128]) + bytes(4))
    b, a = u.char("before", "BEFORE"), u.char("after", "AFTER")
    register_frame(u, [])
    u.put_list([(A("before"), A("type_char"), A(b))])
    u.statement()
    u.c("region/imm2 v1=21 v2=-1")
    u.c("load/sym sym=$a")
    u.c("load/sym sym=$b")
    u.c("add/plain")
    u.c("store/sym sym=$r")
    u.c("region/imm2 v1=22 v2=-1")
    u.put_list([(A("after"), A("type_char"), A(a)),
                (A("r"), A("type_fixed_dec31_0"), A("no_string"))], skip=True)
    return u


def decimal_zero_divide(digits, handled):
    """q = n / d of FIXED DECIMAL(digits) items, d zero, as decimal_wide
    divides; with an ON-unit for ZERODIVIDE or with none."""
    u = Unit(["A FIXED DECIMAL(%d) division by zero raised as ZERODIVIDE, %s:" %
              (digits, "handled by its ON-unit" if handled else "with no ON-unit established"),
              "PUT LIST ('BEFORE'); q = n / d, d zero, whose decimal program raises the",
              "divide error as an integer divide by zero does; PUT SKIP LIST ('AFTER', q)."] +
             (["The ON-unit for ZERODIVIDE puts SKIP LIST ('HANDLED', ONCODE()) and",
               "returns normally, which ZERODIVIDE does not allow: its message, then",
               "ERROR and FINISH end the program."] if handled else
              ["ZERODIVIDE's system action writes its message, located where MAIN called",
               "the interpreter, and raises ERROR; FINISH ends the program."]))
    u.packed("n", packed_hex(digits, 10**digits // 7))
    u.packed("d", packed_hex(digits, 0))
    u.data("q", 31, 1, dt=9)
    u.data("type_fixed_dec31_%d" % (31 - digits), 8, 4)
    u.blob("type_fixed_dec31_%d" % (31 - digits), bytes([1, 0, 31, 128 + 31 - digits]) + bytes(4))
    b, a = u.char("before", "BEFORE"), u.char("after", "AFTER")
    register_frame(u, [(1, "zerodivide_unit")] if handled else [])
    u.put_list([(A("before"), A("type_char"), A(b))])
    u.statement()
    u.c("load/sym sym=$n")
    u.c("load/sym sym=$d")
    u.c(f"div/hbb h4=31 b6={31 - digits} b7=0")
    u.c("store/sym sym=$q")
    u.put_list([(A("after"), A("type_char"), A(a)),
                (A("q"), A("type_fixed_dec31_%d" % (31 - digits)), A("no_string"))], skip=True)
    if handled:
        oncode_unit(u, "zerodivide_unit", "zerodivide_unit", "HANDLED")
    return u


def decimal_zero_divide31():
    return decimal_zero_divide(31, True)


def decimal_zero_divide5():
    return decimal_zero_divide(5, True)


def decimal_zero_divide31_unhandled():
    return decimal_zero_divide(31, False)


def decimal_zero_divide5_unhandled():
    return decimal_zero_divide(5, False)


def automatic_block(u, owner, name, plain, qualified=None):
    """A block's frame record and registration in its own frame (automatic
    storage of owner), filled by code as a prologue fills them: the ON-unit
    mask, the qualified list, the offset of the plain entries (after the
    resume buffer), the plain entries (condition code, ON-unit symbol) and the
    closing one, a qualified entry (code, ON-unit symbol, qualifier symbol);
    its block information in static storage; then the registration. Leaves
    the frame record's address in the static pointer owner_fp."""
    record, entries = 12 + 4 * KBR_RESUME_WORDS, 12 * (len(plain) + 1)
    size = record + entries + (20 if qualified else 0)
    frame, reg, fp = owner + "_frame", owner + "_reg", owner + "_fp"
    u.decls.append(f'declare sym=${frame} class=1 dtype=13 size={size} align=4 owner=${owner} name="{frame}"')
    u.decls.append(f'declare sym=${reg} class=1 dtype=13 size=16 align=4 owner=${owner} name="{reg}"')
    u.data(fp, 4, 4, dt=2)
    codes = [code for code, _ in plain] + ([qualified[0]] if qualified else [])

    def word(sym, off, value):
        u.field(sym, off)
        if isinstance(value, int):
            u.c(f"const/value v1={value} dtype=5 size=4")
        else:
            u.push(value)
        u.c("istore/typed dtype=2")

    def push_field(off):
        u.field(frame, off)

    u.statement()
    word(frame, 0, int.from_bytes(mask(*codes), "little"))
    if qualified:
        u.field(frame, 4)
        push_field(record + entries)
        u.c("istore/typed dtype=2")
    else:
        word(frame, 4, 0)
    word(frame, 8, record)
    for k, (code, unit) in enumerate(plain + [(0, None)]):
        at = record + 12 * k
        word(frame, at, code | (0x10 << 8) if unit else 0)
        word(frame, at + 4, A(unit) if unit else 0)
        if unit:
            u.field(frame, at + 8)
            push_field(0)
            u.c("istore/typed dtype=2")
        else:
            word(frame, at + 8, 0)
    if qualified:
        code, unit, qualifier = qualified
        at = record + entries
        word(frame, at, code | (0x10 << 8))
        word(frame, at + 4, A(unit))
        u.field(frame, at + 8)
        push_field(0)
        u.c("istore/typed dtype=2")
        word(frame, at + 12, A(qualifier))
        word(frame, at + 16, 0)
    block, block_name = owner + "_block", owner + "_block_name"
    u.data(block_name, 2 + len(name), 2)
    u.blob(block_name, struct.pack("<H", len(name)) + name.encode())
    u.data(block, 28, 4)
    u.blob(block, struct.pack("<i", 0) + mask(*codes) + bytes(4) + bytes([0x80 if codes else 0, 0, 0, 0]))
    u.addr(block, 16, block_name)
    u.addr(block, 20, owner)
    u.addr(block, 24, owner + "_end")
    word(reg, 0, 0)
    word(reg, 4, A("handler"))
    u.field(reg, 8)
    push_field(0)
    u.c("istore/typed dtype=2")
    word(reg, 12, A(block))
    u.statement()
    u.c(f"addr/sym sym=${reg}")
    u.c("call/call callee=$register args=1")
    u.c("eval/plain")
    u.c(f"addr/sym sym=${frame}")
    u.c(f"store/sym sym=${fp}")


def resume_point(u, owner, label):
    """IF KBRSJMP(the frame's resume buffer) ^= 0 THEN GO TO label: the
    block's resumption point, where a GO TO out of an ON-unit arrives with
    its label value, kept in jv."""
    u.statement()
    u.field(owner + "_frame", 12)
    u.c("call/call callee=$setjmp args=1")
    u.c("store/sym sym=$jv")
    u.c("load/sym sym=$jv")
    u.c("const/value v1=0 dtype=5 size=4")
    u.c("op23/plain")
    u.c(f"jt/jump v1={label}")


def onunit_goto():
    u = Unit(["GO TO out of ON-units, to a label of their block and of the block around",
              "it, past the frames of the procedures between. MAIN and its procedure P1",
              "keep their frame records, resume buffers and registrations in their",
              "frames and set their resumption points (KBRSJMP). MAIN: PUT LIST",
              "('BEFORE'); CALL P1; label M: PUT SKIP LIST ('IN MAIN', jv). P1",
              "establishes ON ZERODIVIDE (PUT SKIP LIST ('ZERODIVIDE'); GO TO L, label",
              "value 5) and ON CONDITION (OVERDRAWN) (PUT SKIP LIST ('OVERDRAWN'); GO",
              "TO M in MAIN, label value 7); CALL P2, which calls P3, which divides by",
              "zero; label L: PUT SKIP LIST ('IN P1', jv); CALL P2S, which calls P3S,",
              "which signals CONDITION (OVERDRAWN). Each line the program must not",
              "reach puts 'NOT HERE'."])
    u.proc("register", "kbrRegisterFrame", typed=False)
    u.proc("unregister", "kbrUnregisterFrame", typed=False)
    u.proc("setjmp", "KBRSJMP")
    u.returns_twice = "setjmp"
    u.proc("gojump", "ORXPEJMP", typed=False)
    u.proc("signal", "ORXPESGN")
    u.data("handler", 20, 4, cls=6, name="ORX_HANDLER_DESCRIPTOR")
    for sym, v in (("n", 1000), ("d", 0), ("q", 0), ("jv", 0), ("condition", 14)):
        u.fixed(sym, v)
    u.data("condition_name", 11, 2)
    u.blob("condition_name", struct.pack("<H", 9) + b"OVERDRAWN")
    u.data("overdrawn", 8, 4)
    u.addr("overdrawn", 0, "condition_name")
    u.word("overdrawn", 4, 0)
    texts = {t: u.char("text_" + t.replace(" ", "_").lower(), t)
             for t in ("BEFORE", "IN MAIN", "IN P1", "ZERODIVIDE", "OVERDRAWN", "NOT HERE")}

    def put(text, value=None):
        sym = "text_" + text.replace(" ", "_").lower()
        items = [(A(sym), A("type_char"), A(texts[text]))]
        if value:
            items.append((A(value), A("type_fixed_bin31"), A("no_string")))
        u.put_list(items, skip=text != "BEFORE")

    def call(sym):
        u.statement()
        u.c(f"call/call callee=${sym} args=0")
        u.c("eval/plain")

    def procedure(sym, name):
        u.begin_proc(sym, name)

    def end_block(sym):
        u.end_proc()
        u.begin_proc(sym + "_end", sym + "_end")
        u.end_proc()

    # MAIN
    automatic_block(u, "main", "MAIN", [])
    put("BEFORE")
    resume_point(u, "main", 1)
    call("p1")
    put("NOT HERE")
    u.c("label/labelref label=1")
    put("IN MAIN", "jv")
    u.after_finish = ["addr/sym sym=$main_reg", "call/call callee=$unregister args=1",
                      "eval/plain"]
    u.begin_proc("main_end", "main_end")
    u.end_proc()
    # P1 and its ON-units
    procedure("p1", "P1")
    automatic_block(u, "p1", "P1", [(1, "zerodivide_unit")], (14, "overdrawn_unit", "overdrawn"))
    resume_point(u, "p1", 1)
    call("p2")
    put("NOT HERE")
    u.c("label/labelref label=1")
    put("IN P1", "jv")
    call("p2s")
    put("NOT HERE")
    u.statement()
    u.c("addr/sym sym=$p1_reg")
    u.c("call/call callee=$unregister args=1")
    u.c("eval/plain")
    end_block("p1")
    for unit, text, target, value in (("zerodivide_unit", "ZERODIVIDE", "p1_fp", 5),
                                      ("overdrawn_unit", "OVERDRAWN", "main_fp", 7)):
        procedure(unit, unit)
        put(text)
        u.statement()
        u.call("gojump", [L(target), C(value)])
        put("NOT HERE")
        u.end_proc()
    # The procedures between
    procedure("p2", "P2")
    call("p3")
    put("NOT HERE")
    u.end_proc()
    procedure("p3", "P3")
    u.assign("q", L("n"), L("d"), "div")
    put("NOT HERE")
    u.end_proc()
    procedure("p2s", "P2S")
    call("p3s")
    put("NOT HERE")
    u.end_proc()
    procedure("p3s", "P3S")
    u.statement()
    u.call("signal", [L("condition"), A("overdrawn")])
    put("NOT HERE")
    u.end_proc()
    return u


def goto_unit(u):
    """The declarations a block that GOes TO out of its ON-units needs: the
    frame registration, the resumption point and ORXPEJMP."""
    u.proc("register", "kbrRegisterFrame", typed=False)
    u.proc("unregister", "kbrUnregisterFrame", typed=False)
    u.proc("setjmp", "KBRSJMP")
    u.returns_twice = "setjmp"
    u.proc("gojump", "ORXPEJMP", typed=False)
    u.data("handler", 20, 4, cls=6, name="ORX_HANDLER_DESCRIPTOR")
    u.fixed("jv", 0)


def put_text(u, texts, text, *values, skip=True):
    sym = "text_" + text.replace(" ", "_").lower()
    if text not in texts:
        texts[text] = u.char(sym, text)
    items = [(A(sym), A("type_char"), A(texts[text]))]
    items += [(A(v), A("type_fixed_bin31"), A("no_string")) for v in values]
    u.put_list(items, skip=skip)


def oncode_goto_unit(u, texts, sym, text, target, value):
    """An ON-unit that puts SKIP LIST (text, ONCODE()) and leaves by GO TO to
    the label of value in the block whose frame record target points at."""
    if not any('name="ORXPEOCD"' in x for x in u.decls):
        u.proc("oncode_of", "ORXPEOCD")
        u.data("oncode", 4, 4, dt=5)
    u.begin_proc(sym, sym)
    u.statement()
    u.c("call/call callee=$oncode_of args=0")
    u.c("const/value v1=65535 dtype=5 size=4")
    u.c("and/plain")
    u.c("store/sym sym=$oncode")
    put_text(u, texts, text, "oncode")
    u.statement()
    u.call("gojump", [L(target), C(value)])
    put_text(u, texts, "NOT HERE")
    u.end_proc()


def recursion(u):
    """R: a procedure that calls itself without end, each frame holding 480
    bytes: pad = depth; depth = depth + 1; CALL R; depth = depth - 1."""
    u.fixed("depth", 0)
    u.begin_proc("r", "R")
    u.decls.append('declare sym=$pad class=1 dtype=13 size=480 align=4 owner=$r name="pad"')
    u.statement()
    u.field("pad", 0)
    u.c("load/sym sym=$depth")
    u.c("istore/typed dtype=2")
    u.assign("depth", L("depth"), C(1), "add")
    u.statement()
    u.c("call/call callee=$r args=0")
    u.c("eval/plain")
    u.assign("depth", L("depth"), C(1), "sub")
    u.end_proc()


def stack_overflow():
    u = Unit(["A stack overflow, handled on the alternate stack: the ERROR condition of a",
              "processor exception the base library does not name (ONCODE 9999). MAIN",
              "keeps its frame record in its frame and establishes ON ERROR (PUT SKIP",
              "LIST ('STACK OVERFLOW', ONCODE()); GO TO M). PUT LIST ('BEFORE'); CALL R,",
              "which calls itself without end; label M: rounds = rounds + 1; PUT SKIP",
              "LIST ('AFTER', rounds); IF rounds < 2 THEN CALL R (the second overflow",
              "finds the stack and the alternate stack free again)."])
    goto_unit(u)
    u.fixed("rounds", 0)
    u.fixed("two", 2)
    texts = {}
    automatic_block(u, "main", "MAIN", [(11, "error_unit")])
    put_text(u, texts, "BEFORE", skip=False)
    resume_point(u, "main", 1)
    u.statement()
    u.c("call/call callee=$r args=0")
    u.c("eval/plain")
    put_text(u, texts, "NOT HERE")
    u.c("label/labelref label=1")
    u.assign("rounds", L("rounds"), C(1), "add")
    put_text(u, texts, "AFTER", "rounds")
    u.statement()
    u.c("load/sym sym=$rounds")
    u.c("load/sym sym=$two")
    u.c("op22/plain")
    u.c("jf/jump v1=2")
    u.c("call/call callee=$r args=0")
    u.c("eval/plain")
    put_text(u, texts, "NOT HERE")
    u.c("label/labelref label=2")
    u.after_finish = ["addr/sym sym=$main_reg", "call/call callee=$unregister args=1",
                      "eval/plain"]
    u.begin_proc("main_end", "main_end")
    u.end_proc()
    oncode_goto_unit(u, texts, "error_unit", "STACK OVERFLOW", "main_fp", 7)
    recursion(u)
    return u


def stack_overflow_unhandled():
    u = Unit(["A stack overflow with no ON-unit established: PUT LIST ('BEFORE'); CALL R,",
              "which calls itself without end; PUT SKIP LIST ('AFTER'). ERROR's system",
              "action, on the alternate stack, writes its message (ONCODE 9999) with the",
              "place in MAIN where it called R, and FINISH ends the program."])
    texts = {}
    register_frame(u, [])
    put_text(u, texts, "BEFORE", skip=False)
    u.statement()
    u.c("call/call callee=$r args=0")
    u.c("eval/plain")
    put_text(u, texts, "AFTER")
    recursion(u)
    return u


def float_conditions():
    u = Unit(["Floating overflow and underflow as the processor reports them (natively: an",
              "emulator leaves the x87 exceptions masked). MAIN keeps its frame record in",
              "its frame and establishes ON UNDERFLOW (PUT SKIP LIST ('UNDERFLOW',",
              "ONCODE()), a normal return) and ON OVERFLOW (PUT SKIP LIST ('OVERFLOW',",
              "ONCODE()); GO TO M). PUT LIST ('BEFORE'); u = tiny * tiny (2**-530 squared,",
              "too small for a normal double): resumed with the fixed-up result; PUT SKIP",
              "LIST ('U', the two words of u, FIXED BINARY(31) items DEFINED on it); r =",
              "big * big (1E300 squared); label M:",
              "PUT SKIP LIST ('AFTER', jv)."])
    goto_unit(u)
    for sym, v in (("big", 1e300), ("tiny", 2.0**-530), ("r", 7.0), ("u", 7.0)):
        u.data(sym, 8, 8, dt=11)
        u.init.append(f"initial sym=${sym} length=8 offset=0 dtype=11 tail={hx(struct.pack('<d', v))}")
    texts = {}
    automatic_block(u, "main", "MAIN", [(6, "underflow_unit"), (5, "overflow_unit")])
    put_text(u, texts, "BEFORE", skip=False)
    resume_point(u, "main", 1)
    u.assign("u", L("tiny"), L("tiny"), "mul")
    # The two words of u, as FIXED BINARY(31) items DEFINED on it.
    if "U" not in texts:
        texts["U"] = u.char("text_u", "U")
    u.put_list([(A("text_u"), A("type_char"), A(texts["U"]))] +
               [(("field", "u", off), A("type_fixed_bin31"), A("no_string")) for off in (0, 4)],
               skip=True)
    u.assign("r", L("big"), L("big"), "mul")
    put_text(u, texts, "NOT HERE")
    u.c("label/labelref label=1")
    put_text(u, texts, "AFTER", "jv")
    u.after_finish = ["addr/sym sym=$main_reg", "call/call callee=$unregister args=1",
                      "eval/plain"]
    u.begin_proc("main_end", "main_end")
    u.end_proc()
    oncode_unit(u, "underflow_unit", "underflow_unit", "UNDERFLOW")
    oncode_goto_unit(u, texts, "overflow_unit", "OVERFLOW", "main_fp", 7)
    return u


UNITS = {f.__name__: f for f in (put_list, put_edit, string_builtins, signal_onunit, record_file,
                                 zero_divide, fixed_overflow, invalid_address, signal_error,
                                 packed_sizes, decimal_wide, decimal_overflow,
                                 decimal_zero_divide31, decimal_zero_divide5,
                                 decimal_zero_divide31_unhandled, decimal_zero_divide5_unhandled,
                                 onunit_goto, stack_overflow, stack_overflow_unhandled,
                                 float_conditions)}

if __name__ == "__main__":
    for name in sys.argv[2:] or UNITS:
        with open(os.path.join(sys.argv[1], name + ".wca"), "w") as out:
            out.write(UNITS[name]().text())
