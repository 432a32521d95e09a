// Inlining on the end-to-end road: units that keep their procedures print
// what their C twins print at levels 2 and 3, and a procedure whose calls
// were all inlined leaves no code in the object.
#include "corpus_road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The options line gets the bit that keeps procedures for inlining; with
// `requested`, every procedure of the unit asks to be inlined (attribute
// 0x80), which makes it a candidate at level 2 too.
std::function<void(std::string &)> keeping(bool requested) {
  return [requested](std::string &text) {
    std::smatch m;
    std::regex options("^options[^\n]*", std::regex::multiline);
    ASSERT_TRUE(std::regex_search(text, m, options));
    std::string line = m.str();
    std::smatch b;
    if (std::regex_search(line, b, std::regex("bits=(\\S+)"))) {
      unsigned long bits = std::stoul(b[1].str(), nullptr, 0) | 0x02000000;
      std::ostringstream hex;
      hex << "bits=0x" << std::hex << bits;
      line.replace(static_cast<size_t>(b.position()), b.length(), hex.str());
    } else {
      line += " bits=0x02040000";
    }
    text.replace(static_cast<size_t>(m.position()), m.length(), line);
    if (requested)
      text = std::regex_replace(
          text,
          std::regex("^(declare sym=\\$\\S+ class=1[02] dtype=14)(?![^\n]*attr=)",
                     std::regex::multiline),
          "$1 attr=0x80");
  };
}

void nothing_to_install() {}

class InliningE2e : public opttest::OptFixture {};

// Corpora whose procedures call procedures of their own unit: arguments,
// results used once and twice, locals, loops and labels of the callees,
// nested calls, recursion, nested procedures and aggregates.
const char *const kCallingCorpora[] = {"inline_calls", "params",   "results",   "tail_calls",
                                       "nested",       "calls",    "recursion", "align8",
                                       "frameless",    "floating", "structs",   "globals"};

TEST_F(InliningE2e, CorporaWithCallsPrintTheSameAtLevelsTwoAndThree) {
  for (const char *name : kCallingCorpora)
    for (int level : {2, 3})
      for (bool requested : {false, true})
        EXPECT_EQ(opttest::run_corpus(name, level, nothing_to_install, keeping(requested)), "")
            << name << " at level " << level << (requested ? ", inlining requested" : "");
}

TEST_F(InliningE2e, SelfCheckingCorporaPrintTheSameWhenProceduresAreKept) {
  for (const char *name : opttest::self_checking_corpora)
    EXPECT_EQ(opttest::run_corpus(name, 3, nothing_to_install, keeping(false)), "") << name;
}

// Callees in the shapes inlining takes (a local written through its address,
// a double result, 64-bit results, a structure through the caller's hidden
// result address, a callee that never returns) or leaves a call (stack
// allocation): the programs print what C does either way.
TEST_F(InliningE2e, TakenAndRefusedShapesPrintTheSame) {
  for (const char *name : {"inline_shapes", "params64"})
    for (int level : {2, 3})
      for (bool requested : {false, true})
        EXPECT_EQ(opttest::run_corpus(name, level, nothing_to_install, keeping(requested)), "")
            << name << " at level " << level << (requested ? ", inlining requested" : "");
  // Asked for, only the callee that allocates on the stack is still called;
  // the copies call the outside routines themselves.
  struct Expected {
    const char *corpus;
    std::vector<const char *> kept, inlined;
  };
  const Expected expected[] = {
      {"inline_shapes",
       {"run -> sumbuf", "run -> poke", "run -> finish"},
       {"run -> bumped", "run -> twice", "run -> widen", "run -> mk3", "run -> stop"}},
      {"params64", {"chain -> cpick", "through_c -> ccomb"}, {"chain -> add64", "chain -> sub3"}},
  };
  for (const Expected &e : expected)
    for (int level : {2, 3}) {
      ASSERT_EQ(opttest::run_corpus(e.corpus, level, nothing_to_install, keeping(true)), "");
      std::string calls = opttest::calls_by_function(cgtest::temp_dir() + "/opt_e2e/" + e.corpus +
                                                     "_" + std::to_string(level) + "/u.o");
      for (const char *kept : e.kept)
        EXPECT_NE(calls.find(kept), std::string::npos) << kept << " at level " << level << "\n"
                                                       << calls;
      for (const char *inlined : e.inlined)
        EXPECT_EQ(calls.find(inlined), std::string::npos)
            << inlined << " at level " << level << "\n"
            << calls;
    }
}

