#!/usr/bin/python3
"""dwarf_oracle.py PROG TWIN SYMDUMP WARNINGS: judges what symdump reads from
TWIN (the PE twin dbgtwin wrote for PROG, its warnings in the file WARNINGS)
against llvm-dwarfdump-14, nm, readelf and gdb reading PROG:

- every line row llvm-dwarfdump lists as a statement (line 0 aside) is a line
  row of the twin at the same address and line in the same file, and no other;
- every function the DWARF describes has the address and length nm gives it;
- every global and static variable has the address the DWARF gives, where nm
  lists a symbol of its name, and the size gdb gives it;
- every parameter and local is listed with the frame offset (from EBP, through
  the frame base and the CFA readelf gives), register or address the DWARF
  gives, or is left out and its kind warned of; where the CFA is the pointer
  a frame slot holds (llvm-dwarfdump's "DW_OP_breg5 EBP-n, DW_OP_deref", as
  in a main that realigns its stack), the variable is based on that slot and
  the function has one hidden ".frame_base" frame variable at it; a
  function's variable relative to ESP (a main that realigns its stack and
  calls nothing) is a stack variable at that offset; a function's variable
  without a location is a register variable of no register ("?"); one whose
  place changes (a location list), is a register or is computed (no frame
  offset from EBP, address or offset from ESP) is a placed variable with a
  place for each range of the list that gives one (one for the whole scope,
  0+0, where there is no list), a range the twin cannot carry dropped with
  its warning;
- every lexical block is a block of each piece of its code, its variables
  listed in each;
- every inlined call is an inlined block of each piece of its code, named by
  the function inlined, with the file and line of the call, and its
  parameters and locals are listed as a function's are;
- every named type of a unit is listed with the size gdb gives it, a named
  enumeration with the underlying type its DW_AT_type names;
- every enumerator is a constant of the scope that declares its enumeration,
  with the value llvm-dwarfdump gives and the enumeration's size.

Prints one line per disagreement and a summary of what was checked; exit
status 0 when everything agrees."""
import collections
import os
import re
import subprocess
import sys

REGISTERS = ["EAX", "ECX", "EDX", "EBX", "ESP", "EBP", "ESI", "EDI"]
# gcc's names of the integer types, as symdump names the twin's (long is int's size here).
C_NAMES = {"char": "char", "signed char": "char", "unsigned char": "unsigned char",
           "short int": "short", "short unsigned int": "unsigned short", "int": "int",
           "unsigned int": "unsigned int", "long int": "int", "long unsigned int": "unsigned int",
           "long long int": "long long", "long long unsigned int": "unsigned long long"}


def run(*command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          check=True, text=True, errors="replace").stdout


# ---------------------------------------------------------------------------
# What symdump reads from the twin.

class Listing:
    def __init__(self, text):
        self.files = {}                        # (unit, number) -> path
        self.lines = collections.Counter()     # (address, line, path)
        self.procedures = {}                   # (name, address) -> (length, prologue)
        self.variables = collections.Counter() # (scope, name, kind, where)
        self.sizes = {}                        # (scope, name) -> size of a static
        self.types = collections.defaultdict(dict)  # unit -> name -> size
        self.type_texts = collections.defaultdict(set)  # name -> the texts units give its type
        self.constants = collections.Counter()  # (scope, name, value, size)
        self.languages = {}
        self.inlined = collections.Counter()   # (scope, name, address, length, path, line)
        self.entered = collections.Counter()   # (scope, name, piece's address, entry)
        self.blocks = collections.Counter()    # (procedure, address, length)
        inlined = []
        rows = []
        placed = []
        for line in text.splitlines():
            w = line.split(" ")
            if w[0] == "file":
                self.files[(w[1], w[2])] = " ".join(w[3:])
            elif w[0] == "line":
                rows.append((w[1], int(w[2], 16), int(w[3]), w[4]))
            elif w[0] == "language":
                self.languages[w[1]] = int(w[2])
            elif w[0] == "procedure":
                self.procedures[(w[5], int(w[2], 16))] = (int(w[3], 16), int(w[4], 16))
            elif w[0] == "block":
                self.blocks[(w[2], int(w[3], 16), int(w[4], 16))] += 1
            elif w[0] in ("frame", "stack"):
                self.variables[(w[2], w[3], w[0], int(w[4]))] += 1
            elif w[0] == "based":
                self.variables[(w[2], w[3], "based", (int(w[4]), int(w[5])))] += 1
            elif w[0] == "inlined":
                inlined.append((w[1], w[2], w[3], int(w[4], 16), int(w[5], 16), w[6], int(w[7])))
            elif w[0] == "entered":
                self.entered[(w[2], w[3], int(w[4], 16), int(w[5], 16))] += 1
            elif w[0] == "register":
                self.variables[(w[2], w[3], "register", w[4])] += 1
            elif w[0] == "placed":
                placed.append([w[2], w[3]])
            elif w[0] == "place" and placed and placed[-1][:2] == [w[2], w[3]]:
                placed[-1].append((int(w[4], 16), int(w[5], 16)))
            elif w[0] == "static":
                self.variables[(w[2], w[3], "address", int(w[4], 16))] += 1
                self.sizes[(w[2], w[3])] = int(w[5])
            elif w[0] == "constant":
                self.constants[(w[2], w[3], int(w[4]), int(w[5]))] += 1
            elif w[0] == "type" and w[2] == "-":
                self.types[w[1]][w[3]] = int(w[4])
                self.type_texts[w[3]].add(" ".join(w[5:]))
        for scope, name, *ranges in placed:
            self.variables[(scope, name, "placed", tuple(ranges))] += 1
        for unit, address, number, file in rows:
            self.lines[(address, number, self.files.get((unit, file), "?"))] += 1
        for unit, scope, name, address, length, file, line in inlined:
            self.inlined[(scope, name, address, length, self.files.get((unit, file), "?"),
                          line)] += 1


