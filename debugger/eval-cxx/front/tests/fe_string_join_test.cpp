// Joining adjacent string literals, narrow and wide.
#include "fakes/fe_test_tables.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fe/fe_arena.h"
#include "fe/fe_token.h"

#include <gtest/gtest.h>

#include <deque>

using namespace orx::fe;
using orx::pp::PpTok;
using orx::pp::PpTokKind;

namespace {

// Feeds hand-made preprocessor tokens through the fetch step and the literal joiner, then checks
// the joined text, the token list and the messages. Tokens queued by add() are handed out by
// source.next, feFetchTokens() turns them into list tokens, and feJoinStringLiterals() folds
// adjacent literals into the token at the cursor. Messages raised while reading a token land in
// ppMessages, those raised while joining in diagnostics. Tokens and settings must be in place
// before the fetch that reads them.
struct Joiner {
  orx::fe::testing::ScopedIdentTables tables;
  orx::fe::testing::RecordingDiagnostics diagnostics;
  std::deque<PpTok> toks;
  FeTokenSource source;
  FeTokenList list;
  FeJoinContext context;
  std::vector<int> ppMessages;
  Joiner() {
    // The callbacks capture this, so a Joiner has to stay where it was built; a copy would still
    // feed from the first object's queue.
    source.next = [this] {
      // An empty queue answers with a default token, which the list shows as end of input.
      if (toks.empty())
        return PpTok{};
      PpTok t = toks.front();
      toks.pop_front();
      return t;
    };
    source.message = [this](int n, const std::string &, const PpTok &) { ppMessages.push_back(n); };
    source.settings.literals.countedStrings = true;
    list.source = &source;
    context.function = "main";
  }
  // Adds a token on line 1 at column COLUMN (default: after the previous one).
  void add(PpTokKind k, std::string text, uint32_t line = 1) {
    PpTok t;
    t.kind = k;
    t.text = std::move(text);
    t.line = line;
    t.column = nextColumn;
    // One column is left free between tokens: "ab" with its quotes fills columns 1 to 4, so the
    // next token starts at 6. The count runs on even when the line changes.
    nextColumn += static_cast<uint32_t>(t.text.size()) + 1;
    toks.push_back(t);
  }
  std::string join() {
    feFetchTokens(list);
    const FeTextEntry *d = feJoinStringLiterals(list, context);
    // A null result gets a text of its own, so a failed join shows up as a mismatch instead of
    // building a string from null.
    return d ? std::string(d->view()) : std::string("<null>");
  }
  uint32_t nextColumn = 1;
};

} // namespace

TEST(FeStringJoinTest, SingleLiteralIsReturnedUnchangedWithoutPoolStorage) {
  Joiner j;
  j.add(PpTokKind::String, "\"abc\"");
  j.add(PpTokKind::Punct, ";");
  // Measured before the fetch, so the equal figures at the end cover both reading the literal and
  // joining it.
  const size_t blocks = feEncodeStringPool().blockCount();
  const size_t left = feEncodeStringPool().bytesLeft();
  feFetchTokens(j.list);
  FeToken *f = j.list.cursor;
  const FeTextEntry *before = f->stringData();
  const FeTextEntry *d = feJoinStringLiterals(j.list, j.context);
  EXPECT_EQ(d, before);
  EXPECT_EQ(d->view(), "abc");
  EXPECT_EQ(j.list.cursor, f);
  // 207 is the kind the ";" token gets; the joiner must stop in front of it and leave it linked.
  EXPECT_EQ(f->next->kind, 207);
  EXPECT_TRUE(j.diagnostics.reports.empty());
  EXPECT_EQ(feEncodeStringPool().blockCount(), blocks);
  EXPECT_EQ(feEncodeStringPool().bytesLeft(), left);
}

