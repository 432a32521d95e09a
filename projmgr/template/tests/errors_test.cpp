// Error texts and locations of parses and expansions.
#include "tpl_file_open.hpp"
#include "tpl_test_support.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

namespace {

struct ErrorRow {
  const char *name;
  std::string text;
  std::string message;
  unsigned long line; // 0: raised at expansion, without a location
};

const ErrorRow kErrorRows[] = {
    {"LF in tag data", "<scope data\nx>\n", "Unexpected end of line", 2},
    {"LF in macro reference", "a\n$A\n", "Unexpected end of line", 3},
    {"LF in transformation", "$A:toupper\n", "Unexpected end of line", 2},
    {"LF in quoted literal", "<if (\"ab\n\")>\n", "Unexpected end of line", 2},
    {"LF after operator", "<if (a !\n b)>\n", "Unexpected end of line", 2},
    {"LF in expression transformation", "<if ($A:toupper\n)>\n", "Unexpected end of line", 2},
    {"LF in expression macro", "<if ($A\n)>\n", "Unexpected end of line", 2},
    {"quote after operator", "<if (a>\"b\")>\n", "Unexpected character: \"", 1},
    {"parenthesis after operator", "<if (a<)>\n", "Unexpected character: )", 1},
    {"backslash then blank", "<if (a \\ b)>\n", "Unexpected character: \\", 1},
    {"backslash in literal then blank", "<if (ab\\ )>\n", "Unexpected character: \\", 1},
    {"if data after expression", "<if (a) b>\n", "Incomplete expression", 1},
    {"two groups in if", "<if (a) (b)>\n", "Incomplete expression", 1},
    {"if data without expression", "<if x>\n", "Incomplete expression", 1},
    {"two operands", "<if (a b)>\n", "Incomplete expression", 1},
    {"operator chain", "<if (a == b == c)>\n", "Incomplete expression", 1},
    {"empty group", "<if ()>\n", "Missing operand", 1},
    {"operator without right operand", "<if (a ==)>\n", "Missing operand", 1},
    {"invalid expression macro name", "<if ($A.b$)>\n", "Invalid macro name", 1},
    {"unknown transformation", "x\n$X:bogus$\n", "Unknown Transformation", 2},
    {"blank before question mark", "$X: ?a$\n", "Unknown Transformation", 1},
    {"unterminated repeat", "<repeat A>\nx\n", "Section ending expected: </repeat>", 3},
    {"unterminated inner section", "<repeat A>\n<if (x)>\n", "Section ending expected: </if>", 3},
    {"closing if without section", "a\nb\n</if>\n", "Unexpected section ending: </if>", 3},
    {"else without section", "<else>\n", "Unexpected section ending: </else>", 1},
    {"else inside repeat", "<repeat A>\n<else>\n</repeat>\n",
     "Section end: <if> differs from section start: <repeat>", 2},
    {"repeat closed by define", "<repeat A>\n</define>\n",
     "Section end: <define> differs from section start: <repeat>", 2},
    {"code closed by scope", "<code S>\n</scope>\n",
     "Section end: <scope> differs from section start: <code>", 2},
    // Raised at expansion.
    {"unknown unary operator", "<if (== $A$)>\nx\n</if>\n", "Unknown operator: ==", 0},
    {"not as binary operator", "<if ($A$ ! $B$)>\nx\n</if>\n", "Unknown operator: !", 0},
    {"single equals", "<if ($A$ = $B$)>\nx\n</if>\n", "Unknown operator: =", 0},
    {"repeat list with blank", "<repeat A, B>\n$A$\n</repeat>\n", "Unknown Transformation", 0},
    {"define transformation", "<define X bogus>\nx\n</define>\n", "Unknown Transformation", 0},
};

// Short, printable test labels.
[[maybe_unused]] void PrintTo(const ErrorRow &row, std::ostream *os) {
  std::string label;
  // The cast is needed because isalnum is undefined for negative values, which a plain char can
  // have.
  for (char c : std::string(row.name))
    label += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  *os << label.substr(0, 40);
}

class Errors : public ::testing::TestWithParam<ErrorRow> {};

TEST_P(Errors, ReportsTextAndLocation) {
  const ErrorRow &row = GetParam();
  TTemplate tpl;
  // Gives the rows that refer to A a value to expand.
  tpl.addMacro("A", "a");
  try {
    tpl.parse(IString(row.text));
  } catch (IException &error) {
    // Stops rows that should have parsed. The error text is in the message, as it would be lost
    // otherwise.
    ASSERT_NE(row.line, 0u) << row.name << ": raised by the parse: " << error.text();
    EXPECT_STREQ(error.text(), row.message.c_str()) << row.name;
    // Parse errors arrive as plain IException copies.
    EXPECT_STREQ(error.name(), "IException") << row.name;
    // Has to be an ASSERT, since the lines below read location 0 and need it to exist.
    ASSERT_EQ(error.locationCount(), 1u) << row.name;
    EXPECT_STREQ(error.locationAtIndex(0)->fileName(), "") << row.name;
    EXPECT_STREQ(error.locationAtIndex(0)->functionName(), "") << row.name;
    EXPECT_EQ(error.locationAtIndex(0)->lineNumber(), row.line) << row.name;
    return;
  }
  ASSERT_EQ(row.line, 0u) << row.name << ": the parse raised nothing";
  try {
    tpl.emit();
  } catch (IException &error) {
    EXPECT_STREQ(error.text(), row.message.c_str()) << row.name;
    // Unlike a parse error, an expansion error arrives with its own class, and without a location.
    EXPECT_STRNE(error.name(), "IException") << row.name;
    EXPECT_EQ(error.locationCount(), 0u) << row.name;
    return;
  }
  FAIL() << row.name << ": no exception";
}

INSTANTIATE_TEST_SUITE_P(Table, Errors, ::testing::ValuesIn(kErrorRows),
                         [](const ::testing::TestParamInfo<ErrorRow> &info) {
                           std::string name;
                           // Test names may hold only letters, digits and underscores, so every
                           // other character is replaced. Row names must still differ afterwards:
                           // "a b" and "a-b" would both become "a_b".
                           for (const char *c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(ErrorClasses, ParseErrorIsNotTheDerivedClass) {
  TTemplate tpl;
  bool plain = false;
  try {
    tpl.parse("$X:bogus$");
  } catch (const TTplTransform::TUnknownTransformationException &) {
    FAIL() << "parse errors are thrown on as IException";
  } catch (const IException &) {
    plain = true;
  }
  EXPECT_TRUE(plain);
}

TEST(ErrorClasses, UnknownOperatorClass) {
  TTemplate tpl;
  // The parser accepts "=" as an operator. It is found to be unknown only when the condition is
  // evaluated.
  tpl.parse("<if (a = b)>\nx\n</if>\n");
  EXPECT_THROW(tpl.emit(), TTplParser::TUnknownOperatorException);
}

TEST(ErrorClasses, TransformationOfRepeatAndDefineClass) {
  TTemplate repeat;
  // The blank ends the name list, so "A," is the list and "B" is read as a transformation. That
  // happens in emit, so the parse succeeds.
  repeat.parse("<repeat A, B>\nx\n</repeat>\n");
  EXPECT_THROW(repeat.emit(), TTplTransform::TUnknownTransformationException);
  TTemplate define;
  define.parse("<define X bogus>\nx\n</define>\n");
  EXPECT_THROW(define.emit(), TTplTransform::TUnknownTransformationException);
}

TEST(ErrorClasses, MissingSectionThrowsCharacterString) {
  const std::string expected = "TTplCode::locatePartCode: code part not found";
  // Without a parse there is no default section, so even the plain emit fails. The second template
  // has one, and fails only for the unknown name.
  TTemplate empty;
  try {
    empty.emit();
    FAIL() << "no exception";
  } catch (const char *text) {
    EXPECT_EQ(text, expected);
  }
  TTemplate tpl;
  tpl.parse("x");
  try {
    tpl.emit("nope");
    FAIL() << "no exception";
  } catch (const char *text) {
    EXPECT_EQ(text, expected);
  }
}

TEST(ErrorClasses, FailedParseKeepsWhatWasParsed) {
  TTemplate tpl;
  // The error is raised at the stray </if>. Text before it and the finished section S stay usable,
  // while "lost" is never read.
  EXPECT_THROW(tpl.parse("kept\n<code S>\nin S\n</code>\n</if>\nlost\n"), IException);
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "kept\n");
  tpl.emit("S");
  EXPECT_EQ(tpl.getOutput().str(), "in S\n");
  // The next parse starts afresh.
  tpl.parse("<scope>\nnext\n</scope>\n");
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "next\n");
}

TEST(ErrorClasses, QuotedLiteralDoesNotLeakIntoNextParse) {
  TTemplate tpl;
  // Leaves the parser in the middle of a quoted literal. Were "open" carried over to the next
  // parse, the comparison of ab with ab could come out wrong.
  EXPECT_THROW(tpl.parse("<if (\"open\n"), IException);
  tpl.parse("<if (ab == ab)>\nyes\n</if>\n");
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "yes\n");
}

TEST(ErrorClasses, SkippedCharactersGoToStandardError) {
  TTemplate tpl;
  ::testing::internal::CaptureStderr();
  // The three characters that cannot start an operand are skipped and written out, one per line.
  // Only "a" is left, and a text that is not empty counts as true.
  tpl.parse("<if (_ a . ,)>\nyes\n</if>\n");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "_\n.\n,\n");
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "yes\n");
}

} // namespace
