#include "fe/fe_token.h"

#include <gtest/gtest.h>

#include <deque>

using namespace orx::fe;
using orx::pp::PpTok;
using orx::pp::PpTokKind;

namespace {

struct Joiner {
  std::deque<PpTok> toks;
  FeTokenSource source;
  FeTokenList list;
  FeJoinContext context;
  std::vector<std::pair<int, uint32_t>> reports; // message, token serial
  Joiner() {
    source.next = [this] {
      if (toks.empty())
        return PpTok{};
      PpTok t = toks.front();
      toks.pop_front();
      return t;
    };
    list.source = &source;
    context.function = "main";
    context.report = [this](int n, const FeToken &t) { reports.emplace_back(n, t.serial); };
  }
  void add(PpTokKind k, std::string text) {
    PpTok t;
    t.kind = k;
    t.text = std::move(text);
    t.line = 1;
    toks.push_back(t);
  }
  // Marks the fetched string token number I (0-based) as a \p literal of TEXT.
  void pascal(int i, const std::string &text) {
    FeToken *t = list.cursor;
    while (i--)
      t = t->next;
    t->flags |= FeToken::kPascal;
    t->setString(std::string(1, static_cast<char>(text.size())) + text);
  }
  std::vector<int> messages() const {
    std::vector<int> out;
    for (auto &r : reports)
      out.push_back(r.first);
    return out;
  }
};

} // namespace

TEST(FeStringJoinTest, SingleLiteralIsReturnedUnchanged) {
  Joiner j;
  j.add(PpTokKind::String, "\"abc\"");
  j.add(PpTokKind::Punct, ";");
  feFetchTokens(j.list);
  FeToken *f = j.list.cursor;
  const std::string *d = feJoinStringLiterals(j.list, j.context);
  EXPECT_EQ(*d, "abc");
  EXPECT_EQ(j.list.cursor, f);
  EXPECT_EQ(f->next->kind, 207);
  EXPECT_TRUE(j.reports.empty());
}

TEST(FeStringJoinTest, JoinsAcrossFetchesAndLeavesOutWideLiterals) {
  Joiner j;
  j.add(PpTokKind::String, "\"ab\"");
  j.add(PpTokKind::String, "L\"w\"");
  j.add(PpTokKind::String, "\"cd\"");
  j.add(PpTokKind::Ident,
        "__FUNCTION__"); // not a keyword token here: an identifier stops
  feFetchTokens(j.list);
  FeToken *f = j.list.cursor;
  uint32_t wideSerial = f->next->serial;
  const std::string *d = feJoinStringLiterals(j.list, j.context);
  EXPECT_EQ(*d, "abcd");
  EXPECT_EQ(j.reports, (std::vector<std::pair<int, uint32_t>>{{3314, wideSerial}}));
  EXPECT_EQ(j.list.cursor, f);
  EXPECT_EQ(f->next->kind, kFeIdentifier);
  EXPECT_EQ(f->next->prev, f);
}

TEST(FeStringJoinTest, FunctionNameLiteralIsResolved) {
  Joiner j;
  j.add(PpTokKind::String, "\"in \"");
  j.add(PpTokKind::Punct, ";");
  feFetchTokens(j.list);
  // a `__FUNCTION__` token between the literal and the ";"
  const std::string none;
  j.list.pushBack(kFeString, &none, true);
  j.list.cursor->next->setKind(129);
  feJoinStringLiterals(j.list, j.context);
  EXPECT_EQ(*j.list.cursor->stringData(), "in main");
  EXPECT_EQ(j.list.cursor->next->kind, 207);
}

TEST(FeStringJoinTest, PascalLiteralsAndPlainOnes) {
  {
    Joiner j; // \p first, then two plain: 3360 once, length byte counts all
    j.add(PpTokKind::String, "\"\"");
    j.add(PpTokKind::String, "\"xy\"");
    j.add(PpTokKind::String, "\"z\"");
    feFetchTokens(j.list);
    j.pascal(0, "ab");
    const std::string *d = feJoinStringLiterals(j.list, j.context);
    EXPECT_EQ(*d, std::string("\005abxyz"));
    EXPECT_EQ(j.messages(), std::vector<int>{3360});
  }
  {
    Joiner j; // two \p literals: the second length byte goes
    j.add(PpTokKind::String, "\"\"");
    j.add(PpTokKind::String, "\"\"");
    feFetchTokens(j.list);
    j.pascal(0, "ab");
    j.pascal(1, "cd");
    EXPECT_EQ(*feJoinStringLiterals(j.list, j.context), std::string("\004abcd"));
    EXPECT_TRUE(j.reports.empty());
  }
  {
    Joiner j; // plain first, \p after: its length byte becomes 'p', 3268 then 3359
    j.add(PpTokKind::String, "\"ab\"");
    j.add(PpTokKind::String, "\"\"");
    feFetchTokens(j.list);
    j.pascal(1, "cd");
    EXPECT_EQ(*feJoinStringLiterals(j.list, j.context), "abpcd");
    EXPECT_EQ(j.messages(), (std::vector<int>{3268, 3359}));
  }
}

TEST(FeStringJoinTest, LongPascalLiteralIsCut) {
  Joiner j;
  j.add(PpTokKind::String, "\"\"");
  j.add(PpTokKind::String, "\"\"");
  feFetchTokens(j.list);
  j.pascal(0, std::string(150, 'a'));
  j.pascal(1, std::string(150, 'b'));
  const std::string *d = feJoinStringLiterals(j.list, j.context);
  EXPECT_EQ(j.messages(), std::vector<int>{3361});
  ASSERT_EQ(d->size(), 256u);
  EXPECT_EQ(static_cast<unsigned char>((*d)[0]), 255);
  EXPECT_EQ(d->substr(1), std::string(150, 'a') + std::string(105, 'b'));
}