TEST(FeStringJoinTest, WideLiteralAmongNarrowOnesIsLeftOutWith3314AtItsLastColumn) {
  Joiner j;
  j.add(PpTokKind::String, "\"ab\"");  // columns 1-4
  j.add(PpTokKind::String, "L\"wx\""); // columns 6-10
  j.add(PpTokKind::String, "\"cd\"");
  j.add(PpTokKind::Ident, "__FUNCTION__"); // not a keyword token here: an identifier stops
  feFetchTokens(j.list);
  FeToken *f = j.list.cursor;
  const FeTextEntry *d = feJoinStringLiterals(j.list, j.context);
  EXPECT_EQ(d->view(), "abcd");
  // The terminator lies outside the view, at the index just past the four joined characters.
  EXPECT_EQ(d->text[4], '\0');
  ASSERT_EQ(j.diagnostics.numbers(), std::vector<int>{3314});
  EXPECT_EQ(j.diagnostics.reports[0].position.line, 1u);
  // The wide literal starts at column 6 and is five characters long with its prefix and quotes, so
  // its last column is 6 + 5 - 1 = 10.
  EXPECT_EQ(j.diagnostics.reports[0].position.column, 10u);
  EXPECT_EQ(j.list.cursor, f);
  EXPECT_EQ(f->stringData(), d);
  EXPECT_EQ(f->next->kind, kFeIdentifier);
  // The folded tokens must be unlinked in both directions, or walking back from the identifier
  // would meet them again.
  EXPECT_EQ(f->next->prev, f);
}

TEST(FeStringJoinTest, WideLiteralsJoinInWideUnitsAndNarrowOnesAreLeftOut) {
  Joiner j;
  j.add(PpTokKind::String, "L\"a\"");
  j.add(PpTokKind::String, "\"n\"");
  j.add(PpTokKind::String, "L\"b\"");
  j.add(PpTokKind::Punct, ";");
  const std::string joined = j.join();
  // A wide unit takes two bytes, low byte first, so "ab" is four bytes. The length is given
  // because the text contains NULs.
  EXPECT_EQ(joined, std::string("a\0b\0", 4));
  EXPECT_EQ(j.diagnostics.numbers(), std::vector<int>{3314});
  // The first literal decides the kind of the result, so here it is the narrow one that is dropped
  // with 3314.
  EXPECT_EQ(j.list.cursor->kind, kFeWideString);
  EXPECT_EQ(j.list.cursor->next->kind, 207);
}

TEST(FeStringJoinTest, JoinsAcrossFetchesUpToEndOfInput) {
  Joiner j;
  j.add(PpTokKind::String, "\"a\"", 1);
  j.add(PpTokKind::String, "\"b\"", 2); // a new line ends the first fetch
  j.add(PpTokKind::String, "\"c\"", 3);
  EXPECT_EQ(j.join(), "abc");
  EXPECT_EQ(j.list.cursor->next->kind, kFeEndOfInput);
  // The tail must follow the list as it shrinks and grows: it is the end token, not one of the
  // folded literals.
  EXPECT_EQ(j.list.tail, j.list.cursor->next);
}

TEST(FeStringJoinTest, FunctionNameLiteralIsResolved) {
  Joiner j;
  j.add(PpTokKind::String, "\"in \"");
  j.add(PpTokKind::Punct, ";");
  feFetchTokens(j.list);
  // a `__FUNCTION__` token between the literal and the ";"
  j.list.pushBack(kFeString, feTextLookup("", 0, true), true);
  // Kind 129 makes the joiner take the text from context.function, which Joiner sets to "main".
  j.list.cursor->next->setKind(129);
  feJoinStringLiterals(j.list, j.context);
  EXPECT_EQ(j.list.cursor->stringData()->view(), "in main");
  EXPECT_EQ(j.list.cursor->next->kind, 207);
}

