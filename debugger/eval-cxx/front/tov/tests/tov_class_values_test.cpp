// Class-level values and id tables of the class-initialisation block.
#include "../src/tov_class_entries.h"
#include "../src/tov_class_names.h"
#include "../src/tov_class_record.h"
#include "../src/tov_class_values.h"
#include "../src/tov_generated_records.h"
#include "../src/tov_method_record.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_state.h"

#include "tov_expr_text.h"
#include "tov_fixture.h"
#include "tov_golden.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::exprText;
using testing::golden;
using testing::GoldenLines;
using testing::takeText;

// Fixture for the values placed in the class-initialisation block. Its helpers make classes with
// fixed names and methods with records, and turn generated declarations and address expressions
// back into text or declarations that a test can compare.
class TovClassValuesTest : public testing::TovFixture {
protected:
  TovClassValuesTest() {
    stacks.push("TOVNoMangling", 1, true);
    // Index 1 is the slot that the class record tests name TOVNonWKR. It is set in the constructor
    // because records take their settings when classes are made.
    switches.switches[1] = 1; // classes are not WKR classes unless a test makes them so
  }
  // A class under its own name as its fixed external name.
  FeClassType *named(const char *name) {
    FeClassType *c = makeClass(name);
    // Fixing the name keeps generated identifiers readable: A gives "AClassData", with no case
    // encoding.
    tovSetClassExternalName(state(), *c->tovClassInfo, name, true, true, nullptr);
    return c;
  }
  // Makes a method of cls with an empty parameter list, enters it in the class and attaches a
  // method record. By default it carries the token-call flag, which is what gets a method into the
  // id table; pass false for one that should stay out.
  FeFunctionDecl *method(FeClassType *cls, const char *name, bool token = true,
                         uint32_t flags = 0) {
    auto f = std::make_unique<FeFunctionDecl>(id(name), cls);
    auto *type = feFunctionOf(feBuiltinType('v'), {}, 0);
    if (token)
      type->functionFlags |= kTovFnTokenCall;
    f->type = type;
    f->flags |= flags;
    f->setMemberOffset(0);
    // Ownership is given up here, so the pointer stays valid after f goes out of scope, for the
    // class scope and for the caller.
    FeFunctionDecl *d = f.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    // Without this record a test could not read idsIndex through tovMethodRecordOf.
    tovAttachMethodRecord(state(), *d, *cls->tovClassInfo);
    return d;
  }
  // Frees a fresh tree.
  static void drop(FeExpr *e) {
    // A fresh tree has no holder yet, so one is added first; the release then brings the count
    // back to zero and frees the tree.
    feRetain(e);
    feRelease(e);
  }
  // The texts of the elements of a generated declaration's initialiser, in order.
  std::vector<std::string> elements(const FeDecl *d) {
    std::vector<std::string> out;
    const FeInitNode *init = tovGeneratedInitialiser(state(), d);
    // No initialiser, or one without nested nodes, gives an empty list. A node with an empty chain
    // still adds an empty string, so positions in the result match positions in the table.
    for (const FeInitNode *n = init ? init->nested.get() : nullptr; n; n = n->next.get())
      out.push_back(n->chain.empty() ? "" : exprText(n->chain.at(0)));
    return out;
  }
  // The declaration whose address (possibly converted) E takes.
  static FeDecl *addressed(const FeExpr *e) {
    const std::string text = exprText(e);
    // The last '&' is used, so any conversion in front is skipped: "(void*)&AClassData" leads to a
    // lookup of "AClassData". Text without '&', such as the "0" of an absent value, gives null.
    const size_t amp = text.rfind('&');
    if (amp == std::string::npos)
      return nullptr;
    FeBinding *b = identLookup(text.substr(amp + 1).c_str(), -1, true)->findOrdinary(nullptr);
    return b ? b->decl : nullptr;
  }
};

