// Tokens made by kind, their values, spans and copies.
#include "fakes/fe_token_feed.h"
#include "fe/fe_token.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orx::fe {
namespace {

using orx::fe::testing::Feed;
using orx::pp::PpTokKind;

// Makes tokens by kind, by copying and from preprocessor tokens, then reads back their values,
// positions and serial numbers. Serial numbers come from a counter shared by the tokens made, so
// the fixture resets it before each test and supplies the identifier tables that the lookups need.
struct TokenObjects : ::testing::Test {
  orx::fe::testing::ScopedIdentTables tables;
  void SetUp() override { feResetTokenSerial(); }
};

TEST_F(TokenObjects, ClassAndValueByKind) {
  FeIdent *name = identLookup("name", -1, true);
  const FeTextEntry *text = feTextLookup("ab", 2, true);
  const char *own = "__offsetof";
  // As a 64-bit number this is 4294967295. The int and long rows read its low 32 bits as signed
  // and give -1; the unsigned long row keeps 4294967295.
  const int64_t allOnes = 0xFFFFFFFF;
  struct Row {
    int kind;
    // What this points to depends on the kind: an identifier, a text entry or a 64-bit integer.
    // For kind 101 the pointer itself becomes the token's word.
    const void *value;
    FeIdent *ident;
    const FeTextEntry *string;
    int64_t intValue;
    uintptr_t word;
  } rows[] = {
      {kFeIdentifier, name, name, nullptr, 0, 0},
      {kFeString, text, nullptr, text, 0, 0},
      {kFeInt, &allOnes, nullptr, nullptr, -1, 0},
      {kFeLong, &allOnes, nullptr, nullptr, -1, 0},
      {kFeUnsignedLong, &allOnes, nullptr, nullptr, 4294967295, 0},
      {101, own, nullptr, nullptr, 0, reinterpret_cast<uintptr_t>(own)},
      {214, nullptr, nullptr, nullptr, 0, 0},
      {kFeInt, nullptr, nullptr, nullptr, 0, 0}, // no value: a plain token
  };
  // Every accessor is called on every row, so one that does not fit the token's kind must answer
  // null or 0.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.kind);
    std::unique_ptr<FeToken> t = feMakeToken(r.kind, r.value, nullptr);
    EXPECT_EQ(t->kind, r.kind);
    EXPECT_EQ(t->ident(), r.ident);
    EXPECT_EQ(t->stringData(), r.string);
    EXPECT_EQ(t->intValue(), r.intValue);
    EXPECT_EQ(t->word(), r.word);
    // Without a span every position field is 0.
    EXPECT_EQ(t->file, 0);
    EXPECT_EQ(t->line, 0u);
    EXPECT_EQ(t->offset, 0u);
    EXPECT_EQ(t->column, 0);
    EXPECT_EQ(t->posExtra, 0);
    EXPECT_EQ(t->lastColumn, 0);
    EXPECT_EQ(t->lead, 0);
  }
}

TEST_F(TokenObjects, SpanOfATokenMadeByKind) {
  // The column goes in as 5 and is stored as 4; with six characters the last column is 5 + 6 - 1 =
  // 10.
  const FeTokenSpan span{3, 12, 5, 13, 4, 6};
  std::unique_ptr<FeToken> t = feMakeToken(kFeIdentifier, identLookup("abcdef", -1, true), &span);
  EXPECT_EQ(t->file, 3);
  EXPECT_EQ(t->line, 12u);
  EXPECT_EQ(t->column, 4);      // the first character's column less 1
  EXPECT_EQ(t->lastColumn, 10); // the first column plus the length less 1
  EXPECT_EQ(t->offset, 13u);
  EXPECT_EQ(t->posExtra, 4);
}

