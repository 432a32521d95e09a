#!/usr/bin/env python3
"""Compares cxxnames' declaration texts with llvm-undname's.

Usage: undname_compare.py names.txt llvm.txt ours.txt

names.txt holds one decorated name a line, llvm.txt llvm-undname's text for each and ours.txt
cxxnames' output (kind and text are its first two columns). Both texts are normalised (calling
conventions the demangler does not print and "virtual" dropped, __fastcall read as __fast, a
const or volatile in front of a base type moved behind it, tokens joined by one blank) and must
be equal. Where the demangler deliberately reads a name otherwise, a named rule applies: it is
selected by the codes of the name only, and turns llvm's text into the demangler's form or
expects no decoding at all. Any other difference fails, and so does a rule that selects no name.

The corpus's identifiers hold no "_", so "_" followed by a capital letter is a code.
"""
import re
import sys

TOKEN = re.compile(r"[A-Za-z_$~][\w$]*(?:-[\w$]+)*|\d+|::|\.\.\.|\S")
DROPPED = {"__cdecl", "__thiscall", "virtual"}
CV = {"const", "volatile"}
BUILTIN = {"signed", "unsigned", "char", "short", "int", "long", "float", "double", "void",
           "bool", "wchar_t", "__int64"}
CLASS_KEYS = {"struct", "class", "union", "enum"}
NO_DECODING = object()


def base_type_end(tokens, i):
    """End of the base type that starts at I, or I when none starts there."""
    if i < len(tokens) and tokens[i] in CLASS_KEYS:
        i += 1
        while i < len(tokens) and re.match(r"[A-Za-z_$]", tokens[i]):
            i += 1
            depth = 0
            while i < len(tokens) and (depth or tokens[i] == "<"):
                depth += {"<": 1, ">": -1}.get(tokens[i], 0)
                i += 1
            if i >= len(tokens) or tokens[i] != "::":
                break
            i += 1
        return i
    j = i
    while j < len(tokens) and tokens[j] in BUILTIN:
        j += 1
    return j


def normalise(text):
    tokens = [t for t in TOKEN.findall(text) if t not in DROPPED]
    tokens = ["__fast" if t == "__fastcall" else t for t in tokens]
    out = []
    i = 0
    while i < len(tokens):
        if tokens[i] in CV:
            j = i
            while j < len(tokens) and tokens[j] in CV:
                j += 1
            end = base_type_end(tokens, j)
            if end > j:
                out += tokens[j:end] + tokens[i:j]
                i = end
                continue
        out.append(tokens[i])
        i += 1
    return " ".join(out)


def drop_free_scope(name, text):
    bare = re.match(r"\?([\w$]+)@", name).group(1)
    return re.sub(r"(?:[\w$]+::)+(" + re.escape(bare) + r")\b", r"\1", text)


def special_name(word):
    def apply(name, text):
        text = re.sub(r"^const ", "", text)
        text = re.sub(r"\{for `[^']*'\}", "", text)
        return re.sub(r"`v[fb]table'", word, text)
    return apply


def deleting_destructor(name, text):
    cls = re.match(r"\?\?_[GE]([\w$]+)@", name).group(1)
    return re.sub(r"`(?:scalar|vector) deleting dtor'", "~" + cls, text)


def conversion(name, text):
    return re.sub(r"operator [^(]+\(", "conversion(", text)


def thunk(name, text):
    text = text.replace("[thunk]: ", "")
    text = re.sub(r"`adjustor\{\d+\}'", "", text)
    return "static " + text


def volatile_this(name, text):
    return re.sub(r"\)((?: const)?) volatile$", r")\1", text)


def storage_class(name, text):
    return re.sub(r" (?:const|volatile)(?: volatile)? ([^ ]+)$", r" \1", text)


def cv_gathered(name, text):
    # "char *const *": the demangler puts the inner pointer's const on the base type too.
    def add(m):
        base, cv = m.group(1), m.group(2)
        if cv in base.split():
            return m.group(0)
        return "%s %s *%s *" % (base, cv, cv)
    return re.sub(r"((?:[a-z]+ )*[a-z]+) \*(const|volatile) \*", add, text)


