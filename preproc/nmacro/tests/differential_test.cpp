// Differential run: seeded programs of the language both macro facilities
// implement go through ppdrive with orxnmac.so and with macro.so; both runs must
// end with return code 0 and no message, and their output streams must be equal.
//
// What the programs hold: CHARACTER and FIXED variables (declared, so active),
// assignments (|| of literals, CHARACTER and FIXED variables; FIXED sums and
// differences), %IF on string equality with %ELSE and %DO groups as clauses,
// %ACTIVATE and %DEACTIVATE, forward %GOTO to a label, and program text with
// replaced names, string constants and comments. Values may name FIXED
// variables, so replacements are rescanned; values and lines may outgrow a
// record, and statements run across records.
//
// What they leave out, and why:
// - iterative %DO (loops over FIXED counters): macro.so's open code takes only
//   the plain %DO group, an iterative one is a syntax error (8605) there: a
//   listed difference, tested below;
// - backward %GOTO: macro.so's open code runs forward %GOTO only;
// - blank text (blanks and comments only) right after an %IF statement: it is a
//   listed difference, tested below;
// - a value that names its own variable, directly or through others: orxnmac.so
//   stops the rescans at its level limit and goes on, macro.so ends the
//   replacement with 9044.
#include "pp_golden.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pp::test::shellQuoted;
using pp::test::slurp;

constexpr int kPrograms = 1000;
constexpr int kShards = 10;

// A generator of its own, so a seed gives the same program on every library.
class Random {
public:
  explicit Random(uint64_t seed) : state_(mix(seed + 1)) {}
  uint32_t next() { return static_cast<uint32_t>(mix(state_ += 0x9E3779B97F4A7C15ULL) >> 16); }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }

private:
  static uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  uint64_t state_;
};

// Pieces of CHARACTER values: no variable names, so nothing is rescanned.
// Pieces of CHARACTER values: FIXED names at most, so a rescan always ends.
const char *const kPieces[] = {"P", "QQ", "R1", "+", "Z9Z",  "W W",     "(",
                               ")", "T",  "=",  "",  " NA ", "NB + NC", "LONGER_PIECE_OF_TEXT"};
const char *const kCharNames[] = {"CA", "CB", "CC", "CD", "CE"};
const char *const kFixedNames[] = {"NA", "NB", "NC"};
const char *const kOtherWords[] = {"X", "Y1", "CALL", "PUT", "ABC", "CAB", "NAB", "DO", "END"};
const char *const kPunctuation[] = {"+", "-", "=", ";", ",", "(", ")", "*"};

constexpr int kMaxValue = 40;  // longest CHARACTER value the generator lets grow
constexpr int kFixedWidth = 9; // a FIXED value as CHARACTER, at most

class ProgramGenerator {
public:
  explicit ProgramGenerator(uint64_t seed) : random_(seed) {}

  std::vector<std::string> program() {
    chars_ = static_cast<int>(2 + random_.below(4));
    fixeds_ = static_cast<int>(1 + random_.below(3));
    std::string dcl = " %DCL (";
    for (int i = 0; i < chars_; ++i)
      dcl += std::string(i ? ", " : "") + kCharNames[i];
    records_.push_back(dcl + ") CHAR;");
    dcl = " %DCL (";
    for (int i = 0; i < fixeds_; ++i)
      dcl += std::string(i ? ", " : "") + kFixedNames[i];
    records_.push_back(dcl + ") FIXED;");
    length_.assign(chars_, 0);
    for (int i = 0; i < chars_; ++i)
      records_.push_back(" %" + std::string(kCharNames[i]) + " = " + literal(i) + ";");
    for (int i = 0; i < fixeds_; ++i)
      records_.push_back(" %" + std::string(kFixedNames[i]) + " = " +
                         std::to_string(random_.below(50)) + ";");
    const int statements = 10 + random_.below(30);
    for (int s = 0; s < statements; ++s) {
      if (random_.chance(8))
        forwardGoto();
      else
        addRecords(statement(2));
    }
    // Every variable once more in text, active or not.
    std::string all;
    for (int i = 0; i < chars_; ++i)
      all += std::string(" ") + kCharNames[i];
    records_.push_back(all + ";");
    all.clear();
    for (int i = 0; i < fixeds_; ++i)
      all += std::string(" ") + kFixedNames[i];
    records_.push_back(all + ";");
    return records_;
  }

private:
  // A line longer than a record goes onto several, broken before a macro statement.
  void addRecords(const std::string &line) {
    after_if_ = line.rfind("%IF ", 0) == 0;
    constexpr size_t kWidth = 70; // the record's text between the margins, less a blank
    size_t start = 0;
    while (line.size() - start > kWidth) {
      size_t cut = line.rfind(" %", start + kWidth);
      if (cut == std::string::npos || cut <= start)
        cut = line.find(" %", start + 1);
      if (cut == std::string::npos)
        break;
      records_.push_back(" " + line.substr(start, cut - start));
      start = cut + 1;
    }
    records_.push_back(" " + line.substr(start));
  }