# ---------------------------------------------------------------------------
# What the DWARF says, as llvm-dwarfdump prints it.

def dwarf_lines(program):
    """The statement rows (address, line, path) of every line table."""
    rows = collections.Counter()
    directories, files = {}, {}
    current_file = None
    for line in run("llvm-dwarfdump-14", "--debug-line", program).splitlines():
        if line.startswith("debug_line["):
            directories, files = {}, {}
            continue
        m = re.match(r'include_directories\[\s*(\d+)\] = "(.*)"', line)
        if m:
            directories[int(m.group(1))] = m.group(2)
            continue
        m = re.match(r'file_names\[\s*(\d+)\]:', line)
        if m:
            current_file = int(m.group(1))
            files[current_file] = ["", 0]
            continue
        m = re.match(r'\s+name: "(.*)"', line)
        if m and current_file is not None:
            files[current_file][0] = m.group(1)
            continue
        m = re.match(r'\s+dir_index: (\d+)', line)
        if m and current_file is not None:
            files[current_file][1] = int(m.group(1))
            continue
        m = re.match(r'0x([0-9a-f]{16})\s+(\d+)\s+\d+\s+(\d+)\s+\d+\s+\d+\s+(.*)$', line)
        if m:
            flags = m.group(4).split()
            number = int(m.group(2))
            if "is_stmt" not in flags or "end_sequence" in flags or number == 0:
                continue
            name, directory = files.get(int(m.group(3)), ["?", 0])
            path = name if name.startswith("/") else directories.get(directory, "") + "/" + name
            rows[(int(m.group(1), 16), number, path)] += 1
    return rows


class Die:
    def __init__(self, tag, depth):
        self.tag, self.depth, self.attributes, self.children, self.parent = tag, depth, {}, [], None


DIES = {}  # offset -> Die, of every entry dwarf_tree read


# The warnings of a variable whose places the twin carries only some of.
PARTLY_PLACED = (
    "places of variables computed by operations the twin does not carry",
    "places of pointers the compiler made up (implicit pointers)",
    "places of variables gcc marks not yet set inside their pieces "
    "(DW_OP_GNU_uninit before the last operation)")


def dwarf_tree(program):
    """The compilation units' entries, with their attributes as printed."""
    units = []
    stack = []
    last = None
    attribute = None
    for line in run("llvm-dwarfdump-14", "--debug-info", program).splitlines():
        m = re.match(r'(0x[0-9a-f]+):( +)(DW_TAG_\w+|NULL)', line)
        if m:
            depth = (len(m.group(2)) - 1) // 2
            attribute = None
            if m.group(3) == "NULL":
                continue
            die = Die(m.group(3), depth)
            DIES[int(m.group(1), 16)] = die
            while stack and stack[-1].depth >= depth:
                stack.pop()
            if stack:
                die.parent = stack[-1]
                stack[-1].children.append(die)
            else:
                units.append(die)
            stack.append(die)
            last = die
            continue
        m = re.match(r'\s+(DW_AT_\w+)\s+\((.*)$', line)
        if m and last is not None:
            attribute = m.group(1)
            last.attributes[attribute] = m.group(2)
            continue
        if attribute is not None and last is not None and line.strip():
            last.attributes[attribute] += "\n" + line.strip()
    return units


