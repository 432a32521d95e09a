// The keyword set as the settings switch it, and the pragma stacks.
#include "fakes/fe_test_tables.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_message_text.h"
#include "fe/fe_token.h"

#include <gtest/gtest.h>

#include <deque>

using namespace orx::fe;

namespace {

const char *const kExtended[] = {"__asm",  "_asm",   "_int8",     "_int16",  "_int32",
                                 "_int64", "_cdecl", "_declspec", "_stdcall"};
// These words come and go with the cplusplus setting alone; the language level does not matter to
// them.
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
  // With both switches off and the ANSI level, the sized integer words and __vastart are still
  // entered, while class, overload and _asm must answer 0.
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
  // The way back from kind to spelling works only for a word that owns its kind. __int32 shares 57
  // with int, so one of the two could not return as itself.
  EXPECT_EQ(tokenSpellingOf(table.kindOf("sizeof")), "sizeof");
}

// One table goes through three syncs, so the test covers the removal of words that an earlier sync
// had added, not just the filling of an empty table.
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
  // __int32 is in neither switched group, so it keeps its kind when the extended words leave.
  EXPECT_EQ(table.kindOf("__int32"), 57);
  EXPECT_EQ(table.kindOf("int"), 57);

  set.sync({true, false, kFeLevelExtended});
  EXPECT_EQ(table.kindOf("_asm"), 50);
  EXPECT_EQ(table.kindOf("reinterpret_cast"), 109);
  EXPECT_EQ(table.kindOf("__int32"), 57);
  // Takes new out although the set is still synced for C++; enabling must bring it back with the
  // same kind, 87.
  set.disableAsmKeywords();
  EXPECT_EQ(table.kindOf("new"), 0);
  set.enableAsmKeywords();
  EXPECT_EQ(table.kindOf("new"), 87);
}

TEST(FeKeywordSetTest, TokenConversionUsesTheTable) {
  orx::fe::testing::ScopedIdentTables tables;
  FeKeywordTable table;
  FeKeywordSet set(table);
  // C with extended words: _asm converts to keyword 50, while class is absent from the table and
  // becomes a plain identifier.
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
  // Once the three words are used up, an empty token is returned, which ends the input. The lambda
  // holds i and toks by reference, so both must outlive the reading.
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
  // The join starts at the cursor, so it is moved to __FUNCTION__ first. The token takes the
  // function name from the context and is changed in place, from kind 129 to a string.
  list.cursor = fn;
  FeJoinContext context;
  context.function = "f";
  EXPECT_EQ(feJoinStringLiterals(list, context)->view(), "f");
  EXPECT_EQ(fn->kind, kFeString);
}

TEST(FePragmaStacksTest, PushPopAndTovSwitches) {
  orx::fe::testing::RecordingDiagnostics diagnostics;
  const auto previousPosition = feSetTokenPositionSource([] { return FeSourcePosition{3, 40, 7}; });
  FeTovState tov;
  tov.switchIdents[0] = "TOVNeutral";
  std::vector<bool> enabled;
  // Records the argument of each call, so the vector's size also tells how often the object model
  // was switched on.
  tov.enableObjectModel = [&](bool fromPragma) { enabled.push_back(fromPragma); };
  const auto previousTexts =
      feSetMessageTextSource([](int n) { return "text " + std::to_string(n); });
  FePragmaStacks stacks(tov);

  EXPECT_EQ(stacks.top("TOVAsDefault"), 0);
  stacks.push("TOVAsDefault", 1, false);
  EXPECT_EQ(stacks.top("TOVAsDefault"), 1);
  EXPECT_EQ(tov.asDefaultOn, 1);
  EXPECT_TRUE(tov.objectModelActive);
  EXPECT_EQ(enabled, std::vector<bool>{false});
  stacks.push("TOVNeutral", 7, true);
  // The later push wins, so the switch reads 3 with 7 waiting below it. The entry count goes by
  // name and not by depth: three pushes, two entries.
  stacks.push("TOVNeutral", 3, true);
  EXPECT_EQ(tov.switches[0], 3);
  EXPECT_EQ(stacks.entryCount(), 2u);

  EXPECT_TRUE(stacks.pop("TOVAsDefault"));
  EXPECT_EQ(tov.asDefaultOn, 0);
  EXPECT_TRUE(tov.objectModelActive); // stays on
  stacks.push("TOVAsDefault", 1, true);
  EXPECT_EQ(enabled.size(), 1u); // already active: not switched on again
  EXPECT_TRUE(stacks.pop("TOVAsDefault"));
  EXPECT_TRUE(diagnostics.reports.empty());
  EXPECT_FALSE(stacks.pop("TOVAsDefault"));
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3534});
  EXPECT_EQ(diagnostics.insert(0, 0), "TOVAsDefault");
  EXPECT_EQ(diagnostics.insert(0, 1), "text 3152");
  EXPECT_EQ(diagnostics.insert(0, 2), "<none>");
  EXPECT_EQ(diagnostics.reports[0].position.line, 40u);
  EXPECT_EQ(diagnostics.reports[0].position.column, 7u);
  EXPECT_EQ(stacks.entryCount(), 2u); // emptied stack keeps its entry
  EXPECT_EQ(tov.asDefaultOn, 0);
  EXPECT_FALSE(stacks.pop("unknown"));
  EXPECT_EQ(diagnostics.numbers(), (std::vector<int>{3534, 3534}));
  EXPECT_EQ(stacks.entryCount(), 2u); // an unknown pop makes no entry
  EXPECT_EQ(tov.switches[0], 3);
  EXPECT_TRUE(stacks.pop("TOVNeutral"));
  // Popping 3 uncovers 7, and the switch must follow the new top instead of dropping to 0.
  EXPECT_EQ(tov.switches[0], 7);
  EXPECT_EQ(diagnostics.reports.size(), 2u);
  stacks.clear();
  EXPECT_EQ(stacks.top("TOVNeutral"), 0);
  EXPECT_EQ(stacks.entryCount(), 0u);
  // Both sources are put back because later tests in the same process would otherwise get this
  // test's positions and texts.
  feSetTokenPositionSource(previousPosition);
  feSetMessageTextSource(previousTexts);
}