TEST_F(TokenObjects, CopiesKeepOrTakeTheSerialNumber) {
  const int64_t seven = 7;
  std::unique_ptr<FeToken> source = feMakeToken(kFeLong, &seven, nullptr);
  source->flags = FeToken::kAltSpelling;
  source->lead = 9;
  source->line = 4;
  const uint32_t serial = source->serial;
  std::unique_ptr<FeToken> kept = source->copyToken(nullptr, false);
  EXPECT_EQ(kept->serial, serial);
  EXPECT_EQ(kept->kind, kFeLong);
  EXPECT_EQ(kept->intValue(), 7);
  EXPECT_EQ(kept->flags, FeToken::kAltSpelling);
  EXPECT_EQ(kept->lead, 9);
  EXPECT_EQ(kept->line, 4u);
  EXPECT_EQ(kept->next, nullptr);

  // The counter holds the next unused number: the token made below takes it, the renumbered copy
  // takes the one after, and the counter ends two higher.
  const uint32_t next = feTokenSerial();
  const FeTokenSpan span{2, 30, 8, 31, 2, 3};
  std::unique_ptr<FeToken> at = feMakeToken(7, identLookup("x", -1, true), &span);
  // Position comes from the token passed in; value, class and lead stay those of the source.
  std::unique_ptr<FeToken> renumbered = source->copyToken(at.get(), true);
  EXPECT_EQ(renumbered->serial, next + 1);
  EXPECT_EQ(feTokenSerial(), next + 2);
  EXPECT_EQ(renumbered->line, 30u);
  EXPECT_EQ(renumbered->column, 7);
  EXPECT_EQ(renumbered->offset, 31u);
  EXPECT_EQ(renumbered->lead, 9); // the lead is the source's, not the span's
  EXPECT_EQ(renumbered->intValue(), 7);
  // The copy is of the source's class.
  std::unique_ptr<FeToken> ident = at->copyToken(nullptr, false);
  EXPECT_EQ(ident->ident(), at->ident());
}

TEST_F(TokenObjects, CharacterValuesAreCutToTheirWidth) {
  EXPECT_EQ(FeIntToken(kFeWideChar, 0x12345).intValue(), 0x2345);
  EXPECT_EQ(FeIntToken(kFeWideChar, -1).intValue(), 0xFFFF); // zero-extended
  // Zero-extended from 32 bits, unlike a kFeInt token made by kind, which reads the same bits as
  // -1.
  EXPECT_EQ(FeIntToken(kFeChar, -1).intValue(), 0xFFFFFFFF);
  EXPECT_EQ(FeIntToken(kFeUnsignedInt, -1).intValue(), 0xFFFFFFFF);
  EXPECT_EQ(FeIntToken(kFeLongLong, -1).intValue(), -1);
}

TEST_F(TokenObjects, LongDoubleFollowsTheExtendedOption) {
  for (bool extended : {true, false}) {
    Feed f;
    f.source.settings.longDouble80 = extended;
    f.add(PpTokKind::Number, "0.1L");
    std::unique_ptr<FeToken> t(feTokenFromPp(f.list));
    ASSERT_EQ(t->kind, kFeLongDouble);
    // Without the option the value is rounded to double first, which differs from 0.1L wherever
    // long double is the wider type.
    EXPECT_EQ(t->floatValue(), extended ? 0.1L : static_cast<long double>(0.1)) << extended;
  }
}

TEST_F(TokenObjects, PreprocessorTokenEndsOnItsOwnLine) {
  Feed f;
  f.add(PpTokKind::Ident, "abc", 7, 3);
  std::unique_ptr<FeToken> t(feTokenFromPp(f.list));
  EXPECT_EQ(t->line, 7u);
  // Here offset repeats the line and posExtra the file, whereas a span can set them apart, as with
  // 12 and 13 above.
  EXPECT_EQ(t->offset, 7u);
  EXPECT_EQ(t->posExtra, t->file);
  EXPECT_EQ(t->lead, 0);
}

} // namespace
} // namespace orx::fe