struct TextCover {
  bool has_symbol = false;
  long size = 0; // the function's own
  long text_size = 0;
  long covered = 0; // bytes of .text inside a function symbol
};

// What readelf says about FUNCTION in the object and how much of .text the
// function symbols cover.
TextCover cover_of(const std::string &object, const std::string &function) {
  TextCover c;
  cgtest::RunResult syms = cgtest::run_program({"readelf", "-sW", object}, cgtest::temp_dir());
  cgtest::RunResult sections = cgtest::run_program({"readelf", "-SW", object}, cgtest::temp_dir());
  EXPECT_EQ(syms.exit_code, 0);
  EXPECT_EQ(sections.exit_code, 0);
  std::smatch m;
  if (std::regex_search(sections.out, m,
                        std::regex("\\.text\\s+PROGBITS\\s+[0-9a-f]+\\s+[0-9a-f]+\\s+([0-9a-f]+)")))
    c.text_size = std::stol(m[1].str(), nullptr, 16);
  std::istringstream in(syms.out);
  std::regex row(
      "^\\s*\\d+:\\s+[0-9a-f]+\\s+(\\d+)\\s+(\\S+)\\s+\\S+\\s+\\S+\\s+\\S+\\s+(\\S+)\\s*$");
  for (std::string line; std::getline(in, line);) {
    if (!std::regex_match(line, m, row))
      continue;
    if (m[3].str() == function) {
      c.has_symbol = true;
      c.size = std::stol(m[1].str());
    }
    if (m[2].str() == "FUNC")
      c.covered += std::stol(m[1].str());
  }
  return c;
}

TEST_F(InliningE2e, AnInternalProcedureWhoseCallsWereAllInlinedLeavesNoCode) {
  namespace fs = std::filesystem;
  const std::string object = cgtest::temp_dir() + "/opt_e2e/inline_calls_3/u.o";
  // Procedures not kept: sq is compiled, an internal procedure named by a
  // local symbol of its own.
  ASSERT_EQ(opttest::run_corpus("inline_calls", 3, nothing_to_install,
                                [](std::string &text) {
                                  text = std::regex_replace(text, std::regex("bits=0x02000000"),
                                                            "bits=0x00040000");
                                }),
            "");
  TextCover plain = cover_of(object, "sq");
  EXPECT_TRUE(plain.has_symbol);
  EXPECT_GT(plain.size, 16) << "sq's code is not in the object";
  EXPECT_LT(plain.text_size - plain.covered, 16);
  // Kept and inlined into run at both of its calls: no code is left for
  // it, and the program still prints what C does (run_corpus checks).
  ASSERT_EQ(opttest::run_corpus("inline_calls", 3, nothing_to_install), "");
  TextCover inlined = cover_of(object, "sq");
  EXPECT_FALSE(inlined.has_symbol);
  ASSERT_GT(inlined.text_size, 0);
  // Only the padding between functions is outside them.
  EXPECT_LT(inlined.text_size - inlined.covered, 16);
  // sq's callers (run) no longer call it; the recursive rsum still calls itself.
  std::string calls = opttest::calls_by_function(object);
  EXPECT_NE(calls.find("rsum -> rsum"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("run -> clampv"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("-> bump"), std::string::npos) << calls;
}

// Generated programs with calls between their procedures (codegen/e2e's
// seeded generator) against their C twins, the procedures kept for inlining.
// `calls` gets the number of calls of the unit's procedures in the W-code and
// in the object.
struct CallCounts {
  size_t in_wcode = 0;
  size_t in_object = 0;
};

size_t occurrences(const std::string &text, const std::regex &what) {
  return static_cast<size_t>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), what), std::sregex_iterator()));
}

