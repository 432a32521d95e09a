// Source margins, sequence-number columns, trigraph protection and trigraph messages.
#include "../src/pp_margins.h"
#include "fe/fe_options.h"

#include "pp_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace orx::pp;

std::string marginsFilePath(const std::string &name) { return pptest::tempDir() + "/" + name; }

// A message's number and position (the message table passes no insert for these).
struct Note {
  int number;
  uint32_t line;
  uint32_t column;
};

std::vector<Note> notes(const pptest::Run &r) {
  std::vector<Note> v;
  for (const PpDiagnostic &d : r.diags)
    v.push_back({d.ppNumber, d.line, d.column});
  return v;
}

std::string show(const std::vector<Note> &v) {
  std::string s;
  for (const Note &n : v)
    s += std::to_string(n.number) + "@" + std::to_string(n.line) + ":" + std::to_string(n.column) +
         " ";
  return s;
}

// A line of WIDTH columns: TEXT, blanks, then TAIL in the last columns.
std::string padded(const std::string &text, size_t width, const std::string &tail) {
  std::string s = text;
  s.resize(width - tail.size(), ' ');
  return s + tail;
}

TEST(PpMargins, CutsOneLine) {
  struct Case {
    const char *line;
    PpMargins m;
    std::string kept;
    std::vector<PpMarginNote> notes;
  };
  const std::string eighty = padded(" int a;", 80, "ABCDEFGH");
  const Case cases[] = {
      // margins 2..72: columns 2-72 stay, the text from column 73 is reported
      {eighty.c_str(), {true, 2, 72, false, 0, 0}, eighty.substr(1, 71), {{74, 73}}},
      {"*abc", {true, 2, 72, false, 0, 0}, "abc", {{74, 1}}},
      {" abc", {true, 2, 72, false, 0, 0}, "abc", {}},             // a blank left of the margin
      {"ab  ", {true, 1, 2, false, 0, 0}, "ab", {}},               // blanks right of it
      {"  x", {true, 5, 72, false, 0, 0}, "", {{74, 3}}},          // shorter than the left margin
      {"", {true, 5, 72, false, 0, 0}, "", {}},                    // empty line
      {"abcd", {true, 1, 0, false, 0, 0}, "abcd", {}},             // no right margin
      {"ab1234cd", {false, 1, 0, true, 3, 6}, "abcd", {{104, 3}}}, // field inside the text
      {"ab  34cd", {false, 1, 0, true, 3, 6}, "abcd", {{104, 5}}}, // reported where text starts
      {"ab    cd", {false, 1, 0, true, 3, 6}, "abcd", {}},         // a blank field
      {"123456cd", {false, 1, 0, true, 1, 6}, "cd", {{104, 1}}},   // field at the start
      {"abcd5678", {false, 1, 0, true, 5, 8}, "abcd", {{104, 5}}}, // field at the end
      {"abcd56", {false, 1, 0, true, 5, 8}, "abcd", {{104, 5}}},   // field past the line end
      {"abc", {false, 1, 0, true, 1, 8}, "", {{104, 1}}},          // field covers everything
      {"abc", {false, 1, 0, true, 5, 8}, "abc", {}},               // field beyond the line
      // margins and sequence columns together: only the kept text's part of the field counts
      {"xab12cdZZ", {true, 2, 7, true, 4, 5}, "abcd", {{74, 1}, {74, 8}, {104, 4}}},
      {"xab  cd9", {true, 2, 7, true, 6, 9}, "ab  ", {{74, 1}, {74, 8}, {104, 6}}},
  };
  for (const Case &c : cases) {
    std::vector<PpMarginNote> got;
    EXPECT_EQ(ppApplyMargins(c.line, c.m, got), c.kept) << c.line;
    ASSERT_EQ(got.size(), c.notes.size()) << c.line;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].message, c.notes[i].message) << c.line;
      EXPECT_EQ(got[i].column, c.notes[i].column) << c.line;
    }
  }
}

PpOptions sequenceColumns() {
  PpOptions o;
  o.margins.marginsOn = true;
  o.margins.leftMargin = 1;
  o.margins.rightMargin = 80;
  o.margins.seqOn = true;
  o.margins.seqFirst = 73;
  o.margins.seqLast = 80;
  return o;
}

