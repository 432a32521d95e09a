// The type correspondence test over arrays and functions, and the override signature test.
#include "../src/declarations/fe_class_template.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orx::fe {
namespace {

// Compares pairs of types with feConversionRank and pairs of function types with
// feMatchOverrideSignature; in these cases 18 means that they correspond, 16 that only the
// spelling differs, and 0 that they do not. A comparison can have a side effect: an unbound
// template parameter takes the type or value opposite it and stands for that from then on. The
// order of the expectations within a test therefore matters. TemplateCorrespondence adds builders
// for nested classes, array bounds and argument lists, and checks at the end that no expression is
// left alive.
class Correspondence : public ::testing::Test {
protected:
  // The covariance switch is global and OverrideSignatures turns it off, so it is put back here,
  // even after a failed expectation, or later tests would run without it.
  void TearDown() override {
    feCovariantReturns() = true;
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  // Each call fills in a type of its own, so two calls with equal arguments can only match by
  // content, not by address.
  static FeFunctionType *function(FeType *result, std::initializer_list<FeType *> params,
                                  uint8_t qualifiers = 0, bool varargs = false) {
    FeFunctionType *f = feNewFunctionType(result);
    for (FeType *p : params)
      f->params.push_back(FeParamEntry{p});
    f->qualifiers = qualifiers;
    f->varargs = varargs;
    return f;
  }
  testing::ScopedIdentTables tables;
};

TEST_F(Correspondence, ArraysAndFunctions) {
  FeType *i = feBuiltinType('i');
  FeType *c = feBuiltinType('c');
  // The bounds are written after creation, so a10, b10 and a11 have to be separate objects
  // although they share the element type; a10 and b10 then match by element and bound.
  FeArrayType *a10 = FeType::arrayOf(i);
  a10->bound = 10;
  FeArrayType *b10 = FeType::arrayOf(i);
  b10->bound = 10;
  FeArrayType *a11 = FeType::arrayOf(i);
  a11->bound = 11;
  EXPECT_EQ(feConversionRank(a10, b10), 18);
  EXPECT_EQ(feConversionRank(a10, a11), 0);
  EXPECT_EQ(feConversionRank(function(i, {i, c}), function(i, {i, c})), 18);
  // Parameter count, varargs and result type are varied one at a time here, and one difference is
  // enough for 0.
  EXPECT_EQ(feConversionRank(function(i, {i}), function(i, {i, i})), 0);
  EXPECT_EQ(feConversionRank(function(i, {i}), function(i, {i}, 0, true)), 0);
  EXPECT_EQ(feConversionRank(function(i, {}), function(feBuiltinType('l'), {})), 0);
  // Member functions of different qualifiers never correspond; volatile counts too.
  EXPECT_EQ(feConversionRank(function(i, {}, kFeQualConst), function(i, {})), 0);
  EXPECT_EQ(feConversionRank(function(i, {}, kFeQualVolatile), function(i, {})), 0);
  EXPECT_EQ(feConversionRank(function(i, {}, kFeQualVolatile), function(i, {}, kFeQualVolatile)),
            18);
}

TEST_F(Correspondence, SpellingsOfOneRepresentation) {
  FeType *i = feBuiltinType('i');
  FeEnumType colour(identLookup("Colour", -1, true), 'i', true);
  FeEnumType shade(identLookup("Shade", -1, true), 'i', true);
  FeEnumType flags(identLookup("Flags", -1, true), 'i', false);
  FeEnumType small(identLookup("Small", -1, true), 'c', true);
  // An enumeration matches a builtin type only if allowEnumLetter is set and both letter and
  // signedness agree, in either order: Colour against i gives 16, while Flags fails on the sign
  // and Small on the letter. Qualifiers are not converted away either, so a const on the type or
  // on the pointee gives 0.
  const struct {
    FeType *a;
    FeType *b;
    bool allowEnumLetter;
    int rank;
  } cases[] = {
      {i, i, false, 18},
      {i, feBuiltinType('l'), false, 0},
      {feBuiltinType('w'), feBuiltinType('w', kFeSignedMod), false, 16},
      {feBuiltinType('s'), feBuiltinType('s', kFeUnsignedMod), false, 0},
      {FeType::qualifiedVariant(true, false, i), i, false, 0},
      {FeType::pointerTo(i, nullptr),
       FeType::pointerTo(FeType::qualifiedVariant(true, false, i), nullptr), false, 0},
      {&colour, &shade, true, 0}, // distinct enumerations never correspond
      {&colour, i, false, 0},
      {&colour, i, true, 16},
      {i, &colour, true, 16},
      {&flags, i, true, 0}, // not the same signedness
      {&small, i, true, 0}, // not the same letter
  };
  for (const auto &c : cases)
    EXPECT_EQ(feConversionRank(c.a, c.b, c.allowEnumLetter), c.rank)
        << c.a->declText() << " / " << c.b->declText() << " " << c.allowEnumLetter;
}

TEST_F(Correspondence, TypeParametersAreBoundOnFirstComparison) {
  auto parameter = [](const char *name, uint32_t index) {
    return std::make_unique<FeTemplateTypeParamDecl>(identLookup(name, -1, true), nullptr, index);
  };
  FeType *i = feBuiltinType('i');
  FeType *v = feBuiltinType('v');
  auto t = parameter("T", 0);
  // The type is null and the parameter is passed beside it as the naming declaration; the match
  // writes i into T and clears its unbound mark.
  EXPECT_EQ(feConversionRank(nullptr, i, false, t.get(), nullptr), 18);
  EXPECT_FALSE(t->flags & kFeDeclUnboundParam);
  EXPECT_EQ(t->type, i);
  // Bound, it stands for its type, on either side.
  EXPECT_EQ(feConversionRank(feBuiltinType('c'), nullptr, false, nullptr, t.get()), 0);
  EXPECT_EQ(feConversionRank(nullptr, i, false, t.get(), nullptr), 18);
  // Through a pointer's base as written.
  auto u = parameter("U", 0);
  // The v given as U's pointee is only a placeholder. The parameter recorded with the pointer is
  // what gets compared, so U is bound to l and the pointers match.
  FeType *pl = FeType::pointerTo(feBuiltinType('l'), nullptr);
  EXPECT_EQ(feConversionRank(FeType::pointerTo(v, u.get()), pl), 18);
  EXPECT_EQ(u->type, feBuiltinType('l'));
  // Two unbound parameters correspond at the same place of their lists.
  auto a0 = parameter("A0", 0), b0 = parameter("B0", 0), b1 = parameter("B1", 1);
  EXPECT_EQ(feConversionRank(nullptr, nullptr, false, a0.get(), b0.get()), 18);
  EXPECT_EQ(feConversionRank(nullptr, nullptr, false, a0.get(), b1.get()), 0);
  // The match by index has left A0 unbound, which the next comparison depends on.
  EXPECT_TRUE(a0->flags & kFeDeclUnboundParam);
  // Nothing is bound to a type that itself has an unbound parameter.
  EXPECT_EQ(feConversionRank(nullptr, FeType::pointerTo(v, b1.get()), false, a0.get(), nullptr), 0);
  EXPECT_TRUE(a0->flags & kFeDeclUnboundParam);
}

// The first argument is the overriding function and the second the overridden one. A result may go
// from a pointer or reference to Derived to one to Base, but not the other way, and not for
// classes returned by value.
TEST_F(Correspondence, OverrideSignatures) {
  FeType *i = feBuiltinType('i');
  FeClassType base(identLookup("Base", -1, true));
  FeClassType derived(identLookup("Derived", -1, true));
  derived.bases.push_back({&base, 0, 0});
  FeClassType other(identLookup("Other", -1, true));
  auto ptr = [](FeType *t) -> FeType * { return FeType::pointerTo(t, nullptr); };
  // Both sides get the same const under the reference, so that only the classes differ.
  auto cref = [](FeType *t) -> FeType * {
    return FeType::referenceTo(FeType::qualifiedVariant(true, false, t));
  };
  EXPECT_EQ(feMatchOverrideSignature(function(i, {i}), function(i, {i})), 18);
  EXPECT_EQ(feMatchOverrideSignature(function(i, {i}), function(i, {feBuiltinType('c')})), 0);
  // With the last argument false the parameter lists are left out: i against c, which gave 0 just
  // above, now gives 18.
  EXPECT_EQ(feMatchOverrideSignature(function(i, {i}), function(i, {feBuiltinType('c')}), 0,
                                     nullptr, false),
            18);
  EXPECT_EQ(feMatchOverrideSignature(function(i, {}, kFeQualConst), function(i, {})), 0);
  EXPECT_EQ(feMatchOverrideSignature(function(ptr(&derived), {}), function(ptr(&base), {})), 18);
  EXPECT_EQ(feMatchOverrideSignature(function(cref(&derived), {}), function(cref(&base), {})), 18);
  EXPECT_EQ(feMatchOverrideSignature(function(ptr(&other), {}), function(ptr(&base), {})), 0);
  EXPECT_EQ(feMatchOverrideSignature(function(ptr(&base), {}), function(ptr(&derived), {})), 0);
  EXPECT_EQ(feMatchOverrideSignature(function(&derived, {}), function(&base, {})), 0);
  // The same pair of results gave 18 above, so the 0 comes from the switch alone.
  feCovariantReturns() = false;
  EXPECT_EQ(feMatchOverrideSignature(function(ptr(&derived), {}), function(ptr(&base), {})), 0);
}

// Template parameters and instances inside the types compared.
class TemplateCorrespondence : public Correspondence {
protected:
  // Nested classes hold counted references to their enclosing class, so these are dropped before
  // any class is destroyed. Popping from the back then destroys the classes in reverse order of
  // creation, an order clear() does not promise. The live count is read last, because array bounds
  // and template arguments own expressions that must be gone by then.
  void TearDown() override {
    for (auto &c : classes)
      feStoreCounted(c->enclosing, static_cast<FeScope *>(nullptr));
    while (!classes.empty())
      classes.pop_back();
    Correspondence::TearDown();
    EXPECT_EQ(feLiveExprCount(), liveAtStart);
  }
  // A class made inside another is linked both ways: enclosing leads outwards, and the declared
  // name lets a comparison find the member from the outer class. The outer class must be made
  // first. The instance flag also decides which C++ type is created, so setting it later is not
  // the same.
  FeClassType *make(const char *name, FeClassType *in = nullptr, uint32_t flags = 0) {
    FeIdent *ident = identLookup(name, -1, true);
    if (flags & FeClassType::kInstance)
      classes.push_back(std::make_unique<FeClassInstance>(68, ident, in));
    else
      classes.push_back(std::make_unique<FeClassType>(ident));
    FeClassType *c = classes.back().get();
    c->classFlags |= flags;
    if (in) {
      feStoreCounted(c->enclosing, static_cast<FeScope *>(in));
      feDeclareTypeName(c->name, c, in);
    }
    return c;
  }
  // The parameter is unbound when constructed. The index is its place in the parameter list, by
  // which two unbound parameters are compared.
  static std::unique_ptr<FeTemplateParamDecl> valueParameter(const char *name, uint32_t index) {
    auto p = std::make_unique<FeTemplateParamDecl>(identLookup(name, -1, true), nullptr);
    p->type = feBuiltinType('i');
    p->index = index;
    return p;
  }
  // An array of int whose bound is the name of DECL.
  static FeArrayType *arrayOver(FeDecl *decl) {
    // Only boundExpr is filled in, not the numeric bound, so a comparison has to go through the
    // name to the declaration. The raw node is kept alive by the array's counted reference.
    FeArrayType *a = FeType::arrayOf(feBuiltinType('i'));
    auto *n = std::make_unique<FeNameExpr>(nullptr, FeSrcPos{}).release();
    n->ident = decl->ident;
    n->decl = decl;
    feStoreCounted(a->boundExpr, static_cast<FeExpr *>(n));
    return a;
  }
  static FeArrayType *array(int32_t bound) {
    FeArrayType *a = FeType::arrayOf(feBuiltinType('i'));
    a->bound = bound;
    return a;
  }
  // An argument list of the types and values given (a null type: the next value).
  static FeTemplateArg *arguments(std::initializer_list<FeType *> types,
                                  std::initializer_list<int64_t> values) {
    // All types come first and then all values, so {i} with {5} gives a type argument followed by
    // a value argument. The tail points at the link to fill next, which makes the first element no
    // special case; two empty lists give null. The caller hands the list on to setTemplateArgs.
    FeTemplateArg *head = nullptr, **tail = &head;
    for (FeType *t : types) {
      auto a = std::make_unique<FeTemplateArg>();
      a->type = t;
      a->typeArgument = 1;
      *tail = a.release();
      tail = &(*tail)->next;
    }
    for (int64_t v : values) {
      auto a = std::make_unique<FeTemplateArg>();
      a->type = feBuiltinType('i');
      FeExpr *e = makeIntConstExpr(nullptr, FeSrcPos{}, 0, 0, a->type);
      // The node is created from two zero halves and then gets its full 64-bit value directly.
      static_cast<FeIntConstExpr *>(e)->value = v;
      feStoreExpr(a->expr, e);
      *tail = a.release();
      tail = &(*tail)->next;
    }
    return head;
  }
  std::vector<std::unique_ptr<FeClassType>> classes;
  long liveAtStart = feLiveExprCount();
};

TEST_F(TemplateCorrespondence, ArrayBoundsThatAreParameters) {
  auto n = valueParameter("N", 0);
  FeArrayType *overN = arrayOver(n.get());
  // The parameter takes the other array's bound, and then stands for it.
  EXPECT_EQ(feConversionRank(overN, array(10)), 18);
  EXPECT_FALSE(n->flags & kFeDeclUnboundParam);
  EXPECT_TRUE(n->flags & kFeDeclParamValue);
  // Binding N stores the number 10 in its value record, where a type parameter would receive a
  // type.
  EXPECT_EQ(n->valueRecord()->value, 10u);
  // N now stands for 10, so a bound of 11 fails and 10 matches, also with the parameter on the
  // right-hand side.
  EXPECT_EQ(feConversionRank(array(11), overN), 0);
  EXPECT_EQ(feConversionRank(array(10), overN), 18);
  // Two parameters not bound yet correspond at the same place of their lists.
  auto m0 = valueParameter("M0", 0), k0 = valueParameter("K0", 0), k1 = valueParameter("K1", 1);
  EXPECT_EQ(feConversionRank(arrayOver(m0.get()), arrayOver(k0.get())), 18);
  // M0 has index 0 and K1 index 1, so they differ. M0 stays unbound throughout, which lets the
  // checks below use it again.
  EXPECT_EQ(feConversionRank(arrayOver(m0.get()), arrayOver(k1.get())), 0);
  EXPECT_TRUE(m0->flags & kFeDeclUnboundParam);
  // A bound that is another expression binds nothing.
  auto variable = std::make_unique<FeVarDecl>(identLookup("len", -1, true), nullptr);
  EXPECT_EQ(feConversionRank(arrayOver(m0.get()), arrayOver(variable.get())), 0);
  EXPECT_TRUE(m0->flags & kFeDeclUnboundParam);
  // The element types still decide.
  FeArrayType *chars = FeType::arrayOf(feBuiltinType('c'));
  chars->bound = 4;
  EXPECT_EQ(feConversionRank(arrayOver(m0.get()), chars), 0);
}

TEST_F(TemplateCorrespondence, QualifiersOfABoundParameterCount) {
  FeType *i = feBuiltinType('i');
  auto t = std::make_unique<FeTemplateTypeParamDecl>(identLookup("T", -1, true), nullptr, 0);
  // T is bound by hand here, by clearing the mark and setting the type, so no earlier comparison
  // is needed.
  t->flags &= ~kFeDeclUnboundParam;
  t->type = FeType::qualifiedVariant(false, true, i); // T is volatile int
  // The variant itself says only const, and volatile comes from T. Together they make const
  // volatile int, which is why plain const int gives 0 below.
  FeType *constT = FeType::qualifiedVariant(true, false, i, t.get());
  EXPECT_EQ(feConversionRank(constT, FeType::qualifiedVariant(true, true, i)), 18);
  EXPECT_EQ(feConversionRank(FeType::qualifiedVariant(true, true, i), constT), 18);
  EXPECT_EQ(feConversionRank(constT, FeType::qualifiedVariant(true, false, i)), 0);
}

TEST_F(TemplateCorrespondence, AMemberPointersClassMayBeAParameter) {
  FeType *i = feBuiltinType('i');
  FeClassType *pattern = make("P");
  FeClassType *real = make("C");
  auto t = std::make_unique<FeTemplateTypeParamDecl>(identLookup("T", -1, true), nullptr, 0);
  // P is only the class as written; T is compared in its place and takes C. The last expectation
  // repeats the pair without T and gives 0, so the match is due to the parameter.
  FeType *viaT = FeType::memberPointerTo(i, nullptr, pattern, t.get());
  EXPECT_EQ(feConversionRank(viaT, FeType::memberPointerTo(i, nullptr, real, nullptr)), 18);
  EXPECT_EQ(t->type, real);
  EXPECT_EQ(feConversionRank(FeType::memberPointerTo(i, nullptr, pattern, nullptr),
                             FeType::memberPointerTo(i, nullptr, real, nullptr)),
            0);
}

TEST_F(TemplateCorrespondence, InstancesCorrespondByTheirArguments) {
  FeType *i = feBuiltinType('i');
  FeClassType *a = make("Box1", nullptr, FeClassType::kInstance);
  FeClassType *b = make("Box2", nullptr, FeClassType::kInstance);
  FeClassType *c = make("Box3", nullptr, FeClassType::kInstance);
  FeClassType *d = make("Box4", nullptr, FeClassType::kInstance);
  // Box1 and Box2 are separate classes with different names, yet they match because their argument
  // lists and scopes do.
  a->setTemplateArgs(arguments({i}, {5}));
  b->setTemplateArgs(arguments({i}, {5}));
  c->setTemplateArgs(arguments({i}, {6}));
  d->setTemplateArgs(arguments({i}, {}));
  EXPECT_EQ(feConversionRank(a, b), 18);
  EXPECT_EQ(feConversionRank(a, c), 0);
  // The list of d is a prefix of a's list, {i} against {i, 5}. Both orders are tried because a
  // leftover argument on either side must prevent the match.
  EXPECT_EQ(feConversionRank(a, d), 0);
  EXPECT_EQ(feConversionRank(d, a), 0);
  // Instances in different scopes are different classes.
  FeClassType *outer = make("Outer");
  FeClassType *inner = make("Box5", outer, FeClassType::kInstance);
  inner->setTemplateArgs(arguments({i}, {5}));
  // Inner has the same arguments as a, so only the enclosing class tells them apart.
  EXPECT_EQ(feConversionRank(a, inner), 0);
  // Classes without argument lists correspond only to themselves.
  EXPECT_EQ(feConversionRank(make("Plain1"), make("Plain2")), 0);
}

TEST_F(TemplateCorrespondence, MembersOfAPatternStandForTheirCounterparts) {
  auto t = std::make_unique<FeTemplateTypeParamDecl>(identLookup("T", -1, true), nullptr, 0);
  FeClassType *pattern = make("List", nullptr, FeClassType::kInstance);
  // This argument names T, with v as a placeholder type. Compared with the instance's argument i,
  // it binds T to i.
  auto patternArgument = std::make_unique<FeTemplateArg>();
  patternArgument->typeArgument = 1;
  patternArgument->type = feBuiltinType('v');
  patternArgument->namingDecl = t.get();
  pattern->setTemplateArgs(patternArgument.release());
  FeClassType *instance = make("List_int", nullptr, FeClassType::kInstance);
  instance->setTemplateArgs(arguments({feBuiltinType('i')}, {}));
  FeClassType *patternNode = make("Node", pattern, FeClassType::kPatternMember);
  FeClassType *instanceNode = make("Node", instance);
  // The two Node classes have no arguments of their own. They match because they share a name and
  // their enclosing classes correspond, and comparing those is what binds T.
  EXPECT_EQ(feConversionRank(patternNode, instanceNode), 18);
  EXPECT_EQ(t->type, feBuiltinType('i')); // the pattern's parameter was bound on the way
  EXPECT_EQ(feConversionRank(instanceNode, patternNode), 18);
  // An enumeration of the pattern, through its enclosing class's mark.
  pattern->classFlags |= FeClassType::kPatternMember;
  FeEnumType patternKind(identLookup("Kind", -1, true));
  patternKind.enclosing = pattern;
  FeEnumType instanceKind(identLookup("Kind", -1, true));
  instanceKind.enclosing = instance;
  // The enumerations are built without make, so the instance's one has to be declared by hand to
  // be found by name.
  feDeclareTypeName(instanceKind.name, &instanceKind, instance);
  EXPECT_EQ(feConversionRank(&patternKind, &instanceKind), 18);
  // A member of a class that is no pattern has no counterpart.
  FeClassType *plainNode = make("Node", make("Other"));
  EXPECT_EQ(feConversionRank(plainNode, instanceNode), 0);
  // Nor has a member whose name the other class lacks.
  FeClassType *leaf = make("Leaf", pattern, FeClassType::kPatternMember);
  // Leaf is marked as a pattern member and its enclosing class corresponds, but the instance
  // declares no Leaf.
  EXPECT_EQ(feConversionRank(leaf, instanceNode), 0);
}

TEST_F(TemplateCorrespondence, ClassesInAnInstanceFollowTheirEnclosingClass) {
  // Outer stands for a template parameter; Outer::In is compared by its enclosing class.
  auto u = std::make_unique<FeTemplateTypeParamDecl>(identLookup("U", -1, true), nullptr, 0);
  // This flag and the typeNameDecl link below make Outer stand for U, so that comparing Outer with
  // a real class binds U.
  u->flags |= kFeDeclSharedType;
  FeClassType *outer = make("Outer");
  outer->typeNameDecl = u.get();
  FeClassType *in = make("In", outer, FeClassType::kInstance);
  FeClassType *real = make("Real");
  FeClassType *realIn = make("In", real);
  FeClassType *other = make("Other");
  FeClassType *otherIn = make("In", other);
  // In matches Real's In through the enclosing classes: Outer stands for the unbound U, which
  // takes Real.
  EXPECT_EQ(feConversionRank(in, realIn), 18);
  EXPECT_FALSE(u->flags & kFeDeclUnboundParam);
  EXPECT_EQ(u->type, real);
  EXPECT_EQ(feConversionRank(realIn, in), 18);
  EXPECT_EQ(feConversionRank(in, otherIn), 0); // the parameter stands for Real now
  // Without the instance mark the classes are compared as they are.
  in->classFlags &= ~FeClassType::kInstance;
  EXPECT_EQ(feConversionRank(in, realIn), 0);
}

} // namespace
} // namespace orx::fe
