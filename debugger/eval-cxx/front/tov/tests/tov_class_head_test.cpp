// Class heads and the object model: which classes a class head gives a record, with the settings
// of that moment, and the record going with its class.
#include "../src/tov_class_record.h"
#include "fakes/fe_parser_feed.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fe/fe_block_scope.h"
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "tov/tov_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

class TovClassHead : public testing::ParserFeedTest {
protected:
  TovClassHead() : stacks(switches) {}
  void SetUp() override {
    ParserFeedTest::SetUp();
    feed.source.settings.cplusplus = true;
    feed.source.settings.keywords = &feKeywordTable();
    feSyncKeywords(FeKeywordSettings{});
    tovClearState();
    tovState().host = TovHost{};
    tovState().host.stacks = &stacks;
    tovState().host.switches = &switches;
  }
  void TearDown() override {
    feParserContext().currentScope = nullptr;
    ParserFeedTest::TearDown();
    feDebugTypesClear();
    feFunctionTypesClear();
    tovClearState();
    tovState().host = TovHost{};
  }
  // The support on, as the switch leaves it once its declarations are made.
  void switchOn() {
    stacks.push("TOVAsDefault", 1, true);
    tovState().marker = identLookup("TOVObject", -1, true);
  }
  // The class TEXT's class head declares in the current scope.
  FeClassType *declare(const std::string &text) {
    feed_(text);
    FeDeclSpec *spec = nullptr;
    FeDeclItem *item = feParseSimpleDeclaration(&spec, false, 0, false);
    EXPECT_NE(spec, nullptr) << text;
    FeClassType *cls =
        spec && spec->type && spec->type->isClass() ? spec->type->asClass() : nullptr;
    feRelease(item);
    feReleaseDeclSpec(&spec);
    EXPECT_NE(cls, nullptr) << text;
    EXPECT_TRUE(diagnostics.reports.empty()) << text;
    return cls;
  }
  FeClassType *madeClass(const char *name) {
    return static_cast<FeClassType *>(
        feKeepMadeType(std::make_unique<FeClassType>(identLookup(name, -1, true), 68)));
  }

  testing::RecordingDiagnostics diagnostics;
  FeTovState switches;
  FePragmaStacks stacks;
};

TEST_F(TovClassHead, ClassesAndStructsAtFileScopeOrInAClassGetARecord) {
  switchOn();
  FeClassType *outer = madeClass("Outer");
  FeClassType *localOuter = madeClass("LocalOuter");
  auto *body = std::make_unique<FeBlockScope>(nullptr).release();
  feRetain(body);
  feStoreCounted(localOuter->enclosing, static_cast<FeScope *>(body));
  struct Row {
    const char *text;
    FeScope *scope;
    bool record;
  } rows[] = {
      {"class A ;", nullptr, true},      {"struct S ;", nullptr, true},
      {"union U ;", nullptr, false},     {"class N ;", outer, true},
      {"struct NS ;", outer, true},      {"union NU ;", outer, false},
      {"class L ;", body, false},        {"struct LS ;", body, false},
      {"class LN ;", localOuter, false}, // nested in a local class: still in a block
  };
  std::vector<FeClassType *> local; // they hold the block
  for (const Row &r : rows) {
    feParserContext().currentScope = r.scope;
    FeClassType *cls = declare(r.text);
    feParserContext().currentScope = nullptr;
    if (!cls)
      continue;
    EXPECT_EQ(cls->tovClassInfo != nullptr, r.record) << r.text;
    EXPECT_EQ(feTovClassData(*cls) != nullptr, r.record) << r.text;
    if (cls->tovClassInfo) {
      EXPECT_EQ(cls->tovClassInfo->classType, cls) << r.text;
    }
    if (cls->enclosing == body)
      local.push_back(cls);
  }
  body->close(); // as the block's end does
  for (FeClassType *cls : local)
    feStoreCounted(cls->enclosing, static_cast<FeScope *>(nullptr));
  feStoreCounted(localOuter->enclosing, static_cast<FeScope *>(nullptr));
  feRelease(body);
}

