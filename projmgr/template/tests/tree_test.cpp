// Part trees built by the tokenizer and the parser, one input per transition.
#include "tpl_test_support.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

namespace {

// A template and the dump of its default section as DumpWalker writes it.
struct TreeRow {
  std::string text;
  std::string tree;
};

// A missing final line feed is added before the tree is built, so x gives Text'x\n' and $A$ is
// followed by a text of its own. A condition does not stand inside its tag: a DUMMY_EXPR part
// comes just before the If, and the Expr'' in it is the outer pair of brackets. In a$ b the macro
// start first closes the text a; when no name follows, the sign begins a second text, hence two
// Text parts.
const TreeRow kTreeRows[] = {
    {"<scope>\n</scope>", "Code'_DEFAULT_CODE_'{Scope''}"},
    {"$A$", "Code'_DEFAULT_CODE_'{GetMacro'A' Text'\\n'}"},
    {"\n", "Code'_DEFAULT_CODE_'{Text'\\n'}"},
    {"-x", "Code'_DEFAULT_CODE_'{Text'-x\\n'}"},
    {"-$A$", "Code'_DEFAULT_CODE_'{Text'-' GetMacro'A' Text'\\n'}"},
    {"--c\nx", "Code'_DEFAULT_CODE_'{Text'x\\n'}"},
    {"-\n", "Code'_DEFAULT_CODE_'{Text'-\\n'}"},
    {"\\x", "Code'_DEFAULT_CODE_'{Text'\\x\\n'}"},
    {"x", "Code'_DEFAULT_CODE_'{Text'x\\n'}"},
    {"a$A$", "Code'_DEFAULT_CODE_'{Text'a' GetMacro'A' Text'\\n'}"},
    {"a\n", "Code'_DEFAULT_CODE_'{Text'a\\n'}"},
    {"a\\b", "Code'_DEFAULT_CODE_'{Text'a\\b\\n'}"},
    {"a\\<scope>\n</scope>", "Code'_DEFAULT_CODE_'{Text'a' Scope''}"},
    {"  \\<scope>\n</scope>", "Code'_DEFAULT_CODE_'{Scope''}"},
    {"\\\\<scope>\n</scope>", "Code'_DEFAULT_CODE_'{Text'\\' Scope''}"},
    {"a\\\\b", "Code'_DEFAULT_CODE_'{Text'a\\\\b\\n'}"},
    {"<>", "Code'_DEFAULT_CODE_'"},
    {"<define>\n</define>", "Code'_DEFAULT_CODE_'{Define''}"},
    {"<define X>\n</define>", "Code'_DEFAULT_CODE_'{Define'X'}"},
    {"<if(a)>\n</if>", "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a'}} If''}"},
    {"<if (a)>\n</if>", "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a'}} If''}"},
    {"<scope\td>\n</scope>", "Code'_DEFAULT_CODE_'{Scope'd'}"},
    {"<scope >\n</scope>", "Code'_DEFAULT_CODE_'{Scope''}"},
    {"<scope>  x\n</scope>", "Code'_DEFAULT_CODE_'{Scope''{Text'  x\\n'}}"},
    {"<scope>\t\n</scope>", "Code'_DEFAULT_CODE_'{Scope''}"},
    {"a$ b", "Code'_DEFAULT_CODE_'{Text'a' Text'$ b\\n'}"},
    {"$A:toupper$", "Code'_DEFAULT_CODE_'{GetMacro'A' Text'\\n'}"},
    {"$\nb", "Code'_DEFAULT_CODE_'{Text'$\\nb\\n'}"},
    {"$A-b", "Code'_DEFAULT_CODE_'{Text'$A-b\\n'}"},
    {"<if (\\\na)>\n</if>", "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a'}} If''}"},
    {"<if ($A$)>\n</if>", "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{GetMacro'A'}} If''}"},
    {"<if ($A:toupper$)>\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{GetMacro'A'}} If''}"},
    {"<if (ab$.,-\"c)>\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'ab$.,-\"c'}} If''}"},
    {"<if ((a))>\n</if>", "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Expr''{Text'a'}}} If''}"},
    {"<if (a & b)>\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a' Expr'&' Text'b'}} If''}"},
    {"<if (a|b)>\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a' Expr'|' Text'b'}} If''}"},
    {"<if (a>b)>\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a' Expr'>' Text'b'}} If''}"},
    {"<if (a > b)>\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a' Expr'>' Text'b'}} If''}"},
    {"<if (a> \"b\")>\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a' Expr'>' Text'b'}} If''}"},
    {"<if (a==\"b\")>\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a' Expr'==' Text'b'}} If''}"},
    {"<if (a<=b)>\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a' Expr'<=' Text'b'}} If''}"},
    {"<if (a!$B$)>\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a' Expr'!' GetMacro'B'}} If''}"},
    {"<if (!(a))>\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Expr'!' Expr''{Text'a'}}} If''}"},
    {"<if (a<\\\nb)>\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a' Expr'<' Text'b'}} If''}"},
    {"<if (a<_b)>\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a' Expr'<' Text'_b'}} If''}"},
    {"<if (_a)>\n</if>", "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a'}} If''}"},
    {"<if (\"a b\")>\n</if>", "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a b'}} If''}"},
    {"<if (ab\\\ncd)>\n</if>", "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'abcd'}} If''}"},
    {"<if (a&(b))>\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a' Expr'&' Expr''{Text'b'}}} If''}"},
    {"<if (\"\")>\n</if>", "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text''}} If''}"},
    {"<repeat A,B>\nx\n</repeat>", "Code'_DEFAULT_CODE_'{Repeat'A,B'{Text'x\\n'}}"},
    {"<clear A,B>", "Code'_DEFAULT_CODE_'{Clear'A B'}"},
    {"</clear A>", "Code'_DEFAULT_CODE_'{Clear'A'}"},
    {"<outfile f_$N$.txt,append>\nx\n</outfile>",
     "Code'_DEFAULT_CODE_'{Outfile'f_$N$.txt append'<Code'_DEFAULT_OUTFILE_'{Text'f_' GetMacro'N' "
     "Text'.txt\\n'}>{Text'x\\n'}}"},
    {"<if (a)>\nx\n<else>\ny\n</if>",
     "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a'}} If''{Text'x\\n'} Else''{Text'y\\n'}}"},
    {"a\n<sco", "Code'_DEFAULT_CODE_'{Text'a\\n'}"},
    {"a\n<scope ", "Code'_DEFAULT_CODE_'{Text'a\\n'}"},
    {"a\n<if (a ==", "Code'_DEFAULT_CODE_'{Text'a\\n'}"},
    {"a\n<if (ab", "Code'_DEFAULT_CODE_'{Text'a\\n'}"},
    {"<code S>\nx\n</code>\ny", "Code'_DEFAULT_CODE_'{Text'y\\n'}"},
};

// Short, printable test labels.
[[maybe_unused]] void PrintTo(const TreeRow &row, std::ostream *os) {
  std::string label;
  // A byte that is no letter or digit becomes an underscore and two hexadecimal digits: < gives
  // _3c and a line feed gives _0a. Templates that differ only in their signs thus keep different
  // labels.
  static const char hex[] = "0123456789abcdef";
  // The unsigned type matters for the lookup below: a negative value shifted right would index
  // outside the 16 digits.
  for (unsigned char c : row.text) {
    if (std::isalnum(c)) {
      label += static_cast<char>(c);
      continue;
    }
    label += '_';
    label += hex[c >> 4];
    label += hex[c & 15];
  }
  *os << label;
}

class Tree : public ::testing::TestWithParam<TreeRow> {};

TEST_P(Tree, Dumps) {
  const TreeRow &row = GetParam();
  ::testing::internal::CaptureStderr();
  // The parser writes characters it skips to the error stream, as for <if (_a)>. The capture
  // around this call keeps them out of the test log; the captured text is not checked here.
  const std::string tree = tpltest::dumpTree(row.text);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(tree, row.tree) << "template: " << tpltest::escaped(row.text);
}

// Runs the rows under their index, so rows need no names, but a row inserted higher up renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Table, Tree, ::testing::ValuesIn(kTreeRows));

// The accepted neighbours are in the table: a blank after the keyword, as in <scope >, and a group
// after an operator, as in <if (!(a))>.
TEST(TreeErrors, RejectedShapes) {
  // A blank after the control start makes everything data: no keyword.
  EXPECT_THROW(tpltest::dumpTree("<  scope>\n</scope>"), IException);
  // A literal directly followed by a group is two operands.
  EXPECT_THROW(tpltest::dumpTree("<if (a(b))>\n</if>"), IException);
}

TEST(TreeOrder, ExpressionRootStandsBeforeItsTag) {
  // The expression is a sibling of its tag and stands right before it, inside the same Repeat, so
  // a walk in order meets the condition before the part that depends on it. A scope may carry an
  // expression too; the bracketed part is taken out of its data and leaves the blank and b.
  EXPECT_EQ(tpltest::dumpTree("<repeat A>\n<if (x)>\n</if>\n<scope (a) b>\n</scope>\n</repeat>\n"),
            "Code'_DEFAULT_CODE_'{Repeat'A'{Expr'DUMMY_EXPR'{Expr''{Text'x'}} If'' "
            "Expr'DUMMY_EXPR'{Expr''{Text'a'}} Scope' b'}}");
}

TEST(TreeOrder, SkippedCharactersAreReported) {
  ::testing::internal::CaptureStderr();
  const std::string tree = tpltest::dumpTree("<if (_a)>\n</if>");
  // Fetching the text also ends the capture, so it comes before the check of the tree. The
  // underscore is skipped at the start of the condition, while the table shows it kept after an
  // operator, as in a<_b.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "_\n");
  EXPECT_EQ(tree, "Code'_DEFAULT_CODE_'{Expr'DUMMY_EXPR'{Expr''{Text'a'}} If''}");
}

// Each text stops in the middle of a tag. What was collected for that tag must be thrown away,
// without a half-built condition left in the section.
TEST(TreeOrder, PendingExpressionAtEndLeavesNothing) {
  for (const char *text : {"<if (a", "<if ((a) ==", "<if (\"q", "<if ($A", "<scope"}) {
    // A new parser and a new code object for each text keep what an unfinished tag leaves behind
    // from reaching the next one.
    TTplParser parser(new TTplTokenStateSGML());
    TTplCode code;
    // An unquoted word may end at a line feed, as <if (a shows, but a quoted literal or a macro
    // name may not.
    if (std::string(text) == "<if (\"q" || std::string(text) == "<if ($A") {
      // The added line feed ends the open token: an error, nothing built.
      EXPECT_THROW(parser.parse(code, text), IException) << text;
      continue;
    }
    parser.parse(code, text);
    // The default section exists even when nothing was built, so locate finds it and only its list
    // of parts is empty.
    EXPECT_TRUE(code.locate("_DEFAULT_CODE_", 1)->getParts().isEmpty()) << text;
  }
}

} // namespace
