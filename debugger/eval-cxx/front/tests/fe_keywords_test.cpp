#include "fe/fe_keywords.h"
#include "fe/fe_token.h"

#include <gtest/gtest.h>

using namespace orx::fe;

namespace {

const char *const kExtended[] = {"__asm",  "_asm",   "_int8",     "_int16",  "_int32",
                                 "_int64", "_cdecl", "_declspec", "_stdcall"};
const char *const kCxx[] = {"asm",         "new",          "try",
                            "this",        "catch",        "class",
                            "throw",       "delete",       "friend",
                            "inline",      "public",       "private",
                            "virtual",     "operator",     "template",
                            "protected",   "dynamic_cast", "typeid",
                            "static_cast", "const_cast",   "reinterpret_cast",
                            "__isDUZClass"};

} // namespace

TEST(FeKeywordSetTest, FirstSyncAddsBaseSizedAndTargetWords) {
  FeKeywordTable table;
  FeKeywordSet set(table);
  set.sync({/*cplusplus=*/false, /*overload=*/false, kFeLevelAnsi});
  struct {
    const char *name;
    int kind;
  } cases[] = {{"do", 41},
               {"while", 49},
               {"volatile", 80},
               {"__offsetof", 101},
               {"__FUNCTION__", 129},
               {"wchar_t", 61},
               {"__int8", 54},
               {"__int64", 59},
               {"__int32", 57},
               {"__vastart", 102},
               {"class", 0},
               {"overload", 0},
               {"_asm", 0},
               {"main", 0}};
  for (auto &c : cases)
    EXPECT_EQ(table.kindOf(c.name), c.kind) << c.name;
  // every kind given is spelled by the table the same way, except the aliases
  EXPECT_EQ(tokenSpellingOf(table.kindOf("while")), "while");
  EXPECT_EQ(tokenSpellingOf(table.kindOf("sizeof")), "sizeof");
}

TEST(FeKeywordSetTest, SettingsSwitchWordGroupsOnAndOff) {
  FeKeywordTable table;
  FeKeywordSet set(table);
  set.sync({true, true, kFeLevelExtended});
  for (const char *w : kCxx)
    EXPECT_NE(table.kindOf(w), 0) << w;
  for (const char *w : kExtended)
    EXPECT_NE(table.kindOf(w), 0) << w;
  EXPECT_EQ(table.kindOf("__asm"), 50);
  EXPECT_EQ(table.kindOf("_stdcall"), 131);
  EXPECT_EQ(table.kindOf("class"), 68);
  EXPECT_EQ(table.kindOf("overload"), 89);

  set.sync({false, false, kFeLevelAnsi});
  for (const char *w : kCxx)
    EXPECT_EQ(table.kindOf(w), 0) << w;
  for (const char *w : kExtended)
    EXPECT_EQ(table.kindOf(w), 0) << w;
  EXPECT_EQ(table.kindOf("overload"), 0);
  EXPECT_EQ(table.kindOf("__int32"), 57);
  EXPECT_EQ(table.kindOf("int"), 57);

  set.sync({true, false, kFeLevelExtended});
  EXPECT_EQ(table.kindOf("_asm"), 50);
  EXPECT_EQ(table.kindOf("reinterpret_cast"), 109);
  EXPECT_EQ(table.kindOf("__int32"), 57);
  set.disableAsmKeywords();
  EXPECT_EQ(table.kindOf("new"), 0);
  set.enableAsmKeywords();
  EXPECT_EQ(table.kindOf("new"), 87);
}

TEST(FeKeywordSetTest, TokenConversionUsesTheTable) {
  FeKeywordTable table;
  FeKeywordSet set(table);
  set.sync({false, false, kFeLevelExtended});
  FeTokenSource source;
  std::vector<orx::pp::PpTok> toks;
  for (const char *w : {"_asm", "class", "__FUNCTION__"}) {
    orx::pp::PpTok t;
    t.kind = orx::pp::PpTokKind::Ident;
    t.text = w;
    t.line = 1;
    toks.push_back(t);
  }
  size_t i = 0;
  source.next = [&] { return i < toks.size() ? toks[i++] : orx::pp::PpTok{}; };
  source.settings.keywords = &table;
  FeTokenList list;
  list.source = &source;
  feFetchTokens(list);
  ASSERT_NE(list.cursor, nullptr);
  EXPECT_EQ(list.cursor->kind, 50);
  EXPECT_EQ(list.cursor->next->kind, kFeIdentifier);
  FeToken *fn = list.cursor->next->next;
  EXPECT_EQ(fn->kind, 129);
  list.cursor = fn;
  FeJoinContext context;
  context.function = "f";
  EXPECT_EQ(*feJoinStringLiterals(list, context), "f");
  EXPECT_EQ(fn->kind, kFeString);
}

TEST(FePragmaStacksTest, PushPopAndTovSwitches) {
  FeTovState tov;
  tov.switchIdents[0] = "TOVNeutral";
  std::vector<bool> enabled;
  tov.enableObjectModel = [&](bool fromPragma) { enabled.push_back(fromPragma); };
  std::vector<std::pair<int, std::string>> reports;
  FePragmaStacks stacks(tov, [&](int n, const std::string &id) { reports.emplace_back(n, id); });

  EXPECT_EQ(stacks.top("TOVAsDefault"), 0);
  stacks.push("TOVAsDefault", 1, false);
  EXPECT_EQ(stacks.top("TOVAsDefault"), 1);
  EXPECT_EQ(tov.asDefaultOn, 1);
  EXPECT_TRUE(tov.objectModelActive);
  EXPECT_EQ(enabled, std::vector<bool>{false});
  stacks.push("TOVNeutral", 7, true);
  stacks.push("TOVNeutral", 3, true);
  EXPECT_EQ(tov.switches[0], 3);
  EXPECT_EQ(stacks.entryCount(), 2u);

  EXPECT_TRUE(stacks.pop("TOVAsDefault"));
  EXPECT_EQ(tov.asDefaultOn, 0);
  EXPECT_TRUE(tov.objectModelActive); // stays on
  stacks.push("TOVAsDefault", 1, true);
  EXPECT_EQ(enabled.size(), 1u); // already active: not switched on again
  EXPECT_TRUE(stacks.pop("TOVAsDefault"));
  EXPECT_FALSE(stacks.pop("TOVAsDefault"));
  EXPECT_EQ(reports, (std::vector<std::pair<int, std::string>>{{3534, "TOVAsDefault"}}));
  EXPECT_EQ(stacks.entryCount(), 2u); // emptied stack keeps its entry
  EXPECT_FALSE(stacks.pop("unknown"));
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(tov.switches[0], 3);
  EXPECT_TRUE(stacks.pop("TOVNeutral"));
  EXPECT_EQ(tov.switches[0], 7);
  stacks.clear();
  EXPECT_EQ(stacks.top("TOVNeutral"), 0);
  EXPECT_EQ(stacks.entryCount(), 0u);
}
