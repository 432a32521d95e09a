// Run-time type descriptors: named after the type's code, one per code, of the program's own
// descriptor class when it has one.
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_type_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orx::fe {
namespace {

class TypeInfo : public ::testing::Test {
protected:
  // This body runs before the identifier tables, a member, are destroyed, but after the locals of
  // a test body are gone. A test that declares a class on its own stack must therefore tear down
  // the file level itself.
  ~TypeInfo() override {
    feTearDownFileLevel();
    feDebugTypesClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  testing::ScopedIdentTables tables;
};

TEST_F(TypeInfo, DescriptorsAreNamedAfterTheTypeCode) {
  // The name is built from the type's code, "i" for int and "Ui" for unsigned int, and a second
  // request finds the declaration by the first one.
  const FeDecl *i = feExtendedTypeInfoDecl(feBuiltinType('i'));
  ASSERT_NE(i, nullptr);
  EXPECT_STREQ(i->ident->text, "__extended_type_infoXTi_");
  EXPECT_EQ(i->scope(), nullptr);
  EXPECT_EQ(i->storageClass(), kFeExtern);
  EXPECT_EQ(i->type, feEtiClass());
  EXPECT_EQ(feExtendedTypeInfoDecl(feBuiltinType('i')), i);
  const FeDecl *u = feExtendedTypeInfoDecl(feBuiltinType('i', kFeUnsignedMod));
  EXPECT_STREQ(u->ident->text, "__extended_type_infoXTUi_");
  EXPECT_NE(u, i);
}

TEST_F(TypeInfo, ALongTypeCodeKeepsTheWholeName) {
  // A name of 300 letters shows that nothing is cut: prefix, whole class name and the closing "_"
  // must all be there.
  const std::string longName(300, 'q');
  FeClassType cls(identLookup(longName.c_str(), -1, true), 68);
  const FeDecl *d = feExtendedTypeInfoDecl(&cls);
  const std::string name = d->ident->text;
  EXPECT_GT(name.size(), 300u);
  EXPECT_NE(name.find(longName), std::string::npos);
  EXPECT_EQ(name.substr(name.size() - 1), "_");
  feTearDownFileLevel(); // before the class goes
}

TEST_F(TypeInfo, TheProgramsTypeInfoClassIsUsed) {
  FeClassType mine(identLookup("type_info", -1, true), 68);
  mine.markDefined();
  // A null scope means file level, where the lookup finds the class by its name.
  feDeclareTypeName(mine.name, &mine, nullptr);
  EXPECT_EQ(feTypeInfoClass(), &mine);
  // The declaration points to a class on this stack, so it has to go first.
  feTearDownFileLevel();
}

TEST_F(TypeInfo, WithoutOneAnIncompleteClassIsDeclared) {
  // The class made here is entered as a tag at file level but left undefined, so a second request
  // finds the same one.
  FeClassType *t = feTypeInfoClass();
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->defined);
  EXPECT_EQ(feTypeInfoClass(), t);
  FeBinding *b = identLookup("type_info", -1, true)->findTag(nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->decl->type, t);
}

TEST_F(TypeInfo, TheDescriptorClassMustHaveTheRunTimesMembers) {
  FeClassType eti(identLookup("eti_x", -1, true), 68);
  EXPECT_FALSE(feEtiClassHasMembers(&eti));
  const char *names[] = {"typeName",         "mangledName", "tsize",        "tDefaultConstructor",
                         "tCopyConstructor", "tDestructor", "tNewOperator", "tNewArrayOperator",
                         "tDeleteOperator"};
  // Nine of the ten names are not enough; the tenth, declared below, makes the check succeed. All
  // are plain ints, so it is the names that count here.
  for (const char *n : names)
    feDeclareVariable(identLookup(n, -1, true), feBuiltinType('i'), &eti, false, true);
  EXPECT_FALSE(feEtiClassHasMembers(&eti));
  feDeclareVariable(identLookup("tDeleteArrayOperator", -1, true), feBuiltinType('i'), &eti, false,
                    true);
  EXPECT_TRUE(feEtiClassHasMembers(&eti));
}

TEST_F(TypeInfo, TheTypeInfoTableIsDeclaredOnce) {
  const FeDecl *table = feTypeInfoVtableDecl();
  ASSERT_NE(table, nullptr);
  // Each number in the name counts the letters of the part behind it: 13 for eti_cplusplus, 9 for
  // type_info, and 7 for eti_TOV in the other table's name.
  EXPECT_EQ(std::string(table->ident->text), "__vft13eti_cplusplus9type_info");
  EXPECT_EQ(table->scope(), nullptr);
  ASSERT_TRUE(table->type->isArray());
  // A bound of -1 stands for an array whose length is not known.
  EXPECT_EQ(static_cast<FeArrayType *>(table->type)->bound, -1);
  EXPECT_EQ(table->type->arrayElement(), feDeclareVtableEntryClass());
  EXPECT_TRUE(table->isCompleted());
  EXPECT_EQ(feTypeInfoVtableDecl(), table);
  EXPECT_STREQ(feTovTypeInfoVtableName(), "__vft7eti_TOV9type_info");
}

// The entry class is the file scope's "__vftyp": none while nothing declared it, then that one.
TEST_F(TypeInfo, TheVtableEntryClassIsTheDeclaredOne) {
  EXPECT_EQ(feVtableEntryClass(), nullptr);
  FeClassType mine(identLookup("__vftyp", -1, true), 76);
  mine.markDefined();
  feDeclareTypeName(mine.name, &mine, nullptr);
  EXPECT_EQ(feVtableEntryClass(), &mine);
  // The declaring form takes an existing class before making one.
  EXPECT_EQ(feDeclareVtableEntryClass(), &mine);
  feTearDownFileLevel(); // before the class goes
  EXPECT_EQ(feVtableEntryClass(), nullptr);
}

TEST_F(TypeInfo, WithoutOneTheFrontEndMakesItsOwnEntryClass) {
  // The class made here is kept for later requests, yet the plain lookup still answers null, so
  // callers can tell it from one the program declared.
  FeClassType *own = feDeclareVtableEntryClass();
  ASSERT_NE(own, nullptr);
  EXPECT_STREQ(own->name->text, "__vftyp");
  EXPECT_TRUE(own->defined);
  EXPECT_EQ(own->size(), 8u);
  EXPECT_EQ(feDeclareVtableEntryClass(), own);
  EXPECT_EQ(feVtableEntryClass(), nullptr) << "the program declared none";
}

TEST_F(TypeInfo, TheProgramsOwnTypeInfoTableIsUsed) {
  // The table is found by name alone: even a declaration of type int is taken as it is.
  FeBinding *own = feDeclareVariable(identLookup(feTypeInfoVtableName(), -1, true),
                                     feBuiltinType('i'), nullptr, false, true);
  EXPECT_EQ(feTypeInfoVtableDecl(), own->decl);
}

} // namespace
} // namespace orx::fe
