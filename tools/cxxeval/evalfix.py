#!/usr/bin/env python3
"""Makes a cxxeval fixture from a real i386 program.

Writes C++ declarations (every arithmetic type, structures with a base and bit fields, a union,
an enumeration, arrays of two and three dimensions, pointers among the globals and a function
probe with parameters, locals and a nested block), builds them with g++ -m32 -std=c++98 -g -O0
(float and double arithmetic in SSE registers, so each operation rounds to its type as the
evaluator's does, not in the x87's wider registers), runs the program under qemu-i386 and turns what probe prints into:

  probe.fix     the fixture: type entries with g++'s offsets, symbols, the frames, the memory,
                evaluated in probe's innermost block
  exprs.txt     one expression a line: the corpus lines and operators over every type pair
  expected.txt  for each expression the bytes of "__typeof__(E) v = E;" in hexadecimal
  main.fix, main_exprs.txt, main_expected.txt
                the same evaluated in main's frame, two frames up from probe

usage: evalfix.py --out FOLDER [--corpus FILE]
"""
import argparse
import os
import subprocess
import sys

ARITH = [  # name in C, the fixture's built-in name, a value, a shift count holder
    ("char", "char", "'A'"),
    ("signed char", "schar", "-5"),
    ("unsigned char", "uchar", "200"),
    ("short", "short", "-1234"),
    ("unsigned short", "ushort", "54321"),
    ("int", "int", "-100000"),
    ("unsigned", "uint", "3000000000u"),
    ("long", "long", "123456789"),
    ("unsigned long", "ulong", "4000000000ul"),
    ("long long", "llong", "-5000000000ll"),
    ("unsigned long long", "ullong", "12345678901234567ull"),
    ("float", "float", "2.75f"),
    ("double", "double", "-1.0e10"),
    ("long double", "ldouble", "3.25l"),
]
INTEGRAL = [a for a in ARITH if a[1] not in ("float", "double", "ldouble")]
OPS = ["+", "-", "*", "/", "==", "!=", "<", ">", "<=", ">=", "&&", "||"]
INT_OPS = ["%", "&", "|", "^"]


def ident(ctype):
    return "g_" + ctype.replace(" ", "_")


DECLS = """
struct Base { int b; short bs; };
struct Node : Base {
  char tag;
  unsigned u3 : 3;
  int s5 : 5;
  int value;
  Node *next;
};
union Mix { int i; float f; unsigned char bytes[4]; };
struct Inner { short *sp; int n; };
struct Holder { int *ip; Node *np; Inner in; };
enum Colour { red, green = 5, blue };
"""