def array_declarator(name, text):
    return text.replace("(*)", "*").replace("(&)", "&")


def expect_nothing(name, text):
    return NO_DECODING


# The code behind a symbol's own (plain) scope: ?name@scope@...@CODE.
def code_after_scope(pattern, scoped=True):
    scope = r"(?:[\w$]+@)+" if scoped else r"(?:[\w$]+@)*"
    return lambda n: re.match(r"\?[\w$]+@" + scope + "@" + pattern, n)


# (rule name, selector on the decorated name, transformation of llvm's text)
RULES = [
    ("free_scope", code_after_scope("[Y34]"), drop_free_scope),
    ("template_function", lambda n: n.startswith("??$"), expect_nothing),
    ("array_new_delete", lambda n: n.startswith(("??_U", "??_V")), expect_nothing),
    ("compiler_helper", lambda n: n.startswith("??__"), expect_nothing),
    ("rtti", lambda n: n.startswith("??_R"), expect_nothing),
    ("extended_basic_type", lambda n: re.search(r"(?<![?_])_[A-Z]", n), expect_nothing),
    ("negative_template_value", lambda n: "$0?" in n, expect_nothing),
    ("late_calling_convention", code_after_scope("Y[L-Z]", False), expect_nothing),
    ("local_static_scope", lambda n: re.search(r"@\?[0-9A-P]+\?\?", n), expect_nothing),
    ("vftable", lambda n: n.startswith("??_7"), special_name("virtual-fn-table-ptr")),
    ("vbtable", lambda n: n.startswith("??_8"), special_name("virtual-base-ptr")),
    ("deleting_destructor", lambda n: n.startswith(("??_G", "??_E")), deleting_destructor),
    ("conversion", lambda n: n.startswith("??B"), conversion),
    ("thunk", code_after_scope("[GOW]"), thunk),
    ("volatile_this", code_after_scope("[AEIMQU][CD]"), volatile_this),
    ("storage_class", code_after_scope("[0-4][C-O][BCD]$", False), storage_class),
    ("cv_gathered", lambda n: re.search(r"P[BCD][QRS]", n), cv_gathered),
    ("array_declarator", lambda n: re.search(r"[PA][A-D]Y", n), array_declarator),
]


def read_lines(path):
    with open(path, encoding="latin-1") as f:
        return f.read().split("\n")[:-1]


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    names, llvm, ours = (read_lines(p) for p in argv[1:])
    if not (len(names) == len(llvm) == len(ours)):
        print("line counts differ: %d names, %d llvm, %d ours" % (len(names), len(llvm), len(ours)))
        return 1
    used = {rule[0]: 0 for rule in RULES}
    failures = []
    plain = 0
    for name, theirs, line in zip(names, llvm, ours):
        columns = line.split("\t")
        kind, text = columns[0], columns[1] if len(columns) > 1 else ""
        expected = theirs
        plain += not any(selects(name) for _, selects, _ in RULES)
        for rule, selects, transform in RULES:
            if selects(name):
                used[rule] += 1
                expected = transform(name, expected) if expected is not NO_DECODING \
                    else NO_DECODING
        if expected is NO_DECODING:
            if kind != "-":
                failures.append("%s: expected no decoding, got %s" % (name, text))
        elif kind == "-":
            failures.append("%s: not decoded; llvm: %s" % (name, theirs))
        elif normalise(text) != normalise(expected):
            failures.append("%s:\n  ours: %s\n  llvm: %s" % (name, normalise(text),
                                                             normalise(expected)))
    for rule, count in used.items():
        if count == 0:
            failures.append("rule %s selects no name" % rule)
    for f in failures:
        print(f)
    print("%d names, %d compared as they are, %d through %d rules, %d failures"
          % (len(names), plain, len(names) - plain, len(RULES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
