// lrgen on small grammars: faults with their lines, conflicts and their resolution, the packed
// tables walked by the parse step, and the expectation check of the command line.
#include "grammar.hpp"
#include "lalr.hpp"
#include "macro_parse_tables.h"
#include "tables.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

// Feeds small grammars given as text through readGrammar, buildLalr and packTables and checks what
// comes out at each stage. For the packed tables, Tables lays them out as PARSE_TABLES, Stack and
// a small lexer serve the ParseWalker, and reductions returns the rule numbers it reports, so a
// whole parse is compared as one string. The last test runs the program itself through the shell.
lrgen::Grammar read(const std::string &text) {
  std::istringstream in(text);
  return lrgen::readGrammar(in);
}

// The number after @ is the rule number the walker reports, and the %token codes are what the
// token lists below are made of. TIMES sits one level under PLUS and so binds tighter, which
// leaves the grammar without conflicts.
const char expressions[] = R"(
%token EOI 1
%token PLUS 2
%token TIMES 3
%token ID 4
%token LP 5
%token RP 6
%token ERR 7
%start e
%end EOI
%error ERR
e : e PLUS t @10
e : t @11
t : t TIMES f @12
t : f @13
f : ID @14
f : LP e RP @15
f : ERR @16
)";

// A grammar that reads without a fault gives an empty string, so it fails a comparison with an
// expected message.
std::string faultOf(const std::string &text) {
  try {
    read(text);
  } catch (const std::runtime_error &e) {
    return e.what();
  }
  return "";
}

TEST(Lrgen, GrammarFaultsNameTheirLine) {
  EXPECT_EQ(faultOf("%token A 1\n%token A 2\n"), "grammar line 2: terminal A declared twice");
  EXPECT_EQ(faultOf("%token A 1\n%start s\n%end A\ns : B\n"),
            "grammar line 4: symbol B is neither a terminal nor on the left of a production");
  EXPECT_EQ(faultOf("%token A x\n"),
            "grammar line 1: %token needs a name and a code from 1 to 32767");
  EXPECT_EQ(faultOf("what is this\n"), "grammar line 1: neither a declaration nor a production");
  // A missing declaration belongs to no line, so this message carries no number.
  EXPECT_EQ(faultOf("%token A 1\ns : A\n"), "grammar: %start and %end are required");
}

TEST(Lrgen, ConflictsAreListedAndResolved) {
  // After one X, a second X can only be shifted, but on EOI both a : X and b : X can be reduced.
  // That is one conflict, and a wins because it is written first.
  const auto g = read("%token EOI 1\n%token X 2\n%start s\n%end EOI\n"
                      "s : a\ns : b\ns : X X\na : X @1\nb : X @2\n");
  const auto a = lrgen::buildLalr(g);
  ASSERT_EQ(a.conflicts.size(), 1u);
  EXPECT_EQ(a.conflicts[0], "on EOI: reducing a : X @1 over b : X @2");
  const auto e = lrgen::buildLalr(read(expressions));
  EXPECT_TRUE(e.conflicts.empty());
}

// The packed tables in the parse step: the reductions of a sentence in order.
struct Tables {
  // table points into the states and actions vectors, so both are filled before it is set and must
  // not grow afterwards. A copy of this object would still point into the original's vectors.
  explicit Tables(const lrgen::Grammar &g) : packed(lrgen::packTables(g, lrgen::buildLalr(g))) {
    for (const auto &s : packed.states)
      states.push_back(
          {static_cast<int16_t>(s[0]), static_cast<int16_t>(s[1]), static_cast<int16_t>(s[2])});
    for (const auto &a : packed.actions)
      actions.push_back({static_cast<int16_t>(a[0]), static_cast<int16_t>(a[1])});
    table = {static_cast<int16_t>(packed.first_goto),
             static_cast<int16_t>(packed.first_apply),
             static_cast<int16_t>(packed.comb_first),
             static_cast<int16_t>(actions.size()),
             static_cast<int16_t>(states.size()),
             static_cast<int16_t>(packed.error_code),
             reinterpret_cast<const int16_t(*)[3]>(states.data()),
             reinterpret_cast<const int16_t(*)[2]>(actions.data())};
  }
  lrgen::PackedTables packed;
  std::vector<std::array<int16_t, 3>> states;
  std::vector<std::array<int16_t, 2>> actions;
  PARSE_TABLES table{};
};

