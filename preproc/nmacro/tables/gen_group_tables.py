#!/usr/bin/python3
"""Writes the group automaton's ACTION and GOTO tables as C++ data from their text."""
import sys

CLASSES = ["EOI", "TEXT", "BLANK", "DIR", "STMT", "DCL", "DO", "END", "IF", "THEN", "ELSE",
           "PROC", "SEL", "WHEN", "OTHW"]
NUMBER = {name: i + 1 for i, name in enumerate(CLASSES)}
for i, name in enumerate(CLASSES[4:]):
    NUMBER["p" + name] = 16 + i
STATES = 58
COLUMNS = 26


def entry(text):
    if not text.startswith("A"):
        raise ValueError("bad entry " + text)
    action, _, state = text[1:].partition("/")
    action = int(action)
    state = int(state) if state else 0
    if not 1 <= action <= 52 or not 0 <= state <= STATES:
        raise ValueError("entry out of range " + text)
    return action, state


def main(source, target):
    action = [[(0, 0)] * (COLUMNS + 1) for _ in range(STATES + 1)]
    goto = [0] * (STATES + 1)
    seen = set()
    with open(source, encoding="ascii") as rows:
        for line in rows:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            state, goto_state, default, others = line.split("\t")
            state = int(state)
            if state in seen or not 1 <= state <= STATES:
                raise ValueError("state %d twice or out of range" % state)
            seen.add(state)
            goto[state] = 0 if goto_state == "-" else int(goto_state)
            row = [entry(default)] * (COLUMNS + 1)
            if others != "-":
                for part in others.split("; "):
                    names, value = part.rsplit(" ", 1)
                    for name in names.split(","):
                        row[NUMBER[name]] = entry(value)
            row[0] = (0, 0)
            action[state] = row
    if len(seen) != STATES:
        raise ValueError("expected %d states, found %d" % (STATES, len(seen)))
    with open(target, "w", encoding="ascii") as out:
        out.write("// Generated from group_automaton.txt by gen_group_tables.py; do not edit.\n")
        out.write("constexpr uint8_t kGroupAction[%d][%d][2] = {\n" % (STATES + 1, COLUMNS + 1))
        for state in range(STATES + 1):
            cells = ", ".join("{%d, %d}" % cell for cell in action[state])
            out.write("    {%s},\n" % cells)
        out.write("};\n")
        out.write("constexpr uint8_t kGroupGoto[%d] = {%s};\n"
                  % (STATES + 1, ", ".join(str(g) for g in goto)))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
