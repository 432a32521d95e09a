// The template language end to end: parse, add macros, emit, read output.
#include "tpl_test_support.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

using tpltest::expand;
using tpltest::Macros;

namespace {

// One template with its macros and the output it must give. An empty section stands for the
// default one. The name becomes the test name, so it must stay unique once its blanks and signs
// have turned into underscores.
struct Row {
  const char *name;
  std::string text;
  Macros macros;
  std::string section;
  std::string expected;
};

// Each row runs in a template of its own, so no macro or section reaches the next row. Texts
// compare by bytes: 10 < 9 holds because 1 sorts before 9. With A as 1, 2, 3 and B as p, q the
// repeat makes two passes, and afterwards both lists are whole again, hence 123|pq. Two defines of
// X store a and b, each with its line feed, and the line that holds $X$ adds a third, so the
// output ends with an empty line.
const Row kRows[] = {
    // Text, comments and tags.
    {"plain gets final LF", "hello", {}, "", "hello\n"},
    {"plain keeps its LF", "a\nb\n", {}, "", "a\nb\n"},
    {"empty text", "", {}, "", ""},
    {"comment at column 1", "x\n--dropped\ny", {}, "", "x\ny\n"},
    {"comment elsewhere is text", "a -- b\n  --c\n", {}, "", "a -- b\n  --c\n"},
    {"lone hyphen", "-\n", {}, "", "-\n"},
    {"hyphen then text", "-x\n", {}, "", "-x\n"},
    {"hyphen then macro", "-$A$", {{"A", "v"}}, "", "-v\n"},
    {"indented tag is text", "  <scope>\nx\n", {}, "", "  <scope>\nx\n"},
    {"escaped indented tag", "a\n  \\<if (x)>\nb\n  \\</if>\n", {}, "", "a\nb\n"},
    {"escaped tag flushes text", "ab\\<scope>\n</scope>\n", {}, "", "ab"},
    {"two backslashes keep one", "\\\\<scope>x\n</scope>", {}, "", "\\x\n"},
    {"backslash before other", "a\\b\\$A$", {{"A", "v"}}, "", "a\\b\\v\n"},
    {"tag line leaves no line", "<scope>\nx\n</scope>\n", {}, "", "x\n"},
    {"tag then blanks", "<scope>   \nx\n</scope>  \n", {}, "", "x\n"},
    {"tag then text keeps blanks", "<scope>  x\n</scope>", {}, "", "  x\n"},
    {"unknown tags ignored", "<line 5>\n</bogus>\n<IF (x)>\nx\n", {}, "", "x\n"},
    {"scope data has no effect", "<scope a b c>\nin\n</scope>\n", {}, "", "in\n"},
    {"tag split over lines", "<scope\n\n>\nx\n</scope>\n", {}, "", "x\n"},
    {"text ends inside keyword", "a\n<sco", {}, "", "a\n"},
    {"text ends inside expression", "a\n<if (x ==", {}, "", "a\n"},
    // Macros.
    {"undefined keeps reference", "$U:toupper$", {}, "", "$U$\n"},
    {"empty name", "$$", {}, "", "$$\n"},
    {"values concatenate", "$A$", {{"A", "x"}, {"A", "y"}}, "", "xy\n"},
    {"macro start then blank", "a$ b", {}, "", "a$ b\n"},
    {"macro start then other", "$a-b$c$", {{"a", "X"}}, "", "$a-b$c$\n"},
    {"lone macro start at line end", "x$\n<scope>\n", {}, "", "x$\n<scope>\n"},
    {"transformation per value", "$A:?found$", {{"A", "x"}, {"A", "y"}}, "", "found\n"},
    {"toupper reference", "$A:toupper$", {{"A", "ab"}}, "", "AB\n"},
    {"empty transformation", "$A:$", {{"A", "ab"}}, "", "ab\n"},
    {"clear", "<clear A,B>\n$A$$B$$C$", {{"A", "1"}, {"B", "2"}, {"C", "3"}}, "", "$A$$B$3\n"},
    // Repeat and define.
    {"repeat runs to shortest list",
     "<repeat A,B>\n[$A$$B$]\n</repeat>\n$A$|$B$",
     {{"A", "1"}, {"A", "2"}, {"A", "3"}, {"B", "p"}, {"B", "q"}},
     "",
     "[1p]\n[2q]\n123|pq\n"},
    {"repeat with undefined name",
     "<repeat A,B>\n[$A$$B$]\n</repeat>\n$A$|$B$",
     {{"A", "1"}, {"A", "2"}, {"A", "3"}},
     "",
     "123|$B$\n"},
    {"repeat without names", "<repeat>\nx\n</repeat>\ndone", {}, "", "done\n"},
    {"repeat transformation",
     "<repeat A separate ,>\n$A$\n</repeat>\n",
     {{"A", "1"}, {"A", "2"}, {"A", "3"}},
     "",
     "1,\n2,\n3\n"},
    {"two defines give two values",
     "<define X>\na\n</define>\n<define X>\nb\n</define>\n$X$",
     {},
     "",
     "a\nb\n\n"},
    {"define with transformation", "<define X toupper>\nab\n</define>\n$X$", {}, "", "AB\n\n"},
    {"define inside repeat",
     "<repeat A>\n<define B>\n$A$\n</define>\n</repeat>\n$B$|$A$",
     {{"A", "1"}, {"A", "2"}, {"A", "3"}},
     "",
     "1\n2\n3\n|123\n"},
    // Conditions.
    {"not of undefined", "<if (! $A$)>\nyes\n<else>\nno\n</if>\n", {}, "", "yes\n"},
    {"not of defined", "<if (! $A$)>\nyes\n<else>\nno\n</if>\n", {{"A", "x"}}, "", "no\n"},
    {"and both",
     "<if ($A$ & $B$)>\nyes\n<else>\nno\n</if>\n",
     {{"A", "1"}, {"B", "2"}},
     "",
     "yes\n"},
    {"and one", "<if ($A$ & $B$)>\nyes\n<else>\nno\n</if>\n", {{"A", "1"}}, "", "no\n"},
    {"or one", "<if ($A$ | $B$)>\nyes\n<else>\nno\n</if>\n", {{"B", "1"}}, "", "yes\n"},
    {"or none", "<if ($A$ | $B$)>\nyes\n<else>\nno\n</if>\n", {}, "", "no\n"},
    {"literal is true", "<if (x)>\nyes\n<else>\nno\n</if>\n", {}, "", "yes\n"},
    {"undefined compared", "<if ($X$ == abc)>\nyes\n<else>\nno\n</if>\n", {}, "", "no\n"},
    {"defined compared",
     "<if ($X$ == abc)>\nyes\n<else>\nno\n</if>\n",
     {{"X", "abc"}},
     "",
     "yes\n"},
    {"values joined before compare",
     "<if ($A$ == xy)>\nyes\n</if>\n",
     {{"A", "x"}, {"A", "y"}},
     "",
     "yes\n"},
    {"texts compare as bytes", "<if (10 < 9)>\nyes\n<else>\nno\n</if>\n", {}, "", "yes\n"},
    {"texts compare as bytes reversed", "<if (9 < 10)>\nyes\n<else>\nno\n</if>\n", {}, "", "no\n"},
    {"prefix is lesser", "<if (ab < abc)>\nyes\n</if>\n", {}, "", "yes\n"},
    {"not equal", "<if (a != b)>\nyes\n</if>\n", {}, "", "yes\n"},
    {"greater or equal", "<if (b >= b)>\nyes\n</if>\n", {}, "", "yes\n"},
    {"less or equal", "<if (c <= b)>\nyes\n<else>\nno\n</if>\n", {}, "", "no\n"},
    {"greater without blanks", "<if (b>a)>\nyes\n</if>\n", {}, "", "yes\n"},
    {"quoted literals", "<if (\"a b\" == \"a b\")>\nyes\n</if>\n", {}, "", "yes\n"},
    {"equal quoted without blank", "<if (a==\"a\")>\nyes\n</if>\n", {}, "", "yes\n"},
    {"nested group", "<if (! (a == b))>\nyes\n</if>\n", {}, "", "yes\n"},
    {"group operand has empty text", "<if ((a) == \"\")>\nyes\n</if>\n", {}, "", "yes\n"},
    {"transformed macro operand",
     "<if ($A:toupper$ == X)>\nyes\n</if>\n",
     {{"A", "x"}},
     "",
     "yes\n"},
    {"expression continued", "<if (a \\\n== a)>\nyes\n</if>\n", {}, "", "yes\n"},
    {"literal continued", "<if (ab\\\ncd == abcd)>\nyes\n</if>\n", {}, "", "yes\n"},
    {"expression over lines", "<if (a\n==\na)>\nyes\n</if>\n", {}, "", "yes\n"},
    {"blanks after expression", "<if (a)>   \nyes\n</if>\n", {}, "", "yes\n"},
    {"closing else acts as else", "<if (! x)>\nyes\n</else>\nno\n</if>\n", {}, "", "no\n"},
    {"true inner if skips both elses",
     "<if (a)>\n<if (b)>\ninner\n<else>\nie\n</if>\n<else>\noe\n</if>\n",
     {},
     "",
     "inner\n"},
    {"false inner if",
     "<if (a)>\n<if (a == b)>\ninner\n<else>\nie\n</if>\n<else>\noe\n</if>\n",
     {},
     "",
     "ie\n"},
    {"false outer if",
     "<if (a == b)>\n<if (b)>\ninner\n</if>\n<else>\noe\n</if>\n",
     {},
     "",
     "oe\n"},
    // Sections.
    {"section emitted by name", "<code S>\nin S\n</code>\nout\n", {}, "S", "in S\n"},
    {"text after code continues", "a\n<code S>\nin S\n</code>\nb\n", {}, "", "a\nb\n"},
    {"code inside a section", "<scope>\n<code S>\nin\n</code>\nb\n</scope>\n", {}, "S", "in\n"},
    {"later section wins", "<code S>\n1\n</code>\n<code S>\n2\n</code>\n", {}, "S", "2\n"},
    {"section as macro", "<code S>\nbody\n</code>\n[$S$]", {}, "", "[body\n]\n"},
    {"section as macro reruns define",
     "<code S>\n<define D>\nv\n</define>\nbody\n</code>\n$S$$S$$D$",
     {},
     "",
     "body\nbody\nv\nv\n\n"},
    {"macro table before section", "<code S>\nbody\n</code>\n$S$", {{"S", "m"}}, "", "m\n"},
    {"repeat over a section",
     "<code S>\nv\n</code>\n<repeat S>\n[$S$]\n</repeat>\n",
     {},
     "",
     "[v\n]\n"},
};

// Short, printable test labels.
[[maybe_unused]] void PrintTo(const Row &row, std::ostream *os) {
  // GoogleTest finds PrintTo by the type of its argument and uses it to show a row. The row name
  // is enough, with signs replaced and cut after 40 characters: "comment at column 1" gives
  // comment_at_column_1.
  std::string label;
  for (char c : std::string(row.name))
    label += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  *os << label.substr(0, 40);
}

// Holds no state; the template under test lives inside expand.
class Language : public ::testing::TestWithParam<Row> {};

TEST_P(Language, Expands) {
  const Row &row = GetParam();
  // Both sides go through escaped, so a failure shows its line feeds as visible characters on one
  // line.
  EXPECT_EQ(tpltest::escaped(expand(row.text, row.macros, row.section)),
            tpltest::escaped(row.expected))
      << row.name << "\ntemplate: " << tpltest::escaped(row.text);
}

INSTANTIATE_TEST_SUITE_P(Table, Language, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row> &info) {
                           // GoogleTest accepts only letters, digits and underscores in a test
                           // name and wants each name once. The name is therefore not cut as in
                           // PrintTo, where two long names with the same beginning would become
                           // equal. Two rows whose names differ only in a sign, such as "a-b" and
                           // "a b", would clash here.
                           std::string name;
                           for (const char *c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// Macros made by a define stay in the template after the emit. The first emit gives X the values a
// and b; the second adds both again before $X$ is reached, so four values print. The output itself
// starts afresh with each emit.
TEST(LanguageEmit, DefinesAccumulateOverEmits) {
  TTemplate tpl;
  tpl.parse("<define X>\na\n</define>\n<define X>\nb\n</define>\n$X$");
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "a\nb\n\n");
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "a\nb\na\nb\n\n");
}

TEST(LanguageEmit, MacrosChangeBetweenEmits) {
  TTemplate tpl;
  tpl.parse("[$A$]");
  // Parsing alone writes nothing; the output stays empty until the first emit.
  EXPECT_EQ(tpl.getOutput().str(), "");
  // The macro may come after the parse, since $A$ is looked up while emitting.
  tpl.addMacro("A", "1");
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "[1]\n");
  // A second value joins the first instead of replacing it, so 1 and 2 print as 12.
  tpl.addMacro("A", "2");
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "[12]\n");
  // Clearing takes the whole list away. A is then undefined, and the reference prints as it was
  // written.
  tpl.clearMacro("A");
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "[$A$]\n");
}

