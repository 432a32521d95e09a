// Writes the W-code units of the object and listing benchmarks.
//   objunit --tables BASE TABLE_BYTES PROCS
//     initialised tables of TABLE_BYTES in all, an address every 4 bytes, and
//     PROCS small procedures, with line-number tables; BASE.c is the same
//     program as C.
//   objunit --listing BASE LINES
//     a source BASE.pli of LINES lines and procedures of five lines each,
//     written last lines first, so that the listing reads the source
//     backwards from one procedure to the next.
//   objunit --optimizer BASE PROCS STMTS
//     PROCS procedures of STMTS integer statements for the optimising
//     levels: runs of ten statements, every other run the body of a counted
//     loop; BASE.c is the same program as C.
#include "wctools/builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kVariables = 64;
constexpr int kTableBytes = 4096;

void source(wcb::UnitBuilder &b, const std::string &name) {
  wcb::Record r(73, wcp::WC_SOURCE);
  uint32_t off = b.ws(name);
  r.set("file", 0).set("namelen", name.size()).set("name", off);
  b.add(wcb::WH, r);
}

void variables(wcb::UnitBuilder &b, std::ofstream &c) {
  for (int i = 0; i < kVariables; ++i) {
    b.declare("v" + std::to_string(i), 4, 5, 4);
    if (c.is_open())
      c << "int v" << i << ";\n";
  }
}

// One procedure: at each of its lines v[z] = v[x] + v[y].
void procedure(wcb::UnitBuilder &b, int p, int first_line, int lines) {
  b.op(40, 18, {{"sym", b.symbol("p" + std::to_string(p))}});
  for (int l = 0; l < lines; ++l) {
    int x = (p + l) % kVariables, y = (p * 7 + l) % kVariables, z = (p * 3 + l) % kVariables;
    b.op(37, 30, {{"v2", first_line + l}});
    b.op(30, 18, {{"sym", b.symbol("v" + std::to_string(x))}});
    b.op(30, 18, {{"sym", b.symbol("v" + std::to_string(y))}});
    b.op(13, 1, {});
    b.op(12, 18, {{"sym", b.symbol("v" + std::to_string(z))}});
  }
  b.op(31, 1, {});
  b.op(35, 1, {});
}

int tables(const std::string &base, long bytes, int procs) {
  wcb::UnitBuilder b;
  wcb::UnitOptions o;
  o.level = 1;
  o.output_flags = wcp::opts::LINE_NUMBERS;
  b.options(o);
  source(b, base + ".pli");
  std::ofstream c(base + ".c");
  variables(b, c);
  long count = bytes / kTableBytes;
  for (long t = 0; t < count; ++t)
    b.declare("t" + std::to_string(t), 4, 13, kTableBytes);
  for (int p = 0; p < procs; ++p) {
    b.declare("p" + std::to_string(p), 10, 14, 0);
    b.entry_record("p" + std::to_string(p), 31);
  }
  for (long t = 0; t < count; ++t) {
    c << "int *t" << t << "[" << kTableBytes / 4 << "] = {";
    for (int i = 0; i < kTableBytes / 4; ++i) {
      int v = static_cast<int>((t + i) % kVariables);
      wcb::Record r(0, wcp::WC_INITIAL);
      r.set("sym", b.symbol("t" + std::to_string(t))).set("length", 4).set("offset", 4 * i);
      r.set("dtype", 17);
      r.tail_words({0, b.symbol("v" + std::to_string(v))});
      b.add(wcb::WI, r);
      c << (i ? ", " : "") << "&v" << v;
    }
    c << "};\n";
  }
  for (int p = 0; p < procs; ++p) {
    procedure(b, p, 1 + 3 * p, 2);
    int x = p % kVariables, y = (p * 7) % kVariables, z = (p * 3) % kVariables;
    c << "void p" << p << "(void) {\n  v" << z << " = v" << x << " + v" << y << ";\n  v"
      << (p * 3 + 1) % kVariables << " = v" << (p + 1) % kVariables << " + v"
      << (p * 7 + 1) % kVariables << ";\n}\n";
  }
  return b.write(base) ? 0 : 1;
}

