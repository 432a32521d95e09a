// The preprocessor's calls: inserted text and tokens given back.
#include "pp/preprocessor.h"

#include <gtest/gtest.h>

namespace {

using orx::pp::PpTok;
using orx::pp::PpTokKind;

// The tests put text or tokens in front of the input begun by `startText` and check the order and
// places in which they are read. `drainTokens` reads up to the End token, which it leaves out.
std::vector<PpTok> drainTokens(orx::pp::Preprocessor &pp) {
  std::vector<PpTok> out;
  for (PpTok t = pp.getToken(); t.kind != PpTokKind::End; t = pp.getToken())
    out.push_back(t);
  return out;
}

TEST(PpInterfaceTest, InsertedTextStartsAtItsPosition) {
  orx::pp::Preprocessor pp({}, nullptr);
  pp.startText("rest\n", "t.c");
  pp.insertText("first second\nthird", 12, 5);
  auto toks = drainTokens(pp);
  ASSERT_EQ(toks.size(), 4u);
  EXPECT_EQ(toks[0].text, "first");
  EXPECT_EQ(toks[0].line, 12u);
  EXPECT_EQ(toks[0].column, 5u);
  // `first` fills columns 5 to 9 and the blank column 10, so `second` starts at 11.
  EXPECT_EQ(toks[1].column, 11u);
  EXPECT_EQ(toks[2].line, 13u);
  EXPECT_EQ(toks[2].column, 1u);
  EXPECT_EQ(toks[3].text, "rest");
  EXPECT_EQ(toks[3].line, 1u);
}

TEST(PpInterfaceTest, NewestInsertionIsReadFirst) {
  orx::pp::Preprocessor pp({}, nullptr);
  pp.startText("#define M macro\nbase\n", "t.c");
  pp.insertText("older M", 1, 1);
  pp.insertText("newer", 1, 1);
  std::string s;
  for (const PpTok &t : drainTokens(pp))
    s += t.text + " ";
  // M stays as written: both insertions are read before the `#define` in the base text.
  EXPECT_EQ(s, "newer older M base ");
}

TEST(PpInterfaceTest, UngotTokensComeBackInOrder) {
  orx::pp::Preprocessor pp({}, nullptr);
  pp.startText("A B C D\n", "t.c");
  // A braced list is evaluated from left to right, so `got` holds A, B, C in that order.
  std::vector<PpTok> got = {pp.getToken(), pp.getToken(), pp.getToken()};
  pp.ungetTokens(got);
  std::string s;
  for (const PpTok &t : drainTokens(pp))
    s += t.text;
  EXPECT_EQ(s, "ABCD");
}

} // namespace