  std::string literal(int target) {
    const std::string piece = kPieces[random_.below(std::size(kPieces))];
    length_[target] = static_cast<int>(piece.size());
    return "'" + piece + "'";
  }

  std::string name() {
    if (random_.chance(70))
      return kCharNames[random_.below(chars_)];
    return kFixedNames[random_.below(fixeds_)];
  }

  // A CHARACTER assignment; the value's length stays within kMaxValue.
  std::string charAssignment() {
    const int target = random_.below(chars_);
    std::string expression;
    int length = 0;
    const int terms = 1 + random_.below(3);
    for (int t = 0; t < terms; ++t) {
      std::string term;
      int term_length = 0;
      const int kind = random_.below(3);
      if (kind == 0) {
        const std::string piece = kPieces[random_.below(std::size(kPieces))];
        term = "'" + piece + "'";
        term_length = static_cast<int>(piece.size());
      } else if (kind == 1) {
        const int source = random_.below(chars_);
        term = kCharNames[source];
        term_length = length_[source];
      } else {
        term = kFixedNames[random_.below(fixeds_)];
        term_length = kFixedWidth;
      }
      if (length + term_length > kMaxValue)
        break;
      expression += (expression.empty() ? "" : " || ") + term;
      length += term_length;
    }
    if (expression.empty())
      return "%" + std::string(kCharNames[target]) + " = " + literal(target) + ";";
    length_[target] = std::max(length_[target], length);
    if (!conditional_)
      length_[target] = length;
    return "%" + std::string(kCharNames[target]) + " = " + expression + ";";
  }

  // FIXED values stay small: a constant, or another variable plus or minus a constant.
  std::string fixedAssignment() {
    const std::string target = kFixedNames[random_.below(fixeds_)];
    if (random_.chance(40))
      return "%" + target + " = " + std::to_string(random_.below(100)) + ";";
    return "%" + target + " = " + kFixedNames[random_.below(fixeds_)] +
           (random_.chance(50) ? " + " : " - ") + std::to_string(random_.below(10)) + ";";
  }

  std::string activation() {
    std::string names = name();
    if (random_.chance(30))
      names += ", " + name();
    return (random_.chance(65) ? "%ACTIVATE " : "%DEACTIVATE ") + names + ";";
  }

  std::string condition() {
    const std::string left = kCharNames[random_.below(chars_)];
    if (random_.chance(50))
      return left + " = " + kCharNames[random_.below(chars_)];
    return left + " = '" + kPieces[random_.below(std::size(kPieces))] + "'";
  }

  std::string clause(int depth) {
    if (depth > 0 && random_.chance(30)) {
      std::string group = "%DO;";
      const int inner = 1 + random_.below(3);
      for (int i = 0; i < inner; ++i)
        group += " " + macroStatement(depth - 1);
      return group + " %END;";
    }
    return macroStatement(0);
  }

  std::string ifStatement(int depth) {
    const bool was = conditional_;
    conditional_ = true;
    std::string text = "%IF " + condition() + " %THEN " + clause(depth);
    if (random_.chance(50))
      text += " %ELSE " + clause(depth);
    conditional_ = was;
    return text;
  }

  // A macro statement that may be a clause: never an %IF below the last level.
  std::string macroStatement(int depth) {
    const int kind = random_.below(depth > 0 ? 4 : 3);
    switch (kind) {
    case 0:
      return charAssignment();
    case 1:
      return fixedAssignment();
    case 2:
      return activation();
    default:
      return ifStatement(depth - 1);
    }
  }

