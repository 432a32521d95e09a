#!/usr/bin/python3
"""Checks a code listing (-C) against its object file with the binary tools:
the byte columns make up .text, every instruction's offset and mnemonic agree
with objdump, and llvm-mc reads each instruction's bytes back as the listed
operands."""
import functools
import re
import subprocess
import sys
import tempfile

REGS = set("eax ebx ecx edx esi edi ebp esp ax bx cx dx si di bp sp al bl cl dl ah bh ch dh "
           "cs ds es fs gs ss st st(1) st(2) st(3) st(4) st(5) st(6) st(7) "
           "cr0 cr1 cr2 cr3 cr4 dr0 dr1 dr2 dr3 dr4 dr5 dr6 dr7".split())
PREFIXES = {"rep": "rep", "repe": "rep", "repne": "repne", "lock": "lock"}
# String rows: llvm-mc prints their implicit operands, the listing none.
STRING = re.compile(r"(rep |repne )?(cmps|lods|movs|scas|stos|ins|outs)[bwd]$")
SIZES = re.compile(r"\b(byte|word|dword|fword|qword|tbyte|xmmword)\s+ptr\b")
CODE_ROW = re.compile(r"^([0-9a-f]{8}) ((?:[0-9a-f]{2} )*) *(.*)$")
MORE_BYTES = re.compile(r"^ {9}[0-9a-f]{2} ")
PROC_LINE = re.compile(r"^ {34}(\S+)\tproc ;")
PUBLIC_LINE = re.compile(r"^ {34}\tpublic ")
DIS_ROW = re.compile(r"^\s*([0-9a-f]+):\s+(.*)$")
WORD = re.compile(r"[\w@$?]+")
PLAIN_NUMBER = re.compile(r"[0-9][0-9a-f]*h|[0-9]+")
HEX_NUMBER = re.compile(r"[0-9][0-9a-f]*h")
TERM = re.compile(r"[+-]?[^+-]+")
MEMORY = re.compile(r"(\w+:)?\[(.*)\]")
WORD_PTR = re.compile(r"\bword ptr")
OFFSET_ROW = re.compile(r"^[0-9a-f]{8} ")


def run(*args, stdin=None):
    return subprocess.run(args, input=stdin, capture_output=True, text=True, check=True).stdout


def parse_listing(path):
    """Instruction records (offset, bytes, text, procedure) in listing order.
    The padding before a procedure (a record without text right before its
    proc line) belongs to that procedure's section."""
    data = open(path, "rb").read().decode("latin-1")
    lines = data.split("\r\n")
    records = []
    proc = None
    padding = None  # the last record, while it may be a procedure's padding
    i = 0
    while i < len(lines):
        line = lines[i]
        m = CODE_ROW.match(line)
        if m and len(line) >= 33:
            offset = int(m.group(1), 16)
            byts = bytes.fromhex(m.group(2).replace(" ", ""))
            text = line[33:]
            while len(byts) % 8 == 0 and i + 1 < len(lines) and MORE_BYTES.match(lines[i + 1]):
                i += 1
                more = lines[i]
                byts += bytes.fromhex(more[9:33].replace(" ", ""))
                text = more[33:]
            records.append({"offset": offset, "bytes": byts, "text": text, "proc": proc,
                            "section_proc": proc})
            padding = records[-1] if not text.strip() else None
        else:
            pm = PROC_LINE.match(line)
            if pm:
                proc = pm.group(1)
                if padding is not None:
                    padding["section_proc"] = proc
                padding = None
            elif line.strip() and not PUBLIC_LINE.match(line):
                padding = None
        i += 1
    return records


@functools.lru_cache(maxsize=None)
def sections(obj):
    """Section index -> (name, flags), read once per object."""
    out = {}
    for line in run("readelf", "-SW", obj).splitlines():
        m = re.match(r"^\s*\[\s*(\d+)\]\s+(\S+)\s+(\S+)\s+\S+\s+\S+\s+\S+\s+\S+\s+(\S*)", line)
        if m:
            out[int(m.group(1))] = (m.group(2), m.group(4) if m.group(3) != "NULL" else "")
    return out