TEST(FeStringJoinTest, CountedLiteralsAndPlainOnes) {
  // The field joined holds the stored bytes, including a leading length byte if there is one;
  // printable is the spelling the merged token shows, where \p stays as written.
  struct Case {
    std::vector<const char *> literals;
    std::string joined;
    std::vector<int> messages;
    const char *printable;
  } cases[] = {
      // \p first, then two plain: 3360 once, the length byte counts all
      {{"\"\\pab\"", "\"xy\"", "\"z\""}, std::string("\005abxyz"), {3360}, "\"\\pabxyz\""},
      // two \p literals: the second length byte goes
      {{"\"\\pab\"", "\"\\pcd\""}, std::string("\004abcd"), {}, "\"\\pabcd\""},
      // plain first, \p after: its length byte becomes 'p', 3268 then 3359
      {{"\"ab\"", "\"\\pcd\""}, "abpcd", {3268, 3359}, "\"abpcd\""},
  };
  for (const Case &c : cases) {
    Joiner j;
    for (const char *l : c.literals)
      j.add(PpTokKind::String, l);
    j.add(PpTokKind::Punct, ";");
    SCOPED_TRACE(c.literals[0]);
    EXPECT_EQ(j.join(), c.joined);
    EXPECT_EQ(j.diagnostics.numbers(), c.messages);
    EXPECT_EQ(j.list.cursor->text(), c.printable);
  }
}

TEST(FeStringJoinTest, CountedLiteralHasItsLengthByte) {
  Joiner j;
  j.add(PpTokKind::String, "\"\\pa\\tb\"");
  feFetchTokens(j.list);
  EXPECT_TRUE(j.list.cursor->flags & FeToken::kPascal);
  // The length byte counts characters after escapes are read: a, tab and b make 3, while text()
  // keeps the escapes as spelled.
  EXPECT_EQ(j.list.cursor->stringData()->view(), "\003a\tb");
  EXPECT_EQ(j.list.cursor->text(), "\"\\pa\\tb\"");
  Joiner off;
  // Must be changed before the fetch, because that is when the literal is read. With the setting
  // off, \p is just the letter p.
  off.source.settings.literals.countedStrings = false;
  off.add(PpTokKind::String, "\"\\pa\"");
  feFetchTokens(off.list);
  EXPECT_FALSE(off.list.cursor->flags & FeToken::kPascal);
  EXPECT_EQ(off.list.cursor->stringData()->view(), "pa");
}

TEST(FeStringJoinTest, LongCountedLiteralIsCutAt255) {
  Joiner j;
  j.add(PpTokKind::String, "\"\\p" + std::string(150, 'a') + "\"");
  j.add(PpTokKind::String, "\"\\p" + std::string(150, 'b') + "\"");
  const std::string d = j.join();
  EXPECT_EQ(j.diagnostics.numbers(), std::vector<int>{3361});
  // 150 + 150 characters are more than one length byte can count. The result keeps 255 of them,
  // 150 a's and 105 b's, and the length byte makes the size 256.
  ASSERT_EQ(d.size(), 256u);
  EXPECT_EQ(static_cast<unsigned char>(d[0]), 255);
  EXPECT_EQ(d.substr(1), std::string(150, 'a') + std::string(105, 'b'));
  EXPECT_EQ(j.list.cursor->stringData()->text[256], '\0');
}

TEST(FeStringJoinTest, SingleCountedLiteralOver255CharactersIsCutWhenRead) {
  Joiner j;
  j.add(PpTokKind::String, "\"\\p" + std::string(300, 'x') + "\"");
  feFetchTokens(j.list);
  // The cut happens in the fetch, before any join, so its message arrives through source.message
  // and not through the joiner's diagnostics.
  EXPECT_EQ(j.ppMessages, std::vector<int>{81});
  const std::string_view d = j.list.cursor->stringData()->view();
  ASSERT_EQ(d.size(), 256u);
  EXPECT_EQ(static_cast<unsigned char>(d[0]), 255);
  EXPECT_EQ(d.substr(1), std::string(255, 'x'));
}