def program(exprs):
    out = ["#include <stdio.h>", "#include <string.h>", DECLS,
           "// Each value in its own type, a comparison's in C++'s bool.",
           "template <class T> struct Held { typedef T type; };"]
    for ctype, _, value in ARITH:
        out.append("%s %s = %s;" % (ctype, ident(ctype), value))
        out.append("%s s_%s = 3;" % (ctype, ident(ctype)[2:]))
    out.append("""
Node g_nodes[2];
Node *g_head = &g_nodes[0];
Mix g_mix;
Colour g_colour = blue;
int g_grid[2][3] = {{1, 2, 3}, {4, 5, 6}};
short g_cube[2][2][3] = {{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}};
int *g_cell = &g_grid[1][0];
int g_zero = 0;
short g_shorts[2] = {7, -8};
Holder g_holder;
long double g_ldarr[3] = {1.5l, -2.25l, 1.0e100l};

static void show(const char *what, const char *name, const void *at, unsigned size) {
  printf("%s %s 0x%08lx %u ", what, name, (unsigned long)at, size);
  for (unsigned i = 0; i < size; ++i)
    printf("%02x", ((const unsigned char *)at)[i]);
  printf("\\n");
}

static int firstBit(const unsigned char *p, unsigned n) {
  for (unsigned i = 0; i < 8 * n; ++i)
    if (p[i / 8] & (1u << (i % 8)))
      return (int)i;
  return -1;
}
static int bitCount(const unsigned char *p, unsigned n) {
  int c = 0;
  for (unsigned i = 0; i < 8 * n; ++i)
    if (p[i / 8] & (1u << (i % 8)))
      ++c;
  return c;
}

#define MEMBER(S, obj, m) printf("member %s %s %ld %u\\n", #S, #m, \\
    (long)((const char *)&obj.m - (const char *)&obj), (unsigned)sizeof obj.m)
#define BITS(S, m) do { S z; memset(&z, 0, sizeof z); z.m = -1; \\
    printf("bits %s %s %d %d\\n", #S, #m, firstBit((const unsigned char *)&z, sizeof z), \\
           bitCount((const unsigned char *)&z, sizeof z)); } while (0)

void probe(int count, Node *node, double scale) {
  short local = -3;
  unsigned char flags = 0x81;
  {
    int inner = count * 2;
    printf("frame 0x%08lx\\n", (unsigned long)__builtin_frame_address(0));
    show("param", "count", &count, sizeof count);
    show("param", "node", &node, sizeof node);
    show("param", "scale", &scale, sizeof scale);
    show("local", "local", &local, sizeof local);
    show("local", "flags", &flags, sizeof flags);
    show("local", "inner", &inner, sizeof inner);""")
    for ctype, _, _ in ARITH:
        out.append('    show("global", "%s", &%s, sizeof %s);' % (ident(ctype), ident(ctype),
                                                                 ident(ctype)))
        s = "s_" + ident(ctype)[2:]
        out.append('    show("global", "%s", &%s, sizeof %s);' % (s, s, s))
    for g in ["g_nodes", "g_head", "g_mix", "g_colour", "g_grid", "g_cube", "g_cell", "g_zero",
              "g_shorts", "g_holder", "g_ldarr"]:
        out.append('    show("global", "%s", &%s, sizeof %s);' % (g, g, g))
    out.append('    printf("sizeof Base %u\\n", (unsigned)sizeof(Base));')
    out.append('    printf("sizeof Node %u\\n", (unsigned)sizeof(Node));')
    out.append('    printf("sizeof Mix %u\\n", (unsigned)sizeof(Mix));')
    out.append('    printf("sizeof Inner %u\\n", (unsigned)sizeof(Inner));')
    out.append('    printf("sizeof Holder %u\\n", (unsigned)sizeof(Holder));')
    out.append('    printf("base Node Base %ld\\n", (long)((const char *)(Base *)&g_nodes[0]'
               ' - (const char *)&g_nodes[0]));')
    for m in ["b", "bs"]:
        out.append("    MEMBER(Base, g_nodes[0], %s);" % m)
    for m in ["tag", "value", "next"]:
        out.append("    MEMBER(Node, g_nodes[0], %s);" % m)
    for m in ["u3", "s5"]:
        out.append("    BITS(Node, %s);" % m)
    for m in ["i", "f", "bytes"]:
        out.append("    MEMBER(Mix, g_mix, %s);" % m)
    for m in ["ip", "np", "in"]:
        out.append("    MEMBER(Holder, g_holder, %s);" % m)
    for m in ["sp", "n"]:
        out.append("    MEMBER(Inner, g_holder.in, %s);" % m)
    for n, e in enumerate(exprs):
        out.append("    { Held<__typeof__(%s)>::type v = %s; show(\"expr\", \"%d\", &v, sizeof v); }"
                   % (e, e, n))
    out.append("  }\n}")
    out.append("""
void middle(int level) { probe(41 + level - level, &g_nodes[1], 0.25); }

int main() {
  int depth = 2;
  short counts[3] = {4, 5, 6};
  printf("mainframe 0x%08lx\\n", (unsigned long)__builtin_frame_address(0));
  show("mainlocal", "depth", &depth, sizeof depth);
  show("mainlocal", "counts", &counts, sizeof counts);
  g_nodes[0].b = 11; g_nodes[0].bs = -12; g_nodes[0].tag = 'x'; g_nodes[0].u3 = 5;
  g_nodes[0].s5 = -3; g_nodes[0].value = 100; g_nodes[0].next = &g_nodes[1];
  g_nodes[1].b = 21; g_nodes[1].bs = 22; g_nodes[1].tag = 'y'; g_nodes[1].u3 = 2;
  g_nodes[1].s5 = 7; g_nodes[1].value = 200; g_nodes[1].next = 0;
  g_mix.f = 1.5f;
  g_holder.ip = &g_grid[1][1]; g_holder.np = &g_nodes[1];
  g_holder.in.sp = &g_shorts[1]; g_holder.in.n = 3;
  MAIN_EXPRS
  middle(0);
  return 0;
}""".replace("MAIN_EXPRS", "\n  ".join(
        "{ Held<__typeof__(%s)>::type v = %s; show(\"mexpr\", \"%d\", &v, sizeof v); }" %
        (e, e, n) for n, e in enumerate(MAIN_EXPRS))))
    return "\n".join(out) + "\n"


# Evaluated in main's frame, two frames up: main's locals and the globals.
MAIN_EXPRS = ["depth", "counts[1] + depth", "counts[2] * g_short", "g_head->value - depth",
              "g_grid[depth - 1][depth]", "sizeof counts", "depth > 1 && counts[0] == 4"]


