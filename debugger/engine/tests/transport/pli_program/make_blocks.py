"""Writes a PL/I main program of three blocks as its compiler would have
written it in W-code, with the symbol tables and the _SFI records the
debugger's PL/I evaluator reads, and its source:
    make_blocks.py PLISYM RUNTIME_PROGRAMS_DIR OUTPUT_DIR
leaves OUTPUT_DIR/blocks.wca (wcasm text), blocks.pli and layout.json (each
automatic's offset from its block's frame base, each STATIC variable's
symbol, each parameter's argument offset).

The blocks: the main procedure ROAD; a BEGIN block inside it, which a
compiler makes a procedure of its own, called where the block stands; the
procedure BUMP inside the BEGIN block, with a parameter P passed by
reference (the caller's N) and W by value (the caller's J). Each block keeps its automatics in one frame
item that ends at its frame base, _SFI first, and fills _SFI in its
prologue: word 3 the frame base, word 4 the enclosing block's _SFI (0 for
the main procedure), word 5 the block's record. Each block's variables,
STATIC ones too, are declared in its debug block. The frame items are
volatile, so that at every optimisation level the code reads a variable
from its storage at each line."""
import json
import os
import struct
import subprocess
import sys

SOURCE = """ROAD: PROC OPTIONS(MAIN);
  DCL N FIXED BIN(31), AMOUNT FIXED DEC(7,2), CODE CHAR(4), NOTE CHAR(8) VARYING;
  DCL V(4) FIXED BIN(31), 1 REC, 2 ID FIXED BIN(31), 2 INNER, 3 X FIXED BIN(31), 3 TAG CHAR(2);
  DCL LIMIT FIXED BIN(31) STATIC INIT(7), TITLE CHAR(5) STATIC INIT('ROADS');
  N = 2;
  AMOUNT = 12.5;
  CODE = 'ABCD';
  NOTE = 'HELLO';
  V(1) = 10; V(2) = 20; V(3) = 30; V(4) = 40;
  REC.ID = 5; REC.INNER.X = 6; REC.INNER.TAG = 'XY';
  PUT SKIP LIST (N, CODE);
  BEGIN;
    DCL J FIXED BIN(31), M FIXED BIN(31), STEP FIXED BIN(31) STATIC INIT(3);
    J = N * STEP + LIMIT;
    M = J + 1;
    CALL BUMP(N, J);
    PUT SKIP LIST (J, M, N);
  BUMP: PROC(P, W);
    DCL P FIXED BIN(31), W FIXED BIN(31) BYVALUE, K FIXED BIN(31);
    K = P + J;
    P = P + 1;
    PUT SKIP LIST (K, P);
  END BUMP;
  END;
  PUT SKIP LIST (N, AMOUNT, REC.INNER.X, LIMIT, TITLE, V(2), CODE);
END ROAD;
"""
DECLARATIONS = """DCL N FIXED BIN(31), AMOUNT FIXED DEC(7,2), CODE CHAR(4), NOTE CHAR(8) VARYING;
DCL V(4) FIXED BIN(31), 1 REC, 2 ID FIXED BIN(31), 2 INNER, 3 X FIXED BIN(31), 3 TAG CHAR(2);
DCL LIMIT FIXED BIN(31) STATIC INIT(7), TITLE CHAR(5) STATIC INIT('ROADS');
BEGIN;
DCL J FIXED BIN(31), M FIXED BIN(31), STEP FIXED BIN(31) STATIC INIT(3);
BEGIN(P, W);
DCL P FIXED BIN(31), W FIXED BIN(31) BYVALUE, K FIXED BIN(31);
"""
PROCS = ("main", "begin", "bump")  # the blocks' procedures, block 0 to 2
FRAMES = tuple("frame_" + p for p in PROCS)
# Each block's variables as the debug block declares them (name, debug type).
BLOCK_VARIABLES = ([("N", "int"), ("AMOUNT", "decimal"), ("CODE", "char4"), ("NOTE", "varying"),
                    ("V", "array"), ("REC", "rec"), ("LIMIT", "int"), ("TITLE", "char5")],
                   [("J", "int"), ("M", "int"), ("STEP", "int")],
                   [("P", "int"), ("K", "int")])


def word(text):
    """Four bytes as the 32-bit constant whose little-endian bytes they are."""
    v, = struct.unpack("<i", text.ljust(4, b"\0"))
    return v


