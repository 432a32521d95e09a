// An EXEC QUIL statement's text split into (keyword, value) pairs, and its syntax errors.
#include "quil_fixture.hpp"

#include <gtest/gtest.h>

namespace quil::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>; // "-" for an absent text

// Empties the queue as it reads. Both pointers start as null for each pair, and "-" keeps an
// absent text apart from an empty one. The texts are copied, so the result outlives the run.
Pairs pulled(quil::Run &run) {
  Pairs out;
  while (rawCount(run) > 0) {
    const char *keyword = nullptr;
    const char *value = nullptr;
    rawPull(run, keyword, value);
    out.emplace_back(keyword ? keyword : "-", value ? value : "-");
  }
  return out;
}

struct Scan {
  Pairs pairs;
  std::vector<Queued> messages;
};

// A new fixture for each text, so no pair or message carries over from the case before. Braces
// evaluate from left to right: the pairs are pulled before the messages are read.
Scan scan(const std::string &text) {
  QuilFixture f;
  execScanStatement(f.run(), text.data(), static_cast<int16_t>(text.size()));
  return {pulled(f.run()), f.queued()};
}

TEST(ExecScan, PairsOfAStatement) {
  // The longest keyword and value accepted; ErrorsOfAStatement has 32 and 1025 characters refused.
  const std::string k31(31, 'K');
  const std::string v1024(1024, 'v');
  // Blanks between two quoted strings shrink to one, but those between plain words stay. A comment
  // separates like a blank, and a second value in a row gets a pair without a keyword.
  const std::vector<std::pair<std::string, Pairs>> cases = {
      {" RETURN;", {{"EXEC", "-"}, {"QUIL", "-"}, {"RETURN", "-"}}},
      {" SEND MAP ('M1') ERASE;",
       {{"EXEC", "-"}, {"QUIL", "-"}, {"SEND", "-"}, {"MAP", "'M1'"}, {"ERASE", "-"}}},
      {" MAP('A'   'B');", {{"EXEC", "-"}, {"QUIL", "-"}, {"MAP", "'A' 'B'"}}},
      {" FROM(X   Y);", {{"EXEC", "-"}, {"QUIL", "-"}, {"FROM", "X   Y"}}},
      {" MAP( 'M1' );", {{"EXEC", "-"}, {"QUIL", "-"}, {"MAP", " 'M1' "}}},
      {" PROGRAM(('P'));", {{"EXEC", "-"}, {"QUIL", "-"}, {"PROGRAM", "('P')"}}},
      {" A(1)(2);", {{"EXEC", "-"}, {"QUIL", "-"}, {"A", "1"}, {"-", "2"}}},
      {" A/* c */B;", {{"EXEC", "-"}, {"QUIL", "-"}, {"A", "-"}, {"B", "-"}}},
      {" T('it''s');", {{"EXEC", "-"}, {"QUIL", "-"}, {"T", "'it''s'"}}},
      {" V(a/*x*/b);", {{"EXEC", "-"}, {"QUIL", "-"}, {"V", "a b"}}},
      {" " + k31 + ";", {{"EXEC", "-"}, {"QUIL", "-"}, {k31, "-"}}},
      {" V(" + v1024 + ");", {{"EXEC", "-"}, {"QUIL", "-"}, {"V", v1024}}},
      // The two opening words have a value when one follows QUIL.
      {" (X);", {{"EXEC", "-"}, {"QUIL", "X"}}},
  };
  for (const auto &[text, pairs] : cases) {
    const Scan s = scan(text);
    EXPECT_EQ(s.pairs, pairs) << text;
    EXPECT_TRUE(s.messages.empty()) << text;
  }
}

TEST(ExecScan, ErrorsOfAStatement) {
  std::string many = " ";
  // With EXEC and QUIL in front, 127 words make 129 pairs, one more than the queue holds.
  for (int i = 0; i < 127; ++i)
    many += "K ";
  many += ";";
  const std::vector<std::pair<std::string, Queued>> cases = {
      {" " + std::string(32, 'K') + ";", {6997, 2, {}}},
      {" V(" + std::string(1025, 'v') + ");", {6997, 2, {}}},
      {" A / B;", {6997, 2, {}}},
      {" A(1;", {6997, 2, {}}},
      {" A%;", {6997, 2, {}}},
      {" RETURN", {6991, 3, {}}},
      {" A('x);", {6991, 3, {}}},
      {"", {6991, 3, {}}},
      {many, {6992, 4, {}}},
  };
  for (const auto &[text, message] : cases) {
    const Scan s = scan(text);
    // Exactly one message: the scan must not go on to report errors that follow from the first.
    ASSERT_EQ(s.messages.size(), 1u) << text;
    EXPECT_EQ(s.messages[0], message) << text.substr(0, 40);
  }
}

TEST(ExecScan, RawQueue) {
  QuilFixture f("SUBSYS(TEST)");
  // Set to something other than null, to show that a pull from the empty queue clears both.
  const char *keyword = "x";
  const char *value = "y";
  rawPull(f.run(), keyword, value);
  EXPECT_EQ(keyword, nullptr);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(rawCount(f.run()), 0);
  // 128 pairs fit; loading them leaves the queue as it was.
  for (int i = 0; i < 128; ++i)
    rawPush(f.run(), "K", i % 2 ? "V" : nullptr);
  ASSERT_TRUE(f.startBackend());
  // Moving the tail to the head empties the queue, so that the count of 128 below is exact.
  f.run().raw_tail = f.run().raw_head;
  for (int i = 0; i < 128; ++i)
    rawPush(f.run(), "K", i % 2 ? "V" : nullptr);
  epsLoadPairs(f.run());
  EXPECT_EQ(f.run().eps->pair_count, 128);
  EXPECT_EQ(rawCount(f.run()), 128);
  // Even pairs were pushed without a value: length -1 and a null pointer mark it as absent.
  EXPECT_EQ(f.run().pairs[0].value_length, -1);
  EXPECT_EQ(f.run().pairs[0].value, nullptr);
  EXPECT_EQ(f.run().pairs[1].value_length, 1);
  EXPECT_EQ(f.run().pairs[1].keyword_length, 1);
}

} // namespace
} // namespace quil::test