TEST_F(TovClassValuesTest, TheFlagsWordFollowsTheClassRecord) {
  TovClassRecord &plain = *named("A")->tovClassInfo;
  EXPECT_EQ(tovClassFlagsWord(plain), 0x24030u);
  // The same word in decimal: 0x24030 is 147456 + 48 = 147504.
  EXPECT_EQ(takeText(tovClassFlags(state(), plain)), "147504");

  TovClassRecord &wkr = *named("W")->tovClassInfo;
  // Checked first, because setting the bit would prove nothing if the class already had it. The
  // WKR mark adds 1 to the word.
  ASSERT_FALSE(wkr.modelFlags & FeTovClassData::kModelWkr);
  wkr.modelFlags |= FeTovClassData::kModelWkr;
  EXPECT_EQ(tovClassFlagsWord(wkr), 0x24031u);

  struct Case {
    const char *name;
    void (*change)(TovClassRecord &);
    uint32_t word;
  };
  // Each word is the plain 0x24030 with one change. Most settings add bits, abi3 two of them at
  // once (0x10008). The other two take a bit away: no environment drops 0x20000, and no destruct
  // drops 0x20.
  const Case cases[] = {
      {"abi2", [](TovClassRecord &r) { r.flags |= FeTovClassData::kAbiStyle2; }, 0x24034u},
      {"abi3", [](TovClassRecord &r) { r.flags |= FeTovClassData::kAbiStyle3; }, 0x34038u},
      {"unshared",
       [](TovClassRecord &r) { r.layoutFlags |= FeTovClassData::kLayoutUnsharedMetadata; },
       0x64030u},
      {"noenv", [](TovClassRecord &r) { r.flags |= FeTovClassData::kNoEnvironment; }, 0x04030u},
      {"nodestruct", [](TovClassRecord &r) { r.flags |= FeTovClassData::kNoDestruct; }, 0x24010u},
      {"more", [](TovClassRecord &r) { r.moreFlags |= 1; }, 0x2C030u},
  };
  for (const Case &c : cases) {
    // A new class for each case keeps one change from carrying over into the next word.
    TovClassRecord &r = *named(c.name)->tovClassInfo;
    c.change(r);
    EXPECT_EQ(tovClassFlagsWord(r), c.word) << c.name;
  }
}

TEST_F(TovClassValuesTest, EachVariantWithAMemberSetsItsBit) {
  FeClassType *a = named("A");
  // One ordinary method serves every slot, as the flags depend on whether a member is present and
  // not on which one it is.
  FeDecl *m = method(a, "m", false);
  TovClassRecord &r = *a->tovClassInfo;
  // Table index [const][volatile]: plain, volatile, const, const volatile.
  const uint32_t copyBits[4] = {1u << 6, 1u << 8, 1u << 7, 1u << 9};
  const uint32_t assignBits[4] = {1u << 10, 1u << 12, 1u << 11, 1u << 13};
  for (int i = 0; i < 4; ++i) {
    r.copyInitVariants[i].member = m;
    EXPECT_EQ(tovClassFlagsWord(r), 0x24030u | copyBits[i]) << i;
    // Cleared so that each check sees a single variant. The assign entries below keep their
    // substituted mark when cleared, and later rounds show that the mark without a member sets no
    // bit.
    r.copyInitVariants[i].member = nullptr;
    r.assignVariants[i].member = m;
    r.assignVariants[i].substituted = true; // a substituted entry counts as well
    EXPECT_EQ(tovClassFlagsWord(r), 0x24030u | assignBits[i]) << i;
    r.assignVariants[i].member = nullptr;
  }
}