// A new parse exchanges the default section but adds to the named ones, so S from the first text
// can still be emitted.
TEST(LanguageEmit, SecondParseReplacesDefault) {
  TTemplate tpl;
  tpl.parse("first\n<code S>\ns1\n</code>\n");
  tpl.parse("second\n");
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "second\n");
  tpl.emit("S"); // sections of the first text stay
  EXPECT_EQ(tpl.getOutput().str(), "s1\n");
}

TEST(LanguageEmit, RepeatRestoresLists) {
  TTemplate tpl;
  tpl.addMacro("A", "1");
  tpl.addMacro("A", "2");
  // Inside the repeat $A$ stands for one value per pass. If the full list did not come back at the
  // end, the second emit could not print 1 and 2 again.
  tpl.parse("<repeat A>\n$A$\n</repeat>\n");
  tpl.emit();
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "1\n2\n");
}

TEST(LanguageEmit, CyclicSectionRaisesAndRecovers) {
  TTemplate tpl;
  // The default section expands S, S expands T, and T asks for S while S is still open, so the
  // error names S. The nesting of T inside S plays no part in this: T is a section of its own, and
  // the cycle comes from the references.
  tpl.parse("<code S>\n<code T>\n$S$\n</code>\n$T$\n</code>\n<code U>\nu\n</code>\n$S$\n");
  try {
    tpl.emit();
    FAIL() << "no exception";
  } catch (const IException &error) {
    EXPECT_STREQ(error.text(), "Cyclic expansion of section: S");
  }
  // The same template must work after the error. A mark left on an unfinished section would show
  // here.
  tpl.emit("U");
  EXPECT_EQ(tpl.getOutput().str(), "u\n");
  // A section used twice in a row is not a cycle.
  TTemplate twice;
  // The first use of U has ended before the second begins. Each use prints u with its line feed,
  // and the line feed of the referring line follows.
  twice.parse("<code U>\nu\n</code>\n$U$$U$");
  twice.emit();
  EXPECT_EQ(twice.getOutput().str(), "u\nu\n\n");
}

} // namespace