TEST(PpMargins, SequenceNumbersAreNotRead) {
  std::string text;
  text += padded("#define CAT(a, b) a ## \\", 80, "00000010") + "\n";
  text += padded("  b", 80, "00000020") + "\r\n";
  text += padded("int CAT(x, y) = 1;  /* a comment", 80, "00000030") + "\n";
  text += padded("   ends here */ char *s = \"str\";", 80, "00000040") + "\n";
  text += padded("", 80, "00000050") + "\n";
  text += padded("+", 72, "");
  text += "\x1a";
  std::string path = marginsFilePath("seq.c");
  pptest::writeFile(path, text);
  pptest::Run r = pptest::runFile(path, sequenceColumns());
  EXPECT_EQ(r.spelled(), "int xy = 1 ; char * s = \"str\" ; +");
  ASSERT_GE(r.toks.size(), 6u);
  EXPECT_EQ(r.toks[5].line, 4u);
  std::vector<Note> got = notes(r);
  std::vector<Note> want;
  for (uint32_t line = 1; line <= 5; ++line)
    want.push_back({104, line, 73});
  EXPECT_EQ(show(got), show(want));
}

TEST(PpMargins, CuttingGoesAcrossChunks) {
  // Thousands of numbered lines give the same tokens and lines as the unnumbered text.
  std::string plain;
  std::string numbered;
  for (int i = 0; i < 3000; ++i) {
    std::string line = i % 7 == 0
                           ? "#define M" + std::to_string(i) + " (" + std::to_string(i) + " + \\"
                           : "int v" + std::to_string(i) + " = M" + std::to_string(i - i % 7) + ";";
    if (i % 11 == 0)
      line += "    \t/* c */";
    plain += line + "\n";
    char seq[16];
    std::snprintf(seq, sizeof seq, "%08d", i * 10);
    // The continued define keeps its backslash as the last kept character.
    numbered += padded(line, 80, seq) + (i % 5 == 0 ? "\r\n" : "\n");
  }
  std::string a = marginsFilePath("plain.c");
  std::string b = marginsFilePath("numbered.c");
  pptest::writeFile(a, plain);
  pptest::writeFile(b, numbered);
  PpOptions o = sequenceColumns();
  pptest::Run want = pptest::runFile(a);
  pptest::Run got = pptest::runFile(b, o);
  ASSERT_GT(want.toks.size(), 10000u);
  EXPECT_EQ(got.spelled(), want.spelled());
  ASSERT_EQ(got.toks.size(), want.toks.size());
  for (size_t i = 0; i < got.toks.size(); ++i)
    ASSERT_EQ(got.toks[i].line, want.toks[i].line) << i;
  EXPECT_EQ(got.diags.size(), 3000u); // one 104 a line
}

TEST(PpMargins, InsertedAndTextInputKeepEveryColumn) {
  PpOptions o;
  o.margins.marginsOn = true;
  o.margins.leftMargin = 3;
  o.margins.rightMargin = 4;
  pptest::Run r = pptest::runText("abcdefgh\n", o);
  EXPECT_EQ(r.spelled(), "abcdefgh");
  EXPECT_TRUE(r.diags.empty());
}

TEST(PpMargins, LeftMarginOnAFile) {
  PpOptions o;
  o.margins.marginsOn = true;
  o.margins.leftMargin = 2;
  o.margins.rightMargin = 72;
  std::string path = marginsFilePath("left.c");
  pptest::writeFile(path, "Cint a;\n #define X 2\n*X\n");
  pptest::Run r = pptest::runFile(path, o);
  EXPECT_EQ(r.spelled(), "int a ; 2");
  ASSERT_EQ(r.toks.size(), 4u);
  EXPECT_EQ(r.toks[3].line, 3u);
  EXPECT_EQ(show(notes(r)), show({{74, 1, 1}, {74, 3, 1}}));
}

struct TrigraphCase {
  const char *source;
  bool protect;
  const char *tokens;
  std::vector<Note> notes;
};

void runTrigraphCases(const std::vector<TrigraphCase> &cases, bool asFile) {
  for (const TrigraphCase &c : cases) {
    PpOptions o;
    o.trigraphProtection = c.protect;
    pptest::Run r;
    if (asFile) {
      std::string path = marginsFilePath("tri.c");
      pptest::writeFile(path, c.source);
      r = pptest::runFile(path, o);
    } else {
      r = pptest::runText(c.source, o);
    }
    EXPECT_EQ(r.spelled(), c.tokens) << c.source << (c.protect ? " protected" : "");
    EXPECT_EQ(show(notes(r)), show(c.notes)) << c.source << (c.protect ? " protected" : "");
  }
}

