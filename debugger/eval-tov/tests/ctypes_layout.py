"""Seeded nested struct and union type codes and their layouts as ctypes
lays them out: one line per case, the type code's text, a tab, then the
size and the member offsets in walk order (each member's offset, then the
members of a struct or union member, relative to that member)."""
import ctypes
import random
import sys

PRIMITIVES = {
    "short": ctypes.c_short, "long": ctypes.c_int32, "ushort": ctypes.c_ushort,
    "ulong": ctypes.c_uint32, "float": ctypes.c_float, "double": ctypes.c_double,
    "boolean": ctypes.c_bool, "char": ctypes.c_char, "octet": ctypes.c_ubyte,
}


class Maker:
    def __init__(self, case, rng):
        self.case = case
        self.rng = rng
        self.count = 0

    def name(self):
        self.count += 1
        return "T%d_%d" % (self.case, self.count)

    def member(self, depth):
        if depth < 3 and self.rng.random() < 0.25:
            return self.aggregate(depth + 1)
        name = self.rng.choice(sorted(PRIMITIVES))
        return name, PRIMITIVES[name], None

    def aggregate(self, depth):
        if self.rng.random() < 0.3:
            return self.union(depth)
        return self.struct(depth)

    def struct(self, depth):
        name = self.name()
        members = [self.member(depth) for _ in range(self.rng.randint(1, 5))]
        fields = [("m%d" % i, m[1]) for i, m in enumerate(members)]
        made = type(name, (ctypes.Structure,), {"_fields_": fields})
        text = "struct %s { %s }" % (
            name, " ".join("%s m%d;" % (m[0], i) for i, m in enumerate(members)))
        return text, made, ("struct", members)

    def union(self, depth):
        name = self.name()
        discriminator = self.rng.choice(["short", "long", "ulong", "char"])
        arms = [self.member(depth) for _ in range(self.rng.randint(1, 4))]
        arms_type = type(name + "_arms", (ctypes.Union,),
                         {"_fields_": [("a%d" % i, a[1]) for i, a in enumerate(arms)]})
        made = type(name, (ctypes.Structure,),
                    {"_fields_": [("_d", PRIMITIVES[discriminator]), ("arms", arms_type)]})
        text = "union %s (%s) { %s }" % (
            name, discriminator, " ".join("%d: %s a%d;" % (i + 1, a[0], i)
                                          for i, a in enumerate(arms)))
        return text, made, ("union", arms)


def offsets(made, shape):
    kind, members = shape
    out = []
    if kind == "struct":
        for i, member in enumerate(members):
            out.append(getattr(made, "m%d" % i).offset)
            if member[2] is not None:
                out.extend(offsets(member[1], member[2]))
    else:
        out.append(0)
        arms_at = made.arms.offset
        for member in members:
            out.append(arms_at)
            if member[2] is not None:
                out.extend(offsets(member[1], member[2]))
    return out


def main():
    seed, cases = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    for case in range(cases):
        text, made, shape = Maker(case, rng).aggregate(0)
        layout = [ctypes.sizeof(made)] + offsets(made, shape)
        print(text + "\t" + " ".join(str(n) for n in layout))


main()