def main():
    plisym, programs, out = sys.argv[1:4]
    sys.path.insert(0, programs)
    import make_units

    tables = json.loads(subprocess.run([plisym, "wcode", "pli"], input=DECLARATIONS, text=True,
                                       check=True, capture_output=True).stdout)
    symbols = {s["name"]: s for s in tables["symbols"]}
    frame = {n: s for n, s in symbols.items() if s["automatic"]}
    static = {n: s["static"] for n, s in symbols.items() if s["static"]}
    blocks = tables["blocks"]

    def in_item(name):
        """A variable's offset in its block's frame item."""
        s = frame[name]
        return s["frame_offset"] + blocks[s["block"]]["frame_size"]

    class Program(make_units.Unit):
        def push(self, a):
            if a[0] == "param":
                self.c(f"load/sym sym=$p_{a[1]}")
                return
            if a[0] != "frame":
                return super().push(a)
            name, extra = a[1], a[2] if len(a) > 2 else 0
            self.c(f"addr/sym sym=${FRAMES[frame[name]['block']]}")
            self.c(f"const/value v1={in_item(name) + extra} dtype=5 size=4")
            self.c("aadd/plain")

        def at(self, name, extra=0):
            return f"sym=${FRAMES[frame[name]['block']]} type=&t4 offset={in_item(name) + extra}"

        def line_(self, n):
            self.line = n - 1
            self.statement()

        def put_bytes(self, name, data):
            """The bytes of a string into a variable of the frame: words, then single bytes."""
            at = 0
            while at + 4 <= len(data):
                self.c(f"const/value v1={word(data[at:at + 4])} dtype=5 size=4")
                self.c(f"store/ref {self.at(name, at)}")
                at += 4
            for k in range(at, len(data)):
                self.push(("frame", name, k))
                self.c(f"const/value v1={data[k]} dtype=6 size=1")
                self.c("istore/value dtype=6 size=1")

    u = Program(["A PL/I main program of three blocks with its symbol tables: see make_blocks.py."])
    u.head = [h for h in u.head if not h.startswith("options")]
    u.data("type_fixed_dec72", 8, 4)
    u.blob("type_fixed_dec72", bytes([1, 0, 7, 130]) + bytes(4))
    for n in (4, 5):
        u.string_desc(n)
    u.decls += tables["declarations"]
    u.init += tables["initials"]
    u.decls.append('declare sym=$begin class=14 dtype=14 owner=$main name="begin"')
    u.entries.append("entry sym=$begin linkage=31 level=2")
    u.decls.append('declare sym=$bump class=14 dtype=14 owner=$begin name="bump"')
    u.entries.append("entry sym=$bump linkage=31 level=3")
    u.decls.append('declare sym=$p_P class=2 dtype=2 size=4 owner=$bump name="P"')
    u.decls.append('declare sym=$p_W class=2 dtype=5 size=4 owner=$bump name="W"')
    for b, item in enumerate(FRAMES):
        # Volatile (storage attribute bit 27): the code reads the variables from
        # their storage at each line, where the debugger changes them.
        u.decls.append(f'declare sym=${item} class=1 dtype=13 size={blocks[b]["frame_size"]} '
                       f'align=4 owner=${PROCS[b]} sattr=0x08000000 name="_SFI"')
    # The automatics as members of the frame items, for the debug declarations.
    sizes = {"V": 4 * 4}
    for name, s in frame.items():
        if "." in name:
            continue
        u.decls.append(f"member sym=$v_{name} size={sizes.get(name, s['size'])} "
                       f"owner=${FRAMES[s['block']]} offset={in_item(name)} dtype=13 "
                       f'name="{name}"')

    def prologue(b):
        item, size = FRAMES[b], blocks[b]["frame_size"]
        code = [f"addr/sym sym=${item}", "const/value v1=12 dtype=5 size=4", "aadd/plain",
                f"addr/sym sym=${item}", f"const/value v1={size} dtype=5 size=4", "aadd/plain",
                "istore/typed dtype=2",
                f"addr/sym sym=${item}", "const/value v1=16 dtype=5 size=4", "aadd/plain"]
        code += [f"addr/sym sym=${FRAMES[b - 1]}"] if b else ["const/value v1=0 dtype=2 size=4"]
        code += ["istore/typed dtype=2",
                 f"addr/sym sym=${item}", "const/value v1=20 dtype=5 size=4", "aadd/plain",
                 f"addr/sym sym=${blocks[b]['record']}",
                 f"const/value v1={blocks[b]['record_offset']} dtype=5 size=4", "aadd/plain",
                 "istore/typed dtype=2"]
        return code

    # Debug types: 1 int, 2 char, 3 char[4], 4 the decimal's bytes, 5 int[4],
    # 6 REC, 7 INNER, 8 char[2], 9 char[5], 10 the VARYING's bytes, 11 to 13
    # the frame items, 14 a procedure.
    rec, inner = symbols["REC"], symbols["REC.INNER"]
    types = ["dbgbasic/descr type=1 dtype=30 subcode=5 size=4",
             "dbgbasic/descr type=2 dtype=30 subcode=6 size=1",
             "dbgarray/descr type=3 ref=2 elemsize=1 low=1 high=4",
             "dbgarray/descr type=4 ref=2 elemsize=1 low=1 high=4",
             "dbgarray/descr type=5 ref=1 elemsize=4 low=1 high=4",
             "dbgarray/descr type=8 ref=2 elemsize=1 low=1 high=2",
             "dbgarray/descr type=9 ref=2 elemsize=1 low=1 high=5",
             "dbgarray/descr type=10 ref=2 elemsize=1 low=1 high=10",
             f'dbgstruct/descr type=7 size={inner["size"]} name="INNER"',
             'dbgmember/textd ref=1 offset=0 name="X"',
             f'dbgmember/textd ref=8 offset={symbols["REC.INNER.TAG"]["frame_offset"] - inner["frame_offset"]}'
             ' name="TAG"',
             "dbgendagg/plain",
             f'dbgstruct/descr type=6 size={rec["size"]} name="REC"',
             'dbgmember/textd ref=1 offset=0 name="ID"',
             f'dbgmember/textd ref=7 offset={inner["frame_offset"] - rec["frame_offset"]} name="INNER"',
             "dbgendagg/plain"]
    types += [f"dbgarray/descr type={11 + b} ref=2 elemsize=1 low=1 high={blocks[b]['frame_size']}"
              for b in range(3)]
    types += ["dbgproctype/descr type=14 ref=1 count=0", "dbgendagg/plain",
              "dbgtypesend/imm phase=1"]
    type_of = {"int": 1, "decimal": 4, "char4": 3, "varying": 10, "array": 5, "rec": 6,
               "char5": 9}

    def declare(block, key):
        procedure = PROCS[block]
        out = [f'dbgdecl/descr type=14 class=10 sym=${procedure} name="{procedure}"',
               f"dbgbegin/imm3 key={key} level=1",
               f'dbgdecl/descr type={11 + block} class=1 sym=${FRAMES[block]} name="_SFI"']
        for name, kind in BLOCK_VARIABLES[block]:
            if name in static:
                out.append(f'dbgdecl/descr type={type_of[kind]} class=5 sym=${static[name]} '
                           f'name="{name}"')
            elif name in frame:
                out.append(f'dbgdecl/descr type={type_of[kind]} class=1 sym=$v_{name} '
                           f'name="{name}"')
        return out

    def put(items, line):
        u.line = line
        listed = []
        for item in items:
            if item in ("CODE",):
                listed.append((("frame", item), make_units.A("type_char"),
                               make_units.A("string_char4")))
            elif item == "TITLE":
                listed.append((("addr", static[item]), make_units.A("type_char"),
                               make_units.A("string_char5")))
            elif item == "AMOUNT":
                listed.append((("frame", item), make_units.A("type_fixed_dec72"),
                               make_units.A("no_string")))
            elif item in static:
                listed.append((("addr", static[item]), make_units.A("type_fixed_bin31"),
                               make_units.A("no_string")))
            elif item == "P":
                listed.append((("param", "P"), make_units.A("type_fixed_bin31"),
                               make_units.A("no_string")))
            elif item == "V(2)":
                listed.append((("frame", "V", 4), make_units.A("type_fixed_bin31"),
                               make_units.A("no_string")))
            else:
                listed.append((("frame", item), make_units.A("type_fixed_bin31"),
                               make_units.A("no_string")))
        u.put_list(listed, skip=True)

    # ROAD's statements.
    u.line_(5)
    u.c("const/value v1=2 dtype=5 size=4")
    u.c(f"store/ref {u.at('N')}")
    u.line_(6)
    u.c(f"const/value v1={word(bytes.fromhex('0001250c'))} dtype=5 size=4")
    u.c(f"store/ref {u.at('AMOUNT')}")
    u.line_(7)
    u.put_bytes("CODE", b"ABCD")
    u.line_(8)
    u.put_bytes("NOTE", struct.pack("<H", 5) + b"HELLO")
    u.line_(9)
    for k in range(4):
        u.c(f"const/value v1={10 * (k + 1)} dtype=5 size=4")
        u.c(f"store/ref {u.at('V', 4 * k)}")
    u.line_(10)
    u.c("const/value v1=5 dtype=5 size=4")
    u.c(f"store/ref {u.at('REC.ID')}")
    u.c("const/value v1=6 dtype=5 size=4")
    u.c(f"store/ref {u.at('REC.INNER.X')}")
    u.put_bytes("REC.INNER.TAG", b"XY")
    put(["N", "CODE"], 10)
    u.line_(12)
    u.c("call/call callee=$begin args=0")
    u.c("eval/plain")
    put(["N", "AMOUNT", "REC.INNER.X", "LIMIT", "TITLE", "V(2)", "CODE"], 24)
    main_code = u.code

    # The BEGIN block's.
    u.code = []
    u.line_(14)
    u.c(f"load/ref {u.at('N')}")
    u.c(f"load/ref sym=${static['STEP']} type=&t4 offset=0")
    u.c("mul/plain")
    u.c(f"load/ref sym=${static['LIMIT']} type=&t4 offset=0")
    u.c("add/plain")
    u.c(f"store/ref {u.at('J')}")
    u.line_(15)
    u.c(f"load/ref {u.at('J')}")
    u.c("const/value v1=1 dtype=5 size=4")
    u.c("add/plain")
    u.c(f"store/ref {u.at('M')}")
    u.line_(16)
    u.c(f"load/ref {u.at('J')}")  # the arguments, the last first
    u.push(("frame", "N"))
    u.c("call/call callee=$bump args=2")
    u.c("eval/plain")
    put(["J", "M", "N"], 16)
    begin_code = u.code

    # BUMP's.
    u.code = []
    u.line_(20)
    u.c("load/sym sym=$p_P")
    u.c("iload/typed dtype=5")
    u.c(f"load/ref {u.at('J')}")
    u.c("add/plain")
    u.c(f"store/ref {u.at('K')}")
    u.line_(21)
    u.c("load/sym sym=$p_P")
    u.c("load/sym sym=$p_P")
    u.c("iload/typed dtype=5")
    u.c("const/value v1=1 dtype=5 size=4")
    u.c("add/plain")
    u.c("istore/typed dtype=5")
    put(["K", "P"], 21)
    bump_code = u.code

    # Each procedure's first line holds its prologue.
    bump = (["entry/sym sym=$bump", "parm/sym sym=$p_P", "parm/sym sym=$p_W"] + declare(2, 3) +
            ["line/imm2 v1=0 v2=18"] + prologue(2) + bump_code +
            ["line/imm2 v1=0 v2=23", "dbgend/imm2 key=3 level=1", "ret/plain", "exit/plain"])
    begin = (["entry/sym sym=$begin"] + declare(1, 2) + ["line/imm2 v1=0 v2=12"] + prologue(1) +
             begin_code +
             ["line/imm2 v1=0 v2=24", "dbgend/imm2 key=2 level=1", "ret/plain", "exit/plain"])
    start = (["entry/sym sym=$main"] + declare(0, 1) + ["line/imm2 v1=0 v2=1"] + prologue(0) +
             ["addr/sym sym=$plen", "addr/sym sym=$parm",
              "const/value v1=0 dtype=5 size=4", "call/call callee=$init args=3", "eval/plain"])
    end = ["line/imm2 v1=0 v2=26", "call/call callee=$fin args=0", "eval/plain",
           "call/call callee=$term args=0", "eval/plain", "dbgend/imm2 key=1 level=1",
           "ret/plain", "exit/plain"]
    head = u.head + ["options lang=4 level=1 out=3 bits=1", "pseudo/imm3 v1=12 v2=14"]
    lines = (head + u.decls + u.entries + ['source file=0 name="blocks.pli"', "file wi"] +
             u.init + ["file w"] + types + start + main_code + end + begin + bump +
             ["dbgtypesend/imm phase=2"])
    with open(os.path.join(out, "blocks.wca"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(out, "blocks.pli"), "w") as f:
        f.write(SOURCE)
    layout = {"frame": {name: s["frame_offset"] for name, s in frame.items()},
              "sfi": [-b["frame_size"] for b in blocks],
              "statics": static,
              "parameters": {name: s["argument_offset"] for name, s in symbols.items()
                             if s["parameter"]}}
    with open(os.path.join(out, "layout.json"), "w") as f:
        json.dump(layout, f)


if __name__ == "__main__":
    main()