def symbols(obj):
    """Procedure name -> (offset, section name)."""
    names = sections(obj)
    out = {}
    for line in run("readelf", "-sW", obj).splitlines():
        f = line.split()
        if len(f) >= 8 and f[3] == "FUNC" and f[6].isdigit():
            out[f[7]] = (int(f[1], 16), names.get(int(f[6]), (".text", ""))[0])
    return out


def code_sections(obj):
    return [name for name, flags in sections(obj).values() if "X" in flags]


def objdump(obj, section, start=None):
    out = {}
    more = ["--start-address=%d" % start] if start is not None else []
    for line in run("objdump", "-d", "-M", "intel", "--no-show-raw-insn", "-j", section, *more,
                    obj).splitlines():
        m = DIS_ROW.match(line)
        if m:
            out[int(m.group(1), 16)] = m.group(2).split()[0] if m.group(2).split() else ""
    return out


def section_bytes(obj, section):
    with tempfile.NamedTemporaryFile() as tmp:
        run("objcopy", "-O", "binary", "--only-section=" + section, obj, tmp.name)
        return open(tmp.name, "rb").read()


def number(tok):
    if HEX_NUMBER.fullmatch(tok):
        return int(tok[:-1], 16)
    if tok.startswith("0x"):
        return int(tok, 16)
    return int(tok)


def canon_memory(inner):
    inner = inner.replace(" ", "")
    terms = TERM.findall(inner)
    out = []
    for t in terms:
        sign = -1 if t.startswith("-") else 1
        t = t.lstrip("+-")
        if "*" in t:
            a, b = t.split("*")
            reg, scale = (a, b) if a in REGS else (b, a)
            out.append(reg if number(scale) == 1 else "%s*%d" % (reg, number(scale)))
        elif t in REGS:
            out.append(t)
        else:
            out.append("#%d" % ((sign * number(t)) % (1 << 32)))
    return tuple(sorted(out))


@functools.lru_cache(maxsize=None)
def canon_operand(op, width):
    op = SIZES.sub("", op).strip()
    if op == "st(0)":
        op = "st"
    m = MEMORY.fullmatch(op.replace(" ", ""))
    if m:
        return ("mem", m.group(1) or "", canon_memory(m.group(2)))
    if op in REGS:
        return ("reg", op)
    v = op.replace(" ", "")
    neg = v.startswith("-")
    n = number(v.lstrip("-"))
    n = -n if neg else n
    return ("imm", n % (1 << width))


@functools.lru_cache(maxsize=None)
def operands(text):
    """Mnemonic (with its rep or lock prefix) and operand list (shared: not
    to be changed by the caller)."""
    if text.startswith("int\t3\t"):  # the listing's int3 row
        return "int3", []
    prefix = ""
    words = text.strip().split(None, 1)
    if len(words) == 2 and words[0] in PREFIXES:
        prefix = PREFIXES[words[0]] + " "
        text = words[1].strip()
    parts = text.split("\t", 1) if "\t" in text else text.split(" ", 1)
    mnemonic = prefix + parts[0].strip()
    ops = parts[1].split(";")[0] if len(parts) > 1 else ""
    ops = [o.strip() for o in ops.split(",") if o.strip()]
    if STRING.match(mnemonic):
        ops = []
    return mnemonic, ops


def has_symbol(ops):
    return any(operand_has_symbol(o) for o in ops)


@functools.lru_cache(maxsize=None)
def operand_has_symbol(o):
    o = SIZES.sub("", o)
    for tok in WORD.findall(o):
        if tok in REGS or PLAIN_NUMBER.fullmatch(tok):
            continue
        return True
    return False


# Mnemonics llvm-mc prints differently from the listing.
ALIASES = {"jpe": "jp", "jpo": "jnp", "setpe": "setp", "setpo": "setnp", "cmovpe": "cmovp",
           "cmovpo": "cmovnp", "pushad": "pushal", "popad": "popal", "iret": "iretd",
           "lgdt": "lgdtd", "lidt": "lidtd", "sgdt": "sgdtd", "sidt": "sidtd", "fwait": "wait",
           "fcomip": "fcompi", "fucomip": "fucompi"}