// One preprocessor token is converted again and again while only the settings change. The table is
// consulted at each call, so a sync takes effect without touching lex. The return to C at the end
// shows that new really leaves the table.
TEST(FeKeywordSetTest, NewIsAnIdentifierInCAndAKeywordInCxx) {
  orx::fe::testing::ScopedIdentTables tables;
  FeKeywordTable table;
  FeKeywordSet set(table);
  FeLexSettings lex;
  lex.keywords = &table;
  orx::pp::PpTok t;
  t.kind = orx::pp::PpTokKind::Ident;
  t.text = "new";
  set.sync({/*cplusplus=*/false, false, kFeLevelAnsi});
  EXPECT_EQ(feTokenKind(t, lex), kFeIdentifier);
  set.sync({/*cplusplus=*/true, false, kFeLevelAnsi});
  EXPECT_EQ(feTokenKind(t, lex), 87);
  set.sync({/*cplusplus=*/false, false, kFeLevelAnsi});
  EXPECT_EQ(feTokenKind(t, lex), kFeIdentifier);
  // the fixed split without a table agrees
  lex.keywords = nullptr;
  // Without a table the cplusplus flag of the lexer settings decides. It had no say before, when
  // it was left unset and the table gave 87.
  lex.cplusplus = false;
  EXPECT_EQ(feTokenKind(t, lex), kFeIdentifier);
  lex.cplusplus = true;
  EXPECT_EQ(feTokenKind(t, lex), 87);
}

TEST(FeSpecialNamesTest, InternedOnceInOrder) {
  orx::fe::testing::ScopedIdentTables tables;
  feInternSpecialNames();
  const char *const expected[kFeSpecialNameCount] = {"this",
                                                     "__classReturn",
                                                     "",
                                                     "__ct",
                                                     "__dt",
                                                     "__dftct",
                                                     "__dftdt",
                                                     "__dftbdt",
                                                     "__dftcpct",
                                                     "__dftcpas",
                                                     "defined",
                                                     "__dftnw",
                                                     "__dftvn",
                                                     "__dftdl",
                                                     "__tdispp",
                                                     "__tdisp",
                                                     "__faddr",
                                                     "__vfp",
                                                     "__vtt",
                                                     "__vftyp",
                                                     "__prototype",
                                                     "__dtorFlags",
                                                     "__ctordtorBlock",
                                                     "__s",
                                                     "__i",
                                                     "__th",
                                                     "__t",
                                                     "__isThread"};
  for (int i = 0; i < kFeSpecialNameCount; ++i) {
    ASSERT_NE(feSpecialNames[i], nullptr) << i;
    EXPECT_EQ(feSpecialNames[i]->spelling(), expected[i]) << i;
    // Looking the name up again must give the very same object, so code may compare these
    // identifiers by pointer.
    EXPECT_EQ(feSpecialNames[i], identLookup(expected[i], -1, false)) << i;
  }
  // The tables began empty, so an equal count shows that the names are all distinct and that
  // nothing else was interned.
  EXPECT_EQ(tables.identCount(), static_cast<size_t>(kFeSpecialNameCount));
}

