// The class entry table and the release order: slots, counters, reordering and the report.
#include "../src/tov_class_entries.h"
#include "../src/tov_class_record.h"
#include "../src/tov_method_record.h"
#include "driver/fe_driver.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_option_table.h"
#include "fe/fe_options.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_release_order.h"
#include "tov/tov_state.h"

#include "tov_fixture.h"
#include "tov_golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::golden;

class TovClassEntriesTest : public testing::TovFixture {
protected:
  TovClassEntriesTest() { stacks.push("TOVNoMangling", 1, true); }
  FeFunctionDecl *method(FeClassType *cls, const char *name, bool token = true,
                         uint32_t flags = 0) {
    auto f = std::make_unique<FeFunctionDecl>(id(name), cls);
    auto *type = feFunctionOf(feBuiltinType('v'), {}, 0);
    if (token)
      type->functionFlags |= kTovFnTokenCall;
    f->type = type;
    f->flags |= flags;
    f->setMemberOffset(0);
    FeFunctionDecl *d = f.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    tovAttachMethodRecord(state(), *d, *cls->tovClassInfo);
    return d;
  }
  FeDecl *data(FeClassType *cls, const char *name, uint8_t attributeFlags, uint8_t storage = 0) {
    auto v = std::make_unique<FeMemberVarDecl>(id(name), cls);
    v->type = feBuiltinType('i');
    v->attributeFlags = attributeFlags;
    v->storage = storage;
    FeDecl *d = v.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    tovAttachDataRecord(*d, *cls->tovClassInfo);
    return d;
  }
  static std::vector<int> kinds(const TovClassRecord &r) {
    std::vector<int> out;
    for (const TovClassEntry &e : r.entries)
      out.push_back(e.kind);
    return out;
  }
  std::string printed(TovClassRecord &r) {
    ::testing::internal::CaptureStdout();
    tovPrintReleaseOrder(state(), r);
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(TovClassEntriesTest, AClassWithoutSlotsHasOnlyTheEndEntry) {
  FeClassType *base = makeClass("Base");
  FeClassType *a = makeClass("A");
  a->bases = {{base, 0, 0}};
  data(a, "plain", 0); // neither static nor an attribute
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  EXPECT_EQ(kinds(r), std::vector<int>{0});
  EXPECT_EQ(r.entryCount, 0);
  EXPECT_EQ(r.baseCount, 1);
  ASSERT_EQ(r.bases.size(), 1u);
  EXPECT_EQ(r.bases[0], base);
  EXPECT_EQ(r.needsMetaclassParent, 1);
  EXPECT_EQ(r.totalSlots + r.classDataSlots + r.plainMemberCount + r.emptySlotCount, 0);
  EXPECT_EQ(r.entriesBuilt, 1);
  TovClassRecord &lone = *makeClass("Lone")->tovClassInfo;
  tovBuildClassEntries(state(), lone);
  EXPECT_EQ(lone.needsMetaclassParent, 0);
}

TEST_F(TovClassEntriesTest, AttributesGiveTheirAccessorsAndReadonlyOnesAnEmptySlot) {
  FeClassType *a = makeClass("A");
  FeDecl *ro = data(a, "ro", kTovAttribute | kTovReadonly);
  FeDecl *rw = data(a, "rw", kTovAttribute);
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  EXPECT_EQ(kinds(r), (std::vector<int>{2, 8, 2, 2, 0}));
  EXPECT_EQ(r.entryCount, 4);
  EXPECT_EQ(r.entries[0].member, tovDataRecordOf(ro)->getter);
  EXPECT_EQ(r.entries[2].member, tovDataRecordOf(rw)->getter);
  EXPECT_EQ(r.entries[3].member, tovDataRecordOf(rw)->setter);
  EXPECT_EQ(r.emptySlotCount, 1);
  EXPECT_EQ(r.introducedCount, 3);
  EXPECT_EQ(r.classDataSlots, 3);
  // Built once: the accessors are not counted again.
  const std::vector<int> before = kinds(r);
  tovBuildClassEntries(state(), r);
  EXPECT_EQ(kinds(r), before);
  EXPECT_EQ(r.introducedCount, 3);
}

TEST_F(TovClassEntriesTest, MembersAreCountedByKind) {
  FeClassType *base = makeClass("Base");
  FeClassType *a = makeClass("A");
  FeDecl *introducedDefined = method(a, "d", true, kFeDeclDefined | kFeDeclVirtual);
  method(a, "i");
  FeFunctionDecl *over = method(a, "o");
  tovSetIntroducingClass(state(), *tovMethodRecordOf(over), base->tovClassInfo);
  method(a, "p", false);
  method(a, "__dftct"); // generated: no slot
  FeDecl *s = data(a, "s", 0, kFeStatic);
  FeDecl *e = data(a, "e", kTovEmbeddedObject);
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  EXPECT_EQ(kinds(r), (std::vector<int>{2, 2, 2, 2, 1, 4, 0}));
  EXPECT_EQ(r.entries[0].member, introducedDefined);
  EXPECT_EQ(r.entries[4].member, s);
  EXPECT_EQ(r.entries[5].member, e);
  EXPECT_EQ(r.entryCount, 6);
  EXPECT_EQ(r.introducedDefinedCount, 1);
  EXPECT_EQ(r.introducedCount, 1);
  EXPECT_EQ(r.overrideCount, 1);
  EXPECT_EQ(r.virtualCount, 1);
  EXPECT_EQ(r.plainMemberCount, 2);
  EXPECT_EQ(r.embeddedCount, 1);
  EXPECT_EQ(r.totalSlots, 4);
  EXPECT_EQ(r.classDataSlots, 4);
}

TEST_F(TovClassEntriesTest, TheClassesOwnOperatorsAreFound) {
  FeClassType *a = makeClass("A");
  EXPECT_EQ(tovFindClassOperatorNew(state(), a), nullptr);
  FeDecl *nw = method(a, "__nw", false);
  method(a, "f");
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  EXPECT_EQ(r.operatorNew, nw);
  EXPECT_EQ(r.operatorDelete, nullptr);
  EXPECT_EQ(r.operatorCount, 1);
  // Without a class operator, the file-level object-model operator.
  FeDecl *global = feDeclareRuntimeFunction(id("__dl"), feFunctionOf(feBuiltinType('v'), {}, 0), 0);
  EXPECT_EQ(tovFindClassOperatorDelete(state(), makeClass("B")), nullptr);
  global->tovFlags |= 0x10;
  EXPECT_EQ(tovFindClassOperatorDelete(state(), makeClass("C")), global);
}

class TovReleaseOrderTest : public TovClassEntriesTest {
protected:
  // B introduces g; A derives from B and has f.
  TovReleaseOrderTest() {
    b = makeClass("B");
    a = makeClass("A");
    a->bases = {{b, 0, 0}};
    g = method(b, "g");
    f = method(a, "f");
    a->tovClassInfo->layoutFlags |= TovClassRecord::kLayoutReleaseOrder;
  }
  FeClassType *a, *b;
  FeDecl *f, *g;
};

TEST_F(TovReleaseOrderTest, EntriesFollowTheReleaseOrder) {
  FeDecl *h = method(a, "h");
  TovClassRecord &r = *a->tovClassInfo;
  r.releaseOrder = {{h, 1}, {nullptr, 0}, {g, 1}, {g, 1}, {f, 1}};
  tovBuildClassEntries(state(), r);
  EXPECT_EQ(kinds(r), (std::vector<int>{2, 8, 6, 2, 0}));
  EXPECT_EQ(r.entries[0].member, h);
  EXPECT_EQ(r.entries[2].member, g);
  EXPECT_EQ(r.entries[3].member, f);
  EXPECT_EQ(r.extraSlotCount, 1);
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3516}); // g named twice, once
  EXPECT_EQ(diagnostics.insert(0, 0), "B::g");
}

