// The specifier check: the type the words give, the implied `int`, the combinations reported and
// repaired, and the qualifying operations.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::RecordingDiagnostics;

// Fills declaration specifier records by hand, runs feCheckDeclSpecifiers on them and compares the
// type, the repaired fields and the recorded diagnostics; the last two tests call the qualifying
// operations of FeType directly. `rec` is owned by the fixture: the constructor obtains it and the
// destructor releases it while the tables and diagnostics are still alive. A record is checked
// only once, so a test that needs another check calls reset(). That leaves the diagnostics alone,
// and they have to be cleared separately.
class DeclSpecCheckTest : public ::testing::Test {
protected:
  DeclSpecCheckTest() { feEnsureDeclSpec(&rec); }
  ~DeclSpecCheckTest() override {
    feReleaseDeclSpec(&rec);
    feBuiltinTypeCacheClear();
  }
  FeType *check() { return feCheckDeclSpecifiers(rec, nullptr, here); }
  // A fresh record (clearing one would clear its count too).
  void reset() {
    feReleaseDeclSpec(&rec);
    feEnsureDeclSpec(&rec);
  }

  testing::ScopedIdentTables tables;
  RecordingDiagnostics diags;
  FeDeclSpec *rec = nullptr;
  FeSrcPos here{4, 1, 3, 3};
};

TEST_F(DeclSpecCheckTest, WordsGiveTheirBuiltinType) {
  // The inserts show which words the codes stand for, such as 58 for `long` and 54 for `char`.
  // When a sign or size word clashes with the base, it is reported and dropped and the base stays,
  // so `long char` becomes `char`. A sign word alone gives `unsigned int` without the implied
  // flag, whereas a storage class alone gives `int` with it.
  const struct {
    uint8_t storage, sign, size, base;
    const char *type;
    bool implied;
    std::vector<int> messages;
    const char *insertA, *insertB;
  } cases[] = {
      {0, 64, 0, 0, "unsigned int", false, {}, nullptr, nullptr},
      {75, 0, 0, 0, "int", true, {}, nullptr, nullptr},
      {0, 0, 58, 54, "char", false, {3025}, "long", "char"},
      {0, 64, 0, 55, "double", false, {3025}, "unsigned", "double"},
      {0, 0, 58, 55, "long double", false, {}, nullptr, nullptr},
      {0, 0, 60, 54, "char", false, {3025}, "short", "char"},
      {0, 63, 0, 54, "signed char", false, {}, nullptr, nullptr},
  };
  for (const auto &c : cases) {
    reset();
    diags.clear();
    rec->storageClass = c.storage, rec->signKeyword = c.sign, rec->sizeKeyword = c.size;
    rec->baseKeyword = c.base;
    FeType *t = check();
    ASSERT_NE(t, nullptr) << c.type;
    EXPECT_EQ(std::string(t->declText()), c.type);
    EXPECT_EQ(bool(rec->flags & kFeSpecImpliedType), c.implied) << c.type;
    EXPECT_EQ(diags.numbers(), c.messages) << c.type;
    if (c.insertA) {
      EXPECT_EQ(diags.insert(0, 0), c.insertA);
      EXPECT_EQ(diags.insert(0, 1), c.insertB);
    }
  }
}

TEST_F(DeclSpecCheckTest, TypedefWithAStorageClassIsReportedOnce) {
  // Both `inline` and the storage class clash with `typedef`, yet a single message comes out,
  // naming `static`. The repair removes both from the record and the type is still returned.
  rec->flags = kFeSpecTypedef | kFeSpecInline;
  rec->storageClass = 75;
  rec->baseKeyword = 57;
  EXPECT_EQ(std::string(check()->declText()), "int");
  ASSERT_EQ(diags.numbers(), (std::vector<int>{3025}));
  EXPECT_EQ(diags.insert(0, 0), "static");
  EXPECT_EQ(diags.insert(0, 1), "typedef");
  EXPECT_EQ(rec->storageClass, 0);
  EXPECT_FALSE(rec->flags & kFeSpecInline);
  // A second check of the record does nothing.
  diags.clear();
  // Code 75 was reported the first time, so silence now shows that the check did not run again.
  rec->storageClass = 75;
  check();
  EXPECT_TRUE(diags.reports.empty());
}