int listing(const std::string &base, int lines) {
  constexpr int kLinesPerProc = 5;
  int procs = lines / kLinesPerProc;
  std::ofstream pli(base + ".pli");
  for (int l = 1; l <= procs * kLinesPerProc; ++l)
    pli << "  V(" << l % kVariables << ") = V(" << (l * 7) % kVariables << ") + 1; /* line " << l
        << " */\n";
  wcb::UnitBuilder b;
  wcb::UnitOptions o;
  o.level = 2;
  o.output_flags = wcp::opts::LINE_NUMBERS;
  b.options(o);
  source(b, base + ".pli");
  std::ofstream none;
  variables(b, none);
  for (int p = 0; p < procs; ++p) {
    b.declare("p" + std::to_string(p), 10, 14, 0);
    b.entry_record("p" + std::to_string(p), 31);
  }
  for (int p = procs - 1; p >= 0; --p)
    procedure(b, p, 1 + kLinesPerProc * p, kLinesPerProc);
  return b.write(base) ? 0 : 1;
}

// One statement v[z] = v[x] op v[y], as W-code and as C.
void assignment(wcb::UnitBuilder &b, std::ofstream &c, int p, int s, const char *indent) {
  static const struct {
    uint8_t opcode;
    const char *c;
  } kinds[4] = {{13, " + "}, {17, " - "}, {46, " ^ "}, {16, " * "}};
  int x = (p * 7 + s) % kVariables, y = (p * 13 + s * 3) % kVariables, z = (p + s * 5) % kVariables;
  const auto &k = kinds[s % 4];
  b.op(30, 18, {{"sym", b.symbol("v" + std::to_string(x))}});
  b.op(30, 18, {{"sym", b.symbol("v" + std::to_string(y))}});
  b.op(k.opcode, 1, {});
  b.op(12, 18, {{"sym", b.symbol("v" + std::to_string(z))}});
  c << indent << "v" << z << " = v" << x << k.c << "v" << y << ";\n";
}

int optimizer(const std::string &base, int procs, int stmts) {
  constexpr int kRun = 10;
  constexpr int kTrips = 8;
  wcb::UnitBuilder b;
  wcb::UnitOptions o;
  o.level = 3;
  o.language = 5; // wrapping arithmetic, as the C twin's
  b.options(o);
  std::ofstream c(base + ".c");
  variables(b, c);
  for (int p = 0; p < procs; ++p) {
    std::string name = "p" + std::to_string(p);
    b.declare(name, 10, 14, 0);
    b.declare(name + "_i", 1, 5, 4, name);
  }
  for (int p = 0; p < procs; ++p)
    b.entry_record("p" + std::to_string(p), 31);
  for (int p = 0; p < procs; ++p) {
    std::string name = "p" + std::to_string(p);
    // Label numbers count from 1 in each procedure.
    uint32_t label = 0;
    uint32_t counter = b.symbol(name + "_i");
    c << "void " << name << "(void) {\n  int i;\n";
    b.op(40, 18, {{"sym", b.symbol(name)}});
    for (int first = 0; first < stmts; first += kRun) {
      int last = std::min(stmts, first + kRun);
      if ((first / kRun) % 2 == 0) {
        for (int s = first; s < last; ++s)
          assignment(b, c, p, s, "  ");
        continue;
      }
      // i = 0; do { ... i += 1; } while (i < kTrips): tested at the bottom, as a
      // jump into the loop's middle would keep it from the loop phases.
      uint32_t body = ++label;
      b.op(27, 6, {{"v1", 0}, {"dtype", 5}, {"size", 4}});
      b.op(12, 18, {{"sym", counter}});
      b.op(33, 7, {{"label", body}});
      c << "  i = 0;\n  do {\n";
      for (int s = first; s < last; ++s)
        assignment(b, c, p, s, "    ");
      b.op(30, 18, {{"sym", counter}});
      b.op(27, 6, {{"v1", 1}, {"dtype", 5}, {"size", 4}});
      b.op(13, 1, {});
      b.op(12, 18, {{"sym", counter}});
      b.op(30, 18, {{"sym", counter}});
      b.op(27, 6, {{"v1", kTrips}, {"dtype", 5}, {"size", 4}});
      b.op(22, 1, {}); // i < kTrips
      b.op(9, 8, {{"v1", body}});
      c << "    i += 1;\n  } while (i < " << kTrips << ");\n";
    }
    b.op(31, 1, {});
    b.op(35, 1, {});
    c << "}\n";
    b.use_label_number(label);
  }
  return b.write(base) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--tables" && argc == 5)
    return tables(argv[2], std::atol(argv[3]), std::atoi(argv[4]));
  if (mode == "--listing" && argc == 4)
    return listing(argv[2], std::atoi(argv[3]));
  if (mode == "--optimizer" && argc == 5)
    return optimizer(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  std::fprintf(stderr, "usage: objunit --tables BASE TABLE_BYTES PROCS\n"
                       "       objunit --listing BASE LINES\n"
                       "       objunit --optimizer BASE PROCS STMTS\n");
  return 2;
}
