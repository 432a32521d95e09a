#!/usr/bin/python3
"""class_oracle.py PROG TWIN SYMDUMP: judges the C++ classes symdump reads from TWIN (the PE
twin dbgtwin wrote for PROG) against the DWARF llvm-dwarfdump-14 reads from PROG. Every named
class, structure and union a unit defines is listed in that unit's twin, and every one a unit's
twin lists is as the unit's DWARF defines it (one the unit only declares as a unit that defines
it does), with:

- its size;
- its base classes in order, each at its offset, a virtual one by the distance before where
  the object's virtual-table pointer points that its offset is kept at;
- its data members in order, each at its offset (a bit field at its first bit with its width),
  of its type (through const and volatile, as symdump names types); the members of an unnamed
  structure member after it, named with its name and a dot; those of an unnamed member (an
  anonymous union) as the class's own;
- its static members in order, with the value the class gives (DW_AT_const_value) or none.

Prints one line per disagreement and what was checked; exit status 0 when all agree."""
import collections
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dwarf_oracle  # noqa: E402  (its reading of llvm-dwarfdump's text)

AGGREGATES = {"DW_TAG_class_type", "DW_TAG_structure_type", "DW_TAG_union_type"}
SCOPES = AGGREGATES | {"DW_TAG_namespace"}
BASE_NAMES = dict(dwarf_oracle.C_NAMES, **{
    "bool": "bool", "float": "float", "double": "double", "long double": "long double",
    "_Bool": "bool", "wchar_t": "int", "char16_t": "unsigned short", "char32_t": "unsigned int"})


def referred(die, key="DW_AT_type"):
    m = re.match(r"0x([0-9a-f]+)", die.attributes.get(key, ""))
    return dwarf_oracle.DIES.get(int(m.group(1), 16)) if m else None


def own_name(die):
    m = re.match(r'"(.*)"', die.attributes.get("DW_AT_name", ""))
    return m.group(1) if m else None


def qualified(die):
    """DIE's name with its namespaces' and classes' before it ("ark::Box"); None unnamed."""
    name = own_name(die)
    if name is None:
        return None
    parts = [name]
    at = die.parent
    while at is not None and at.tag in SCOPES:
        outer = own_name(at)
        if outer is not None:
            parts.insert(0, outer)
        at = at.parent
    return "::".join(parts)


def constant(die):
    """A number of DIE's attribute as llvm-dwarfdump prints it ("(0x1c)", "(-3)")."""
    text = die.attributes.get("DW_AT_data_member_location", "").strip("()")
    return int(text, 0) if re.fullmatch(r"-?(0x[0-9a-f]+|\d+)", text) else None


def type_text(die, depth=0):
    """The type DIE names as symdump names the twin's."""
    if die is None:
        return "void"
    if depth > 16:
        return "..."
    tag = die.tag
    if tag in ("DW_TAG_const_type", "DW_TAG_volatile_type"):
        return type_text(referred(die), depth + 1)
    if tag == "DW_TAG_pointer_type":
        return type_text(referred(die), depth + 1) + " *"
    if tag in ("DW_TAG_reference_type", "DW_TAG_rvalue_reference_type"):
        return type_text(referred(die), depth + 1) + " &"
    if tag == "DW_TAG_base_type":
        return BASE_NAMES.get(own_name(die), "?")
    if tag == "DW_TAG_typedef":
        return canonical(qualified(die))
    if tag in AGGREGATES:
        return "class " + canonical(qualified(die) or "?")
    if tag == "DW_TAG_enumeration_type":
        return "enum %s : %s" % (canonical(qualified(die) or "?"),
                                 type_text(referred(die), depth + 1))
    if tag == "DW_TAG_subroutine_type":
        return type_text(referred(die), depth + 1) + " ()"
    if tag == "DW_TAG_array_type":
        counts = []
        for child in die.children:
            if child.tag == "DW_TAG_subrange_type":
                m = re.match(r"\(?(0x[0-9a-f]+|\d+)\)", child.attributes.get("DW_AT_count", ""))
                u = re.match(r"\(?(0x[0-9a-f]+|\d+)\)",
                             child.attributes.get("DW_AT_upper_bound", ""))
                counts.append(str(int(m.group(1), 0)) if m else str(int(u.group(1), 0) + 1) if u
                              else "")
        return type_text(referred(die), depth + 1) + " " + "".join("[%s]" % c for c in counts)
    return "?"


