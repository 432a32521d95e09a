// File types: expansion of mask lists, matching against names with markers,
// file masks, overlaps and the action bits.
#include "solution_files.h"
#include "test_support.h"
#include "trace_capture.h"

#include <iph_file.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>
#include <iph_types.hpp>
#include <mu_registry.hpp>

#include <iphexcpt.hpp>
#include <iphmsg.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace {

std::unique_ptr<IPHSolutionConfig> solutionWith(const std::vector<Section> &sections) {
  BuildKenningAnswer::install(0);
  const std::string file = folder() + "/Types.SLX";
  writeBytes(file, sectionKeyText(minimalSolution(sections)));
  auto solution = std::make_unique<IPHSolutionConfig>(file.c_str(), 1);
  EXPECT_TRUE(solution->loaded());
  return solution;
}

Section type(const std::string &name, const std::string &mask) {
  return {"Types::" + name, {{"mask", mask}}};
}

std::string local(const std::string &name) { return iphMarkerText(false).str() + ";" + name; }
std::string host(const std::string &name) { return iphMarkerText(true).str() + ";" + name; }

TEST(Types, ExpansionReplacesReferencesAndLowersMasks) {
  auto solution = solutionWith({type("Copy", "*.CPY"), type("Source", "*.cbl;!Copy;<HOST>")});
  IPHType *source = solution->types()->find("Source");
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(source->expandedValid());
  source->doExpand();
  EXPECT_TRUE(source->expandedValid());
  EXPECT_EQ(source->expanded().str(), "*.cbl;!(*.cpy;);<host>;");
}

TEST(Types, NamesAreExactAndMasksIgnoreCase) {
  auto solution = solutionWith({type("COBOL", "*.CBL")});
  EXPECT_EQ(solution->types()->find("cobol"), nullptr);
  IPHType *cobol = solution->types()->find("COBOL");
  ASSERT_NE(cobol, nullptr);
  EXPECT_EQ(cobol->expandedMatch(local("d:\\work\\prog.CBL").c_str()), 1);
  EXPECT_EQ(cobol->expandedMatch(local("D:\\WORK\\PROG.cbl").c_str()), 1);
  EXPECT_EQ(cobol->expandedMatch(local("D:\\WORK\\PROG.cbx").c_str()), 0);
  EXPECT_TRUE(cobol->matches(IString("/work/Mixed/prog.cbl")));
}

// A program has no extension: an item that names no type is a file's own
// name, matched against the name after its folder; one that names a type
// refers to it.
TEST(Types, AnItemNamingNoTypeIsTheNameOfAFile) {
  auto solution = solutionWith({type("Plain", "prog.cbl"), type("EXE", "calc"),
                                type("Both", "EXE;Plain"), type("calc", "*.calc")});
  TraceCapture capture(3);
  IPHType *plain = solution->types()->find("Plain");
  IPHType *exe = solution->types()->find("EXE");
  IPHType *both = solution->types()->find("Both");
  const struct {
    const char *name;
    int plain, exe, both;
  } rows[] = {
      {"c:\\prog.cbl", 1, 0, 1},     {"/work/src/PROG.cbl", 1, 0, 1}, {"prog.cbl", 1, 0, 1},
      {"/work/src/xprog.cbl", 0, 0, 0}, {"/work/prog.cbl/x", 0, 0, 0},   {"./x.calc", 0, 1, 1},
      {"/work/src/x.calc", 0, 1, 1},   {"./calc", 0, 0, 0},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(plain->expandedMatch(local(row.name).c_str()), row.plain) << row.name;
    EXPECT_EQ(exe->expandedMatch(local(row.name).c_str()), row.exe) << row.name;
    EXPECT_EQ(both->expandedMatch(local(row.name).c_str()), row.both) << row.name;
  }
  EXPECT_TRUE(
      contains(capture.lines(), "Type : prog.cbl is not defined. Taken as the name of a file."));
  EXPECT_EQ(plain->expanded().str(), "prog.cbl;");
  EXPECT_EQ(plain->fileMasks().str(), "prog.cbl");
  EXPECT_EQ(exe->expanded().str(), "*.calc;"); // the type calc, not a file
}

TEST(Types, AProgramsOwnNameIsItsType) {
  auto solution = solutionWith({type("EXE", "calc;*.exe")});
  IPHType *exe = solution->types()->find("EXE");
  const struct {
    const char *name;
    int expected;
  } rows[] = {{"./calc", 1},     {"/home/me/My Projects/calc", 1}, {"calc", 1},
              {"./Calc", 1},     {"./precalc", 0},                  {"./calc.o", 0},
              {"/w/calc/x.o", 0}, {"d:\\work\\calc", 1},           {"./x.exe", 1}};
  for (const auto &row : rows)
    EXPECT_EQ(exe->expandedMatch(local(row.name).c_str()), row.expected) << row.name;
}