def name_of(die):
    for key in ("DW_AT_name", "DW_AT_abstract_origin", "DW_AT_specification"):
        text = die.attributes.get(key)
        if text:
            m = re.search(r'"(.*)"', text)
            if m:
                return m.group(1)
    return None


def address_of(die, key):
    m = re.match(r'0x([0-9a-f]+)\)', die.attributes.get(key, ""))
    return int(m.group(1), 16) if m else None


def pieces(die):
    """The [low, high) ranges of an entry's code: its low and high pc, or its ranges."""
    low, high = address_of(die, "DW_AT_low_pc"), address_of(die, "DW_AT_high_pc")
    if low is not None and high is not None:
        return [(low, high)] if high > low else []
    return [(int(a, 16), int(b, 16)) for a, b in
            re.findall(r'\[0x([0-9a-f]+), 0x([0-9a-f]+)\)', die.attributes.get("DW_AT_ranges", ""))
            if int(b, 16) > int(a, 16)]


def locations(text):
    """The expressions of a location: one for an expression, one a range of a list."""
    if text.startswith("0x"):
        return [m.group(1).strip() for m in re.finditer(r'\): (.*?)\)?$', text, re.M)]
    return [text[:-1] if text.endswith(")") else text]


def byte_size(die, depth=0):
    """The size of the type an entry's DW_AT_type names (its abstract origin's), through
    typedefs and qualifiers."""
    origin = re.match(r'0x([0-9a-f]+)', die.attributes.get("DW_AT_abstract_origin", ""))
    if "DW_AT_type" not in die.attributes and origin and int(origin.group(1), 16) in DIES:
        die = DIES[int(origin.group(1), 16)]
    m = re.match(r'0x([0-9a-f]+)', die.attributes.get("DW_AT_type", ""))
    if not m or depth > 16 or int(m.group(1), 16) not in DIES:
        return None
    named = DIES[int(m.group(1), 16)]
    size = named.attributes.get("DW_AT_byte_size")
    return int(size.strip("()"), 0) if size else byte_size(named, depth + 1)


def constant_of(die):
    """(value, size) of a variable the compiler folded (DW_AT_const_value), the value as the
    little-endian number its bytes are."""
    text = die.attributes.get("DW_AT_const_value", "").strip("()")
    block = re.fullmatch(r'<0x([0-9a-f]+)> ((?:[0-9a-f]{2} ?)*)', text.strip())
    if block:
        data = bytes.fromhex(block.group(2))
        return int.from_bytes(data, "little"), len(data)
    size = byte_size(die)
    if size is None or not re.fullmatch(r'-?(0x[0-9a-f]+|\d+)', text):
        return None
    return int(text, 0) % (1 << (8 * size)), size


def ranges_of(text):
    """The (start, length) of each entry of a location list that gives a place."""
    return tuple((int(a, 16), int(b, 16) - int(a, 16)) for a, b, e in
                 re.findall(r'\[0x([0-9a-f]+), 0x([0-9a-f]+)\):[ \t]*(.*?)\)?$', text, re.M)
                 if e.strip() and int(b, 16) > int(a, 16))


def storage_of(expression, cfa_offset, in_function):
    """(kind, where) of one location expression, or the kind of warning it is left out with."""
    m = re.fullmatch(r'DW_OP_addr 0x([0-9a-f]+)', expression)
    if m:
        return ("address", int(m.group(1), 16))
    m = re.fullmatch(r'DW_OP_fbreg ([+-]\d+)', expression)
    if m:
        if cfa_offset is None:
            return "variables relative to a frame base that is not EBP"
        if cfa_offset[0] == "indirect":
            return ("based", (cfa_offset[1], int(m.group(1))))
        return ("frame", int(m.group(1)) + cfa_offset[1])
    m = re.fullmatch(r'DW_OP_breg5 EBP([+-]\d+)', expression)
    if m:
        return ("frame", int(m.group(1)))
    m = re.fullmatch(r'DW_OP_breg4 ESP([+-]\d+)', expression)
    if m and in_function:
        return ("stack", int(m.group(1)))
    m = re.fullmatch(r'DW_OP_reg(\d) (E[A-Z]+)', expression)
    if m:
        return ("register", m.group(2))
    if re.fullmatch(r'DW_OP_reg\d+ \S+', expression):
        return "variables in floating-point and vector registers"
    if re.fullmatch(r'DW_OP_breg\d+ \S+', expression):
        return "variables relative to registers other than EBP"
    return "variables at locations other than a frame offset, a register or an address"


