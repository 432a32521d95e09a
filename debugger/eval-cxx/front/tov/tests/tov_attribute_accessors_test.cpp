// Attribute accessors: their types, names, marks and the one declaration per accessor.
#include "../src/tov_attribute_accessors.h"
#include "../src/tov_class_record.h"
#include "../src/tov_method_record.h"
#include "fe/fe_decl.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_state.h"

#include "tov_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orx::fe {
namespace {

// Checks the set and get accessors that tovAttributeSetter and tovAttributeGetter declare for the
// attributes of a class "A". A test enters a member through the attribute helper, which also
// attaches its data record, then asks for the accessors and compares their declaration text,
// names, mark bits and the diagnostics. Record flags and host switches have to be set before the
// accessor is asked for, since a declared accessor is handed back as it is.
class TovAccessorTest : public testing::TovFixture {
protected:
  // The switch is pushed before the class is made. The tests count on plain external names such as
  // "_set_x".
  TovAccessorTest() {
    stacks.push("TOVNoMangling", 1, true);
    cls = makeClass("A");
  }
  // The member is protected because the once-and-marked test expects its setter to have the
  // attribute's access.
  TovDataRecord &attribute(const char *name, FeType *type, uint8_t attributeFlags = 0) {
    auto v = std::make_unique<FeMemberVarDecl>(id(name), cls);
    v->type = type;
    v->access_ = kFeProtected;
    v->attributeFlags = attributeFlags;
    FeDecl *d = v.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    return tovAttachDataRecord(*d, *cls->tovClassInfo);
  }
  static FeType *array(FeType *element, uint32_t count) {
    FeArrayType *a = FeType::arrayOf(element);
    a->bound = static_cast<int32_t>(count);
    return a;
  }
  static std::string text(FeDecl *d) { return d ? d->declText(d->ident->text) : "<none>"; }

