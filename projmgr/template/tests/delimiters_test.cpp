// The process-wide delimiters.
#include "tpl_test_support.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

// Checks the seven delimiter characters, which are static members of the parser and so hold for
// every template in the process. The characters are gathered in a fixed order, control, macro,
// expression, and compared as one string. The fixture puts the defaults back after each test, as a
// changed character would otherwise reach the tests that follow.
std::array<char, 7> current() {
  return {TTplParser::fgControlStart, TTplParser::fgControlEnd, TTplParser::fgMacroStart,
          TTplParser::fgMacroMiddle,  TTplParser::fgMacroEnd,   TTplParser::fgExprStart,
          TTplParser::fgExprEnd};
}

class Delimiters : public ::testing::Test {
protected:
  void TearDown() override {
    TTemplate::setControlDelimiters('<', '>');
    TTemplate::setMacroDelimiters('$', ':', '$');
    TTemplate::setExprDelimiters('(', ')');
  }
};

TEST_F(Delimiters, DefaultsAreTheSevenCharacters) {
  EXPECT_EQ(std::string(current().data(), 7), "<>$:$()");
}

TEST_F(Delimiters, ChangeEveryLaterTemplate) {
  TTemplate first;
  first.parse("<if (! $A$)>\n$A$\n</if>\n");
  TTemplate::setMacroDelimiters('%', '|', '%');
  TTemplate::setControlDelimiters('[', ']');
  TTemplate::setExprDelimiters('{', '}');
  EXPECT_EQ(std::string(current().data(), 7), "[]%|%{}");
  // A is "x", so the transformed operand is X and the condition holds. U has no value and is
  // written back as a reference. The old delimiters in the last line are now plain text.
  const std::string text = "[if {%A|toupper% == X}]\nyes %A% %U%\n[/if]\n<b>$c$ (x)\n";
  for (int i = 0; i < 2; ++i) {
    TTemplate tpl; // a second template sees the same delimiters
    tpl.addMacro("A", "x");
    tpl.parse(IString(text));
    tpl.emit();
    EXPECT_EQ(tpl.getOutput().str(), "yes x %U%\n<b>$c$ (x)\n");
  }
  // A template parsed before the change re-writes references with the new ones.
  first.emit();
  EXPECT_EQ(first.getOutput().str(), "%A%\n");
}

TEST_F(Delimiters, ParserSettersAlike) {
  TTplParser::setControlDelimeters('{', '}');
  TTplParser::setMacroDelimeters('@', '#', '!');
  TTplParser::setExprDelimiters('[', ']');
  EXPECT_EQ(std::string(current().data(), 7), "{}@#![]");
  // The end character of a macro differs from its start here, so the parser must look for each one
  // separately. B has no value and comes back as "@B!".
  EXPECT_EQ(tpltest::expand("{if [@A#toupper! == X]}\n@A!\n{/if}\n@B!", {{"A", "x"}}), "x\n@B!\n");
}

} // namespace
