# Run inside gdb (-x): takes the actions dbgdiff wrote (one a line: break,
# clear, continue, step, next, finish, stop LABEL, locals, print EXPR,
# backtrace, frame N, hits PLACE; "step if-running" and "next if-running" run nothing
# once the program has ended, and once the step has left the code with lines
# note where it stood ("left") and run the program to its end), runs them on the
# program attached through qemu-i386's stub, and writes what gdb holds at each
# stop as one JSON object a line. Values are written as values, not as print's
# text: {"i": n} an integer, enumerator or character, {"a": n} an address,
# {"f": text} a floating value as print shows it, {"s": hex} the bytes of a
# char array, a character pointer's with "str" the bytes it points to up
# to the NUL, {"arr": [...], "n": count} an array (one of no known bound,
# a flexible array member, is its address), {"m": [[name, v]...]} a
# structure, union or class (a base class's entry [name, v, true], a static
# member's [name, v, "static"], among them in gdb's order; a virtual base
# once, where gdb prints it first; a reference's value the object it refers
# to, a static member's the reference's address {"a": n, "ref": true}, as
# gdb prints it), {"i": n, "z": 1, "bool": true} a bool, {"incomplete":
# true} an object of a class the program only declares, {"gone": true} a
# value the compiler kept nowhere (gdb's <optimized out>), {"e": message} a
# value gdb cannot give; "t" beside is print's text.
import json
import os
import struct

import gdb

# At most so many elements of an array, as the engine side fetches.
ARRAY_LIMIT = 64
# At most so many frames: a recursion that overflows its stack is listed whole.
MOST_FRAMES = 1000000
out = open(os.environ["DBGDIFF_GDB_OUT"], "w")


def emit(record):
    out.write(json.dumps(record) + "\n")
    out.flush()


def c_string(address):
    """The bytes from ADDRESS to the first NUL (at most 4096), hex; null when unreadable."""
    data = b""
    inferior = gdb.selected_inferior()
    while len(data) < 4096:
        try:
            chunk = bytes(inferior.read_memory(address + len(data), 64))
        except gdb.MemoryError:
            chunk = b""
            while len(data) < 4096:
                try:
                    byte = bytes(inferior.read_memory(address + len(data), 1))
                except gdb.MemoryError:
                    return data.hex() if data else None
                if byte == b"\0":
                    return data.hex()
                data += byte
            return data.hex()
        end = chunk.find(b"\0")
        if end >= 0:
            return (data + chunk[:end]).hex()
        data += chunk
    return data.hex()


def value_of(v, depth=0, virtual_bases=None):
    """V as a record; VIRTUAL_BASES, the virtual bases printed so far of the object whose base
    V is (gdb prints each once, where it meets it first)."""
    try:
        if v.is_optimized_out and v.format_string() == "<optimized out>":
            return {"gone": True}
        t = v.type.strip_typedefs()
        code = t.code
        if code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            if depth > 6:
                return {"e": "a reference too deep"}
            return value_of(v.referenced_value(), depth + 1)
        if code == gdb.TYPE_CODE_BOOL:
            return {"i": int(v), "z": t.sizeof, "bool": True}
        if code in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR):
            return {"i": int(v), "z": t.sizeof}
        if code == gdb.TYPE_CODE_ENUM:
            return {"i": int(v), "z": t.sizeof, "name": v.format_string()}
        if code == gdb.TYPE_CODE_PTR:
            address = int(v.cast(gdb.lookup_type("unsigned int")))
            target = t.target().strip_typedefs()
            if target.code in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR) and target.sizeof == 1:
                return {"a": address, "str": c_string(address)}
            return {"a": address}
        if code == gdb.TYPE_CODE_FUNC:
            return {"a": int(v.address.cast(gdb.lookup_type("unsigned int")))}
        if code == gdb.TYPE_CODE_FLT:
            return {"f": v.format_string()}
        if code == gdb.TYPE_CODE_ARRAY:
            element = t.target().strip_typedefs()
            if t.sizeof == 0 and v.address is not None:
                # An array of no known bound (a flexible array member): gdb shows its address.
                address = int(v.address.cast(gdb.lookup_type("unsigned int")))
                if element.code in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR) and element.sizeof == 1:
                    return {"a": address, "str": c_string(address)}
                return {"a": address}
            low, high = t.range()
            count = high - low + 1
            if element.code in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR) and element.sizeof == 1:
                data = bytes((int(v[i]) & 0xFF) for i in range(low, high + 1))
                return {"s": data.hex()}
            if depth > 6:
                return {"arr": [], "n": count}
            return {
                "arr": [value_of(v[i], depth + 1) for i in range(low, low + min(count, ARRAY_LIMIT))],
                "n": count,
            }
        if code in (gdb.TYPE_CODE_STRUCT, gdb.TYPE_CODE_UNION):
            if not t.fields() and shown(v) == "<incomplete type>":
                return {"incomplete": True}
            if depth > 6:
                return {"m": []}
            members = []
            seen = [] if virtual_bases is None else virtual_bases
            for f in t.fields():
                if f.is_base_class:
                    # A virtual base's place is computed: gdb gives it no bit position.
                    if getattr(f, "bitpos", 0) is None:
                        base = f.type.strip_typedefs().name
                        if base in seen:
                            continue
                        seen.append(base)
                    members.append([f.name or "", value_of(v[f], depth + 1, seen), True])
                elif not hasattr(f, "bitpos"):
                    members.append([f.name or "", static_member(v[f], depth), "static"])
                else:
                    members.append([f.name or "", value_of(v[f], depth + 1)])
            return {"m": members}
        return {"e": "a value of type code %d" % code}
    except gdb.error as error:
        return {"e": str(error)}