TEST_F(DeclSpecCheckTest, QualifiersAndSeg16) {
  rec->flags = kFeSpecConst | kFeSpecVolatile;
  rec->baseKeyword = 54;
  EXPECT_EQ(std::string(check()->declText()), "const volatile char");
  reset();
  rec->flags = kFeSpecSeg16Bit13;
  rec->baseKeyword = 57;
  check();
  ASSERT_EQ(diags.numbers(), (std::vector<int>{3025}));
  EXPECT_EQ(diags.insert(0, 0), "_Seg16");
  EXPECT_EQ(diags.insert(0, 1), "int");
  diags.clear();
  reset();
  // The same flag on a pointer is accepted and ends up in the pointer type's kind word; on `int`
  // above it was reported. Here `type` supplies a ready type in place of a base keyword.
  rec->flags = kFeSpecSeg16Bit13;
  rec->type = FeType::pointerTo(feBuiltinType('c'), nullptr);
  FeType *t = check();
  EXPECT_TRUE(diags.reports.empty());
  EXPECT_TRUE(t->isPointer() && (t->kindWord & kFeKindSeg16));
}

TEST_F(DeclSpecCheckTest, ApplyQualifiers) {
  FeType *i = feBuiltinType('i');
  FeType *t = FeType::qualifiedVariant(false, true, i);
  const FeDecl *naming = nullptr;
  // Adding const to a volatile int gives one qualified type carrying both bits directly over `i`,
  // not a const layer around a volatile one.
  FeType::applyQualifiers(&t, &naming, kFeKindConst);
  ASSERT_TRUE(t->isQualified());
  EXPECT_EQ(static_cast<FeQualifiedType *>(t)->qualifiers(), kFeKindConst | kFeKindVolatile);
  EXPECT_EQ(static_cast<FeDerivedType *>(t)->base, i);
  FeArrayType *three = FeType::arrayOf(i);
  three->bound = 3;
  t = three;
  // An array is not qualified itself: the qualifier moves to its element, and the array that
  // results must keep the bound, so three `int` become three `const int`.
  FeType::applyQualifiers(&t, &naming, kFeKindConst);
  ASSERT_TRUE(t->isArray());
  EXPECT_EQ(static_cast<FeArrayType *>(t)->bound, 3);
  EXPECT_EQ(std::string(t->arrayElement()->declText()), "const int");
}

TEST_F(DeclSpecCheckTest, ApplyQualifiersAtReplacesConstAndVolatile) {
  FeType *i = feBuiltinType('i');
  FeType *t = FeType::qualifiedVariant(true, false, i);
  // Unlike applyQualifiers, this replaces what was there: the const is lost and 3675 is reported.
  FeType::applyQualifiersAt(&t, kFeKindVolatile, here);
  EXPECT_EQ(std::string(t->declText()), "volatile int");
  EXPECT_EQ(diags.numbers(), (std::vector<int>{3675}));
  diags.clear();
  FeArrayType *inner = FeType::arrayOf(i), *outer = FeType::arrayOf(inner);
  inner->bound = 3, outer->bound = 2;
  t = outer;
  FeType::applyQualifiersAt(&t, kFeKindConst, here);
  // There is one report for each level of the type, the outer array, the inner array and the
  // element, and only the innermost element ends up const.
  EXPECT_EQ(diags.numbers(), (std::vector<int>{3675, 3675, 3675}));
  ASSERT_TRUE(t->isArray());
  EXPECT_EQ(static_cast<FeArrayType *>(t)->bound, 2);
  EXPECT_EQ(std::string(t->arrayElement()->arrayElement()->declText()), "const int");
}

} // namespace
} // namespace orx::fe