  // Program text: names to replace, other words, punctuation and string constants.
  std::string text() {
    std::string line;
    const int tokens = 1 + random_.below(6);
    int names = 0;
    bool only_comments = true;
    for (int t = 0; t < tokens; ++t) {
      const int kind = random_.below(4);
      std::string token;
      if (kind == 0 && names < 3) {
        token = name();
        ++names;
      } else if (kind == 1) {
        token = kOtherWords[random_.below(std::size(kOtherWords))];
      } else if (kind == 2) {
        token = kPunctuation[random_.below(std::size(kPunctuation))];
      } else {
        const char *const others[] = {"'CA NA'", "17", "/* CB NA */"};
        token = others[random_.below(3)];
      }
      only_comments = only_comments && token[0] == '/';
      line += (line.empty() || random_.chance(20) ? "" : " ") + token;
    }
    // Blank text after an %IF is a listed difference (see below): not generated.
    if (only_comments && after_if_)
      line += " X";
    return line;
  }

  // %GOTO over a few statements to a label after them, perhaps under an %IF.
  void forwardGoto() {
    const std::string label = "L" + std::to_string(++labels_);
    const bool was = conditional_;
    conditional_ = true;
    addRecords((random_.chance(50) ? "%IF " + condition() + " %THEN " : std::string()) + "%GOTO " +
               label + ";");
    const int skipped = 1 + random_.below(3);
    for (int i = 0; i < skipped; ++i)
      addRecords(random_.chance(40) ? text() : macroStatement(0));
    conditional_ = was;
    addRecords("%" + label + ": ;");
  }

  std::string statement(int depth) {
    if (random_.chance(40))
      return text();
    if (random_.chance(30))
      return ifStatement(depth);
    return macroStatement(0);
  }

  Random random_;
  int chars_ = 0;
  int fixeds_ = 0;
  std::vector<int> length_; // longest value each CHARACTER variable can hold
  bool conditional_ = false;
  int labels_ = 0;
  bool after_if_ = false; // the last line was an %IF statement
  std::vector<std::string> records_;
};

struct LibraryRun {
  int status = -1;
  std::string stdout_text;
  std::string output;
  std::string messages;
};

LibraryRun runLibrary(const fs::path &work, const fs::path &source,
                      const std::string &library_args) {
  const std::string command = std::string(std::getenv("ORX_BIN_DIR")) + "/ppdrive " + library_args +
                              " --source " + shellQuoted(source.string()) + " --output " +
                              shellQuoted((work / "output").string()) + " --messages " +
                              shellQuoted((work / "messages").string()) + " > " +
                              shellQuoted((work / "stdout").string()) + " 2>&1";
  LibraryRun run;
  run.status = std::system(command.c_str());
  run.stdout_text = slurp(work / "stdout");
  run.output = slurp(work / "output");
  run.messages = slurp(work / "messages");
  return run;
}

class DifferentialTest : public ::testing::TestWithParam<int> {};

TEST_P(DifferentialTest, BothFacilitiesWriteTheSameOutput) {
  const fs::path work =
      fs::temp_directory_path() /
      ("nmac_differential_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam()));
  fs::create_directories(work);
  const fs::path source = work / "program.pli";
  for (int seed = GetParam(); seed < kPrograms; seed += kShards) {
    const std::vector<std::string> records = ProgramGenerator(seed).program();
    {
      std::ofstream out(source);
      for (const std::string &record : records)
        out << record << '\n';
    }
    const LibraryRun nmacro =
        runLibrary(work, source, "--lib orxnmac.so --entry ORXMAKRO --profile nmacro");
    const LibraryRun macro =
        runLibrary(work, source, "--lib macro.so --entry BMMACRO --profile macro");
    const std::string program = slurp(source);
    for (const LibraryRun *run : {&nmacro, &macro}) {
      ASSERT_EQ(WEXITSTATUS(run->status), 0) << run->stdout_text << "seed " << seed << "\n"
                                             << program;
      ASSERT_EQ(run->stdout_text, "return code 0, reason code 0\n") << "seed " << seed << "\n"
                                                                    << program << run->messages;
      ASSERT_EQ(run->messages.find("severity="), std::string::npos) << "seed " << seed << "\n"
                                                                    << program << run->messages;
    }
    ASSERT_FALSE(nmacro.output.empty()) << "seed " << seed;
    ASSERT_EQ(nmacro.output, macro.output) << "seed " << seed << "\n" << program;
  }
  fs::remove_all(work);
}

// The output records as "(file,line) text", trailing blanks and the margin bar dropped.
std::string recordTexts(const std::string &output) {
  std::istringstream in(output);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    const size_t bar = line.find(" | ");
    std::string text = line.substr(bar + 3);
    if (!text.empty() && text.back() == '|')
      text.pop_back();
    text.erase(text.find_last_not_of(' ') + 1);
    out += line.substr(0, line.find(' ')) + " " + text + "\n";
  }
  return out;
}

