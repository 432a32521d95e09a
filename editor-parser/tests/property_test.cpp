/*
 * Checks two rules over many documents instead of fixed results. The first is that a line's class
 * word can be worked out from its style letters plus the bits the parser must keep; it is tried on
 * the corpus files and on generated documents. The second is that CURRENT after an edit leaves the
 * same styles and class words as ALL on a fresh session with the edited text. Seeds drive the
 * random parts, so a failure can be repeated.
 */
#include "parser_fixture.h"
#include "pli_generator.h"

using namespace fixture;

namespace {

// The class word a line's letters give: the bits of each letter, space only alone, comment-only.
uint32_t derived(const LS_INSTANCE &inst, const std::string &letters) {
  uint32_t word = inst.classSpace;
  for (char c : letters)
    word |= lineClassBits(inst, c);
  // Space holds only for a line where no letter adds a bit, so an empty string of letters gives
  // classSpace alone.
  if (word != inst.classSpace)
    word &= ~inst.classSpace;
  // Without the first test, a comment class of 0 would turn every blank line into a comment-only
  // one. A line with code and a comment has further bits and keeps them.
  if (inst.classComment &&
      (word == inst.classComment || word == (inst.classComment | inst.classSpace)))
    word = inst.classCommentOnly;
  return word;
}

// ORX_SOURCE_DIR must be set to the root of the source tree.
std::vector<std::string> corpusDocument(const std::string &name) {
  std::ifstream in(std::string(std::getenv("ORX_SOURCE_DIR")) + "/editor-parser/tests/e2e/" + name +
                   "/t.pli");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    lines.push_back(l);
  return lines;
}

void checkClasses(const std::vector<std::string> &lines, unsigned seed) {
  Session s(lines, testVocabulary(), "langlvl(kub2) margins(1,72)");
  std::mt19937 rng(seed);
  std::vector<uint32_t> old;
  for (int n = 1; n <= static_cast<int>(lines.size()); ++n) {
    // Each line starts with a random class word, so the check shows both that the bits in
    // keepClassMask survive ALL and that the others are replaced.
    old.push_back(rng());
    tessel::setLineClass(s.line(n), old.back());
  }
  // ASSERT leaves only this helper; the calling test goes on to its next document.
  ASSERT_EQ(s.command("ALL"), 0);
  for (int n = 1; n <= static_cast<int>(lines.size()); ++n) {
    if (lines[static_cast<size_t>(n - 1)].empty())
      continue; // a line without text has no letters and is never written
    uint32_t want =
        derived(s.inst(), s.styles(n)) | (old[static_cast<size_t>(n - 1)] & s.inst().keepClassMask);
    ASSERT_EQ(s.classWord(n), want)
        << "line " << n << ": " << lines[static_cast<size_t>(n - 1)] << " |" << s.styles(n);
  }
}

TEST(Property, ClassWordsFollowTheLettersOnTheCorpus) {
  for (const char *name : {"control", "declarations", "default_define", "directives", "mixed",
                           "statements", "stream_io", "include_help", "autoindent"})
    checkClasses(corpusDocument(name), 7);
}

TEST(Property, ClassWordsFollowTheLettersOnGeneratedDocuments) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    PliGenerator g(seed);
    checkClasses(g.document(30), seed);
  }
}

// A one-line edit that keeps every quote, comment delimiter and semicolon.
std::string mutateLine(const std::string &line, PliGenerator &g) {
  std::string out = line;
  // One to three tries; a try that lands on a protected character is used up without an edit.
  int edits = 1 + g.pick(3);
  for (int e = 0; e < edits && !out.empty(); ++e) {
    size_t at = static_cast<size_t>(g.pick(static_cast<int>(out.size())));
    char c = out[at];
    // Lower-case letters are left alone along with the delimiters, so only capitals, digits and
    // blanks change.
    bool safe = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
    if (!safe)
      continue;
    if (at > 0 && (out[at - 1] == '/' || out[at - 1] == '*'))
      continue;
    switch (g.pick(4)) {
    case 0:
      out[at] = static_cast<char>('A' + g.pick(26));
      break;
    case 1:
      out[at] = static_cast<char>('0' + g.pick(10));
      break;
    case 2:
      out.insert(at, " ");
      break;
    default:
      // The last character is never erased, so a line with text can't become empty.
      if (at + 1 < out.size() && out[at + 1] != '/' && out[at + 1] != '*')
        out.erase(at, 1);
    }
  }
  return out;
}

TEST(Property, CurrentAfterAnEditEqualsAllOnTheEditedDocument) {
  TempDir edited_folder, fresh_folder;
  for (unsigned seed = 1; seed <= 1000; ++seed) {
    PliGenerator g(seed);
    std::vector<std::string> lines = g.document(25);
    Session s(lines, testVocabulary(), "langlvl(kub2)", &edited_folder);
    ASSERT_EQ(s.command("ALL"), 0);
    int k = 1 + g.pick(static_cast<int>(lines.size()));
    lines[static_cast<size_t>(k - 1)] = mutateLine(lines[static_cast<size_t>(k - 1)], g);
    // Earlier changes are cleared so that the edit below is the only one when CURRENT runs.
    tessel::clearChanged(s.handle());
    tessel::editLine(s.handle(), k, lines[static_cast<size_t>(k - 1)]);
    ASSERT_EQ(s.command("CURRENT", k), 0);
    std::vector<std::pair<std::string, uint32_t>> incremental;
    for (int n = 1; n <= static_cast<int>(lines.size()); ++n)
      incremental.emplace_back(s.styles(n), s.classWord(n));

    Session fresh(lines, testVocabulary(), "langlvl(kub2)", &fresh_folder);
    ASSERT_EQ(fresh.command("ALL"), 0);
    for (int n = 1; n <= static_cast<int>(lines.size()); ++n) {
      ASSERT_EQ(incremental[static_cast<size_t>(n - 1)].first, fresh.styles(n))
          << "seed " << seed << " edit " << k << " line " << n << ": "
          << lines[static_cast<size_t>(n - 1)];
      ASSERT_EQ(incremental[static_cast<size_t>(n - 1)].second, fresh.classWord(n))
          << "seed " << seed << " line " << n;
    }
  }
}

} // namespace
