"""Writes a PL/I main program of our own as its compiler would have written
it in W-code, with the symbol tables and the _SFI records the debugger's
PL/I evaluator reads, and its source:
    make_program.py PLISYM RUNTIME_PROGRAMS_DIR OUTPUT_DIR
leaves OUTPUT_DIR/counter.wca (wcasm text), counter.pli and layout.json
(each automatic's frame offset, for the tests to read the frame with, and
under "statics" each STATIC variable's symbol, the static item plisym made
of it).

The tables come from plisym (the declarations below); each procedure keeps
its automatics in one frame item that ends at its frame base, _SFI first,
and fills _SFI in its prologue: word 3 the frame base, word 4 the enclosing
procedure's _SFI (0 for the main procedure), word 5 the block's record."""
import json
import os
import struct
import subprocess
import sys

SOURCE = """COUNTER: PROC OPTIONS(MAIN);
  DCL I FIXED BIN(31), TOTAL FIXED DEC(7,2), NAME CHAR(8);
  DCL A(5) FIXED BIN(31), 1 S, 2 F FIXED BIN(31), 2 G CHAR(3);
  DCL LIMIT FIXED BIN(31) STATIC INIT(5), TITLE CHAR(6) STATIC INIT('TOTALS');
  NAME = 'COUNTER';
  TOTAL = 125.5;
  S.F = 0; S.G = 'ABC';
  DO I = 1 TO 5;
    A(I) = I * 10;
    S.F = S.F + I;
  END;
  LIMIT = LIMIT * 2;
  CALL SHOW;
  PUT SKIP LIST (I, TOTAL, NAME, S.F, LIMIT, TITLE);
SHOW: PROC;
  DCL K FIXED BIN(31);
  K = I + 100;
  PUT LIST (K, A(2));
END SHOW;
END COUNTER;
"""
DECLARATIONS = """DCL I FIXED BIN(31), TOTAL FIXED DEC(7,2), NAME CHAR(8);
DCL A(5) FIXED BIN(31), 1 S, 2 F FIXED BIN(31), 2 G CHAR(3);
DCL LIMIT FIXED BIN(31) STATIC INIT(5), TITLE CHAR(6) STATIC INIT('TOTALS');
BEGIN;
DCL K FIXED BIN(31);
"""
FRAMES = ("frame_main", "frame_show")  # the procedures' frame items, block 0 and 1


def word(text):
    """Four bytes as the 32-bit constant whose little-endian bytes they are."""
    v, = struct.unpack("<i", text)
    return v


