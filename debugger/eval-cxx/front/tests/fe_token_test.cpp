// Preprocessor tokens made front-end tokens, and the token list's fetching.
#include "fakes/fe_token_feed.h"
#include "fe/fe_message_text.h"
#include "fe/fe_token.h"

#include <gtest/gtest.h>

#include <deque>

using namespace orx::fe;
using orx::pp::PpTok;
using orx::pp::PpTokKind;

using orx::fe::testing::Feed;
using orx::fe::testing::kinds;
using orx::fe::testing::tok;

namespace {

// The data of an interned text.
const FeTextEntry *entry(std::string_view text) {
  // The length is passed apart from the pointer, so a view that holds a zero byte, such as the
  // three bytes 0310, 0, 033 used further down, is looked up whole.
  return feTextLookup(text.data(), static_cast<int32_t>(text.size()), true);
}

} // namespace

TEST(FeTokenTest, ConvertsPreprocessorTokensWithValuesAndPositions) {
  struct Case {
    PpTokKind k;
    const char *text;
    int kind;
    // Also asked of identifiers, keywords and punctuators, whose tokens must answer 0.
    int64_t value;
  } cases[] = {
      {PpTokKind::Number, "42", kFeInt, 42},
      {PpTokKind::Number, "0xffffffff", kFeUnsignedInt, 0xffffffff},
      {PpTokKind::Number, "4000000000", kFeUnsignedLong, 4000000000},
      {PpTokKind::Number, "7L", kFeLong, 7},
      {PpTokKind::Char, "'a'", kFeChar, 'a'},
      {PpTokKind::Char, "L'b'", kFeWideChar, 'b'},
      {PpTokKind::Ident, "int", 57, 0},
      {PpTokKind::Ident, "abc", kFeIdentifier, 0},
      {PpTokKind::Punct, "->*", 181, 0},
      {PpTokKind::Punct, "<<=", 194, 0},
  };
  for (const Case &c : cases) {
    Feed f;
    f.add(c.k, c.text, 3, 5);
    // The returned token belongs to the caller, so it goes straight into an owning pointer.
    std::unique_ptr<FeToken> t(feTokenFromPp(f.list));
    SCOPED_TRACE(c.text);
    EXPECT_EQ(t->kind, c.kind);
    EXPECT_EQ(t->intValue(), c.value);
    EXPECT_EQ(t->line, 3u);
    // Columns are fed from 1 and kept from 0, while lastColumn lies just past the text: "42" fed
    // at column 5 gives column 4 and lastColumn 5 + 2 - 1 = 6, so their difference is the length,
    // 2.
    EXPECT_EQ(t->column, 4);
    EXPECT_EQ(t->lastColumn, 5 + std::string(c.text).size() - 1);
  }
  Feed f;
  f.add(PpTokKind::Number, "1.5f");
  f.add(PpTokKind::Number, "0.1");
  // Escapes are already resolved in the stored data: \t is one tab, octal 101 is 'A' and hex 42 is
  // 'B'.
  f.add(PpTokKind::String, "\"x\\ty\\101\\x42\"");
  f.add(PpTokKind::String, "L\"ab\"");
  f.add(PpTokKind::Ident, "name");
  std::unique_ptr<FeToken> fl(feTokenFromPp(f.list));
  EXPECT_EQ(fl->kind, kFeFloat);
  EXPECT_EQ(fl->floatValue(), static_cast<long double>(1.5f));
  std::unique_ptr<FeToken> db(feTokenFromPp(f.list));
  EXPECT_EQ(db->kind, kFeDouble);
  // The expected value is the double nearest 0.1, widened afterwards. A token keeping the long
  // double nearest 0.1 would fail wherever long double is the more precise type.
  EXPECT_EQ(db->floatValue(), static_cast<long double>(0.1));
  std::unique_ptr<FeToken> s(feTokenFromPp(f.list));
  EXPECT_EQ(s->stringData()->view(), "x\tyAB");
  std::unique_ptr<FeToken> w(feTokenFromPp(f.list));
  EXPECT_EQ(w->kind, kFeWideString);
  // Wide text is stored as two bytes a character, low byte first, with no terminator counted: "ab"
  // takes 4 bytes. The view needs its explicit length because the literal holds zeros.
  EXPECT_EQ(w->stringData()->view(), std::string_view("a\0b\0", 4));
  std::unique_ptr<FeToken> id(feTokenFromPp(f.list));
  EXPECT_STREQ(id->identText(), "name");
  // An exhausted feed yields a token of its own kind, not a null pointer.
  std::unique_ptr<FeToken> end(feTokenFromPp(f.list));
  EXPECT_EQ(end->kind, kFeEndOfInput);
}