// Each base owns the bit of its position in the base list, and an abstract base leaves its bit
// clear without shifting the others. Z, with an abstract base first and B2 second, gives binary
// 10, which is 2; Y with two ordinary bases gives 3. A class without bases gives 0.
TEST_F(TovClassValuesTest, ParentMaskCountsTheBasesThatAreNotAbstract) {
  FeClassType *abstractBase = named("Abs");
  abstractBase->abstractMark = true;
  FeClassType *b1 = named("B1");
  FeClassType *b2 = named("B2");
  FeClassType *overAbstract = named("X");
  overAbstract->bases = {{abstractBase, 0, 0}};
  FeClassType *overTwo = named("Y");
  overTwo->bases = {{b1, 0, 0}, {b2, 0, 0}};
  FeClassType *mixed = named("Z");
  mixed->bases = {{abstractBase, 0, 0}, {b2, 0, 0}};
  struct Case {
    FeClassType *cls;
    const char *mask;
  };
  for (const Case &c :
       {Case{overAbstract, "0"}, Case{overTwo, "3"}, Case{mixed, "2"}, Case{b1, "0"}}) {
    TovClassRecord &r = *c.cls->tovClassInfo;
    // The class entries are built before the mask is asked for, the same order the id table tests
    // use.
    tovBuildClassEntries(state(), r);
    EXPECT_EQ(takeText(tovParentMask(state(), r)), c.mask) << c.cls->name->text;
  }
}

TEST_F(TovClassValuesTest, TheIdTableNamesTheClassItsMethodsAndItsBases) {
  GoldenLines lines;
  FeClassType *base = named("Base");
  FeClassType *a = named("A");
  a->bases = {{base, 0, 0}};
  FeFunctionDecl *f = method(a, "f");
  FeFunctionDecl *g = method(a, "g");
  // Made without the token-call flag, so it takes no place in the table.
  method(a, "plain", false);
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  FeExpr *table = nullptr;
  const int32_t bound = tovEmitIdTable(state(), r, &table);
  // Four entries: the class, f, g and Base. The methods have positions 1 and 2, which are also
  // stored in their records as idsIndex.
  EXPECT_EQ(bound, 4);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(r.idTableVar, nullptr);
  // The expression has to be read before it is dropped below. The table variable belongs to the
  // record and is still used afterwards.
  EXPECT_EQ(exprText(table), r.idTableVar->ident->text); // a reference, not its address
  EXPECT_EQ(r.idTableVar->storageClass(), kFeStatic);
  EXPECT_TRUE(r.idTableVar->compilerGenerated);
  EXPECT_STREQ(r.idTableVar->type->declText(), "char*[4]");
  lines.addList("elements", elements(r.idTableVar));
  EXPECT_EQ(tovMethodRecordOf(f)->idsIndex, 1);
  EXPECT_EQ(tovMethodRecordOf(g)->idsIndex, 2);
  // A class list other than the bases follows them.
  EXPECT_FALSE(r.layoutFlags & FeTovClassData::kLayoutSameAsBases);
  drop(table);

  // Asked again, the same table.
  FeDecl *first = r.idTableVar;
  // Each call hands out an expression that the caller must free, but the variable behind it is
  // made once and kept in the record.
  EXPECT_EQ(tovEmitIdTable(state(), r, &table), 4);
  EXPECT_EQ(r.idTableVar, first);
  drop(table);
  EXPECT_EQ(lines.text(),
            golden("class_values_the_id_table_names_the_class_its_methods_and_its_bases.txt"));
}