def const_value(die):
    text = die.attributes.get("DW_AT_const_value", "").strip("()").strip()
    block = re.fullmatch(r"<0x[0-9a-f]+> ((?:[0-9a-f]{2} ?)*)", text)
    if block:
        return str(int.from_bytes(bytes.fromhex(block.group(1)), "little"))
    if not re.fullmatch(r"-?(0x[0-9a-f]+|\d+)", text):
        return None
    size = dwarf_oracle.byte_size(die) or 4
    return str(int(text, 0) % (1 << (8 * size)))


def virtual_distance(text):
    """The distance g++'s location of a virtual base reads the base's offset at."""
    m = re.fullmatch(r"\(?DW_OP_dup, DW_OP_deref, DW_OP_(?:constu |lit)(0x[0-9a-f]+|\d+), "
                     r"DW_OP_minus, DW_OP_deref, DW_OP_plus\)", text.strip())
    return None if m is None else int(m.group(1) or "0", 0)


def items_of(die, owner, prefix, base, out):
    """The lines of the twin's listing the class DIE's items give, in order, into OUT."""
    for child in die.children:
        tag = child.tag
        if tag == "DW_TAG_inheritance":
            location = child.attributes.get("DW_AT_data_member_location", "")
            distance = virtual_distance(location)
            base_name = canonical(qualified(referred(child)) or "?")
            if distance is not None:
                out.append("base\t%s\t%s\tvirtual\t%d" % (owner, base_name, distance))
            else:
                out.append("base\t%s\t%s\tat\t%s" % (owner, base_name, constant(child)))
        elif tag == "DW_TAG_variable" or (tag == "DW_TAG_member" and (
                "DW_AT_external" in child.attributes or "DW_AT_declaration" in child.attributes)):
            value = const_value(child)
            out.append("static_member\t%s\t%s%s\t%s\t%s" % (owner, prefix, own_name(child),
                                                         "-" if value is None else value,
                                                         type_text(referred(child))))
        elif tag == "DW_TAG_member":
            name = own_name(child)
            kind = referred(child)
            offset = base + (constant(child) or 0)
            bits = child.attributes.get("DW_AT_bit_size")
            if bits is not None:
                first = child.attributes.get("DW_AT_data_bit_offset")
                first_bit = base * 8 + int(first.strip("()"), 0)
                out.append("member\t%s\t%s%s\t%d\t%d\t%d\t%s" % (
                    owner, prefix, name, first_bit // 8, first_bit, int(bits.strip("()"), 0),
                    type_text(kind)))
                continue
            unnamed_type = kind is not None and kind.tag in AGGREGATES and own_name(kind) is None
            if name is None and unnamed_type:
                items_of(kind, owner, prefix, offset, out)  # an anonymous union's members
                continue
            out.append("member\t%s\t%s%s\t%d\t-\t-\t%s" % (owner, prefix, name, offset,
                                                           type_text(kind)))
            if unnamed_type:
                items_of(kind, owner, prefix + name + ".", offset, out)


def definitions(unit):
    """The named classes UNIT defines: qualified name -> (size, listing lines)."""
    found = {}

    def walk(die):
        for child in die.children:
            if child.tag in AGGREGATES and own_name(child) is not None and \
                    "DW_AT_declaration" not in child.attributes:
                name = canonical(qualified(child))
                size = int(child.attributes.get("DW_AT_byte_size", "(0)").strip("()"), 0)
                lines = []
                items_of(child, name, "", 0, lines)  # NAME: the twin's spelling
                found.setdefault(name, (size, lines))
            if child.tag in SCOPES:
                walk(child)

    walk(unit)
    return found


SHORT_BUILTINS = {"long unsigned int": "unsigned long", "long int": "long",
                  "short unsigned int": "unsigned short", "short int": "short",
                  "long long unsigned int": "unsigned long long", "long long int": "long long",
                  "unsigned": "unsigned int"}


def split_arguments(text):
    out, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "<([":
            depth += 1
        elif c in ">)]":
            depth -= 1
        elif c == "," and depth == 0:
            out.append(text[start:i])
            start = i + 1
    out.append(text[start:])
    return out