TEST(FeTokenTest, StrayCharactersAreDroppedWithAMessage) {
  Feed f;
  f.add(PpTokKind::Other, "@");
  f.add(PpTokKind::Ident, "x");
  // One call skips the stray "@" and goes on to the identifier, so the caller sees no token for
  // the dropped character, only message 37.
  std::unique_ptr<FeToken> t(feTokenFromPp(f.list));
  EXPECT_EQ(t->kind, kFeIdentifier);
  EXPECT_EQ(f.messages, std::vector<int>{37});
}

TEST(FeTokenTest, SerialNumbersRunAndRestart) {
  feResetTokenSerial();
  // Constructing a token takes the next number from a counter that all tokens share. Tokens made
  // before a reset keep theirs, so a and c both end up with 1: a serial is unique only between two
  // resets.
  FeToken a(7), b(8);
  EXPECT_EQ(a.serial, 1u);
  EXPECT_EQ(b.serial, 2u);
  feResetTokenSerial();
  FeToken c(9);
  EXPECT_EQ(c.serial, 1u);
}

TEST(FeTokenListTest, FetchStopsAtStatementEndAndStartsWithoutPredecessor) {
  Feed f;
  f.add(PpTokKind::Ident, "a");
  f.add(PpTokKind::Punct, "=");
  f.add(PpTokKind::Number, "1");
  f.add(PpTokKind::Punct, ";");
  f.add(PpTokKind::Ident, "b");
  // The semicolon ends the fetch and is itself part of the list: a, =, 1 and ; come over, while b
  // waits in the feed.
  feFetchTokens(f.list);
  ASSERT_NE(f.list.cursor, nullptr);
  EXPECT_EQ(f.list.cursor->prev, nullptr);
  EXPECT_EQ(kinds(f.list.cursor), (std::vector<int>{7, 173, 19, 207}));
  EXPECT_EQ(f.list.tail->kind, 207);
  EXPECT_TRUE(f.list.cursor->flags & FeToken::kStartsLine);
  EXPECT_FALSE(f.list.cursor->next->flags & FeToken::kStartsLine);
}

TEST(FeTokenListTest, StatementOverTwoLinesTakesFirstTokenOfSecondLine) {
  Feed f;
  f.add(PpTokKind::Ident, "a", 1);
  f.add(PpTokKind::Punct, "+", 1);
  f.add(PpTokKind::Ident, "b", 2);
  f.add(PpTokKind::Ident, "c", 2);
  feFetchTokens(f.list);
  EXPECT_EQ(kinds(f.list.cursor), (std::vector<int>{7, 166, 7}));
  EXPECT_STREQ(f.list.tail->identText(), "b");
  // the next fetch goes on after the cursor
  f.list.cursor = f.list.tail;
  // The cursor stands on the last token held, so the fetch appends new ones and moves the cursor
  // on to the first of them, c.
  feFetchTokens(f.list);
  EXPECT_STREQ(f.list.cursor->identText(), "c");
  EXPECT_EQ(f.list.cursor->next->kind, kFeEndOfInput);
}