std::string run_generated_kept(int seed, int level, bool requested, CallCounts &calls) {
  std::string dir =
      cgtest::temp_dir() + "/inlining_sweep/" + std::to_string(level) + "_" + std::to_string(seed);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const opttest::GeneratedProgram *program =
      opttest::generated_program("diffgen.py", {std::to_string(level)}, seed);
  if (program == nullptr)
    return "generator";
  std::ofstream(dir + "/main.c") << program->twin;
  std::string text = program->unit;
  keeping(requested)(text);
  calls.in_wcode = occurrences(text, std::regex("callee=\\$f\\d"));
  wcb::UnitFiles files = cgtest::assemble_or_fail(text);
  if (!wcb::write_files(dir + "/u", files))
    return "write";
  cgtest::RunResult be = cgtest::run_backend_forked(
      {"-F", "u", "-S", "u.pli", "-T", "S", "-I", std::to_string(level - 1), "-O", "u.o"}, dir, 60);
  if (be.exit_code != 0)
    return "backend exit " + std::to_string(be.exit_code) + ": " + be.out;
  calls.in_object = occurrences(opttest::calls_by_function(dir + "/u.o"), std::regex("-> f\\d"));
  std::string link = opttest::link_with_twin(dir);
  if (!link.empty())
    return link;
  cgtest::RunResult run = cgtest::run_program({"qemu-i386", "./t"}, dir, {}, true, 60);
  if (run.exit_code != 0 || run.out.find("MISMATCH") != std::string::npos || run.out.empty())
    return "program exit " + std::to_string(run.exit_code) + ": " + run.out;
  return "";
}

// Seeds FROM to TO at LEVEL. Generated procedures are mostly above the size
// limits of level 3, so most seeds ask for inlining (attribute 0x80); every
// fourth level-3 seed leaves the choice to the sizes. At level 2 only
// requested procedures are candidates. The sweep did inline: of the seeds
// that ask, more than three in five have calls in their W-code, and most units
// with calls have none left (the rest keep calls of procedures that grew past
// 2,499 nodes by inlining).
void generated_kept_range(int from, int to, int level) {
  int requested = 0, with_calls = 0, all_inlined = 0;
  for (int seed = from; seed <= to; ++seed) {
    bool asks = level == 2 || seed % 4 != 0;
    CallCounts calls;
    EXPECT_EQ(run_generated_kept(seed, level, asks, calls), "")
        << "seed " << seed << " level " << level;
    requested += asks;
    if (asks && calls.in_wcode > 0) {
      ++with_calls;
      all_inlined += calls.in_object == 0;
    }
  }
  EXPECT_GT(with_calls * 5, requested * 3) << with_calls << " of " << requested;
  EXPECT_GT(all_inlined * 4, with_calls * 3) << all_inlined << " of " << with_calls;
}

TEST_F(InliningE2e, GeneratedProgramsWithInliningAtLevelThree) { generated_kept_range(1, 60, 3); }
TEST_F(InliningE2e, GeneratedProgramsWithInliningAtLevelThreeFrom61) {
  generated_kept_range(61, 120, 3);
}
TEST_F(InliningE2e, GeneratedProgramsWithInliningAtLevelThreeFrom121) {
  generated_kept_range(121, 200, 3);
}
TEST_F(InliningE2e, GeneratedProgramsWithInliningAtLevelTwoFrom201) {
  generated_kept_range(201, 260, 2);
}
TEST_F(InliningE2e, GeneratedProgramsWithInliningAtLevelTwoFrom261) {
  generated_kept_range(261, 300, 2);
}

// The HLL symbol records of an OMF object, as "proc NAME", "block",
// "auto NAME@OFFSET", "end" and the other kinds by number.
std::vector<std::string> hll_symbol_shape(const std::string &dir) {
  const char *src = std::getenv("ORX_SOURCE_DIR");
  std::string dumper = std::string(src ? src : ".") + "/tools/omfdump/omfdump.py";
  cgtest::RunResult dump = cgtest::run_program(
      {"/usr/bin/python3", dumper, "--image", "$$SYMBOLS", "symbols.bin", "u.obj"}, dir);
  EXPECT_EQ(dump.exit_code, 0) << dump.out;
  std::string bytes = opttest::read_text_file(dir + "/symbols.bin");
  std::vector<std::string> shape;
  auto name_at = [&](const std::string &r, size_t i) {
    size_t n = static_cast<uint8_t>(r[i]);
    return i + 1 + n <= r.size() ? r.substr(i + 1, n) : std::string("?");
  };
  auto index_end = [&](const std::string &r, size_t i) {
    return (static_cast<uint8_t>(r[i]) & 0x80) ? i + 4 : i + 2;
  };
  for (size_t i = 0; i < bytes.size();) {
    size_t n = static_cast<uint8_t>(bytes[i]);
    size_t head = 1;
    if (n & 0x80) {
      n = (static_cast<uint8_t>(bytes[i]) & 0x7F) << 24 | static_cast<uint8_t>(bytes[i + 1]) << 16 |
          static_cast<uint8_t>(bytes[i + 2]) << 8 | static_cast<uint8_t>(bytes[i + 3]);
      head = 4;
    }
    std::string r = bytes.substr(i + head, n);
    i += head + n;
    if (r.empty())
      break;
    switch (static_cast<uint8_t>(r[0])) {
    case 0x04: {
      int32_t offset =
          static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(r[1])) |
                               static_cast<uint32_t>(static_cast<uint8_t>(r[2])) << 8 |
                               static_cast<uint32_t>(static_cast<uint8_t>(r[3])) << 16 |
                               static_cast<uint32_t>(static_cast<uint8_t>(r[4])) << 24);
      shape.push_back("auto " + name_at(r, index_end(r, 5)) + "@" + std::to_string(offset));
      break;
    }
    case 0x1D: {
      size_t j = index_end(r, 5);
      shape.push_back("proc " + name_at(r, j + 13));
      break;
    }
    case 0x00:
      shape.push_back("block");
      break;
    case 0x02:
      shape.push_back("end");
      break;
    default:
      shape.push_back("kind " + std::to_string(static_cast<uint8_t>(r[0])));
    }
  }
  return shape;
}