# Data rows of the listing.
DATA = ("db", "dw", "dd")
# objdump's own names where llvm-mc keeps the listing's.
OBJDUMP_NAMES = {"pushfd": "pushf", "popfd": "popf"}


def operand_width(ops, t):
    if any(o in ("al", "bl", "cl", "dl", "ah", "bh", "ch", "dh") for o in ops) or "byte ptr" in t:
        return 8
    if any(o in ("ax", "bx", "cx", "dx", "si", "di", "bp", "sp") for o in ops) or \
            WORD_PTR.search(t):
        return 16
    return 32


def has_memory_operand(text):
    return "[" in text or "ptr" in text


def check_operands(checked):
    """One llvm-mc run over every checked instruction: each must read back as
    exactly its own bytes, with the listed mnemonic and operands. An entry of
    five fields is compared in full; a sixth field False compares the
    mnemonic only."""
    if not checked:
        return []
    # Each instruction is followed by an int3 byte: llvm-mc reads one byte
    # stream, and an instruction read with the wrong length leaves the int3
    # out of step.
    hexes = "\n".join(" ".join("0x%02x" % b for b in c[4] + b"\xcc") for c in checked)
    out = subprocess.run(["llvm-mc-14", "--disassemble", "-triple=i386-unknown-linux",
                          "--output-asm-variant=1"], input=hexes,
                         capture_output=True, text=True, check=True)
    if out.stderr.strip():
        return ["llvm-mc: " + out.stderr.strip().splitlines()[0]]
    read = []
    for l in out.stdout.splitlines():
        l = l.strip()
        if not l or l.startswith("."):
            continue
        # fstcw and fstenv are wait and the no-wait form.
        if read and read[-1] == "wait" and l.startswith("fn") and l[2:5] in ("stc", "ste"):
            read[-1] = "f" + l[2:]
            continue
        if read and read[-1] in PREFIXES:  # a prefix read on a line of its own
            read[-1] += " " + l
            continue
        read.append(l)
    decoded = []
    for i, c in enumerate(checked):
        pair = read[2 * i:2 * i + 2]
        if len(pair) != 2 or pair[1] != "int3":
            return ["at %x: llvm-mc reads %s from %s" % (c[0], pair, c[4].hex())]
        decoded.append((pair[0], c[4]))
    errors = []
    for entry, (insn, enc) in zip(checked, decoded):
        at, mnemonic, ops, t, byts = entry[:5]
        mc_mnemonic, mc_ops = operands(insn)
        mnemonic = ALIASES.get(mnemonic, mnemonic)
        if mnemonic == "fnstsw" and not ops and not has_memory_operand(t):
            ops = ["ax"]  # the listing names no register: ax is the only one
        if len(entry) > 5 and not entry[5]:
            if mc_mnemonic != mnemonic:
                errors.append("at %x: listing %s, llvm-mc %s" % (at, mnemonic, insn))
            continue
        width = operand_width(ops, t)
        try:
            a = [canon_operand(o, width) for o in ops]
            b = [canon_operand(o, width) for o in mc_ops]
        except ValueError:
            errors.append("at %x: cannot read %r / %r" % (at, ops, mc_ops))
            continue
        if mnemonic in ("test", "xchg"):  # either order reads the same
            a, b = sorted(a), sorted(b)
        if mc_mnemonic != mnemonic or a != b:
            errors.append("at %x: listing %s %s, llvm-mc %s" % (at, mnemonic, ops, insn))
    if len(decoded) != len(checked):
        errors.append("llvm-mc reads %d instructions, the listing has %d" %
                      (len(decoded), len(checked)))
    return errors


