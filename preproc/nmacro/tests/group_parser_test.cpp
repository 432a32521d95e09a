// The group parser: trees, repairs and limits.
#include "nmac_fixture.hpp"
#include "nmac_parser.h"
#include "tree_dump.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace nmac::test {
namespace {

// Feeds macro source to the group parser and compares a one-line dump of the resulting tree, and
// the numbers of the messages queued, with what is expected. tree() drives a case: it sets the
// source, starts the run, reads the unit, parses the groups and dumps the root; TearDown then
// finishes the run if one was started. A fixed table covers the repairs, two tests the nesting of
// one kind, one the mixed nesting, and a seeded generator builds source and expected dump side by
// side. In a dump, TXT3-4 is one text run over records 3 to 4.
class GroupParserTest : public RunFixture {
protected:
  void TearDown() override {
    if (started_)
      finish();
  }
  std::string tree(std::vector<std::string> source) {
    compiler.setSource(std::move(source));
    start();
    // Set before anything is read or parsed, so that TearDown finishes the run however the steps
    // below turn out.
    started_ = true;
    READ_UNIT();
    PARSE_GROUPS();
    return dumpTree(run().unit->root);
  }
  bool started_ = false;
};

// A fixture run by hand, one per case of a table.
struct GroupProbe : GroupParserTest {
  // googletest leaves TestBody pure virtual, so the probe needs one before it can be created by
  // hand. The using declarations then make the protected members callable from a plain TEST.
  void TestBody() override {}
  using GroupParserTest::SetUp;
  using GroupParserTest::TearDown;
  using GroupParserTest::tree;
  using RunFixture::queued;
};

struct TreeCase {
  const char *name;
  std::vector<std::string> source;
  // A closing %END is a STMT of its group, so " %DO; %END;" dumps as DO(SIMPLE{STMT}). Where the
  // source has no END, the parser supplies one and it shows in the same way.
  std::string tree;
  std::vector<int32_t> messages;
};

TEST(GroupParserTable, Trees) {
  // In the case of an END naming an outer label, the one %END A closes both groups: the inner DO
  // gets a supplied STMT and message 3256 reports it.
  const std::vector<TreeCase> cases = {
      {"empty unit", {}, "", {}},
      {"text directive text", {" A;", " %PAGE;", " B;", " C;"}, "TXT1-1 DIR TXT3-4", {}},
      {"do at once end", {" %DO; %END;"}, "DO(SIMPLE{STMT})", {}},
      {"do loop", {" %DO I = 1 TO 3; X; %END;"}, "DO(LOOP{TXT1-1 STMT})", {}},
      {"if then else", {" %IF A = 1 %THEN %X = 1; %ELSE %X = 2;"}, "IF(THEN{STMT} ELSE{STMT})", {}},
      {"if without then", {" %IF A = 1 %X = 1;"}, "IF(THEN{STMT})", {}},
      {"declare after then", {" %IF A %THEN %DCL B;"}, "IF(THEN{STMT}) STMT", {3613}},
      {"end naming an outer label",
       {" %A: DO; %B: DO; %END A;"},
       "DO(SIMPLE{DO(SIMPLE{STMT}) STMT})",
       {3256}},
      {"end naming nothing open", {" %A: DO; %END Z;"}, "DO(SIMPLE{STMT})", {3536}},
      {"end without group", {" %END;"}, "", {3538}},
      {"then without if", {" %THEN %X = 1;"}, "STMT", {3533}},
      {"select",
       {" %SELECT (X); %WHEN (1) %Y = 1; %OTHERWISE %Y = 2; %END;"},
       "SEL(SELSTMT WHEN{STMT} OTHER{STMT} STMT)",
       {}},
      {"when outside select", {" %WHEN (1) %Y = 1; %END;"}, "SEL(SELSTMT WHEN{STMT} STMT)", {3609}},
      {"end of input in select",
       {" %SELECT; %WHEN (1) %DO;"},
       "SEL(SELSTMT WHEN{DO(SIMPLE{STMT})} STMT)",
       {3603}},
      {"procedure body",
       {" %P: PROC; DO; X = 1; END; SKIP; %END;", " Q;"},
       "PROC(PSTMT{DO(SIMPLE{STMT STMT}) STMT}) TXT2-2",
       {3626}},
      {"procedure in a procedure", {" %P: PROC; %Q: PROC; %END;"}, "PROC(PSTMT{STMT})", {3762}},
      {"procedure without percent in a body do",
       {" %P: PROC; DO; Q: PROC; END; %END;"},
       "PROC(PSTMT{DO(SIMPLE{STMT}) STMT})",
       {3761}},
      {"percent end closes a body do",
       {" %P: PROC; DO; %END;"},
       "PROC(PSTMT{DO(SIMPLE{STMT}) STMT})",
       {3256}},
      {"labelled then", {" %IF A %L: THEN %X = 1;"}, "IF(THEN{STMT})", {3583}},
      {"end of input in a do", {" %DO; %X = 1;"}, "DO(SIMPLE{STMT STMT})", {3603}},
  };
  for (const auto &c : cases) {
    GroupProbe t;
    // googletest calls SetUp and TearDown for registered tests alone, so both are called here. A
    // new probe per case keeps messages of one case out of the next.
    t.SetUp();
    EXPECT_EQ(t.tree(c.source), c.tree) << c.name;
    auto got = t.queued();
    auto want = c.messages;
    // Both lists are sorted, so a case fixes which messages come and how often, but not their
    // order.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.name;
    t.TearDown();
  }
}

// Builds N records that open a group, then N that close one: for 2, " %DO;" twice and " %END;"
// twice.
std::vector<std::string> nestedDo(int n) {
  std::vector<std::string> source(static_cast<size_t>(n), " %DO;");
  source.insert(source.end(), static_cast<size_t>(n), " %END;");
  return source;
}

TEST_F(GroupParserTest, FiftyNestedDoGroupsAreAccepted) {
  const std::string got = tree(nestedDo(50));
  EXPECT_TRUE(queued().empty());
  size_t depth = 0;
  // This counts the groups in the dump, which equals the nesting depth here because the source is
  // a single nest. The search resumes one past the last hit, or it would find the same group for
  // ever.
  for (size_t at = got.find("DO("); at != std::string::npos; at = got.find("DO(", at + 1))
    ++depth;
  EXPECT_EQ(depth, 50u);
}

// The list must hold 3853 alone: once the parse has ended, the records left over, the END
// statements among them, add no messages of their own.
TEST_F(GroupParserTest, TheFiftyFirstDoEndsTheParse) {
  tree(nestedDo(51));
  EXPECT_EQ(queued(), std::vector<int32_t>{3853});
}

// The level arrays bound the sum of open constructs: the one that would pass
// them gives its kind's message and ends the parse.
TEST_F(GroupParserTest, CombinedNestingBeyondTheLevelsEndsTheParse) {
  // 30 DO groups and 21 IF statements make 51 open constructs, though neither kind alone comes
  // near 50. The 51st is an IF, hence 3854 and not the 3853 of a DO.
  std::vector<std::string> source(30, " %DO;");
  for (int i = 0; i < 21; ++i)
    source.push_back(" %IF A %THEN");
  source.push_back(" %X = 1;");
  tree(source);
  EXPECT_EQ(queued(), std::vector<int32_t>{3854});
}

// Model oracle: random well-formed nestings parse without message into the
// tree the generator expects.
TEST(GroupParserModel, RandomNestings) {
  // The generator's output for a seed is fixed by the C++ standard, so a failing round number
  // leads back to the same source.
  std::mt19937 random(4471);
  for (int round = 0; round < 5000; ++round) {
    std::vector<std::string> source;
    // Counts the records pushed so far and must be raised with each push, because the expected TXT
    // ranges and the procedure labels are made from it.
    int line = 0;
    // Answers the expected dump of one member list at DEPTH.
    std::function<std::string(int, bool)> members = [&](int depth, bool body) {
      std::string out;
      // A list inside a group may be empty (0 to 2 members), since its END still stands there. The
      // top list has 1 to 3, so the unit never is.
      const int count = static_cast<int>(random() % 3) + (body ? 0 : 1);
      for (int i = 0; i < count; ++i) {
        if (!out.empty())
          out += ' ';
        // From depth 40 on the choice is fixed to text, which opens nothing, so the recursion ends
        // there.
        const int choice = depth >= 40 ? 0 : static_cast<int>(random() % 5);
        switch (choice) {
        case 0:
          ++line;
          source.push_back(" X;");
          out += "TXT" + std::to_string(line) + "-" + std::to_string(line);
          // Consecutive text runs join: keep one run per member by a statement after it.
          ++line;
          // With 4 records written before, this choice writes records 5 and 6 and expects "TXT5-5
          // STMT".
          source.push_back(" %Y = 1;");
          out += " STMT";
          break;
        case 1: {
          ++line;
          source.push_back(" %DO;");
          // The inner members push their own records, so this call must come after the DO is
          // pushed and before the END.
          std::string inner = members(depth + 1, true);
          ++line;
          source.push_back(" %END;");
          // The blank stands only between members: an empty group gives DO(SIMPLE{STMT}), without
          // a blank before STMT.
          out += "DO(SIMPLE{" + inner + (inner.empty() ? "" : " ") + "STMT})";
          break;
        }
        case 2: {
          ++line;
          source.push_back(" %IF A %THEN");
          ++line;
          source.push_back(" %DO;");
          std::string then_part = members(depth + 1, true);
          ++line;
          source.push_back(" %END;");
          // The THEN unit is a DO group already closed by its END, so an ELSE here can belong to
          // no other IF than this one.
          const bool with_else = random() % 2;
          out += "IF(THEN{DO(SIMPLE{" + then_part + (then_part.empty() ? "" : " ") + "STMT})}";
          if (with_else) {
            ++line;
            source.push_back(" %ELSE %Z = 2;");
            out += " ELSE{STMT}";
          }
          out += ")";
          break;
        }
        case 3: {
          ++line;
          source.push_back(" %SELECT;");
          out += "SEL(SELSTMT";
          // Zero is a valid draw: a SELECT with neither WHEN nor OTHERWISE is expected to parse
          // without a message.
          const int whens = static_cast<int>(random() % 3);
          for (int w = 0; w < whens; ++w) {
            ++line;
            source.push_back(" %WHEN (1) %DO;");
            std::string inner = members(depth + 1, true);
            ++line;
            source.push_back(" %END;");
            out += " WHEN{DO(SIMPLE{" + inner + (inner.empty() ? "" : " ") + "STMT})}";
          }
          if (random() % 2) {
            ++line;
            source.push_back(" %OTHERWISE %Q = 3;");
            out += " OTHER{STMT}";
          }
          ++line;
          source.push_back(" %END;");
          out += " STMT)";
          break;
        }
        default: {
          // A procedure is generated at the top level only; deeper down the same draw gives a
          // plain statement.
          if (depth > 0) {
            ++line;
            source.push_back(" %W = 4;");
            out += "STMT";
            break;
          }
          ++line;
          // The record number makes the label unique: a procedure in record 7 is named P7.
          source.push_back(" %P" + std::to_string(line) + ": PROC;");
          ++line;
          // Inside the procedure the statement needs no percent sign and is expected as a STMT,
          // not as text.
          source.push_back(" R = 5;");
          ++line;
          source.push_back(" %END;");
          out += "PROC(PSTMT{STMT STMT})";
          break;
        }
        }
      }
      return out;
    };
    const std::string expected = members(0, false);
    GroupProbe t;
    t.SetUp();
    const std::string got = t.tree(source);
    ASSERT_EQ(got, expected) << "round " << round;
    ASSERT_TRUE(t.queued().empty()) << "round " << round;
    t.TearDown();
  }
}

} // namespace
} // namespace nmac::test
