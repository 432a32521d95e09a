// Writes a large W-code unit (BASE.wh ...) and the same program as C (BASE.c):
// D declarations and P procedures of S statements each. With --code the unit
// is one the code generator takes (level 1, linkage 31, integer statements
// of four kinds) and the C file defines what the unit declares.
#include "wctools/builder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char **argv) {
  // --code-opt: the same unit, marked for the optimising levels.
  bool optimised = argc == 6 && std::string(argv[1]) == "--code-opt";
  bool code = argc == 6 && (std::string(argv[1]) == "--code" || optimised);
  if (argc != 5 && !code) {
    std::fprintf(stderr, "usage: bigunit [--code | --code-opt] BASE DECLS PROCS STMTS\n");
    return 2;
  }
  argv += code ? 1 : 0;
  std::string base = argv[1];
  int decls = std::atoi(argv[2]), procs = std::atoi(argv[3]), stmts = std::atoi(argv[4]);
  wcb::UnitBuilder b;
  wcb::UnitOptions o;
  o.level = optimised ? 2 : code ? 1 : 0;
  if (optimised)
    o.bits &= ~0x00040000u; // scheduling on
  b.options(o);
  // add, sub, xor and mul, as W-code operators and as C.
  static const struct {
    uint8_t opcode;
    const char *c;
  } kinds[4] = {{13, " + "}, {17, " - "}, {46, " ^ "}, {16, " * "}};
  std::ofstream c(base + ".c");
  for (int i = 0; i < decls; ++i) {
    std::string v = "v" + std::to_string(i);
    b.declare(v, 4, 5, 4);
    c << "int " << v << ";\n";
  }
  for (int p = 0; p < procs; ++p) {
    std::string name = "p" + std::to_string(p);
    b.declare(name, 10, 14, 0);
    b.entry_record(name, code ? 31 : 7);
  }
  for (int p = 0; p < procs; ++p) {
    std::string name = "p" + std::to_string(p);
    c << "void " << name << "(void) {\n";
    b.op(40, 18, {{"sym", b.symbol(name)}});
    for (int s = 0; s < stmts; ++s) {
      int x = (p * 7 + s) % decls, y = (p * 13 + s * 3) % decls, z = (p + s * 5) % decls;
      b.op(30, 18, {{"sym", b.symbol("v" + std::to_string(x))}});
      b.op(30, 18, {{"sym", b.symbol("v" + std::to_string(y))}});
      const auto &k = kinds[code ? s % 4 : 0];
      b.op(k.opcode, 1, {});
      b.op(12, 18, {{"sym", b.symbol("v" + std::to_string(z))}});
      c << "  v" << z << " = v" << x << k.c << "v" << y << ";\n";
    }
    b.op(31, 1, {});
    b.op(35, 1, {});
    c << "}\n";
  }
  return b.write(base) ? 0 : 1;
}