// Positions count from 1, so at(1) is v[0], and reserve(p) has to come before at(p). reserve only
// grows the vector; a smaller p leaves it as it is.
struct Stack {
  std::vector<pp::macro::ParseEntry> v;
  pp::macro::ParseEntry &at(int32_t p) { return v[static_cast<size_t>(p - 1)]; }
  void reserve(int32_t p) {
    if (static_cast<size_t>(p) > v.size())
      v.resize(static_cast<size_t>(p));
  }
};

// Runs one sentence in a single step call and returns the rule numbers, each followed by a blank.
// When the step does not end as complete, the word error follows the reductions made up to then.
std::string reductions(const PARSE_TABLES &t, std::vector<int16_t> tokens) {
  pp::macro::ParseWalker walker(t);
  Stack stack;
  stack.reserve(1);
  stack.at(1) = {1, 0, 0};
  int16_t state = walker.startState(), code = 0, variant = 0;
  int32_t position = 1;
  bool need = true;
  size_t next = 0;
  struct {
    std::vector<int16_t> *tokens;
    size_t *at;
    void next(int16_t &c, int16_t &v) {
      // Past the last token the lexer keeps answering 1, the code of EOI in the expressions
      // grammar.
      c = *at < tokens->size() ? (*tokens)[(*at)++] : 1;
      v = 0;
    }
  } lexer{&tokens, &next};
  std::string out;
  const auto r = walker.step(state, position, stack, need, code, variant, lexer,
                             [&](int16_t rule) { out += std::to_string(rule) + " "; });
  return r == pp::macro::StepResult::complete ? out : out + "error";
}

TEST(Lrgen, PackedTablesParseInTheirFormat) {
  const auto g = read(expressions);
  Tables t(g);
  EXPECT_EQ(t.packed.error_code, 7);
  // One goto state stands for each nonterminal; $accept gets none.
  EXPECT_EQ(t.table.first_apply - t.table.first_goto, 3); // e, t, f
  // ID + ID * ( ID )
  EXPECT_EQ(reductions(t.table, {4, 2, 4, 3, 5, 4, 6, 1}), "14 13 11 14 13 14 13 11 15 12 10 ");
  // The ID before PLUS is reduced as usual; EOI after PLUS is the error.
  EXPECT_EQ(reductions(t.table, {4, 2, 1}), "14 13 11 error");
  EXPECT_EQ(reductions(t.table, {6, 1}), "error");
}

TEST(Lrgen, CommandLineChecksTheExpectedConflicts) {
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("lrgen_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
       std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "g.grammar") << "%token EOI 1\n%token X 2\n%start s\n%end EOI\n"
                                      "s : a\ns : X\na : X @1\n";
  std::ofstream(dir / "none.txt") << "# none\n";
  std::ofstream(dir / "one.txt") << "# one\non EOI: reducing s : X over a : X @1\n";
  // LRGEN has to be set to the program's path, since a std::string cannot be made from a null
  // pointer.
  const std::string lrgen = std::getenv("LRGEN");
  auto run = [&](const std::string &expect) {
    const std::string command = lrgen + " " + (dir / "g.grammar").string() + " --tables " +
                                (dir / "t.cpp").string() + " --name T --expect " +
                                (dir / expect).string() + " 2>/dev/null";
    return std::system(command.c_str());
  };
  EXPECT_NE(run("none.txt"), 0);
  // The run before this one stops at the comparison and writes no tables, so the t.cpp read below
  // comes from this run.
  EXPECT_EQ(run("one.txt"), 0);
  std::ifstream tables(dir / "t.cpp");
  std::stringstream text;
  text << tables.rdbuf();
  EXPECT_NE(text.str().find("extern \"C\" const PARSE_TABLES T = {"), std::string::npos);
  EXPECT_NE(std::system((lrgen + " --help >/dev/null").c_str()), -1);
  EXPECT_NE(std::system((lrgen + " >/dev/null 2>&1").c_str()), 0);
  std::filesystem::remove_all(dir);
}

} // namespace