class ListedDifference : public ::testing::Test {
protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() /
            ("nmac_listed_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }
  void run(const std::string &program) {
    std::ofstream(work_ / "program.pli") << program;
    nmacro_ = runLibrary(work_, work_ / "program.pli",
                         "--lib orxnmac.so --entry ORXMAKRO --profile nmacro");
    macro_ =
        runLibrary(work_, work_ / "program.pli", "--lib macro.so --entry BMMACRO --profile macro");
  }
  fs::path work_;
  LibraryRun nmacro_;
  LibraryRun macro_;
};

// The group automaton reads past blank text (blanks and comments only) after an
// %IF's clause while it looks for %ELSE, and drops it when another statement
// comes; macro.so writes it.
TEST_F(ListedDifference, BlankTextAfterAnIfStatement) {
  run(" %DCL CA CHAR;\n"
      " %IF CA = 'Z' %THEN %CA = 'Y';\n"
      " /* C */\n"
      " %CA = 'W';\n"
      " T CA;\n");
  EXPECT_EQ(recordTexts(nmacro_.output), "(0,5) T W;\n");
  EXPECT_EQ(recordTexts(macro_.output), "(0,3) /* C */\n(0,5) T W;\n");
  EXPECT_EQ(nmacro_.stdout_text, "return code 0, reason code 0\n");
  EXPECT_EQ(macro_.stdout_text, "return code 0, reason code 0\n");
}

// A value naming its own variable: orxnmac.so stops rescanning at its level
// limit, leaves the name and goes on; macro.so ends the replacement with 9044.
TEST_F(ListedDifference, ValueNamingItsOwnVariable) {
  run(" %DCL CB CHAR; %CB = 'X CB'; %ACTIVATE CB;\n"
      " CB;\n");
  EXPECT_EQ(nmacro_.stdout_text, "return code 0, reason code 0\n");
  EXPECT_EQ(nmacro_.messages, "");
  const std::string texts = recordTexts(nmacro_.output);
  EXPECT_EQ(texts.substr(texts.size() - 4), "CB;\n");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), 'X'), 101); // the replacement, 100 rescans
  EXPECT_EQ(macro_.stdout_text, "return code 12, reason code 0\n");
  EXPECT_NE(macro_.messages.find("ORX9044 severity=3"), std::string::npos) << macro_.messages;
}

// An iterative %DO over a FIXED counter: orxnmac.so runs the group once per
// value; macro.so's open code takes only the plain %DO group, so the loop head is
// a syntax error (8605) and the group's text is written once.
TEST_F(ListedDifference, IterativeDoLoop) {
  run(" %DCL I FIXED;\n"
      " %DO I = 1 TO 3;\n"
      " X = I;\n"
      " %END;\n");
  EXPECT_EQ(nmacro_.stdout_text, "return code 0, reason code 0\n");
  EXPECT_EQ(nmacro_.messages, "");
  EXPECT_EQ(recordTexts(nmacro_.output),
            "(0,3) X =        1;\n(0,3) X =        2;\n(0,3) X =        3;\n");
  EXPECT_EQ(macro_.stdout_text, "return code 8, reason code 0\n");
  EXPECT_NE(macro_.messages.find("ORX8605 severity=2 stmt=2"), std::string::npos)
      << macro_.messages;
  EXPECT_EQ(recordTexts(macro_.output), "(0,3) X =        0;\n");
}

INSTANTIATE_TEST_SUITE_P(Seeds, DifferentialTest, ::testing::Range(0, kShards),
                         [](const auto &info) { return "Shard" + std::to_string(info.param); });

} // namespace