// Both tables have 3 entries for different reasons. S lists itself, B1 and B2, and its equal class
// list adds nothing; L lists itself, B1 and then O. The bound alone cannot tell the cases apart,
// so kLayoutSameAsBases is checked as well.
TEST_F(TovClassValuesTest, AClassListEqualToTheBasesIsListedOnce) {
  GoldenLines lines;
  FeClassType *b1 = named("B1");
  FeClassType *b2 = named("B2");
  FeClassType *other = named("O");
  FeClassType *same = named("S");
  same->bases = {{b1, 0, 0}, {b2, 0, 0}};
  FeClassType *listed = named("L");
  listed->bases = {{b1, 0, 0}};
  TovClassRecord &s = *same->tovClassInfo;
  TovClassRecord &l = *listed->tovClassInfo;
  // The class lists are filled before the entries are built and the tables emitted.
  s.classList = {b1, b2};
  l.classList = {other};
  tovBuildClassEntries(state(), s);
  tovBuildClassEntries(state(), l);
  FeExpr *table = nullptr;
  EXPECT_EQ(tovEmitIdTable(state(), s, &table), 3);
  drop(table);
  EXPECT_TRUE(s.layoutFlags & FeTovClassData::kLayoutSameAsBases);
  lines.addList("elements", elements(s.idTableVar));
  EXPECT_EQ(tovEmitIdTable(state(), l, &table), 3);
  drop(table);
  EXPECT_FALSE(l.layoutFlags & FeTovClassData::kLayoutSameAsBases);
  lines.addList("elements", elements(l.idTableVar));
  EXPECT_EQ(lines.text(),
            golden("class_values_a_class_list_equal_to_the_bases_is_listed_once.txt"));
}

TEST_F(TovClassValuesTest, ParentAndClassListIdsAreArraysOfIds) {
  GoldenLines lines;
  FeClassType *b1 = named("B1");
  FeClassType *b2 = named("B2");
  FeClassType *a = named("A");
  a->bases = {{b1, 0, 0}, {b2, 0, 0}};
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  // An empty list gives a plain zero and no array. The same holds for the parents of B1, which has
  // no bases.
  EXPECT_EQ(takeText(tovEmitClassListIds(state(), r)), "0"); // empty list
  EXPECT_EQ(takeText(tovEmitParentIds(state(), *b1->tovClassInfo)), "0");

  FeExpr *parents = tovEmitParentIds(state(), r);
  const std::string text = exprText(parents);
  // Searching backwards from position 0 can match only at the start, so this tests that the text
  // begins with the conversion and '&'.
  EXPECT_EQ(text.rfind("(char***)&", 0), 0u) << text;
  FeDecl *array = addressed(parents);
  drop(parents);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->storageClass(), kFeStatic);
  EXPECT_STREQ(array->type->declText(), "char**[2]");
  const std::vector<std::string> ids = elements(array);
  ASSERT_EQ(ids.size(), 2u);
  // From here on this local hides the fixture's named(), so all classes have to be made above it.
  std::vector<std::string> named;
  for (const std::string &id : ids) {
    // Each element is the address of an id variable. Dropping the leading '&' gives its name, and
    // the first element of that variable's own initialiser is the id to compare.
    FeBinding *b = identLookup(id.substr(1).c_str(), -1, true)->findOrdinary(nullptr);
    ASSERT_NE(b, nullptr) << id;
    named.push_back(elements(b->decl).at(0));
  }
  lines.addList("named", named);

  // Changed after the entries were built and still taken up, so the list is read when the ids are
  // emitted. Its single class gives an array of 1.
  r.classList = {b2};
  FeExpr *list = tovEmitClassListIds(state(), r);
  FeDecl *listArray = addressed(list);
  drop(list);
  ASSERT_NE(listArray, nullptr);
  EXPECT_STREQ(listArray->type->declText(), "char**[1]");
  EXPECT_EQ(lines.text(), golden("class_values_parent_and_class_list_ids_are_arrays_of_ids.txt"));
}