// A Linux program has no extension: the mask "*." takes a name whose part
// after its folder has none, and no name that has one.
TEST(Types, AMaskEndingInADotTakesNamesWithoutAnExtension) {
  auto solution = solutionWith({type("EXE", "*.")});
  IPHType *exe = solution->types()->find("EXE");
  const struct {
    const char *name;
    int expected;
  } rows[] = {{"./calc", 1},         {"/home/me/My Projects/calc", 1},
              {"calc", 1},           {"/w/calc.d/prog", 1},
              {"./calc.o", 0},       {"/w/calc.d/x.c", 0},
              {"d:\\work\\calc", 1}, {"./x.exe", 0},
              {"/w/src/", 0}};
  for (const auto &row : rows)
    EXPECT_EQ(exe->expandedMatch(local(row.name).c_str()), row.expected) << row.name;
  // The build engine's comparison of a name with a mask takes it alike.
  EXPECT_EQ(MU_MaskMasksEqual(IString("./calc"), IString("*.")), 1);
  EXPECT_EQ(MU_MaskMasksEqual(IString("./calc.o"), IString("*.")), 0);
}

TEST(Types, ASelfReferenceIsCutAfterElevenCopies) {
  auto solution = solutionWith({type("Loop", "*.a;Loop")});
  TraceCapture capture(3);
  IPHType *loop = solution->types()->find("Loop");
  loop->doExpand();
  std::string eleven;
  for (int i = 0; i < 11; ++i)
    eleven += "*.a;";
  EXPECT_EQ(loop->expanded().str(), eleven);
  const auto lines = capture.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "Possible recursive loop. Ending the search at 11 levels."),
            1);
  EXPECT_EQ(loop->expandedMatch(local("x.a").c_str()), 1);
}

TEST(Types, NegatedGroupsTurnResultsDecidedInside) {
  auto solution = solutionWith({type("Copy", "*.cpy"), type("NoCopy", "*.cbl;!Copy")});
  IPHType *noCopy = solution->types()->find("NoCopy");
  const struct {
    const char *name;
    int expected;
  } rows[] = {{"x.cbl", 1}, {"x.cpy", 0}, {"x.txt", 1}};
  for (const auto &row : rows)
    EXPECT_EQ(noCopy->expandedMatch(local(row.name).c_str()), row.expected) << row.name;
}

TEST(Types, MarkersMatchTheMarkerText) {
  auto solution = solutionWith(
      {type("Host", "<host>"), type("HostCobol", "*.cbl;<host>"), type("Local", "<local>")});
  IPHType *hostOnly = solution->types()->find("Host");
  IPHType *hostCobol = solution->types()->find("HostCobol");
  IPHType *localOnly = solution->types()->find("Local");
  const struct {
    std::string name;
    int host, hostCobol, local;
  } rows[] = {
      {host("h:\\lib\\anything.txt"), 1, 0, 0},  {host("h:\\lib\\prog.cbl"), 1, 1, 0},
      {local("c:\\prog.cbl"), 0, 0, 1},          {host("/srv/lib/prog.cbl"), 1, 1, 0},
      {local("/home/me/a;b/prog.cbl"), 0, 0, 1},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(hostOnly->expandedMatch(row.name.c_str()), row.host) << row.name;
    EXPECT_EQ(hostCobol->expandedMatch(row.name.c_str()), row.hostCobol) << row.name;
    EXPECT_EQ(localOnly->expandedMatch(row.name.c_str()), row.local) << row.name;
  }
}

TEST(Types, FileMasksLeaveNegatedElementsOut) {
  auto solution = solutionWith(
      {type("Cobol", "*.cbl;!*.cpy;*.cob"), type("Pli", "*.pli;"), type("Both", "Cobol;Pli")});
  EXPECT_EQ(solution->types()->find("Cobol")->fileMasks().str(), "*.cbl;*.cob");
  EXPECT_EQ(IPHType::fileMasks(*solution, "Cobol;Pli").str(), "*.cbl;*.cob;*.pli");
  EXPECT_EQ(solution->types()->find("Both")->fileMasks().str(), "*.cbl;*.cob;*.pli");
}

TEST(Types, MissingTypesRaiseTheNotFoundText) {
  auto solution = solutionWith({type("A", "*.a")});
  const std::string text = IPHMessageText(16416, "Missing").str();
  const std::function<void()> calls[] = {
      [&] { solution->types()->typesOverlap("A", "Missing"); },
      [&] { solution->types()->typesMatch("Missing", "x.a"); },
      [&] { IPHType::fileMasks(*solution, "A;Missing"); },
  };
  for (const auto &call : calls) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const IPHNotFoundError &error) {
      EXPECT_EQ(std::string(error.text()), text);
    }
  }
  EXPECT_FALSE(solution->types()->typesOverlap("", "Missing"));
  EXPECT_FALSE(solution->types()->typesMatch("", "x.a"));
  EXPECT_TRUE(solution->types()->typesMatch("A", "c:\\x.a"));
}