std::string joined(const std::vector<std::string> &v) {
  std::string out;
  for (const std::string &s : v)
    out += s + "; ";
  return out;
}

TEST_F(InliningE2e, DebugRecordsOfAnInlinedBodyNameTheCallersCopies) {
  // The HLL unit with calc made internal, asked to be inlined and called by
  // main: calc's blocks and declarations go into main with main's copies.
  const char *src = std::getenv("ORX_SOURCE_DIR");
  std::string unit =
      opttest::read_text_file(std::string(src ? src : ".") + "/codegen/e2e/hll_unit.wca");
  auto replace_once = [&unit](const std::string &from, const std::string &to) {
    size_t at = unit.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    unit.replace(at, from.size(), to);
  };
  replace_once("declare sym=$calc class=10 dtype=14",
               "declare sym=$calc class=12 dtype=14 attr=0x80");
  replace_once("bits=1", "bits=0x02000001");
  replace_once("store/sym sym=$k\nline/imm4 v2=11",
               "store/sym sym=$k\nload/sym sym=$k\ncall/call callee=$calc args=1\n"
               "store/sym sym=$k\nline/imm4 v2=11");
  for (int level : {2, 3}) {
    std::string text = unit;
    text.replace(text.find("level=1"), 7, "level=" + std::to_string(level));
    std::string dir = cgtest::temp_dir() + "/inlined_hll_" + std::to_string(level);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(wcb::write_files(dir + "/u", cgtest::assemble_or_fail(text)));
    cgtest::RunResult be = cgtest::run_backend_forked(
        {"-F", "u", "-S", "u.pli", "-T", "O", "-I", std::to_string(level - 1), "-O", "u.obj"}, dir,
        60);
    ASSERT_EQ(be.exit_code, 0) << be.out;
    std::vector<std::string> shape = hll_symbol_shape(dir);
    std::string all = joined(shape);
    SCOPED_TRACE("level " + std::to_string(level) + ": " + all);
    // calc has no procedure of its own; main holds its copy.
    EXPECT_EQ(all.find("proc calc"), std::string::npos);
    auto main_at = std::find(shape.begin(), shape.end(), "proc main");
    ASSERT_NE(main_at, shape.end());
    // Every scope that opens closes, the copy's blocks inside main's.
    int depth = 0;
    size_t blocks = 0;
    for (auto it = main_at; it != shape.end(); ++it) {
      if (*it == "proc main" || *it == "block")
        ++depth;
      blocks += *it == "block";
      if (*it == "end")
        --depth;
      EXPECT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    // main's own block and the copy's outer block at least (level 3 keeps
    // one block a procedure).
    EXPECT_GE(blocks, level == 2 ? 3u : 2u);
    // calc's parameter n is declared in main at a frame slot of main (below
    // the frame base), not at calc's parameter offset above it.
    auto n_at = std::find_if(main_at, shape.end(),
                             [](const std::string &s) { return s.rfind("auto n@", 0) == 0; });
    ASSERT_NE(n_at, shape.end());
    EXPECT_LT(std::stoi(n_at->substr(7)), 0) << *n_at;
    if (level != 2)
      continue;
    for (const char *local : {"auto p@", "auto arr@", "auto c@"}) {
      EXPECT_NE(std::find_if(main_at, shape.end(),
                             [&](const std::string &s) { return s.rfind(local, 0) == 0; }),
                shape.end())
          << local;
    }
  }
}

} // namespace
