// A part's source-file facts taken from a node of the unit's source-file tree.
#include "model/views/node_source_facts.hpp"

#include "program/source_file_node.hpp"
#include "program/unit_scope.hpp"

#include <gtest/gtest.h>

namespace {

// A unit scope whose reader gives scripted lines, in record order.
class Scripted_Scope : public Unit_Scope {
public:
  explicit Scripted_Scope(std::vector<uint32_t> lines)
      : Unit_Scope(nullptr, nullptr, nullptr), lines_(std::move(lines)) {}
  // Appends to the caller's vector, keeping order and repeats, so any sorting seen in the results
  // comes from the facts object. The call count and the node are recorded for the tests.
  void scope_values(std::vector<uint32_t> &out, const Source_File_Node &node) override {
    ++calls;
    asked = &node;
    out.insert(out.end(), lines_.begin(), lines_.end());
  }
  int calls = 0;
  const Source_File_Node *asked = nullptr;

private:
  std::vector<uint32_t> lines_;
};

// Fixes the last line by hand, so the expected line count can be tested without line records.
class Counted_Node : public Source_File_Node {
public:
  Counted_Node(Unit_Scope *owner, const Source_File *file, uint32_t last)
      : Source_File_Node(owner, file, nullptr, 0, nullptr), last_(last) {}
  uint32_t last_line() const override { return last_; }

private:
  uint32_t last_;
};

TEST(Node_Source_Facts_Test, NamesAndCountComeFromTheNode) {
  Source_File file{IString("prog.pli"), IString("/src/app")};
  Scripted_Scope scope({});
  Counted_Node node(&scope, &file, 412);
  Node_Source_Facts facts(&node);
  EXPECT_EQ(facts.recorded_name(), IString("prog.pli"));
  EXPECT_EQ(facts.second_name(), IString("/src/app"));
  EXPECT_EQ(facts.expected_line_count(), 412u);
  EXPECT_EQ(facts.node(), &node);
}

TEST(Node_Source_Facts_Test, NodeWithoutNameRecordGivesEmptyNames) {
  Scripted_Scope scope({});
  // The null source file stands for the missing name record; both names must then be empty
  // strings.
  Counted_Node node(&scope, nullptr, 0);
  Node_Source_Facts facts(&node);
  EXPECT_EQ(facts.recorded_name().length(), 0u);
  EXPECT_EQ(facts.second_name().length(), 0u);
}

TEST(Node_Source_Facts_Test, CodeLinesAreAscendingAndDistinct) {
  struct Case {
    std::vector<uint32_t> reader;
    std::vector<uint32_t> expected;
  };
  // Input is in record order. In the loop case 7, 8, 9, 7, 10, 10, 2 the repeated 7 and 10 are
  // dropped and the late 2 moves to the front. The largest 32-bit value sorts last, so the
  // comparison has to be unsigned.
  const Case cases[] = {
      {{}, {}},
      {{5}, {5}},
      {{3, 4, 9}, {3, 4, 9}},
      // A loop's line comes back after the body; records repeat.
      {{7, 8, 9, 7, 10, 10, 2}, {2, 7, 8, 9, 10}},
      {{0xffffffffu, 1, 1}, {1, 0xffffffffu}},
  };
  for (const Case &c : cases) {
    Scripted_Scope scope(c.reader);
    Counted_Node node(&scope, nullptr, 20);
    Node_Source_Facts facts(&node);
    EXPECT_EQ(facts.code_lines(), c.expected);
    // One code_lines() call reads the scope once, and passes the very node the facts were made
    // from.
    EXPECT_EQ(scope.calls, 1);
    EXPECT_EQ(scope.asked, &node);
  }
}

TEST(Node_Source_Facts_Test, NodeWithoutOwnerHasNoCodeLines) {
  // The owner is what supplies the lines, so a null owner must be noticed before it is asked.
  Counted_Node node(nullptr, nullptr, 3);
  Node_Source_Facts facts(&node);
  EXPECT_TRUE(facts.code_lines().empty());
}

} // namespace