TEST_F(TovReleaseOrderTest, UnlistedMembersFollowInDeclarationOrder) {
  FeDecl *h = method(a, "h");
  FeDecl *k = method(a, "k");
  TovClassRecord &r = *a->tovClassInfo;
  r.releaseOrder = {{h, 1}};
  tovBuildClassEntries(state(), r);
  ASSERT_EQ(kinds(r), (std::vector<int>{2, 2, 2, 0}));
  EXPECT_EQ(r.entries[0].member, h);
  EXPECT_EQ(r.entries[1].member, f);
  EXPECT_EQ(r.entries[2].member, k);
  EXPECT_EQ(diagnostics.numbers(), (std::vector<int>{3517, 3406, 3406}));
  EXPECT_EQ(diagnostics.insert(0, 0), "A");
  EXPECT_EQ(diagnostics.insert(1, 0), "f");
  EXPECT_EQ(diagnostics.insert(2, 0), "k");
}

TEST_F(TovReleaseOrderTest, ItemsAreChecked) {
  TovClassRecord &r = *a->tovClassInfo;
  EXPECT_TRUE(tovCheckReleaseOrderItem(state(), {f, 1}, r));
  EXPECT_TRUE(tovCheckReleaseOrderItem(state(), {g, 1}, r));
  EXPECT_TRUE(diagnostics.reports.empty());
  EXPECT_FALSE(tovCheckReleaseOrderItem(state(), {f, 0}, r));
  EXPECT_FALSE(tovCheckReleaseOrderItem(state(), {g, 0}, r));
  FeDecl *stranger = method(makeClass("S"), "s");
  EXPECT_FALSE(tovCheckReleaseOrderItem(state(), {stranger, 1}, r));
  EXPECT_EQ(diagnostics.numbers(), (std::vector<int>{3563, 3502, 3037}));
  EXPECT_EQ(diagnostics.insert(1, 1), "B");
  EXPECT_EQ(diagnostics.insert(2, 0), "S");
  EXPECT_TRUE(tovCheckReleaseOrderItem(state(), {data(a, "st", 0, kFeStatic), 0}, r));
}