TEST(FeTokenListTest, PushReplaceCloneAndDrop) {
  Feed f;
  f.add(PpTokKind::Ident, "x", 4, 9);
  f.add(PpTokKind::Punct, ";", 4, 10);
  feFetchTokens(f.list);
  FeToken *x = f.list.cursor;
  // A reference linked into the list's chain follows the cursor's token when that one is replaced;
  // inserting neighbours leaves it alone.
  FeTokenRef ref{x, nullptr};
  f.list.refChain = &ref;
  f.list.pushFront(207, nullptr, false);
  EXPECT_EQ(f.list.cursor->next, x);
  EXPECT_EQ(x->prev, f.list.cursor);
  EXPECT_TRUE(f.list.cursor->mark & FeToken::kGenerated);
  EXPECT_EQ(f.list.cursor->line, 4u);
  EXPECT_EQ(f.list.cursor->column, 8);
  // This one goes right after the cursor, which stays put, so the order is now 207, 166, x.
  f.list.pushBack(166, "plus", true);
  EXPECT_EQ(f.list.cursor->next->kind, 166);
  EXPECT_STREQ(f.list.cursor->next->ownText(), "plus");
  EXPECT_EQ(f.list.cursor->next->text(), "plus");
  EXPECT_EQ(f.list.cursor->next->next, x);
  EXPECT_EQ(ref.token, x);
  f.list.cursor = x;
  int64_t v = -5;
  // The new token takes over the cursor and the reference, yet x is not removed by this call: it
  // follows the new token, as the five kinds checked below show.
  feReplaceCursor(f.list, kFeInt, &v, false);
  EXPECT_EQ(ref.token, f.list.cursor);
  EXPECT_EQ(ref.token->intValue(), -5);
  EXPECT_EQ(kinds(f.list.cursor->prev->prev), (std::vector<int>{207, 166, 19, 7, 207}));

  // Copying starts at the cursor and leaves out what precedes it. The tokens are new, the interned
  // identifier text is not, and the copy is freed as a chain of its own.
  FeToken *copy = feCloneTokenChain(f.list.cursor);
  EXPECT_EQ(copy->prev, nullptr);
  EXPECT_EQ(kinds(copy), (std::vector<int>{19, 7, 207}));
  EXPECT_NE(copy->next, f.list.cursor->next);
  EXPECT_STREQ(copy->next->identText(), "x");
  EXPECT_EQ(copy->next->identText(), f.list.cursor->next->identText()); // one shared entry
  feFreeTokenChain(copy);

  // The cursor's token goes together with those before it: of 207, 166, 19, 7, 207 only the last
  // two remain, and x becomes the head.
  feDropConsumedTokens(f.list, true, false);
  EXPECT_EQ(f.list.cursor, x);
  EXPECT_EQ(x->prev, nullptr);
  feRetag(*x, kFeIdentifier, 0);
  feDropConsumedTokens(f.list, true, false);
  EXPECT_EQ(f.list.cursor->kind, 207);
  feDropConsumedTokens(f.list, true,
                       true); // last token gone: refill reads end of input
  ASSERT_NE(f.list.cursor, nullptr);
  EXPECT_EQ(f.list.cursor->kind, kFeEndOfInput);
  feDropConsumedTokens(f.list, true, false); // end of input is never dropped
  EXPECT_EQ(f.list.cursor->kind, kFeEndOfInput);
  // The reference is a local declared after the feed and so dies first; the list must not keep its
  // address.
  f.list.refChain = nullptr;
  feFreeTokenList(f.list);
  EXPECT_EQ(f.list.cursor, nullptr);
}

TEST(FeTokenTest, PrintableTexts) {
  orx::fe::testing::ScopedIdentTables tables;
  FeTokenList list;
  auto make = [&](int kind, int64_t v) {
    return std::unique_ptr<FeToken>(std::make_unique<FeIntToken>(kind, v));
  };
  EXPECT_EQ(make(kFeChar, 0)->text(), "'\\0'");
  EXPECT_EQ(make(kFeChar, 'a')->text(), "'a'");
  EXPECT_EQ(make(kFeChar, '\'')->text(), "'\\''");
  // The characters of a multi-character constant are printed from the low byte up: 0x41 is 'A',
  // then 0x42 is 'B'.
  EXPECT_EQ(make(kFeChar, 0x4241)->text(), "'AB'");
  EXPECT_EQ(make(kFeInt, -1)->text(), "-1");
  // Unsigned values are printed through a signed 32-bit number, so 0xffffffff reads -1.
  EXPECT_EQ(make(kFeUnsignedInt, 0xffffffff)->text(), "-1");
  EXPECT_EQ(make(kFeLongLong, 5)->text(), "<long long>");
  EXPECT_EQ(make(kFeWideChar, 5)->text(), "<wide char>");
  EXPECT_EQ(FeStringToken(kFeString, entry("a\tb\"\\'")).text(), "\"a\\tb\\\"\\\\'\"");
  // Unprintable bytes become three octal digits, except zero, which is the short \0.
  EXPECT_EQ(FeStringToken(kFeString, entry(std::string_view("\310\0\033", 3))).text(),
            "\"\\310\\0\\033\"");
  EXPECT_EQ(FeStringToken(kFeWideString, entry("ab")).text(), "<wide string>");
  // The first byte of a Pascal string is its length, here 3; it is printed as \p and only the
  // three letters follow.
  FeStringToken pascal(kFeString, entry("\003abc"));
  pascal.flags |= FeToken::kPascal;
  EXPECT_EQ(pascal.text(), "\"\\pabc\"");
  EXPECT_EQ(FeToken(185).text(), "!=");
  EXPECT_EQ(FeToken(12).text(), "<invalid>");
  EXPECT_EQ(FeIdentToken(identLookup("zz", -1, true)).text(), "zz");
  Feed f;
  f.add(PpTokKind::Number, "2.5");
  std::unique_ptr<FeToken> d(feTokenFromPp(f.list));
  char buf[64];
  // Floating values are padded to 25 places, so 2.5 comes out behind 22 blanks.
  std::snprintf(buf, sizeof buf, "%25.19g", 2.5);
  EXPECT_EQ(std::string(buf), "                      2.5");
  EXPECT_EQ(d->text(), buf);
  EXPECT_EQ(d->text().size(), 25u);
}