const std::vector<TrigraphCase> &trigraphCases() {
  static const std::vector<TrigraphCase> cases = {
      {"\"a?\?=b\"\n", false, "\"a#b\"", {{109, 1, 3}}},
      {"\"a?\?=b\"\n", true, "\"a?\?=b\"", {}},
      {"x = '?\?-';\n", false, "x = '~' ;", {{108, 1, 6}}},
      {"x = '?\?-';\n", true, "x = '?\?-' ;", {}},
      {"'?\?/'';\n", false, "'\\'' ;", {{108, 1, 2}}}, // the backslash escapes
      // outside literals trigraphs are always replaced, without a message
      {"?\?=define X 1\nX ?\?( ?\?)\n", false, "1 [ ]", {}},
      {"?\?=define X 1\nX ?\?( ?\?)\n", true, "1 [ ]", {}},
      {"/* \"?\?=\" */ y\n", false, "y", {}}, // a comment holds no literal
      {"// it's\n\"?\?!\"\n", false, "\"|\"", {{109, 2, 2}}},
      {"\"q\\\"?\?>\" z\n", false, "\"q\\\"}\" z", {{109, 1, 5}}}, // escaped quote
      {"\"\\ab\" ?\?(\n", false, "\"\\ab\" [", {}}, // an escaped letter, then the closing quote
      {"\"ab\" ?\?< 'c'\n", false, "\"ab\" { 'c'", {}},
      {"\"ab\\\ncd?\?'\"\n", false, "\"abcd^\"", {{109, 2, 3}}}, // after a splice
      {"\t\"?\?=\" \"?\?=\"\n", false, "\"#\" \"#\"", {{109, 1, 3}, {109, 1, 9}}},
      {"#line 50\nx\n\"?\?=\"\n", false, "x \"#\"", {{109, 51, 2}}}, // renumbered
      {"#if 0\n'?\?='\n#endif\nz\n", false, "z", {{108, 2, 2}}},     // skipped text too
      {"\"?\?\?=\"\n", true, "\"?\?\?=\"", {}},
      {"\"?\?\?=\"\n", false, "\"?#\"", {{109, 1, 3}}},
  };
  return cases;
}

TEST(PpTrigraphs, ProtectionAndMessagesInText) { runTrigraphCases(trigraphCases(), false); }

TEST(PpTrigraphs, ProtectionAndMessagesInFiles) { runTrigraphCases(trigraphCases(), true); }

TEST(PpTrigraphs, PositionsPastAChunkBoundary) {
  // The first 4096-byte boundary falls inside the string, before the trigraph.
  std::string head = "a\n" + std::string(4085, ' ') + "\n";
  std::string text = head + "  x = \"1?\?=2\";\n  '?\?!'\n";
  std::string path = marginsFilePath("tri-chunk.c");
  pptest::writeFile(path, text);
  pptest::Run r = pptest::runFile(path);
  EXPECT_EQ(r.spelled(), "a x = \"1#2\" ; '|'");
  EXPECT_EQ(show(notes(r)), show({{109, 3, 9}, {108, 4, 4}}));
}

TEST(PpTrigraphs, LiteralsAndCommentsAtEveryPlaceOfARun) {
  // Quotes, comment marks and line ends before the trigraphs fall at every place of the runs
  // the cleaning phase takes at once; only the trigraphs inside the literals are told.
  for (size_t pad = 0; pad < 40; ++pad) {
    std::string text = std::string(pad, 'x') + " /* \" ' */ a = b * c / d; // \" '\n" +
                       std::string(pad % 7, ' ') + "q = '\"' + \"'/*\"; e = f ?\?= g;\n" +
                       "s = \"?\?=\"; /* ?\?= */ c = '?\?!';\n";
    const pptest::Run r = pptest::runText(text);
    EXPECT_EQ(show(notes(r)), show({{109, 3, 6}, {108, 3, 27}})) << "padding " << pad;
  }
}

TEST(PpTrigraphs, MessagesFollowTheOptionBlockSwitches) {
  const std::string text = "\"?\?=\" '?\?='\n";
  orx::fe::FePpOptions block;
  PpOptions o;
  o.messageAllowed = [&block](int n) { return orx::fe::ppMessageAllowed(block, n); };
  EXPECT_TRUE(pptest::runText(text, o).diags.empty());
  block.messageEnable.set(109);
  EXPECT_EQ(pptest::runText(text, o).numbers(), std::vector<int>{109});
  block.messageEnable.set(108);
  EXPECT_EQ(pptest::runText(text, o).numbers(), (std::vector<int>{109, 108}));
  const pptest::Run r = pptest::runText(text, o);
  EXPECT_EQ(r.diags[0].message, 3657);
  EXPECT_EQ(r.diags[1].message, 3656);
}

} // namespace