def static_member(v, depth):
    """A static member as gdb prints it in its class's value: a reference by its address."""
    try:
        if v.type.strip_typedefs().code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            return {"a": int(v.referenced_value().address.cast(gdb.lookup_type("unsigned int"))),
                    "ref": True}
    except gdb.error as error:
        return {"e": str(error)}
    return value_of(v, depth + 1)


def shown(v):
    try:
        text = v.format_string(max_elements=40, repeat_threshold=10)
    except gdb.error as error:
        text = "<%s>" % error
    return text[:400]


def print_record(expression):
    try:
        v = gdb.parse_and_eval(expression)
        v.fetch_lazy()
    except gdb.error as error:
        return {"e": str(error)}, str(error)
    return value_of(v), shown(v)


def where():
    try:
        frame = gdb.selected_frame()
    except gdb.error:
        return {"exited": True}
    sal = frame.find_sal()
    function = frame.function()
    depth = 0
    outer = frame
    while outer is not None and depth < MOST_FRAMES:
        depth += 1
        if outer.name() == "main":
            break
        outer = outer.older()
    return {
        # Code without debug data: the name of its symbol, as gdb shows the stop.
        "function": function.name if function else (frame.name() or ""),
        "file": os.path.basename(sal.symtab.filename) if sal.symtab else "",
        "line": sal.line,
        "pc": frame.pc(),
        "depth": depth,
    }


def is_enumerator(symbol):
    """Whether SYMBOL is an enumerator its block's enumeration declares, not a variable."""
    t = symbol.type.strip_typedefs() if symbol.type is not None else None
    return t is not None and t.code == gdb.TYPE_CODE_ENUM and any(
        f.name == symbol.name for f in t.fields())


def frame_variables():
    """What info args and info locals list: the innermost block's names out to the function's,
    the variables the compiler made constants among them, the enumerators not."""
    frame = gdb.selected_frame()
    block = frame.block()
    found = []
    while block is not None:
        for symbol in block:
            constant = symbol.addr_class == gdb.SYMBOL_LOC_CONST and not is_enumerator(symbol)
            if symbol.is_argument or symbol.is_variable or constant:
                try:
                    v = symbol.value(frame)
                    v.fetch_lazy()
                    found.append([symbol.name, value_of(v), shown(v), symbol.is_argument])
                except gdb.error as error:
                    found.append([symbol.name, {"e": str(error)}, str(error), symbol.is_argument])
        if block.function is not None:
            break
        block = block.superblock
    return found


def frames():
    """The frames bt lists, innermost first: [function, line]."""
    try:
        frame = gdb.newest_frame()
    except gdb.error:
        return []
    found = []
    while frame is not None and len(found) < MOST_FRAMES:
        function = frame.function()
        found.append([function.name if function else (frame.name() or ""), frame.find_sal().line])
        frame = frame.older()
    return found


def auxiliary_value(kind):
    """The auxiliary vector's entry KIND (AT_BASE 7), 0 when it has none."""
    try:
        text = gdb.execute("info auxv", to_string=True)
    except gdb.error:
        return 0
    for row in text.splitlines():
        words = row.split()
        if len(words) >= 2 and words[0] == str(kind):
            return int(words[-1], 0) if words[-1].startswith("0x") else int(words[-1])
    return 0


def interpreter_of(path):
    """The dynamic linker the i386 ELF program at PATH names (PT_INTERP), or None."""
    try:
        with open(path, "rb") as elf:
            data = elf.read()
        phoff, = struct.unpack_from("<I", data, 28)
        phentsize, phnum = struct.unpack_from("<HH", data, 42)
        for n in range(phnum):
            kind, offset, _, _, size = struct.unpack_from("<IIIII", data, phoff + n * phentsize)
            if kind == 3:
                return data[offset:offset + size].split(b"\0")[0].decode()
    except (OSError, struct.error, UnicodeDecodeError):
        pass
    return None


def relocate_program():
    """gdb on qemu-i386's stub moves a position-independent program's code and
    data by the stub's offsets alone, not its other sections (read-only data):
    the program is read again moved whole, by where its entry is."""
    program = gdb.current_progspace().filename
    try:
        with open(program, "rb") as elf:
            header = elf.read(28)
        kind, = struct.unpack_from("<H", header, 16)
        entry, = struct.unpack_from("<I", header, 24)
    except (OSError, TypeError, struct.error):
        return
    displacement = (auxiliary_value(9) - entry) & 0xFFFFFFFF if kind == 3 else 0
    if displacement:
        run("symbol-file -o %#x %s" % (displacement, program))