def check_lines(path):
    """Lines of hex bytes, a tab and the listed instruction text: each must
    read back through llvm-mc as exactly that instruction."""
    checked = []
    for n, line in enumerate(open(path).read().splitlines()):
        hexes, t = line.split("\t", 1)
        mnemonic, ops = operands(t)
        full = not (mnemonic.startswith("j") or mnemonic == "call" or has_symbol(ops))
        checked.append((n + 1, mnemonic, ops, t, bytes.fromhex(hexes), full))
    errors = check_operands(checked)
    for e in errors:
        print(e)
    print("%d instructions checked" % len(checked))
    return 1 if errors else 0


def check_same_lines(asm_path, cod_path):
    """The assembler listing's lines are the code listing's without the offset
    and byte columns."""
    asm = open(asm_path, "rb").read().decode("latin-1").split("\r\n")
    texts = []
    for line in open(cod_path, "rb").read().decode("latin-1").split("\r\n"):
        if MORE_BYTES.match(line):
            texts[-1] = line[33:]  # a long instruction's text is on its second line
            continue
        if OFFSET_ROW.match(line):
            texts.append(line[33:])
        elif line.startswith(" " * 34):
            texts.append(line[34:])
        else:
            texts.append(line)
    for n, (a, c) in enumerate(zip(asm, texts)):
        if a != c:
            return ["line %d: assembler listing %r, code listing %r" % (n + 1, a, c)]
    if len(asm) != len(texts):
        return ["assembler listing has %d lines, code listing %d" % (len(asm), len(texts))]
    return []


def main():
    if sys.argv[1] == "--lines":
        return check_lines(sys.argv[2])
    obj, listing = sys.argv[1], sys.argv[2]
    records = parse_listing(listing)
    starts = symbols(obj)

    def place(proc):
        return starts.get(proc, (0, ".text")) if proc else (0, ".text")

    # Each procedure's bytes, in listing order, make up its section.
    pieces = {}
    for r in records:
        pieces.setdefault(place(r["section_proc"])[1], []).append(r["bytes"])
    listed = {section: b"".join(parts) for section, parts in pieces.items()}
    errors = []
    for section in code_sections(obj):
        text = section_bytes(obj, section)
        if listed.get(section, b"") != text:
            errors.append("listing bytes (%d) differ from %s (%d)" %
                          (len(listed.get(section, b"")), section, len(text)))
    for section in listed:
        if section not in code_sections(obj):
            errors.append("the listing has code for %s, which the object lacks" % section)
    dis = {section: objdump(obj, section) for section in code_sections(obj)}
    # Data words in the code (decimal programs) are no instructions: objdump
    # reads on from the first instruction after each run of them.
    in_data = False
    for r in records:
        t = r["text"].lstrip("\t")
        if t.startswith("align") or not t:
            continue
        is_data = operands(t)[0] in DATA
        if in_data and not is_data:
            base, section = place(r["proc"])
            if section in dis:
                dis[section].update(objdump(obj, section, base + r["offset"]))
        in_data = is_data
    checked = []
    for r in records:
        t = r["text"].lstrip("\t")
        if t.startswith("align") or not t:
            continue
        base, section = place(r["proc"])
        at = base + r["offset"]
        mnemonic, ops = operands(t)
        if mnemonic in DATA:
            continue
        first = mnemonic.split()[0]
        if STRING.match(mnemonic):  # objdump names string rows without their size letter
            first = first if first in PREFIXES else first[:-1]
            if first in ("rep", "repne") and re.search(r"\b(cmps|scas)", mnemonic):
                first = {"rep": "repz", "repne": "repnz"}[first]  # objdump's names there
        found = dis.get(section, {}).get(at)
        if found not in (first, ALIASES.get(first), OBJDUMP_NAMES.get(first)) and \
                not (mnemonic == "ret" and found == "ret"):
            errors.append("at %s+%x: listing %r, objdump %r" % (section, at, mnemonic, found))
            continue
        if mnemonic.startswith("j") or mnemonic == "call" or has_symbol(ops):
            continue
        checked.append((at, mnemonic, ops, t, r["bytes"]))
    errors += check_operands(checked)
    if len(sys.argv) > 3:
        errors += check_same_lines(sys.argv[3], listing)
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