namespace {

// A preprocessor stand-in whose pushed tokens are read before the rest.
struct PushFeed {
  orx::fe::testing::ScopedIdentTables tables;
  std::deque<orx::pp::PpTok> toks;
  FeTokenSource source;
  FeTokenList list;
  int pushes = 0;
  PushFeed() {
    // The callbacks hold this, so a PushFeed must stay where it was built; copying or moving it
    // would leave them pointing at the old object.
    source.next = [this] {
      if (toks.empty())
        return orx::pp::PpTok{};
      orx::pp::PpTok t = toks.front();
      toks.pop_front();
      return t;
    };
    source.pushTokens = [this](const std::vector<orx::pp::PpTok> &v) {
      ++pushes;
      // Inserting at the front keeps the order within one push but puts a later push before an
      // earlier one.
      toks.insert(toks.begin(), v.begin(), v.end());
    };
    source.stampPosition = [](orx::pp::PpTok &t) {
      t.file = 2;
      t.line = 17;
      t.column = 4;
    };
    list.source = &source;
    orx::pp::PpTok rest;
    rest.kind = orx::pp::PpTokKind::Ident;
    rest.text = "rest";
    rest.line = 30;
    toks.push_back(rest);
  }
  std::vector<std::string> read() {
    std::vector<std::string> out;
    // The bound of 20 keeps a feed that never ends from hanging the test; the expected sequences
    // are far shorter.
    for (int i = 0; i < 20; ++i) {
      std::unique_ptr<FeToken> t(feTokenFromPp(list));
      if (t->kind == kFeEndOfInput)
        break;
      // The kind alone would not do, as the pushed off and pop are of kind 7 too; the text singles
      // out the token that was not pushed.
      EXPECT_EQ(t->kind == 7 && t->text() == "rest" ? 30u : 17u, t->line);
      // the end of line prints as a caption of the message file
      out.push_back(t->kind == kFeEndOfLine ? "2" : std::to_string(t->kind) + " " + t->text());
    }
    return out;
  }
};

} // namespace

TEST(FePragmaPushTest, TovAsDefaultPragmaIsReadNext) {
  for (bool off : {true, false}) {
    PushFeed f;
    // Gives a non-null scope pointer and nothing more. The null scope at the end of the test must
    // push nothing and return 0.
    const int someScope = 0;
    EXPECT_EQ(
        fePushTovAsDefaultPragma(f.source, reinterpret_cast<const FeScope *>(&someScope), off), 1);
    EXPECT_EQ(f.read(),
              (std::vector<std::string>{"134 #pragma TOVAsDefault", "200 (",
                                        off ? "7 off" : "7 pop", "201 )", "2", "7 rest"}));
  }
  PushFeed none;
  EXPECT_EQ(fePushTovAsDefaultPragma(none.source, nullptr, true), 0);
  EXPECT_EQ(none.pushes, 0);
}

TEST(FePragmaPushTest, ExternCIsReadNext) {
  PushFeed open;
  EXPECT_EQ(fePushExternC(open.source, true), 1);
  // The closing brace is pushed second and so read first, ahead of extern "C" {. A caller who
  // wants them in source order has to push them in reverse.
  EXPECT_EQ(fePushExternC(open.source, false), 1); // newest push first
  EXPECT_EQ(open.read(),
            (std::vector<std::string>{"203 }", "71 extern", "8 \"C\"", "202 {", "7 rest"}));
  EXPECT_EQ(open.pushes, 2);
}

TEST(FeKeywordSetTest, ProcessTableFollowsTheLanguageLevel) {
  feSyncKeywords({/*cplusplus=*/true, /*overload=*/false, kFeLevelExtended});
  // The reference is taken once and must show each later sync, since the process has a single
  // table that is changed in place.
  const FeKeywordTable &table = feKeywordTable();
  for (const char *w : kExtended)
    EXPECT_NE(table.kindOf(w), 0) << w;
  EXPECT_EQ(table.kindOf("__vastart"), 102);
  feSyncKeywords({true, false, kFeLevelAnsi});
  for (const char *w : kExtended)
    EXPECT_EQ(table.kindOf(w), 0) << w;
  EXPECT_EQ(table.kindOf("__int32"), 57);
  EXPECT_EQ(table.kindOf("new"), 87);
  // Works on the shared table, so it is paired with the enable below; otherwise new would stay out
  // for whatever runs next.
  feDisableAsmKeywords();
  EXPECT_EQ(table.kindOf("new"), 0);
  feEnableAsmKeywords();
  EXPECT_EQ(table.kindOf("new"), 87);
  feSyncKeywords({true, false, kFeLevelExtended});
  EXPECT_EQ(table.kindOf("_asm"), 50);
  EXPECT_EQ(table.kindOf("__int32"), 57);
}

// The target's words can be entered without any sync: __vastart arrives, while int, a base word,
// and the similar va_start stay unknown.
TEST(FeKeywordSetTest, TargetKeywordsAloneEnterAFreshTable) {
  FeKeywordTable table;
  feRegisterTargetKeywords(table);
  EXPECT_EQ(table.kindOf("__vastart"), 102);
  EXPECT_EQ(table.kindOf("va_start"), 0);
  EXPECT_EQ(table.kindOf("int"), 0);
}