def canonical_argument(text):
    text = text.strip()
    if not text or text[0] in "(-0123456789" or text in ("true", "false"):
        return text
    qualifiers = ""
    while True:
        m = re.match(r"(const|volatile) ", text)
        if not m:
            break
        qualifiers += " " + m.group(1)
        text = text[m.end():]
    end, depth = 0, 0
    while end < len(text):
        c = text[end]
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif depth == 0 and (c in "*&([" or (c == " " and (
                re.match(r" (const|volatile)\b", text[end:]) or text[end + 1:end + 2] in "*&(["))):
            break
        end += 1
    base, rest = text[:end].rstrip(), text[end:]
    base = SHORT_BUILTINS.get(base) or canonical(base)
    rest = re.sub(r" (?=[*&])", "", rest)
    return base + qualifiers + rest


def canonical(name):
    """NAME as the twin writes a C++ name, as gdb does: a template argument's const and
    volatile after its type, no blank before its '*' or '&', the built-in integer types by their
    short names; a name with a lambda's closure type in it as it is."""
    if "<" not in name or "<lambda" in name or "<unnamed" in name:
        return name
    out, i = "", 0
    while i < len(name):
        if name[i] != "<" or out.endswith("operator"):
            out += name[i]
            i += 1
            continue
        depth, j = 0, i
        while j < len(name):
            depth += {"<": 1, "(": 1, "[": 1, ">": -1, ")": -1, "]": -1}.get(name[j], 0)
            if depth == 0:
                break
            j += 1
        arguments = [canonical_argument(a) for a in split_arguments(name[i + 1:j])]
        inner = ", ".join(arguments)
        out += "<" + inner + (" >" if inner.endswith(">") else ">")
        i = j + 1
    return out


def twin_classes(text):
    """Unit file -> class name -> the (size, listing lines) of each record of that name."""
    files, classes = {}, collections.defaultdict(lambda: collections.defaultdict(list))
    current = None
    for line in text.splitlines():
        w = line.split(" ")
        if w[0] == "file" and w[2] == "1":
            files[w[1]] = " ".join(w[3:])
            continue
        w = line.split("\t")
        if w[0] == "class":
            current = [int(w[3]), []]
            classes[w[1]][w[2]].append(current)
        elif w[0] in ("base", "member", "static_member") and current is not None:
            current[1].append("\t".join([w[0]] + w[2:]))
    return {files.get(unit, unit): {name: [tuple(layout) for layout in layouts]
                                    for name, layouts in found.items()}
            for unit, found in classes.items()}


def main():
    program, twin, symdump = sys.argv[1:4]
    listed = twin_classes(dwarf_oracle.run(symdump, twin))
    defined = {}
    for unit in dwarf_oracle.dwarf_tree(program):
        name = own_name(unit) or "?"
        folder = re.match(r'"(.*)"', unit.attributes.get("DW_AT_comp_dir", ""))
        if not name.startswith("/") and folder:
            name = os.path.join(folder.group(1), name)
        defined[os.path.normpath(name)] = definitions(unit)
    anywhere = collections.defaultdict(list)
    for found in defined.values():
        for name, layout in found.items():
            anywhere[name].append(layout)
    faults = []
    counts = collections.Counter()
    # A unit's own definitions are listed; every record a unit's twin has of a class (its own,
    # and those of another unit's definition that a class it only declares reaches) is as one of
    # the DWARF's definitions of the class.
    for unit, found in defined.items():
        ours = listed.get(unit)
        if ours is None:
            continue
        for name, layout in found.items():
            if layout not in ours.get(name, []):
                faults.append("%s: class %s: no record as the unit defines it\n  DWARF: %s%s" % (
                    unit, name, "\n         ".join(layout[1]),
                    "".join("\n  twin:  " + "\n         ".join(sorted(
                        set(other[1]) - set(layout[1]))) for other in ours.get(name, []))))
    for unit, ours in listed.items():
        for name, layouts in ours.items():
            for layout in layouts:
                counts["classes"] += 1
                counts["bases"] += sum(1 for line in layout[1] if line.startswith("base\t"))
                counts["members"] += sum(1 for line in layout[1] if line.startswith("member\t"))
                counts["static members"] += sum(1 for line in layout[1]
                                                if line.startswith("static_"))
                if anywhere.get(name) and layout not in anywhere[name]:
                    faults.append("%s: class %s: a record no unit defines\n  twin:  %s" % (
                        unit, name, "\n         ".join(layout[1])))
    for fault in faults:
        print(fault)
    print("checked %d classes, %d bases, %d members, %d static members" % (
        counts["classes"], counts["bases"], counts["members"], counts["static members"]))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