TEST(FeTokenTest, AlternativeSpellingsAndLineCaptions) {
  orx::fe::testing::ScopedIdentTables tables;
  // The caption source is shared state: the call returns the one it displaces, which has to be put
  // back at the end for later tests.
  const auto previous =
      feSetMessageTextSource([](int n) { return "caption " + std::to_string(n); });
  struct Case {
    const char *text;
    int kind;
    bool alternative;
  } cases[] = {{"<%", 202, true},
               {"%>", 203, true},
               {"<:", 204, true},
               {":>", 205, true},
               {"{", 202, false},
               // The word forms come as the punctuators they spell.
               {"not_eq", 185, true},
               {"!=", 185, false},
               {"bitand", 170, true},
               {"&", 170, false},
               {"or", 187, true},
               {"||", 187, false},
               {"xor_eq", 197, true}};
  for (const Case &c : cases) {
    Feed f;
    f.add(PpTokKind::Punct, c.text);
    std::unique_ptr<FeToken> t(feTokenFromPp(f.list));
    EXPECT_EQ(t->kind, c.kind) << c.text;
    // Both spellings give the same kind, 202 for "<%" as for "{", so this flag alone lets text()
    // return what was written.
    EXPECT_EQ(bool(t->flags & FeToken::kAltSpelling), c.alternative) << c.text;
    EXPECT_EQ(t->text(), c.text);
  }
  FeToken amp(170);
  EXPECT_EQ(amp.text(), "&");
  amp.flags |= FeToken::kAltSpelling;
  EXPECT_EQ(amp.text(), "bitand");
  FeToken star(163); // no alternative form
  star.flags |= FeToken::kAltSpelling;
  EXPECT_EQ(star.text(), "*");
  EXPECT_EQ(FeToken(kFeEndOfInput).text(), "caption 3017");
  EXPECT_EQ(FeToken(kFeEndOfLine).text(), "caption 3016");
  EXPECT_EQ(tokenSpelling(216, true), "%%");
  EXPECT_EQ(tokenSpelling(217, false), "##");
  feSetMessageTextSource(previous);
}

// A source that finds a text missing reports it, and the report asks for captions of its own
// (a listing's headings): the caption asked for meanwhile is fetched, and both are kept.
TEST(FeTokenTest, ACaptionSourceMayAskForOtherCaptions) {
  int asked = 0;
  // The source refers to the local counter, so it must be replaced before this test returns.
  const auto previous = feSetMessageTextSource([&asked](int n) {
    ++asked;
    // This asks for 3016 while 3017 is still being fetched, so the lookup has to allow being
    // entered again.
    if (n == 3017)
      return std::string("end, after ") + feMessageText(3016);
    return "caption " + std::to_string(n);
  });
  EXPECT_STREQ(feMessageText(3017), "end, after caption 3016");
  EXPECT_STREQ(feMessageText(3016), "caption 3016");
  // The two calls come from 3017 and the request nested in it; the direct request for 3016 is
  // answered from the kept text.
  EXPECT_EQ(asked, 2);
  feSetMessageTextSource(previous);
}