TEST_F(TovReleaseOrderTest, TheDirectiveIsWrittenByteForByte) {
  TovClassRecord &r = *a->tovClassInfo;
  r.releaseOrder = {{f, 1}, {nullptr, 0}, {g, 1}};
  EXPECT_EQ(printed(r), golden("release_order_kinds_2_8_6.txt"));
  a->tovClassInfo->layoutFlags = 0;
  TovClassRecord &e = *makeClass("E")->tovClassInfo;
  EXPECT_EQ(printed(e), golden("release_order_empty.txt"));
}

TEST_F(TovReleaseOrderTest, RequestedClassesAreWrittenUnlessAnErrorWasReported) {
  feResetMessageCounts(); // of earlier tests
  tovRequestReleaseOrder(state(), "E");
  tovRequestReleaseOrder(state(), "Missing");
  makeClass("E")->markDefined();
  ::testing::internal::CaptureStdout();
  tovWriteReleaseOrders(state());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), ""); // the support is off
  state().marker = id("TOVObject");
  ::testing::internal::CaptureStdout();
  tovWriteReleaseOrders(state());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), golden("release_order_empty.txt"));
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3570});
  feMessageCounts().byClass[2] = 1; // an error
  ::testing::internal::CaptureStdout();
  tovWriteReleaseOrders(state());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  feResetMessageCounts();
}

// The classes the "tovro" option names, each in the order given, are written when the unit ends,
// and only once.
TEST_F(TovReleaseOrderTest, TheClassesTheOptionNamesAreWrittenOnceWhenTheUnitEnds) {
  feResetMessageCounts(); // of earlier tests
  FeSettings settings;
  FePpOptions pp;
  feEvaluatorOptions(settings, pp);
  FeEvaluatorOptionReceiver receiver(settings, pp);
  const FeOptionEntry *tovro = feLookupOption("tovro", true);
  ASSERT_NE(tovro, nullptr);
  for (const char *name : {"A", "E"}) {
    FeOptionArg arg;
    arg.text = name;
    feInvokeOption(receiver, *tovro, arg);
  }
  a->tovClassInfo->releaseOrder = {{f, 1}, {nullptr, 0}, {g, 1}};
  a->markDefined();
  makeClass("E")->markDefined();
  state().marker = id("TOVObject");
  ::testing::internal::CaptureStdout();
  feEndSource();
  feEndSource();
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            golden("release_order_kinds_2_8_6.txt") + golden("release_order_empty.txt"));
  EXPECT_TRUE(diagnostics.reports.empty());
}

// A class asked for after an error was reported gives nothing at the end of the unit.
TEST_F(TovReleaseOrderTest, AfterAnErrorTheEndOfTheUnitWritesNothing) {
  feResetMessageCounts();
  FeSettings settings;
  FePpOptions pp;
  feEvaluatorOptions(settings, pp);
  FeEvaluatorOptionReceiver receiver(settings, pp);
  FeOptionArg arg;
  arg.text = "A";
  feInvokeOption(receiver, *feLookupOption("tovro", true), arg);
  a->markDefined();
  state().marker = id("TOVObject");
  feMessageCounts().byClass[2] = 1; // an error
  ::testing::internal::CaptureStdout();
  feEndSource();
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  feResetMessageCounts();
}

} // namespace
} // namespace orx::fe