def operator_exprs():
    exprs = []
    for _, a, _ in ARITH:
        for _, b, _ in ARITH:
            ga, gb = ident(dict((x[1], x[0]) for x in ARITH)[a]), ident(
                dict((x[1], x[0]) for x in ARITH)[b])
            for op in OPS:
                exprs.append("%s %s %s" % (ga, op, gb))
    for _, a, _ in INTEGRAL:
        for _, b, _ in INTEGRAL:
            names = dict((x[1], x[0]) for x in ARITH)
            ga, gb = ident(names[a]), ident(names[b])
            for op in INT_OPS:
                exprs.append("%s %s %s" % (ga, op, gb))
            sb = "s_" + ident(names[b])[2:]
            exprs.append("%s << %s" % (ga, sb))
            exprs.append("%s >> %s" % (ga, sb))
    return exprs


def hexpairs(text):
    return text


def main():
    ap = argparse.ArgumentParser(description="Makes a cxxeval fixture from a real i386 program.")
    ap.add_argument("--out", required=True, help="the folder to write into")
    ap.add_argument("--corpus", help="expressions, one a line (# starts a comment)")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    exprs = []
    if args.corpus:
        with open(args.corpus) as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                if line:
                    exprs.append(line)
    exprs += operator_exprs()
    source = os.path.join(args.out, "probe.cpp")
    binary = os.path.join(args.out, "probe")
    with open(source, "w") as f:
        f.write(program(exprs))
    build = subprocess.run(["g++", "-m32", "-std=c++98", "-g", "-O0", "-w", "-msse2", "-mfpmath=sse",
                            "-o", binary, source],
                           capture_output=True, text=True)
    if build.returncode != 0:
        sys.stderr.write("evalfix.py: the program does not build:\n" + build.stderr[-4000:])
        return 1
    run = subprocess.run(["qemu-i386", binary], capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write("evalfix.py: the program failed: %s\n" % run.stderr)
        return 1
    frame = None
    main_frame = None
    main_expected = [None] * len(MAIN_EXPRS)
    variables = []  # (what, name, address, size, hex)
    members = {}  # struct -> [(name, offset, size)]
    bits = {}  # struct -> [(name, first, width)]
    bases = {}
    sizes = {}
    expected = [None] * len(exprs)
    for line in run.stdout.splitlines():
        w = line.split()
        if w[0] == "frame":
            frame = int(w[1], 16)
        elif w[0] in ("param", "local", "global"):
            variables.append((w[0], w[1], int(w[2], 16), int(w[3]), w[4] if len(w) > 4 else ""))
        elif w[0] == "mainframe":
            main_frame = int(w[1], 16)
        elif w[0] == "mainlocal":
            variables.append((w[0], w[1], int(w[2], 16), int(w[3]), w[4]))
        elif w[0] == "mexpr":
            main_expected[int(w[1])] = w[4] if len(w) > 4 else ""
        elif w[0] == "expr":
            expected[int(w[1])] = w[4] if len(w) > 4 else ""
        elif w[0] == "member":
            members.setdefault(w[1], []).append((w[2], int(w[3]), int(w[4])))
        elif w[0] == "bits":
            bits.setdefault(w[1], []).append((w[2], int(w[3]), int(w[4])))
        elif w[0] == "base":
            bases[w[1]] = (w[2], int(w[3]))
        elif w[0] == "sizeof":
            sizes[w[1]] = int(w[2])
    fix = ["# Made by evalfix.py from a g++ -m32 program run under qemu-i386.",
           "context blk block probe", "context middle function", "context top function",
           "evaluate blk", "section 1 0", "frame blk 0 0x%08x" % frame,
           # middle keeps no variables: its frame base is not needed
           "frame middle 0 0", "frame top 0 0x%08x" % main_frame]
    # Types with g++'s offsets.
    fix.append("type Base class Base size %d items BaseItems" % sizes["Base"])
    fix.append("type BaseItems list " + " ".join("Base_" + m for m, _, _ in members["Base"]))
    prim = {"b": "int", "bs": "short", "tag": "char", "value": "int", "i": "int", "f": "float"}
    for m, off, _ in members["Base"]:
        fix.append("type Base_%s member %s offset %d name %s" % (m, prim[m], off, m))
    fix.append("type Node class Node size %d items NodeItems" % sizes["Node"])
    node_items = ["Node_base"]
    fix.append("type Node_base base Base offset %d" % bases["Node"][1])
    for m, off, _ in members["Node"]:
        node_items.append("Node_" + m)
        t = "NodePtr" if m == "next" else prim[m]
        fix.append("type Node_%s member %s offset %d name %s" % (m, t, off, m))
    for m, first, width in bits["Node"]:
        node_items.append("Node_" + m)
        fix.append("type Bits_%s bits offset %d width %d%s" %
                   (m, first % 8, width, " unsigned" if m.startswith("u") else ""))
        fix.append("type Node_%s member Bits_%s offset %d name %s" % (m, m, first // 8, m))
    fix.append("type NodeItems list " + " ".join(node_items))
    fix.append("type NodePtr pointer Node")
    fix.append("type Mix class Mix size %d items MixItems" % sizes["Mix"])
    fix.append("type MixItems list Mix_i Mix_f Mix_bytes")
    fix.append("type Mix_i member int offset 0 name i")
    fix.append("type Mix_f member float offset 0 name f")
    fix.append("type Bytes4 array uchar size 4")
    fix.append("type Mix_bytes member Bytes4 offset 0 name bytes")
    fix.append("type IntPtr pointer int")
    fix.append("type ShortPtr pointer short")
    inner_types = {"sp": "ShortPtr", "n": "int"}
    fix.append("type Inner class Inner size %d items InnerItems" % sizes["Inner"])
    fix.append("type InnerItems list " + " ".join("Inner_" + m for m, _, _ in members["Inner"]))
    for m, off, _ in members["Inner"]:
        fix.append("type Inner_%s member %s offset %d name %s" % (m, inner_types[m], off, m))
    holder_types = {"ip": "IntPtr", "np": "NodePtr", "in": "Inner"}
    fix.append("type Holder class Holder size %d items HolderItems" % sizes["Holder"])
    fix.append("type HolderItems list " + " ".join("Holder_" + m for m, _, _ in members["Holder"]))
    for m, off, _ in members["Holder"]:
        fix.append("type Holder_%s member %s offset %d name %s" % (m, holder_types[m], off, m))
    fix.append("type Short2 array short size 4")
    ldarr_size = [v[3] for v in variables if v[1] == "g_ldarr"][0]
    fix.append("type LdArr array ldouble size %d" % ldarr_size)
    fix.append("type ColourValues enumerators red=0 green=5 blue=6")
    fix.append("type Colour enum int name Colour values ColourValues")
    fix.append("type Nodes2 array Node size %d" % (2 * sizes["Node"]))
    fix.append("type Row3 array int size 12")
    fix.append("type Grid array Row3 size 24")
    fix.append("type Short3 array short size 6")
    fix.append("type Short23 array Short3 size 12")
    fix.append("type Cube array Short23 size 24")
    for tag in ("Base", "Node", "Mix", "Colour", "Inner", "Holder"):
        fix.append("symbol probe udt %s %s" % (tag, tag))
        fix.append("symbol top udt %s %s" % (tag, tag))
    types = {"g_nodes": "Nodes2", "g_head": "NodePtr", "g_mix": "Mix", "g_colour": "Colour",
             "g_grid": "Grid", "g_cube": "Cube", "g_cell": "int*", "g_zero": "int",
             "count": "int", "node": "NodePtr", "scale": "double", "local": "short",
             "flags": "uchar", "inner": "int", "depth": "int", "counts": "Counts",
             "g_shorts": "Short2", "g_holder": "Holder", "g_ldarr": "LdArr"}
    fix.append("type Counts array short size 6")
    for ctype, fixname, _ in ARITH:
        types[ident(ctype)] = fixname
        types["s_" + ident(ctype)[2:]] = fixname
    for what, name, address, size, data in variables:
        if what == "global":
            # The fake engine has no file context: each function's context knows the globals.
            for context in ("probe", "top"):
                fix.append("symbol %s static %s %s segment 1 offset 0x%08x" %
                           (context, name, types[name], address))
        elif what == "mainlocal":
            fix.append("symbol top frame %s %s offset %d" %
                       (name, types[name], address - main_frame))
        else:
            context = "blk" if name == "inner" else "probe"
            fix.append("symbol %s frame %s %s offset %d" %
                       (context, name, types[name], address - frame))
        fix.append("memory 0x%08x %s" % (address, data))
    with open(os.path.join(args.out, "probe.fix"), "w") as f:
        f.write("\n".join(fix) + "\n")
    with open(os.path.join(args.out, "main.fix"), "w") as f:
        f.write("\n".join(line if line != "evaluate blk" else "evaluate top" for line in fix) +
                "\n")
    with open(os.path.join(args.out, "main_exprs.txt"), "w") as f:
        f.write("\n".join(MAIN_EXPRS) + "\n")
    with open(os.path.join(args.out, "main_expected.txt"), "w") as f:
        f.write("\n".join(e if e is not None else "?" for e in main_expected) + "\n")
    with open(os.path.join(args.out, "exprs.txt"), "w") as f:
        f.write("\n".join(exprs) + "\n")
    with open(os.path.join(args.out, "expected.txt"), "w") as f:
        f.write("\n".join(e if e is not None else "?" for e in expected) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