  FeClassType *cls;
};

// Both dimensions of the 3 by 4 int array collapse to a pointer to int, const for the setter only.
// An object of an object-model class travels as a pointer, a reference is stripped to its int, and
// a const type gets a getter but no setter.
TEST_F(TovAccessorTest, AccessorTypesFollowTheAttributesType) {
  FeClassType *tovClass = makeClass("T");
  FeType *i = feBuiltinType('i');
  struct Case {
    const char *name;
    FeType *type;
    const char *setter;
    const char *getter;
  } const cases[] = {
      {"n", i, "void _set_n(int)", "int _get_n()"},
      {"a", array(array(i, 4), 3), "void _set_a(const int*)", "int*_get_a()"},
      {"t", tovClass, "void _set_t(T*)", "T*_get_t()"},
      {"r", FeType::referenceTo(i), "void _set_r(int)", "int _get_r()"},
      {"c", FeType::qualifiedVariant(true, false, i), "<none>", "const int _get_c()"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TovDataRecord &r = attribute(c.name, c.type);
    EXPECT_EQ(text(tovAttributeSetter(state(), r)), c.setter);
    EXPECT_EQ(text(tovAttributeGetter(state(), r)), c.getter);
  }
  EXPECT_TRUE(diagnostics.reports.empty());
}

// Asking for the getter of a class-typed attribute sets bit 0x10 on the attribute itself; for an
// int the bit stays clear, even when the record's 0x04 turns both accessors to references.
TEST_F(TovAccessorTest, ByReferenceAndPointerFlags) {
  FeClassType *tovClass = makeClass("T");
  TovDataRecord &t = attribute("t", tovClass);
  tovAttributeGetter(state(), t);
  EXPECT_EQ(t.decl->attributeFlags & 0x10, 0x10);
  TovDataRecord &n = attribute("n", feBuiltinType('i'));
  n.flags |= 0x04; // scalars passed by reference
  EXPECT_EQ(text(tovAttributeSetter(state(), n)), "void _set_n(const int&)");
  EXPECT_EQ(text(tovAttributeGetter(state(), n)), "int&_get_n()");
  EXPECT_EQ(n.decl->attributeFlags & 0x10, 0);
}

// The second request must return the first declaration, and no redeclaration may be chained to it.
// Setter and getter differ in their marks: 0x40 against 0x20 in tovFlags, and 0x10 in the function
// flags for the getter alone.
TEST_F(TovAccessorTest, AnAccessorIsDeclaredOnceAndMarked) {
  TovDataRecord &r = attribute("x", feBuiltinType('i'));
  FeDecl *set = tovAttributeSetter(state(), r);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(tovAttributeSetter(state(), r), set);
  EXPECT_EQ(id("_set_x")->findOrdinary(cls)->decl, set);
  EXPECT_EQ(set->firstDecl()->nextDecl(), nullptr); // one declaration
  EXPECT_EQ(set->tovFlags & 0x40, 0x40);
  EXPECT_EQ(set->access(), kFeProtected);
  EXPECT_TRUE(set->flags & kFeDeclImplicit);
  const TovMethodRecord &m = *tovMethodRecordOf(set);
  EXPECT_EQ(m.externalName, "_set_x");
  EXPECT_EQ(m.attributeDecl, r.decl);
  EXPECT_TRUE(m.flags1 & TovMethodRecord::kAccessor);
  FeDecl *get = tovAttributeGetter(state(), r);
  EXPECT_EQ(get->tovFlags & 0x20, 0x20);
  EXPECT_EQ(static_cast<FeFunctionType *>(get->type)->functionFlags & 0x10, 0x10u);
  EXPECT_EQ(static_cast<FeFunctionType *>(set->type)->functionFlags & 0x30, 0u);
}

// Flag 0x80 makes the attribute read-only. The lookup shows that the refused setter has not left
// its name in the class either.
TEST_F(TovAccessorTest, AReadonlyAttributeHasNoSetter) {
  TovDataRecord &r = attribute("x", feBuiltinType('i'), 0x80);
  EXPECT_EQ(tovAttributeSetter(state(), r), nullptr);
  EXPECT_EQ(id("_set_x")->findOrdinary(cls), nullptr);
  EXPECT_NE(tovAttributeGetter(state(), r), nullptr);
}

// The class's own "_set_x" takes a parameter type other than the attribute's int and is still
// chosen, so the match does not depend on the parameter. It is then marked and linked to the
// attribute like a generated one.
TEST_F(TovAccessorTest, TheClassesOwnAccessorIsUsed) {
  auto own = std::make_unique<FeFunctionDecl>(id("_set_x"), cls);
  own->type = feFunctionOf(feBuiltinType('v'), {FeParamEntry{feBuiltinType('l')}}, 0);
  FeDecl *d = own.release();
  feEnterDecl(d, cls, false, kFeBindDeclared);
  tovSetMethodName(state(), tovAttachMethodRecord(state(), *d, *cls->tovClassInfo), "_set_x", true,
                   true);
  TovDataRecord &r = attribute("x", feBuiltinType('i'));
  EXPECT_EQ(tovAttributeSetter(state(), r), d);
  EXPECT_EQ(d->tovFlags & 0x40, 0x40);
  EXPECT_EQ(tovMethodRecordOf(d)->attributeDecl, r.decl);
}

// A data member already holds "_get_y", so the getter is entered under another identifier while
// its external name stays "_get_y". The two reports come in a fixed order, 3601 first.
TEST_F(TovAccessorTest, ANameTakenByAnotherMemberGetsAUniqueOne) {
  auto other = std::make_unique<FeMemberVarDecl>(id("_get_y"), cls);
  other->type = feBuiltinType('i');
  other->position = FeSrcPos{7, 0, 1, 2};
  feEnterDecl(other.release(), cls, false, kFeBindDeclared);
  TovDataRecord &r = attribute("y", feBuiltinType('i'));
  FeDecl *get = tovAttributeGetter(state(), r);
  ASSERT_NE(get, nullptr);
  EXPECT_NE(get->ident, id("_get_y"));
  EXPECT_EQ(tovMethodRecordOf(get)->externalName, "_get_y");
  EXPECT_EQ(diagnostics.numbers(), (std::vector<int>{3601, 3377}));
  EXPECT_EQ(diagnostics.insert(1, 0), "A::_get_y");
  // Asked for explicitly, the clash goes unreported.
  diagnostics.clear();
  auto again = std::make_unique<FeMemberVarDecl>(id("_get_z"), cls);
  again->type = feBuiltinType('i');
  feEnterDecl(again.release(), cls, false, kFeBindDeclared);
  // Flag 0x20 is the explicit request: the same kind of clash is silent, and the getter is not
  // marked implicit.
  TovDataRecord &z = attribute("z", feBuiltinType('i'), 0x20);
  FeDecl *gz = tovAttributeGetter(state(), z);
  EXPECT_TRUE(diagnostics.reports.empty());
  EXPECT_FALSE(gz->flags & kFeDeclImplicit);
}

// With the host switch on, the by-reference parameter gains volatile beside const. Function flag
// 0x20 marks both accessors, so the getter, which has 0x10 anyway, shows 0x30.
TEST_F(TovAccessorTest, TheVolatileSwitchQualifiesAndMarks) {
  state().host.volatileAttributes = true;
  TovDataRecord &r = attribute("n", feBuiltinType('i'));
  r.flags |= 0x04;
  FeDecl *set = tovAttributeSetter(state(), r);
  EXPECT_EQ(text(set), "void _set_n(const volatile int&)");
  EXPECT_EQ(static_cast<FeFunctionType *>(set->type)->functionFlags & 0x20, 0x20u);
  EXPECT_EQ(static_cast<FeFunctionType *>(tovAttributeGetter(state(), r)->type)->functionFlags &
                0x30,
            0x30u);
}

} // namespace
} // namespace orx::fe