def cfa_rules(program):
    """(start, end, [(address, rule)]) of every FDE readelf interprets."""
    fdes = []
    for line in run("readelf", "--debug-dump=frames-interp", program).splitlines():
        m = re.search(r'FDE cie=\w+ pc=([0-9a-f]+)\.\.([0-9a-f]+)', line)
        if m:
            fdes.append((int(m.group(1), 16), int(m.group(2), 16), []))
            continue
        if re.match(r'[0-9a-f]{8} ([0-9a-f]+ [0-9a-f]+ CIE|ZERO)', line):
            fdes.append((0, 0, []))  # a CIE's rows belong to no function
            continue
        m = re.match(r'([0-9a-f]{8}) (\S+)', line)
        if m and fdes:
            fdes[-1][2].append((int(m.group(1), 16), m.group(2)))
    return fdes


def cfa_expressions(program):
    """(start, end, [(address, EBP offset)]) of every FDE whose CFA, as
    llvm-dwarfdump prints its rows, is at times the pointer at EBP + offset."""
    fdes = []
    for section in ("--debug-frame", "--eh-frame"):
        for line in run("llvm-dwarfdump-14", section, program).splitlines():
            m = re.search(r'FDE cie=\w+ pc=([0-9a-f]+)\.\.\.([0-9a-f]+)', line)
            if m:
                fdes.append((int(m.group(1), 16), int(m.group(2), 16), []))
                continue
            m = re.match(r'\s+0x([0-9a-f]+): CFA=(DW_OP_breg5 EBP([+-]\d+), DW_OP_deref)?', line)
            if m and fdes:
                offset = int(m.group(3)) if m.group(2) else None
                fdes[-1][2].append((int(m.group(1), 16), offset))
    return fdes


def cfa_from_ebp(fdes, expressions, address):
    """("ebp", n) where the CFA at ADDRESS is EBP + n, ("indirect", n) where it
    is the pointer at EBP + n, else None."""
    for start, end, rows in expressions:
        if start <= address < end:
            offset = None
            for at, value in sorted(rows):
                if at <= address:
                    offset = value
            if offset is not None:
                return ("indirect", offset)
    for start, end, rows in fdes:
        if start <= address < end:
            rule = None
            for at, text in sorted(rows):
                if at <= address:
                    rule = text
            m = re.fullmatch(r'ebp\+(\d+)', rule or "")
            return ("ebp", int(m.group(1))) if m else None
    return None


# ---------------------------------------------------------------------------
# The other tools.

def nm_symbols(program):
    """Address -> names, and function name -> {(address, size)} (static ones may repeat)."""
    names = collections.defaultdict(set)
    functions = {}
    for line in run("nm", "-S", program).splitlines():
        w = line.split()
        if len(w) == 4:
            names[int(w[0], 16)].add(w[3])
            if w[2] in "Tt":
                functions.setdefault(w[3], set()).add((int(w[0], 16), int(w[1], 16)))
        elif len(w) == 3:
            names[int(w[0], 16)].add(w[2])
    return names, functions


def gdb_sizes(program, expressions):
    """sizeof of each expression as gdb reads the program, None where gdb cannot."""
    if not expressions:
        return {}
    command = ["gdb", "-batch", "-nx"]
    for e in expressions:
        command += ["-ex", "echo @@\\n", "-ex", "print sizeof(%s)" % e]
    command.append(program)
    out = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         errors="replace").stdout
    answers = out.split("@@\n")[1:]
    sizes = {}
    for e, answer in zip(expressions, answers):
        m = re.search(r'^\$\d+ = (\d+)', answer, re.M)
        sizes[e] = int(m.group(1)) if m else None
    return sizes


# ---------------------------------------------------------------------------