TEST_F(TovClassHead, WithTheSupportOffNoClassGetsARecord) {
  struct Row {
    const char *what;
    bool asDefault;
    bool marker;
  } rows[] = {
      {"all off", false, false},
      {"TOV-on without the support's declarations", true, false},
      {"the support on, TOV-on popped", false, true},
  };
  int n = 0;
  for (const Row &r : rows) {
    stacks.clear();
    switches = FeTovState{};
    if (r.asDefault)
      stacks.push("TOVAsDefault", 1, true);
    tovState().marker = r.marker ? identLookup("TOVObject", -1, true) : nullptr;
    EXPECT_FALSE(feTovSwitchOn()) << r.what;
    const std::string text = "class Off" + std::to_string(n++) + " ;";
    FeClassType *cls = declare(text);
    ASSERT_NE(cls, nullptr) << r.what;
    EXPECT_EQ(cls->tovClassInfo, nullptr) << r.what;
  }
  switchOn();
  EXPECT_TRUE(feTovSwitchOn());
}

TEST_F(TovClassHead, TheRecordTakesThePragmaSettingsOfItsClassHead) {
  switches.switchIdents[0] = "TOVNoDataDirect";
  switches.switchIdents[1] = "TOVNonWKR";
  switchOn();
  stacks.push("TOVDefine", 1, true);
  stacks.push("TOVAbiStyle3", 1, true);
  stacks.push("TOVNoDataDirect", 1, true);
  FeClassType *a = declare("class A ;");
  ASSERT_TRUE(stacks.pop("TOVDefine"));
  ASSERT_TRUE(stacks.pop("TOVAbiStyle3"));
  stacks.push("TOVNonWKR", 1, true);
  stacks.push("TOVUnsharedMetadata", 1, true);
  FeClassType *b = declare("struct B ;");
  ASSERT_NE(a->tovClassInfo, nullptr);
  ASSERT_NE(b->tovClassInfo, nullptr);
  const TovClassRecord &ra = *a->tovClassInfo;
  const TovClassRecord &rb = *b->tovClassInfo;
  EXPECT_EQ(ra.flags, TovClassRecord::kAlwaysSet | TovClassRecord::kDefine |
                          TovClassRecord::kAbiStyle3); // kept after the pops
  EXPECT_EQ(ra.modelFlags, TovClassRecord::kModelWkr | TovClassRecord::kModelNoDataDirect);
  EXPECT_EQ(ra.layoutFlags, 0);
  EXPECT_EQ(rb.flags, TovClassRecord::kAlwaysSet);
  EXPECT_EQ(rb.modelFlags, TovClassRecord::kModelNoDataDirect);
  EXPECT_EQ(rb.layoutFlags, TovClassRecord::kLayoutUnsharedMetadata);
}

// A class head naming a class again gives it no second record.
TEST_F(TovClassHead, ARedeclarationKeepsTheRecord) {
  switchOn();
  FeClassType *first = declare("class A ;");
  ASSERT_NE(first, nullptr);
  TovClassRecord *record = first->tovClassInfo;
  ASSERT_NE(record, nullptr);
  stacks.push("TOVDefine", 1, true);
  FeClassType *again = declare("class A * p ;");
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->tovClassInfo, record);
  EXPECT_FALSE(record->flags & TovClassRecord::kDefine);
}

// Destroying the class frees its record and forgets it as a root class's record.
TEST_F(TovClassHead, TheRecordGoesWithItsClass) {
  switchOn();
  FeClassType *root = declare("class TOVObject ;");
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->tovClassInfo, nullptr);
  EXPECT_EQ(tovObjectClassRecord(tovState()), root->tovClassInfo);
  feTearDownFileLevel();
  feDebugTypesClear();
  EXPECT_EQ(tovState().objectClassRecord, nullptr);
  // Switched off by hand, the class is left without one.
  FeClassType *cls = madeClass("Off");
  cls->switchTov(true);
  ASSERT_NE(cls->tovClassInfo, nullptr);
  cls->switchTov(false);
  EXPECT_EQ(cls->tovClassInfo, nullptr);
}

} // namespace
} // namespace orx::fe