TEST(Types, OverlapsCompareMasksAsText) {
  auto solution = solutionWith({type("c", "*.c"), type("C", "*.C"), type("cstar", "*.c*"),
                                type("cpp", "*.cpp"), type("notc", "!*.c")});
  IPHTypes &types = *solution->types();
  EXPECT_TRUE(types.typesOverlap("c", "C"));
  EXPECT_FALSE(types.typesOverlap("cstar", "cpp"));
  EXPECT_TRUE(types.typesOverlap("cpp;c", "cstar;C"));
  EXPECT_FALSE(types.typesOverlap("notc", "c"));
  EXPECT_TRUE(types.typesOverlap("notc", "cpp"));
}

TEST(Types, MaskCursorKeepsNestedGroupsWhole) {
  std::vector<std::string> elements;
  for (MaskCursor cursor(";*.a;!(*.b;!(*.c;););<x>;"); cursor.isValid(); cursor.setToNext())
    elements.push_back(cursor.current().negated() ? "!" + cursor.current().text().str()
                                                  : cursor.current().text().str());
  EXPECT_EQ(elements, (std::vector<std::string>{"*.a", "!*.b;!(*.c;);", "<x>"}));
  EXPECT_FALSE(MaskCursor("").isValid());
}

TEST(Types, AddToolIsBoundedAndCopiesHaveNoActions) {
  auto solution = solutionWith({type("A", "*.a")});
  IPHType bounded(solution.get(), "B", "*.b", 3);
  TraceCapture capture(1);
  bounded.addTool(3);
  bounded.addTool(4);
  EXPECT_TRUE(bounded.hasTool(3));
  EXPECT_FALSE(bounded.hasTool(4));
  EXPECT_TRUE(contains(capture.lines(), "Error. Tool index higher than current limit."));
  const IPHType copy(bounded);
  EXPECT_FALSE(copy.hasTool(3));
  IPHToolSubSet subset(*solution);
  copy.tools(subset);
  EXPECT_TRUE(subset.tools().empty());
}

TEST(Types, EmptyMaskSectionsMakeNoType) {
  BuildKenningAnswer::install(0);
  const std::string file = folder() + "/t.slx";
  writeBytes(file, sectionKeyText(minimalSolution({type("X", ""), type("Y", "*.y")})));
  TraceCapture capture(1);
  IPHSolutionConfig solution(file.c_str(), 1);
  ASSERT_TRUE(solution.loaded());
  EXPECT_EQ(solution.types()->find("X"), nullptr);
  EXPECT_NE(solution.types()->find("Y"), nullptr);
  EXPECT_TRUE(contains(capture.lines(), "Type mask is required for tool :Types::X"));
}

TEST(Types, SettersTakeEffectAfterRefresh) {
  auto solution = solutionWith({type("A", "*.a")});
  IPHType *a = solution->types()->find("A");
  EXPECT_EQ(a->fileMasks().str(), "*.a");
  a->setMasks("*.b");
  EXPECT_EQ(a->fileMasks().str(), "*.a");
  solution->types()->addType(IPHType(solution.get(), "New", "A;*.n", 0));
  solution->types()->refresh();
  EXPECT_EQ(a->fileMasks().str(), "*.b");
  EXPECT_EQ(solution->types()->find("New")->fileMasks().str(), "*.b;*.n");
  solution->types()->delType("A");
  solution->types()->refresh();
  EXPECT_EQ(solution->types()->find("New")->fileMasks().str(), "*.n");
}

// python3's fnmatchcase judges the matcher over random names and patterns.
TEST(Types, WildcardMatcherAgreesWithFnmatch) {
  std::mt19937 random(35);
  const std::string letters = "ab.*?";
  const auto text = [&](const std::string &alphabet, int longest) {
    std::string s(random() % (longest + 1), ' ');
    for (char &c : s)
      c = alphabet[random() % alphabet.size()];
    return s;
  };
  std::vector<std::pair<std::string, std::string>> cases;
  for (int i = 0; i < 3000; ++i)
    cases.emplace_back(text("ab.", 7), text(letters, 6));
  const std::string input = folder() + "/cases.txt";
  {
    std::ofstream out(input);
    for (const auto &[name, pattern] : cases)
      out << name << '\t' << pattern << '\n';
  }
  const std::string command = "python3 -c 'import sys,fnmatch\n"
                              "for l in open(sys.argv[1]):\n"
                              " n,p=l.rstrip(\"\\n\").split(\"\\t\")\n"
                              " print(int(fnmatch.fnmatchcase(n.lower(),p.lower())))' " +
                              input;
  const std::string answers = commandOutput(command);
  std::istringstream lines(answers);
  size_t at = 0;
  for (std::string line; std::getline(lines, line); ++at) {
    ASSERT_LT(at, cases.size());
    EXPECT_EQ(iphWildcardMatch(cases[at].first, cases[at].second), line == "1")
        << cases[at].first << " ~ " << cases[at].second;
  }
  EXPECT_EQ(at, cases.size());
}

} // namespace