def main():
    program, twin, symdump, warnings_file = sys.argv[1:5]
    listing = Listing(run(symdump, twin))
    with open(warnings_file, encoding="utf-8", errors="replace") as f:
        warned = set(re.findall(r': ([^:\n]+) are not carried \(\d+\)$', f.read(), re.M))
    faults = []
    counts = collections.Counter()

    expected_lines = dwarf_lines(program)
    counts["lines"] = sum(expected_lines.values())
    for row in sorted(set(expected_lines) | set(listing.lines)):
        if expected_lines[row] != listing.lines[row]:
            faults.append("line row %#x line %d %s: DWARF %d, twin %d" % (
                row[0], row[1], row[2], expected_lines[row], listing.lines[row]))

    names, functions = nm_symbols(program)
    fdes = cfa_rules(program)
    cfa_rows = cfa_expressions(program)
    units = dwarf_tree(program)
    expected_variables = collections.Counter()
    expected_constants = collections.Counter()
    expected_inlined = collections.Counter()
    expected_entered = collections.Counter()
    left_out = []
    statics = []
    expected_blocks = collections.Counter()
    def nowhere(scope, name, copies):
        # A function's variable without a location is a register record
        # that names no register; one outside a function is left out.
        if scope != "-":
            expected_variables[(scope, name, "register", "?")] += copies
        else:
            left_out.append((scope, name, "variables without a location"))

    for unit in units:
        # The variables of the function whose copy or instance DIE is that none of DIE's
        # children stands for (through its blocks too): the twin lists each with the copy,
        # without a location, as a debugger does.
        def inherit(die, scope, copies):
            origin = re.match(r'0x([0-9a-f]+)', die.attributes.get("DW_AT_abstract_origin", ""))
            if not origin or int(origin.group(1), 16) not in DIES:
                return
            named = set()
            for child in die.children:
                m = re.match(r'0x([0-9a-f]+)', child.attributes.get("DW_AT_abstract_origin", ""))
                if m:
                    named.add(int(m.group(1), 16))
            def gather(scope_die):
                for child in scope_die.children:
                    if any(DIES.get(offset) is child for offset in named):
                        continue
                    if child.tag in ("DW_TAG_variable", "DW_TAG_formal_parameter"):
                        name = name_of(child)
                        if name is not None:
                            nowhere(scope, name, copies)
                    elif child.tag == "DW_TAG_lexical_block":
                        gather(child)
            gather(DIES[int(origin.group(1), 16)])

        # COPIES: how many times the twin lists a variable of DIE, a record of its scope for
        # each piece of the scope's code.
        def walk(die, procedure, inlined, copies=1):
            for child in die.children:
                tag = child.tag
                if tag == "DW_TAG_subprogram" and "DW_AT_low_pc" in child.attributes:
                    name = name_of(child)
                    low, high = address_of(child, "DW_AT_low_pc"), address_of(child, "DW_AT_high_pc")
                    counts["functions"] += 1
                    listed = listing.procedures.get((name, low))
                    if (low, high - low) not in functions.get(name, ()):
                        faults.append("function %s: nm %s, DWARF %#x+%#x" % (
                            name, functions.get(name), low, high - low))
                    if listed is None or listed[0] != high - low:
                        faults.append("function %s: twin %s, DWARF %#x+%#x" % (
                            name, listed, low, high - low))
                    body = low + (listed[1] if listed else 0)
                    cfa = cfa_from_ebp(fdes, cfa_rows, body)
                    if cfa is not None and cfa[0] == "indirect":
                        expected_variables[(name, ".frame_base", "frame", cfa[1])] += 1
                    walk(child, (name, cfa), False)
                elif tag == "DW_TAG_inlined_subroutine":
                    call_file = re.search(r'"(.*)"', child.attributes.get("DW_AT_call_file", ""))
                    call_line = child.attributes.get("DW_AT_call_line", "(0)").strip("()")
                    code = pieces(child)
                    # Entered at its first piece's start, as gdb has it: each piece of several
                    # says so.
                    entry = code[0][0] if code else None
                    for low, high in code:
                        counts["inlined"] += 1
                        expected_inlined[(procedure[0] if procedure else "-", name_of(child), low,
                                          high - low, call_file.group(1) if call_file else "?",
                                          int(call_line, 0))] += 1
                        if len(code) > 1:
                            counts["entered"] += 1
                            expected_entered[(procedure[0] if procedure else "-", name_of(child),
                                              low, entry)] += 1
                    # A call without code of its own is no scope: its variables are nobody's, as
                    # gdb takes them.
                    if not code:
                        continue
                    walk(child, procedure, True, len(code))
                    inherit(child, procedure[0] if procedure else "-", len(code))
                elif tag == "DW_TAG_lexical_block":
                    for low, high in pieces(child):
                        counts["blocks"] += 1
                        expected_blocks[(procedure[0] if procedure else "-", low, high - low)] += 1
                    walk(child, procedure, inlined, max(1, len(pieces(child))))
                elif tag in ("DW_TAG_variable", "DW_TAG_formal_parameter"):
                    name = name_of(child)
                    if name is None or "DW_AT_declaration" in child.attributes:
                        continue
                    scope = procedure[0] if procedure else "-"
                    counts["variables"] += 1
                    text = child.attributes.get("DW_AT_location")
                    if text is None and "DW_AT_const_value" in child.attributes:
                        # A value the compiler folded: a constant of its type.
                        constant = constant_of(child)
                        if constant is not None and constant[1] <= 8:
                            expected_constants[(scope, name) + constant] += copies
                        else:
                            left_out.append((scope, name, "constants of more than 8 bytes"))
                        continue
                    if text is None:
                        nowhere(scope, name, copies)
                        continue
                    found = [storage_of(e, procedure[1] if procedure else None,
                                        procedure is not None)
                             for e in locations(text) if e]
                    if text.startswith("0x") or not found or isinstance(found[0], str) or \
                            found[0][0] == "register":
                        if procedure is None:
                            left_out.append((scope, name, found[0] if found and
                                             isinstance(found[0], str) else
                                             "variables whose location changes within their scope"))
                            continue
                        ranges = ranges_of(text) if text.startswith("0x") else ((0, 0),)
                        expected_variables[(scope, name, "placed", ranges)] += copies
                        continue
                    kind, where = found[0]
                    expected_variables[(scope, name, kind, where)] += copies
                    if kind == "address":
                        statics.append((scope, name, where, unit))
                elif tag in ("DW_TAG_namespace",):
                    walk(child, procedure, inlined)
                elif tag == "DW_TAG_enumeration_type" and not inlined:
                    size = int(child.attributes.get("DW_AT_byte_size", "0x0)")[:-1], 16)
                    scope = procedure[0] if procedure else "-"
                    for e in child.children:
                        if e.tag != "DW_TAG_enumerator":
                            continue
                        value = int(e.attributes["DW_AT_const_value"][:-1], 0)
                        expected_constants[(scope, name_of(e), value % (1 << (8 * size)),
                                            size)] += 1
        walk(unit, None, False)

    for key in sorted(expected_blocks, key=str):
        if listing.blocks[key] < expected_blocks[key]:
            faults.append("block of %s at %#x+%#x: DWARF %d, twin %d" % (
                key + (expected_blocks[key], listing.blocks[key])))
    for key in sorted(set(expected_entered) | set(listing.entered), key=str):
        if expected_entered[key] != listing.entered[key]:
            faults.append("inlined call %s %s piece %#x entered at %#x: DWARF %d, twin %d" % (
                key + (expected_entered[key], listing.entered[key])))
    for key in sorted(set(expected_inlined) | set(listing.inlined), key=str):
        if expected_inlined[key] != listing.inlined[key]:
            faults.append("inlined call %s %s at %#x+%#x from %s:%d: DWARF %d, twin %d" % (
                key + (expected_inlined[key], listing.inlined[key])))
    # A placed variable whose places the twin carries only some of, with the warning that says so.
    for key in [k for k in expected_variables if k[2] == "placed" and k not in listing.variables]:
        for listed in list(listing.variables):
            if listed[:3] == key[:3] and listed not in expected_variables and \
                    set(listed[3]) < set(key[3]) and any(kind in warned for kind in PARTLY_PLACED):
                expected_variables[listed] += expected_variables.pop(key)
                break
        else:
            if not any(listed[:3] == key[:3] for listed in listing.variables):
                expected_variables.pop(key)
                left_out.append((key[0], key[1], "variables whose location list cannot be read"))
    for key in sorted(set(expected_variables) | set(listing.variables), key=str):
        if expected_variables[key] != listing.variables[key]:
            faults.append("variable %s %s (%s %s): DWARF %d, twin %d" % (
                key[0], key[1], key[2], key[3], expected_variables[key], listing.variables[key]))
    counts["enumerators"] = sum(expected_constants.values())
    for key in sorted(set(expected_constants) | set(listing.constants), key=str):
        if expected_constants[key] != listing.constants[key]:
            faults.append("enumerator %s %s (%d, %d bytes): DWARF %d, twin %d" % (
                key[0], key[1], key[2], key[3], expected_constants[key], listing.constants[key]))
    for scope, name, kind in left_out:
        counts["left out"] += 1
        if any(v[0] == scope and v[1] == name for v in listing.variables if v not in expected_variables):
            faults.append("variable %s %s: listed although the DWARF gives no one place" % (scope, name))
        if kind not in warned:
            faults.append("variable %s %s left out without a warning of %s" % (scope, name, kind))

    # Globals and statics: nm names them at the DWARF's address; gdb gives their sizes.
    gdb_names = {}
    for scope, name, address, unit in statics:
        counts["statics"] += 1
        if not any(n == name or re.fullmatch(re.escape(name) + r"\.\d+", n) for n in names[address]):
            faults.append("static %s %s at %#x: nm has %s" % (scope, name, address,
                                                             sorted(names[address])))
        source = os.path.basename(name_of(unit) or "")
        gdb_names[(scope, name)] = ("'%s'::%s" % (scope, name) if scope != "-"
                                    else "'%s'::%s" % (source, name))
    sizes = gdb_sizes(program, list(gdb_names.values()))
    for key, expression in gdb_names.items():
        if sizes.get(expression) != listing.sizes.get(key):
            faults.append("static %s %s: gdb size %s, twin %s" % (
                key[0], key[1], sizes.get(expression), listing.sizes.get(key)))

    # Named types of each unit: the same names, with gdb's sizes.
    type_names = {}
    for number, unit in enumerate(units, 1):
        named = {}
        for child in unit.children:
            kind = {"DW_TAG_typedef": "", "DW_TAG_structure_type": "struct ",
                    "DW_TAG_union_type": "union ", "DW_TAG_enumeration_type": "enum "}.get(child.tag)
            name = name_of(child) if "DW_AT_name" in child.attributes else None
            if kind is not None and name is not None:
                named.setdefault(name, kind + name)
            underlying = re.search(r'"(.*)"', child.attributes.get("DW_AT_type", ""))
            if child.tag == "DW_TAG_enumeration_type" and name is not None and underlying:
                counts["underlying types"] += 1
                text = "enum %s : %s" % (name, C_NAMES.get(underlying.group(1), "?"))
                if text not in listing.type_texts.get(name, set()):
                    faults.append("enumeration %s of %s: the twin gives %s" % (
                        name, underlying.group(1), sorted(listing.type_texts.get(name, set()))))
        if named:
            type_names[number] = named
    # The twin numbers only the units that hold code or data: a type is
    # looked for among all of them.
    all_listed = collections.defaultdict(set)
    for types in listing.types.values():
        for name, size in types.items():
            all_listed[name].add(size)
    expressions = sorted({e for named in type_names.values() for e in named.values()})
    sizes = gdb_sizes(program, expressions)
    # Every unit's twin gives each type gdb's size: one the unit only
    # declares takes the definition another unit holds, as gdb finds it.
    expression_of = {}
    for named in type_names.values():
        for name, expression in named.items():
            expression_of.setdefault(name, expression)
    for types in listing.types.values():
        for name, size in types.items():
            expected = sizes.get(expression_of.get(name))
            if expected is not None and size != expected:
                faults.append("type %s: gdb size %s, a unit's twin %s" % (name, expected, size))
    for named in type_names.values():
        for name, expression in named.items():
            counts["types"] += 1
            if name not in all_listed:
                faults.append("type %s not listed" % name)
            elif sizes.get(expression) not in all_listed[name]:
                faults.append("type %s: gdb size %s, twin %s" % (
                    name, sizes.get(expression), sorted(all_listed[name])))

    for fault in faults:
        print(fault)
    print("checked %d lines, %d functions, %d variables (%d left out), %d statics, %d types, "
          "%d enumerators, %d inlined calls, %d underlying types, %d pieces of inlined calls "
          "entered elsewhere" % (
              counts["lines"], counts["functions"], counts["variables"], counts["left out"],
              counts["statics"], counts["types"], counts["enumerators"], counts["inlined"],
              counts["underlying types"], counts["entered"]))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