def main():
    plisym, programs, out = sys.argv[1:4]
    sys.path.insert(0, programs)
    import make_units

    tables = json.loads(subprocess.run([plisym, "wcode", "pli"], input=DECLARATIONS, text=True,
                                       check=True, capture_output=True).stdout)
    frame = {s["name"]: s for s in tables["symbols"] if s["automatic"]}
    static = {s["name"]: s["static"] for s in tables["symbols"] if s["static"]}
    blocks = tables["blocks"]

    def in_item(name):
        """A variable's offset in its procedure's frame item."""
        s = frame[name]
        return s["frame_offset"] + blocks[s["block"]]["frame_size"]

    class Program(make_units.Unit):
        def push(self, a):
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

    u = Program(["A PL/I main program with its symbol tables: see make_program.py."])
    u.head = [h for h in u.head if not h.startswith("options")]
    u.data("type_fixed_dec72", 8, 4)
    u.blob("type_fixed_dec72", bytes([1, 0, 7, 130]) + bytes(4))
    u.string_desc(8)
    u.string_desc(6)
    u.decls += tables["declarations"]
    u.init += tables["initials"]
    u.decls.append('declare sym=$show class=14 dtype=14 owner=$main name="show"')
    u.entries.append("entry sym=$show linkage=31 level=2")
    for b, item in enumerate(FRAMES):
        owner = ("main", "show")[b]
        # Volatile (storage attribute bit 27): the code reads the variables from
        # their storage at each line, where the debugger changes them.
        u.decls.append(f'declare sym=${item} class=1 dtype=13 size={blocks[b]["frame_size"]} '
                       f'align=4 owner=${owner} sattr=0x08000000 name="_SFI"')
    # The variables as members of the frame items, for the debug declarations.
    members = [("I", "int"), ("TOTAL", "decimal"), ("NAME", "char8"), ("A", "array"),
               ("S", "struct"), ("K", "int")]
    for name, _ in members:
        s = frame[name]
        size = s["size"] * (5 if name == "A" else 1)
        u.decls.append(f"member sym=$v_{name} size={size} owner=${FRAMES[s['block']]} "
                       f'offset={in_item(name)} dtype=13 name="{name}"')

    def prologue(b, enclosing):
        item, size = FRAMES[b], blocks[b]["frame_size"]
        code = [f"addr/sym sym=${item}", "const/value v1=12 dtype=5 size=4", "aadd/plain",
                f"addr/sym sym=${item}", f"const/value v1={size} dtype=5 size=4", "aadd/plain",
                "istore/typed dtype=2",
                f"addr/sym sym=${item}", "const/value v1=16 dtype=5 size=4", "aadd/plain"]
        code += [f"addr/sym sym=${enclosing}"] if enclosing else ["const/value v1=0 dtype=2 size=4"]
        code += ["istore/typed dtype=2",
                 f"addr/sym sym=${item}", "const/value v1=20 dtype=5 size=4", "aadd/plain",
                 f"addr/sym sym=${blocks[b]['record']}",
                 f"const/value v1={blocks[b]['record_offset']} dtype=5 size=4", "aadd/plain",
                 "istore/typed dtype=2"]
        return code

    # Debug types: 1 int, 2 char, 3 char[8], 4 the decimal's bytes, 5 int[5],
    # 6 the structure, 7 char[3], 8 and 9 the frame items, 10 a procedure,
    # 11 char[6].
    types = ["dbgbasic/descr type=1 dtype=30 subcode=5 size=4",
             "dbgbasic/descr type=2 dtype=30 subcode=6 size=1",
             "dbgarray/descr type=3 ref=2 elemsize=1 low=1 high=8",
             "dbgarray/descr type=4 ref=2 elemsize=1 low=1 high=4",
             "dbgarray/descr type=5 ref=1 elemsize=4 low=1 high=5",
             "dbgarray/descr type=7 ref=2 elemsize=1 low=1 high=3",
             f'dbgstruct/descr type=6 size={frame["S"]["size"]} name="S"',
             "dbgmember/textd ref=1 offset=0 name=\"F\"",
             f"dbgmember/textd ref=7 offset={frame['S.G']['frame_offset'] - frame['S']['frame_offset']}"
             " name=\"G\"",
             "dbgendagg/plain",
             f"dbgarray/descr type=8 ref=2 elemsize=1 low=1 high={blocks[0]['frame_size']}",
             f"dbgarray/descr type=9 ref=2 elemsize=1 low=1 high={blocks[1]['frame_size']}",
             "dbgproctype/descr type=10 ref=1 count=0", "dbgendagg/plain",
             "dbgarray/descr type=11 ref=2 elemsize=1 low=1 high=6",
             "dbgtypesend/imm phase=1"]
    type_of = {"int": 1, "decimal": 4, "char8": 3, "array": 5, "struct": 6}

    def declare(names, block, procedure, key):
        out = [f'dbgdecl/descr type=10 class=10 sym=${procedure} name="{procedure}"',
               f"dbgbegin/imm3 key={key} level=1",
               f'dbgdecl/descr type={8 + block} class=1 sym=${FRAMES[block]} name="_SFI"']
        out += [f'dbgdecl/descr type={type_of[t]} class=1 sym=$v_{n} name="{n}"'
                for n, t in members if n in names]
        # The block's STATIC variables, at their static items.
        if block == 0:
            out += [f'dbgdecl/descr type=1 class=5 sym=${static["LIMIT"]} name="LIMIT"',
                    f'dbgdecl/descr type=11 class=5 sym=${static["TITLE"]} name="TITLE"']
        return out

    # COUNTER's statements.
    u.line_(5)
    u.c(f"const/value v1={word(b'COUN')} dtype=5 size=4")
    u.c(f"store/ref {u.at('NAME')}")
    u.c(f"const/value v1={word(b'TER ')} dtype=5 size=4")
    u.c(f"store/ref {u.at('NAME', 4)}")
    u.line_(6)
    u.c(f"const/value v1={word(bytes.fromhex('0012550c'))} dtype=5 size=4")
    u.c(f"store/ref {u.at('TOTAL')}")
    u.line_(7)
    u.c("const/value v1=0 dtype=5 size=4")
    u.c(f"store/ref {u.at('S.F')}")
    u.c(f"const/value v1={word(b'ABC ')} dtype=5 size=4")
    u.c(f"store/ref {u.at('S.G')}")
    u.line_(8)
    u.c("const/value v1=1 dtype=5 size=4")
    u.c(f"store/ref {u.at('I')}")
    u.c("jmp/jump v1=2")
    u.c("label/labelref label=1")
    u.line_(9)
    u.push(("frame", "A"))
    u.c(f"load/ref {u.at('I')}")
    u.c("const/value v1=1 dtype=5 size=4")
    u.c("sub/plain")
    u.c("const/value v1=4 dtype=5 size=4")
    u.c("mul/plain")
    u.c("aadd/plain")
    u.c(f"load/ref {u.at('I')}")
    u.c("const/value v1=10 dtype=5 size=4")
    u.c("mul/plain")
    u.c("istore/typed dtype=5")
    u.line_(10)
    u.c(f"load/ref {u.at('S.F')}")
    u.c(f"load/ref {u.at('I')}")
    u.c("add/plain")
    u.c(f"store/ref {u.at('S.F')}")
    u.line_(11)
    u.c(f"load/ref {u.at('I')}")
    u.c("const/value v1=1 dtype=5 size=4")
    u.c("add/plain")
    u.c(f"store/ref {u.at('I')}")
    u.c("label/labelref label=2")
    u.c(f"load/ref {u.at('I')}")
    u.c("const/value v1=5 dtype=5 size=4")
    u.c("ge/plain")  # operand 2 <= operand 1: I <= 5
    u.c("jt/jump v1=1")
    u.line_(12)
    u.c(f"load/ref sym=${static['LIMIT']} type=&t4 offset=0")
    u.c("const/value v1=2 dtype=5 size=4")
    u.c("mul/plain")
    u.c(f"store/ref sym=${static['LIMIT']} type=&t4 offset=0")
    u.line_(13)
    u.c("call/call callee=$show args=0")
    u.c("eval/plain")
    u.line = 13
    u.put_list([(("frame", "I"), make_units.A("type_fixed_bin31"), make_units.A("no_string")),
                (("frame", "TOTAL"), make_units.A("type_fixed_dec72"), make_units.A("no_string")),
                (("frame", "NAME"), make_units.A("type_char"), make_units.A("string_char8")),
                (("frame", "S.F"), make_units.A("type_fixed_bin31"), make_units.A("no_string")),
                (("addr", static["LIMIT"]), make_units.A("type_fixed_bin31"),
                 make_units.A("no_string")),
                (("addr", static["TITLE"]), make_units.A("type_char"),
                 make_units.A("string_char6"))],
               skip=True)
    main_code = u.code

    # SHOW's.
    u.code = []
    u.line_(17)
    u.c(f"load/ref {u.at('I')}")
    u.c("const/value v1=100 dtype=5 size=4")
    u.c("add/plain")
    u.c(f"store/ref {u.at('K')}")
    u.line = 17
    u.put_list([(("frame", "K"), make_units.A("type_fixed_bin31"), make_units.A("no_string")),
                (("frame", "A", 4), make_units.A("type_fixed_bin31"), make_units.A("no_string"))])
    show_code = u.code
    # Each PROC statement's line holds its prologue.
    show = (["entry/sym sym=$show"] + declare({"K"}, 1, "show", 2) +
            ["line/imm2 v1=0 v2=15"] + prologue(1, FRAMES[0]) +
            show_code + ["line/imm2 v1=0 v2=19", "dbgend/imm2 key=2 level=1", "ret/plain",
                         "exit/plain"])
    start = (["entry/sym sym=$main"] + declare({"I", "TOTAL", "NAME", "A", "S"}, 0, "main", 1) +
             ["line/imm2 v1=0 v2=1"] + prologue(0, None) +
             ["addr/sym sym=$plen", "addr/sym sym=$parm",
              "const/value v1=0 dtype=5 size=4", "call/call callee=$init args=3", "eval/plain"])
    end = ["line/imm2 v1=0 v2=20", "call/call callee=$fin args=0", "eval/plain",
           "call/call callee=$term args=0", "eval/plain", "dbgend/imm2 key=1 level=1",
           "ret/plain", "exit/plain"]
    head = u.head + ["options lang=4 level=1 out=3 bits=1", "pseudo/imm3 v1=12 v2=11"]
    lines = (head + u.decls + u.entries + ['source file=0 name="counter.pli"', "file wi"] +
             u.init + ["file w"] + types + start + main_code + end + show +
             ["dbgtypesend/imm phase=2"])
    with open(os.path.join(out, "counter.wca"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(out, "counter.pli"), "w") as f:
        f.write(SOURCE)
    layout = {name: s["frame_offset"] for name, s in frame.items()}
    layout["_SFI"] = [-b["frame_size"] for b in blocks]
    layout["statics"] = static
    with open(os.path.join(out, "layout.json"), "w") as f:
        json.dump(layout, f)


if __name__ == "__main__":
    main()
