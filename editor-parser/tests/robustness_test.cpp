/*
 * Runs 10000 seeded sessions on damaged documents with odd options and, about once in ten, a
 * damaged data file. Each goes through ALL, an edit with CURRENT, an inserted line and the
 * auto-indent commands. What the commands return is not checked: the test is that they come back
 * and that no line has more style letters than allowed.
 */
#include "parser_fixture.h"
#include "pli_generator.h"

using namespace fixture;

namespace {

std::string mutate(std::string text, PliGenerator &g) {
  int edits = 1 + g.pick(4);
  for (int e = 0; e < edits; ++e) {
    // The position may be one past the end, so insertions can append; overwriting and erasing
    // check for that case.
    size_t at = text.empty() ? 0 : static_cast<size_t>(g.pick(static_cast<int>(text.size()) + 1));
    switch (g.pick(7)) {
    case 0:
      // Any byte value can turn up, zero and line ends included.
      text.insert(at, 1, static_cast<char>(g.pick(256)));
      break;
    case 1:
      if (at < text.size())
        text[at] = static_cast<char>(g.pick(256));
      break;
    case 2:
      text.insert(at, "'");
      break;
    case 3:
      text.insert(at, "/*");
      break;
    case 4:
      // A run of up to 2999 letters, semicolons, blanks or opening parentheses, to strain long
      // names, empty statements and deep nesting.
      text.insert(at, std::string(static_cast<size_t>(g.pick(3000)), "A; ("[g.pick(4)]));
      break;
    case 5:
      text.insert(at, "%");
      break;
    default:
      if (at < text.size())
        text.erase(at, 1);
    }
  }
  return text.size() > 3000 ? text.substr(0, 3000) : text;
}

std::string options(PliGenerator &g) {
  static const char *const kOptions[] = {"maxtokens(0)",      "maxtokens(1)",
                                         "maxtokens(2)",      "maxtokens(3)",
                                         "maxtokens(4)",      "maxtokens(5)",
                                         "margins(100,3000)", "margins(50,10)",
                                         "margins(2,72,1)",   "or(!) not(^) names(#)",
                                         "langlvl(kub2)",     "margins(2500,32000)",
                                         "include(ext(pli))", ""};
  // The two picks may repeat or contradict each other. The 14 must match the length of the table.
  return std::string(kOptions[g.pick(14)]) + " " + kOptions[g.pick(14)];
}

void checkStyles(Session &s) {
  for (int n = 1; n <= tessel::lineCount(s.handle()); ++n) {
    std::string st = s.styles(n);
    std::string text = tessel::lineText(s.line(n));
    ASSERT_LE(st.size(), 2499u);
    ASSERT_LE(st.size(), text.size()) << "line " << n;
  }
}

TEST(Robustness, MutatedDocumentsOptionsAndDataFiles) {
  TempDir folder;
  for (unsigned seed = 1; seed <= 10000; ++seed) {
    PliGenerator g(seed);
    std::vector<std::string> lines = g.document(6);
    for (std::string &l : lines)
      if (g.pick(3) == 0)
        l = mutate(l, g);
    DataFile data = testVocabulary();
    bool mutatedData = g.pick(10) == 0;
    // The damaged text replaces the whole data file, passed through unchanged as one raw piece.
    if (mutatedData)
      data = DataFile().line(mutate(data.text(), g));
    Session s(lines, data, options(g), &folder);
    // A damaged data file may make the start return 1; an intact one must give 0 whatever the
    // options.
    if (mutatedData)
      ASSERT_TRUE(s.initResult() == 0 || s.initResult() == 1) << s.initResult();
    else
      ASSERT_EQ(s.initResult(), 0);
    s.command("ALL");
    checkStyles(s);
    int k = 1 + g.pick(static_cast<int>(lines.size()));
    tessel::clearChanged(s.handle());
    tessel::editLine(s.handle(), k, mutate(lines[static_cast<size_t>(k - 1)], g));
    s.command("CURRENT", k);
    checkStyles(s);
    // The new line goes in after line k, so AINEW gets k + 1 while AIEXIST works on k.
    tessel::insertLine(s.handle(), k, g.pick(2) ? "" : mutate("  X = 1;", g));
    tessel::setParameter(nullptr, "TEXTLIMIT", std::to_string(g.pick(3000)));
    s.command("AINEW", k + 1);
    s.command("AIEXIST", k);
    checkStyles(s);
    if (seed % 50 == 0) {
      // On every 50th seed the dialog runs with a scripted value from -50 to 49, so negative ones
      // occur too.
      tessel::setAutoIndentScript(0x00030001u, {{"DO", g.pick(100) - 50}});
      s.command("AIDLG");
    }
  }
}

} // namespace