told = set()  # the libraries gdb has been told of, by path


def tell(path, offset):
    if path in told or not os.path.isfile(path):
        return
    told.add(path)
    run("add-symbol-file %s -o %#x" % (path, offset))


def tell_libraries():
    """gdb on qemu-i386's stub learns no shared library by itself: it is told
    each object the dynamic linker lists (its r_debug's link_map), where it is loaded."""
    program = gdb.current_progspace().filename
    interpreter = interpreter_of(program) if program else None
    base = auxiliary_value(7) if interpreter else 0
    if not base:
        return
    tell(interpreter, base)
    try:
        debug = int(gdb.parse_and_eval("(unsigned int) &_r_debug"))
        inferior = gdb.selected_inferior()
        entry, = struct.unpack("<I", bytes(inferior.read_memory(debug + 4, 4)))
        for _ in range(4096):
            if entry == 0:
                break
            l_addr, l_name, _, l_next = struct.unpack(
                "<IIII", bytes(inferior.read_memory(entry, 16)))
            if l_name:
                name = bytes(inferior.read_memory(l_name, 256)).split(b"\0")[0].decode()
                if name:
                    tell(name, l_addr)
            entry = l_next
    except (gdb.error, gdb.MemoryError, RuntimeError, UnicodeDecodeError):
        pass


class LibraryEvents(gdb.Breakpoint):
    """The dynamic linker's routine it calls after each change to its list,
    where gdb is told of what it loaded, as gdb does by itself where it knows
    the libraries: a pending breakpoint in a library is set when it loads."""

    def stop(self):
        tell_libraries()
        return False


def watch_libraries():
    program = gdb.current_progspace().filename
    interpreter = interpreter_of(program) if program else None
    base = auxiliary_value(7) if interpreter else 0
    if not base:
        return
    tell(interpreter, base)
    try:
        routine = int(gdb.parse_and_eval("(unsigned int) &_dl_debug_state"))
    except gdb.error:
        return
    LibraryEvents("*%#x" % routine, internal=True)


def running():
    try:
        gdb.selected_frame()
        return True
    except gdb.error:
        return False


def run(command):
    try:
        gdb.execute(command, to_string=True)
        return None
    except gdb.error as error:
        return str(error)


gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("set breakpoint pending on")
# A loaded machine may keep the stub from answering for a while.
gdb.execute("set remotetimeout 60")
gdb.execute("target remote " + os.environ["DBGDIFF_SOCKET"])
relocate_program()
watch_libraries()
made = {}  # the breakpoints each break made, by its place
with open(os.environ["DBGDIFF_ACTIONS"]) as actions:
    for line in actions:
        line = line.rstrip("\n")
        word, _, rest = line.partition(" ")
        if word == "break":
            if running():
                tell_libraries()  # a library opened since is where the breakpoint may be
            before = {b.number for b in gdb.breakpoints()}
            error = run("break " + rest)
            # Deleted by their numbers: gdb may have moved a line's breakpoint to another line.
            made.setdefault(rest, []).extend(
                b.number for b in gdb.breakpoints() if b.number not in before)
            emit({"break": rest, "error": error})
        elif word == "clear":
            numbers = made.pop(rest, [])
            error = run("delete " + " ".join(str(n) for n in numbers)) if numbers else run(
                "clear " + rest)
            emit({"break": rest, "error": error})
        elif word in ("step", "next") and rest == "if-running":
            record = {"ran": word, "error": run(word) if running() else None}
            # Out of the code with lines (main has returned): where the step
            # stood still, then on to the program's end.
            still_running = record["error"] is None and running()
            if still_running and gdb.selected_frame().find_sal().symtab is None:
                record["left"] = gdb.selected_frame().pc()
                record["error"] = run("continue")
            emit(record)
        elif word in ("continue", "step", "next", "finish"):
            emit({"ran": word, "error": run(word)})
        elif word == "backtrace":
            emit({"backtrace": frames()})
        elif word == "hits":
            numbers = made.get(rest, [])
            emit({"hits": rest, "count": sum(b.hit_count for b in gdb.breakpoints()
                                             if b.number in numbers)})
        elif word == "frame":
            emit({"frame": rest, "error": run("frame " + rest)})
        elif word == "stop":
            if running():
                tell_libraries()
            emit({"stop": rest, "where": where()})
        elif word == "locals":
            try:
                emit({"locals": frame_variables()})
            except (gdb.error, RuntimeError) as error:
                # Code without debug data has no block: gdb's info locals says
                # "No symbol table info available." and lists nothing.
                emit({"locals": [], "error": str(error)})
        elif word == "print":
            value, text = print_record(rest)
            emit({"print": rest, "value": value, "text": text})
run("kill")
out.close()