TEST_F(TovClassValuesTest, AllocationRecordsAndNameSlotsAreNewOnEveryCall) {
  GoldenLines lines;
  FeClassType *a = named("A");
  // Size and alignment are set by hand before the allocation record is emitted.
  a->setSize(12);
  a->setAlignment(4);
  TovClassRecord &r = *a->tovClassInfo;
  FeExpr *first = tovEmitAllocationInfo(state(), r);
  FeExpr *second = tovEmitAllocationInfo(state(), r);
  // The lookup works on the text of the expression, so it has to come before the drop. The
  // declarations themselves outlive the trees.
  FeDecl *one = addressed(first);
  FeDecl *two = addressed(second);
  drop(first);
  drop(second);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  // Two calls must give two variables, unlike the id table, which is kept in the record and
  // reused.
  EXPECT_NE(one, two);
  EXPECT_EQ(one->type, two->type); // one record type
  EXPECT_EQ(one->storageClass(), kFeStatic);
  lines.addList("elements", elements(one));

  FeExpr *slot = tovEmitNameSlot(state(), r);
  FeExpr *otherSlot = tovEmitNameSlot(state(), r);
  FeDecl *s1 = addressed(slot);
  FeDecl *s2 = addressed(otherSlot);
  drop(slot);
  drop(otherSlot);
  ASSERT_NE(s1, nullptr);
  EXPECT_NE(s1, s2);
  EXPECT_STREQ(s1->type->declText(), "char*");
  EXPECT_TRUE(s1->compilerGenerated);
  const FeInitNode *init = tovGeneratedInitialiser(state(), s1);
  // Either no initialiser or one without nested values is accepted here.
  EXPECT_TRUE(!init || !init->nested); // starts null
  EXPECT_EQ(lines.text(),
            golden("class_values_allocation_records_and_name_slots_are_new_on_every_call.txt"));
}

TEST_F(TovClassValuesTest, MissingSpecialProceduresAreZeroAndPresentOnesTheirAddresses) {
  GoldenLines lines;
  FeClassType *a = named("A");
  TovClassRecord &r = *a->tovClassInfo;
  EXPECT_EQ(takeText(tovClassInitProcValue(state(), r)), "0");
  EXPECT_EQ(takeText(tovInitProcValue(state(), r)), "0");
  EXPECT_EQ(takeText(tovUninitProcValue(state(), r)), "0");
  EXPECT_EQ(takeText(tovSpecial0ProcValue(state(), r)), "0");
  EXPECT_EQ(takeText(tovSpecial1ProcValue(state(), r)), "0");
  // The fields are filled directly on the record, after the checks for zero, to show that presence
  // alone turns the value into an address.
  r.specialMethod1 = method(a, "special", false);
  r.classInitFunction = method(a, "clsInit", false);
  lines.add("tovSpecial1ProcValue", takeText(tovSpecial1ProcValue(state(), r)));
  lines.add("tovClassInitProcValue", takeText(tovClassInitProcValue(state(), r)));
  EXPECT_EQ(takeText(tovZero()), "0");
  EXPECT_EQ(
      lines.text(),
      golden(
          "class_values_missing_special_procedures_are_zero_and_present_ones_their_addresses.txt"));
}

TEST_F(TovClassValuesTest, ClassDataAddressesAreVoidPointers) {
  TovClassRecord &r = *named("A")->tovClassInfo;
  const std::string data = takeText(tovClassDataAddress(state(), r));
  const std::string cData = takeText(tovCClassDataAddress(state(), r));
  const std::string info = takeText(tovClassInfoAddress(state(), r));
  // Asked for first and checked afterwards: by the time an address has been returned, the record
  // must hold the variable behind it.
  ASSERT_NE(r.classDataVar, nullptr);
  ASSERT_NE(r.cClassDataVar, nullptr);
  ASSERT_NE(r.classInfoVar, nullptr);
  // The names are built around the external name: "A" plus "ClassData", "A" plus "CClassData", and
  // "A" between "__tovC_" and "_ClassInfo".
  EXPECT_EQ(data, "(void*)&AClassData");
  EXPECT_EQ(cData, "(void*)&ACClassData");
  EXPECT_EQ(info, "(void*)&__tovC_A_ClassInfo");
  const std::string object = takeText(tovClassObjectAddress(state(), r));
  // For the class object only the conversion and '&' at the start are checked; the variable's name
  // is left open.
  EXPECT_EQ(object.rfind("(void*)&", 0), 0u) << object;
}

} // namespace
} // namespace orx::fe
