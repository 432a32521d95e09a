// Operand descriptors, storage objects and type records, over declarations of the fixture
// symbol source.
#include "fakes/fe_fixture_symbols.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_front_state.h"
#include "fe/fe_ident.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Checks the records that describe operands and storage: type objects per set of qualifiers, one
// object per declaration, counted operand descriptors, path objects for member accesses, and type
// records with their codes and numbers. Declarations come from a small symbol text, and the
// helpers look them up by name. A test usually goes from a declaration or type to a descriptor,
// sets up an access or fills the descriptor's fields, and has a path object made from it. Objects
// and numbers are created on demand and then found again, so many expectations compare addresses
// or the movement of a counter.
struct OperandDescTest : ::testing::Test {
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  // The sizes and offsets given here come back as expected values: S has 12 bytes with b at 4 and
  // a at 8. ps points to S, pc to a const S.
  testing::FixtureSymbols symbols{"class S size 12\n"
                                  "member x i @0\n"
                                  "member b i @4\n"
                                  "member a i @8\n"
                                  "class p size 8\n"
                                  "member m i @4\n"
                                  "var s 1S\n"
                                  "var ps P1S\n"
                                  "var pc PC1S\n"
                                  "var c Ci\n"};
  // Each slot owns one reference to its descriptor, which TearDown gives back.
  std::vector<FeOperandDesc *> held;

  // The front state is global, and one of the tests raises its level, so it is reset both before
  // and after a test.
  void SetUp() override { feFrontState() = FeFrontState{}; }
  void TearDown() override {
    // The descriptors go first because they point to types and storage objects that the calls
    // below tear down. The loop variable is a reference so that the slot itself is emptied.
    for (FeOperandDesc *&d : held)
      feStoreOperandDesc(d, nullptr);
    feFrontState() = FeFrontState{};
    feTearDownFileLevel();
    feDebugTypesClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  static FeIdent *id(const char *s) { return identLookup(s, -1, true); }
  static FeType *decoded(const char *text) { return feDecodeType(text); }
  static FeType *intType() { return feBuiltinType('i'); }
  // Starts the search without a scope, and returns null when the name is not bound.
  static FeDecl *var(const char *name) {
    FeBinding *b = id(name)->lookupOrdinaryOutward(nullptr);
    return b ? b->decl : nullptr;
  }
  // Decoding the class name gives the class, which then serves as the scope in which the member is
  // looked up.
  static FeBinding *member(const char *name, const char *cls) {
    return id(name)->findOrdinary(decoded(cls)->asClass());
  }
  // A descriptor the test holds until it ends.
  FeOperandDesc *hold(FeOperandDesc *d) {
    // The slot is added empty and then filled through feStoreOperandDesc so that the reference is
    // counted. A new descriptor starts at 0 and therefore stands at 1 once it is held.
    held.push_back(nullptr);
    feStoreOperandDesc(held.back(), d);
    return d;
  }
};

TEST_F(OperandDescTest, QualifiedObjectsAreFoundAgainForTheSameQualifiers) {
  FeType *i = intType();
  FeIlQualType *plain = FeType::qualifiedDesc(i, false, false, false, false);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(FeType::qualifiedDesc(i, false, false, false, false), plain);
  FeIlQualType *viaFlag = FeType::qualifiedDesc(i, true, false, false, false);
  FeType *constInt = FeType::qualifiedVariant(true, false, i);
  // A const that comes with the type and a const passed as a flag count the same, also when both
  // are given. The three ways to ask for a const int must lead to one object.
  EXPECT_EQ(FeType::qualifiedDesc(constInt, false, false, false, false), viaFlag);
  EXPECT_EQ(FeType::qualifiedDesc(constInt, true, false, false, false), viaFlag);
  EXPECT_NE(viaFlag, plain);
  EXPECT_EQ(viaFlag->type, i); // the canonical type keeps the list
  EXPECT_EQ(viaFlag->qual, kFeIlQualConst);

  struct Case {
    bool c, v, extra, third;
    uint8_t qual;
  };
  // Each flag alone gives its own qualifier bit, and the last row sets all four together, which
  // makes 0xD8.
  const Case cases[] = {{false, true, false, false, kFeIlQualVolatile},
                        {false, false, true, false, kFeIlQualExtra},
                        {false, false, false, true, kFeIlQualThird},
                        {true, true, true, true, 0xD8}};
  // Starts with the two objects made above, so each new combination is compared with everything
  // seen before it. The order of the list is also the order of creation, which the numbering check
  // below relies on.
  std::vector<FeIlQualType *> seen{plain, viaFlag};
  for (const Case &k : cases) {
    FeIlQualType *o = FeType::qualifiedDesc(i, k.c, k.v, k.extra, k.third);
    EXPECT_EQ(o->qual, k.qual);
    for (FeIlQualType *other : seen)
      EXPECT_NE(o, other);
    EXPECT_EQ(FeType::qualifiedDesc(i, k.c, k.v, k.extra, k.third), o);
    seen.push_back(o);
  }
  // The newest first on the type's list; every object of a type that is not a class is
  // numbered, in the order made.
  EXPECT_EQ(i->qualObjects.get(), seen.back());
  // Repeated requests between the creations must not use up a number, otherwise a gap would show
  // here.
  for (size_t n = 1; n < seen.size(); ++n)
    EXPECT_EQ(seen[n]->number, seen[n - 1]->number + 1);
  EXPECT_STREQ(plain->name, "int");
  // The size word holds the mark together with the size in bytes, 4 for an int. This object stands
  // for a type, not for a variable, so the declaration, base and container below are null.
  EXPECT_EQ(plain->sizeWord, kFeIlSizeWordMark | 4u);
  EXPECT_EQ(plain->decl, nullptr);
  EXPECT_EQ(plain->base, nullptr);
  EXPECT_EQ(plain->container, nullptr);
}

TEST_F(OperandDescTest, ClassQualifiedObjectsAreNumberedWhenFirstUsed) {
  FeType *s = decoded("1S");
  FeIlQualType *o = FeType::qualifiedDesc(s, false, false, false, false);
  // Unlike the objects of int, one of a class type has number 0 when it is made. The first
  // useNumber takes the next number from the counter, and the second call returns that number
  // without moving the counter again.
  EXPECT_EQ(o->number, 0);
  EXPECT_STREQ(o->name, "S");
  EXPECT_EQ(o->sizeWord & kFeIlSizeMask, 12u);
  const int32_t before = feIlLastObjectNumber();
  EXPECT_EQ(o->useNumber(), before + 1);
  EXPECT_EQ(o->useNumber(), before + 1);
  EXPECT_EQ(feIlLastObjectNumber(), before + 1);
}

TEST_F(OperandDescTest, DeclarationObjectIsMadeOnceAndDescribesTheVariable) {
  FeDecl *s = var("s");
  ASSERT_NE(s, nullptr);
  const int32_t before = feIlLastObjectNumber();
  // Making a descriptor also creates the storage object of the declaration, which stays with the
  // declaration and takes the next number.
  FeOperandDesc *d = hold(FeOperandDesc::initFromDecl(s));
  FeIlObject *o = s->ilObject.get();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->number, before + 1);
  EXPECT_EQ(feIlObjectNumber(s), o->number);
  EXPECT_STREQ(o->name, "s");
  EXPECT_EQ(o->decl, s);
  // A whole variable is its own base and container. The descriptor points to this one object in
  // all its roles, has no member and starts at offset 0.
  EXPECT_EQ(o->base, o);
  EXPECT_EQ(o->container, o);
  EXPECT_EQ(o->type, decoded("1S"));
  EXPECT_EQ(o->sizeWord, kFeIlSizeWordMark | 12u);
  EXPECT_EQ(o->qual, kFeIlQualDebuggee); // from the debuggee's symbols
  EXPECT_EQ(d->baseObject, o);
  EXPECT_EQ(d->containerObject, o);
  EXPECT_EQ(d->elementObject, o);
  EXPECT_EQ(d->pathObject, o);
  EXPECT_EQ(d->type, o->type);
  EXPECT_EQ(d->member, nullptr);
  EXPECT_EQ(d->offset, 0);
  // The size and the qualifiers share one word. The exact value 12 shows that no qualifier bit is
  // set for a plain variable.
  EXPECT_EQ(d->sizeQual, 12u);
  EXPECT_EQ(d->refCount, 1);

  // A second request gives a new descriptor but the same storage object, so the object counter
  // must not have moved.
  FeOperandDesc *again = hold(FeOperandDesc::initFromDecl(s));
  EXPECT_NE(again, d);
  EXPECT_EQ(again->baseObject, o);
  EXPECT_EQ(feIlLastObjectNumber(), before + 1);

  FeDecl *c = var("c"); // const int
  FeOperandDesc *cd = hold(FeOperandDesc::initFromDecl(c));
  // The descriptor keeps the bare int as its type and the const as a bit beside the size. The size
  // therefore has to be masked out of the word here, while the storage object carries the const in
  // its own qualifier byte.
  EXPECT_TRUE(cd->isConst());
  EXPECT_FALSE(cd->isVolatile());
  EXPECT_EQ(cd->type, intType());
  EXPECT_EQ(cd->sizeQual & kFeDescSizeMask, 4u);
  EXPECT_EQ(c->ilObject->qual, kFeIlQualDebuggee | kFeIlQualConst);
}

// A declaration that may take another one's storage object.
class SharingDecl : public FeVarDecl {
public:
  // OTHER is only pointed to, not owned, so it has to outlive this declaration.
  SharingDecl(FeIdent *ident, FeDecl *other) : FeVarDecl(ident, nullptr), other_(other) {}
  FeDecl *sharedObjectDecl() const override { return other_; }

private:
  FeDecl *other_;
};

TEST_F(OperandDescTest, RelatedDeclarationSharesItsObjectOnlyWhenItHasOne) {
  FeVarDecl first(id("first"), nullptr);
  first.type = intType();
  // Set before the storage object exists, because the object made from this declaration is
  // expected to show it as a qualifier bit.
  first.attributes = 1;
  SharingDecl early(id("early"), &first);
  early.type = intType();
  FeOperandDesc *d = hold(FeOperandDesc::initFromDecl(&early));
  EXPECT_EQ(first.ilObject, nullptr); // the related one had none: early got its own
  EXPECT_EQ(d->baseObject->decl, &early);
  // Asking for the number creates the object of the first declaration. From here on a related
  // declaration has something to share, which is why late gets the same object and early did not.
  feIlObjectNumber(&first);
  EXPECT_EQ(first.ilObject->qual, kFeIlQualAttribute);
  SharingDecl late(id("late"), &first);
  late.type = intType();
  hold(FeOperandDesc::initFromDecl(&late));
  EXPECT_EQ(late.ilObject, first.ilObject);
}

TEST_F(OperandDescTest, DescriptorOfATypeTakesItsQualifiers) {
  FeType *i = intType();
  FeType *cv = FeType::qualifiedVariant(true, true, i);
  struct Case {
    FeType *type;
    bool c, v, third;
    bool wantConst, wantVolatile, wantThird;
  };
  // The qualifiers of the result are those of the type and those of the flags taken together,
  // while the type kept in the descriptor is the bare int. In the last rows all flags are false,
  // so what is found comes from the type.
  const Case cases[] = {{i, false, false, false, false, false, false},
                        {i, true, false, false, true, false, false},
                        {i, false, true, true, false, true, true},
                        {cv, false, false, false, true, true, false},
                        {FeType::qualifiedVariant(false, false, i, nullptr, true), false, false,
                         false, false, false, true}};
  for (const Case &k : cases) {
    FeOperandDesc *d = hold(FeOperandDesc::initFromType(k.type, k.c, k.v, k.third));
    EXPECT_EQ(d->type, i);
    EXPECT_EQ(d->isConst(), k.wantConst);
    EXPECT_EQ(d->isVolatile(), k.wantVolatile);
    EXPECT_EQ(d->isThird(), k.wantThird);
    EXPECT_FALSE(d->sizeQual & kFeDescExtra);
    // A descriptor made from a type alone has no size recorded and refers to no storage object.
    EXPECT_EQ(d->sizeQual & kFeDescSizeMask, 0u);
    EXPECT_EQ(d->member, nullptr);
    EXPECT_EQ(d->baseObject, nullptr);
  }
}

// A descriptor that logs its count when it is destroyed.
struct ProbeDesc : FeOperandDesc {
  // The log is only referred to, so it must be declared before the nodes that hold the descriptor
  // and live longer than they do.
  explicit ProbeDesc(std::vector<int> &log) : log(log) {}
  ~ProbeDesc() override { log.push_back(refCount); }
  std::vector<int> &log;
};

TEST_F(OperandDescTest, ReplacedDescriptorIsDestroyedOnceWithCountMinusOne) {
  std::vector<int> log;
  FeExprRef node(makeThisExpr(nullptr, FeSrcPos{}));
  // The raw pointer is handed to the node, whose counting decides when the descriptor is
  // destroyed. The count goes from 0 to 1 with the first store.
  auto *first = std::make_unique<ProbeDesc>(log).release();
  feReplaceOperandDesc(*node.node, first);
  EXPECT_EQ(first->refCount, 1);
  // Releasing the old value before taking the new one would destroy the descriptor here, as both
  // are the same object. The count must stay at 1 and the log empty.
  feReplaceOperandDesc(*node.node, first); // its own value: nothing changes
  EXPECT_EQ(first->refCount, 1);
  EXPECT_TRUE(log.empty());
  auto *second = std::make_unique<ProbeDesc>(log).release();
  feReplaceOperandDesc(*node.node, second);
  // The only holder has let go of the first descriptor, and its destructor finds the count at -1,
  // not 0.
  EXPECT_EQ(log, std::vector<int>{-1});
  EXPECT_EQ(node.node->operandDesc, second);

  // Shared by a copy: it goes with the last node that holds it.
  FeExpr *copy = node.node->copyFor(nullptr, FeSrcPos{});
  FeExprRef copyRef(copy);
  node.node->clearCloneMarks();
  EXPECT_EQ(copy->operandDesc, second);
  // The copied node refers to the same descriptor and adds a reference instead of making a second
  // descriptor.
  EXPECT_EQ(second->refCount, 2);
  // Dropping the original node lowers the count from 2 to 1, so the log keeps its one entry. The
  // second entry appears when the copy is dropped as well.
  feStoreExpr(node.node, nullptr);
  EXPECT_EQ(log.size(), 1u);
  feStoreExpr(copyRef.node, nullptr);
  EXPECT_EQ(log, (std::vector<int>{-1, -1}));
}

TEST_F(OperandDescTest, CountOutsideTheRangeAsksForARebuild) {
  // The descriptor lives on the stack and no node holds it, so the count can be set freely. Counts
  // from 0 to 999999 are in range; 1000000 and -1 are the first values outside it on either side.
  FeOperandDesc d;
  EXPECT_FALSE(d.needsRebuild());
  d.refCount = 999999;
  EXPECT_FALSE(d.needsRebuild());
  d.refCount = 1000000;
  EXPECT_TRUE(d.needsRebuild());
  d.refCount = -1;
  EXPECT_TRUE(d.needsRebuild());
  d.refCount = 0;
}

TEST_F(OperandDescTest, DotSetUpDescribesTheMemberInsideTheObject) {
  FeDecl *s = var("s");
  FeBinding *a = member("a", "1S");
  ASSERT_NE(a, nullptr);
  const FeSrcPos at{};
  FeExpr *object = makeDeclRefExpr(nullptr, at, nullptr, nullptr, s);
  // feDotSetUp builds on the descriptor of the object operand, so that one has to be in place
  // before the access is set up.
  feReplaceOperandDesc(*object, FeOperandDesc::initFromDecl(s));
  FeExprRef dot(
      makeDotExpr(nullptr, at, object, makeDeclRefExpr(nullptr, at, a, nullptr, nullptr)));
  // The access is not run through a check here, so its type is given by hand; the descriptor is
  // expected to take it over.
  dot.node->type = intType();
  feDotSetUp(*dot.node);
  const FeOperandDesc *d = dot.node->operandDesc;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->refCount, 1);
  EXPECT_EQ(d->baseObject, s->ilObject.get());
  EXPECT_EQ(d->containerObject, s->ilObject.get());
  EXPECT_EQ(d->member, a->decl);
  // The object starts at 0 and the member lies at 8 within it, so the sum is 8.
  EXPECT_EQ(d->offset, 8);
  EXPECT_EQ(d->alignedOffset, 8);
  EXPECT_EQ(d->type, intType());

  // The object's own offset is added (a member inside a member).
  object->operandDesc->offset = 4;
  // Setting up the same node again replaces its descriptor, so the expectations read it from the
  // node and no longer through d. The object now starts at 4, and 4 + 8 gives 12.
  feDotSetUp(*dot.node);
  EXPECT_EQ(dot.node->operandDesc->offset, 12);
  EXPECT_EQ(dot.node->operandDesc->alignedOffset, 12);

  // The path object of the access, named after the object and the member.
  std::unique_ptr<FeIlObject> path = FeIlObject::forPath(*dot.node->operandDesc);
  EXPECT_STREQ(path->name, "s.a");
  EXPECT_EQ(path->offset, 12);
  EXPECT_EQ(path->decl, a->decl);
}

TEST_F(OperandDescTest, ArrowSetUpDescribesTheMemberThroughThePointedToType) {
  struct Case {
    const char *pointer;
    bool isConst;
  };
  for (const Case &k : {Case{"ps", false}, Case{"pc", true}}) {
    SCOPED_TRACE(k.pointer);
    FeDecl *p = var(k.pointer);
    FeBinding *b = member("b", "1S");
    const FeSrcPos at{};
    FeExpr *pointer = makeDeclRefExpr(nullptr, at, nullptr, nullptr, p);
    // The type of the pointer is set by hand because the type it points to supplies the base
    // object of the access.
    pointer->type = p->type;
    feReplaceOperandDesc(*pointer, FeOperandDesc::initFromDecl(p));
    FeExprRef arrow(
        makeArrowExpr(nullptr, at, pointer, makeDeclRefExpr(nullptr, at, b, nullptr, nullptr)));
    arrow.node->type = intType();
    feArrowSetUp(*arrow.node);
    const FeOperandDesc *d = arrow.node->operandDesc;
    ASSERT_NE(d, nullptr);
    // The qualified object is found again, not made anew, so comparing addresses is enough. For pc
    // it is the const one, which a lost qualifier would turn into a different object.
    FeIlQualType *pointee = FeType::qualifiedDesc(decoded("1S"), k.isConst, false, false, false);
    EXPECT_EQ(d->baseObject, pointee);
    // No variable is known to contain the member, so there is no container, in contrast to an
    // access with a dot. The offset counts from the start of the pointed-to object: b lies at 4.
    EXPECT_EQ(d->containerObject, nullptr);
    EXPECT_EQ(d->member, b->decl);
    EXPECT_EQ(d->offset, 4);
    EXPECT_EQ(d->alignedOffset, 4);
    EXPECT_EQ(d->isConst(), k.isConst);
    std::unique_ptr<FeIlObject> path = FeIlObject::forPath(*d);
    // The path is named after the pointed-to type and not after the pointer variable, and the
    // const does not appear, so both rounds expect the same text.
    EXPECT_STREQ(path->name, "(*S).b");
  }
}

// A bit-field member of WIDTH bits at bit POSITION of its unit.
class OperandDescBitFieldDecl : public FeMemberVarDecl {
public:
  OperandDescBitFieldDecl(FeIdent *ident, int32_t width, int32_t position)
      : FeMemberVarDecl(ident, nullptr), width_(width), position_(position) {
    // The declaration is marked as a bit-field as well, since the width and position alone do not
    // say so.
    flags |= kFeDeclBitField;
  }
  int32_t bitWidth() const override { return width_; }
  int32_t bitOffset() const override { return position_; }

private:
  int32_t width_, position_;
};

TEST_F(OperandDescTest, PathObjectsNameTheirPath) {
  FeType *pType = decoded("1p");
  FeType *sType = decoded("1S");
  FeDecl *s = var("s");
  FeIlObject *sObject = feDeclIlObject(s);
  // This object belongs to a type and not to a declaration, which is why its paths start with a
  // dereference in brackets.
  FeIlObject *pObject = FeType::qualifiedDesc(pType, false, false, false, false);
  FeDecl *m = member("m", "1p")->decl;
  FeDecl *a = member("a", "1S")->decl;

  FeVarDecl arr(id("arr"), nullptr), arr2(id("arr2"), nullptr);
  arr.type = FeType::arrayOf(intType());
  arr2.type = FeType::arrayOf(intType());
  FeIlObject *arrObject = feDeclIlObject(&arr);
  FeIlObject *arr2Object = feDeclIlObject(&arr2);
  FeIlObject *sTypeObject = FeType::qualifiedDesc(sType, false, false, false, false);

  FeClassType unnamed(id("__unnamed"));
  // The flag marks the class as unnamed. It is set before the variable's object is made, so the
  // object used as a container below already has such a type.
  unnamed.classFlags |= 0x200;
  FeVarDecl u(id("u"), nullptr);
  u.type = &unnamed;
  FeIlObject *uObject = feDeclIlObject(&u);

  struct Case {
    FeIlObject *base, *container;
    FeDecl *member;
    const char *name;
  };
  // A declared base gives its own name and a type object gives "(*name)". An array container adds
  // its name with "[]", and a member is joined with a dot. A declared base without a container is
  // written through its type, hence "(*S).a". Without a base the name of the descriptor's type is
  // used, and combinations that fit no form give an empty name.
  const Case cases[] = {
      {pObject, nullptr, nullptr, "(*p)"},
      {pObject, nullptr, m, "(*p).m"},
      {sObject, sObject, a, "s.a"},
      {sObject, uObject, a, "sa"}, // the unnamed class adds no "."
      {nullptr, nullptr, nullptr, "int"},
      {arrObject, arr2Object, nullptr, "arr.arr2[]"},
      {sObject, arrObject, nullptr, "s.arr[]"},
      {sTypeObject, arrObject, nullptr, "(*S).arr[]"},
      {arrObject, nullptr, nullptr, ""},
      {sObject, nullptr, a, "(*S).a"},
      {FeType::qualifiedDesc(intType(), false, false, false, false), sObject, a, ""},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    FeOperandDesc *d = hold(FeOperandDesc::initFromType(intType(), false, false, false));
    d->baseObject = k.base;
    d->containerObject = k.container;
    d->member = k.member;
    // The two offsets differ on purpose: 8 must arrive in offset and 6 in offset2, so an exchange
    // of the two would show.
    d->offset = 8;
    d->alignedOffset = 6;
    std::unique_ptr<FeIlObject> path = FeIlObject::forPath(*d);
    EXPECT_STREQ(path->name, k.name);
    EXPECT_EQ(path->base, k.base);
    EXPECT_EQ(path->container, k.container);
    EXPECT_EQ(path->offset, 8);
    EXPECT_EQ(path->offset2, 6);
    EXPECT_EQ(path->alignedOffset, 0); // only kept from level 2 on
    EXPECT_EQ(path->number, 0);
    EXPECT_TRUE(path->sizeWord & kFeIlSizeWordMark);
  }
}

TEST_F(OperandDescTest, PathObjectsKeepSizesAndAlignedOffsetsFromLevelTwo) {
  // The aligned offset is kept only from this level on. The fixture resets the state afterwards.
  feFrontState().level = 2;
  FeDecl *s = var("s");
  FeIlObject *sObject = feDeclIlObject(s);
  struct Case {
    int32_t offset, width, position;
    // The offset rounded down to the unit of 4 bytes, so 5 and 6 give 4 and 8 stays 8. The bytes
    // cut off count as bits in front of the field: 5 leaves one byte, and 8 + 0 + 25 = 33 bits no
    // longer fit 32, so the size becomes 8.
    int32_t aligned;
    uint32_t size;
  };
  // The target's bit-field unit is 4 bytes of 8 bits.
  const Case cases[] = {
      {5, 8, 0, 4, 4},  // 8 + 0 + 8 bits fit the unit
      {5, 24, 0, 4, 4}, // exactly 32
      {5, 25, 0, 4, 8}, // one bit over: two units
      {6, 10, 3, 4, 4}, // 16 + 3 + 10
      {8, 30, 4, 8, 8}, // 0 + 4 + 30
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.width);
    OperandDescBitFieldDecl field(id("f"), k.width, k.position);
    field.type = intType();
    FeOperandDesc *d = hold(FeOperandDesc::initFromType(intType(), false, false, false));
    // Base and container are the same object, as for a direct member of a variable, so only the
    // field and the offset change from case to case.
    d->baseObject = d->containerObject = sObject;
    d->member = &field;
    d->offset = k.offset;
    std::unique_ptr<FeIlObject> path = FeIlObject::forPath(*d);
    EXPECT_EQ(path->alignedOffset, k.aligned);
    EXPECT_EQ(path->sizeWord & kFeIlSizeMask, k.size);
  }
  // A plain member: its own offset and its type's size; an array container gives its size.
  FeOperandDesc *d = hold(FeOperandDesc::initFromType(intType(), false, false, false));
  d->baseObject = d->containerObject = sObject;
  d->member = member("a", "1S")->decl;
  d->offset = 8;
  std::unique_ptr<FeIlObject> plain = FeIlObject::forPath(*d);
  EXPECT_EQ(plain->alignedOffset, 8);
  EXPECT_EQ(plain->sizeWord & kFeIlSizeMask, 4u);
  FeVarDecl arr(id("arr"), nullptr);
  arr.type = FeType::arrayOf(intType());
  // Ten ints of 4 bytes make 40. The descriptor still names the member a, so the result also shows
  // that the array container's size is taken in place of the member's 4.
  static_cast<FeArrayType *>(arr.type)->bound = 10;
  d->containerObject = feDeclIlObject(&arr);
  EXPECT_EQ(FeIlObject::forPath(*d)->sizeWord & kFeIlSizeMask, 40u);
}

TEST_F(OperandDescTest, TypeCodes) {
  FeType *i = intType();
  // The last argument decides the code: the signed enumeration is expected as 5, the unsigned one
  // as 6, like the integers.
  FeEnumType signedEnum(id("E"), 'i', true), unsignedEnum(id("U"), 'i', false);
  FeEnumeratorType enumerator(id("e"));
  struct Case {
    FeType *type;
    int code;
  };
  // Signed integers give 5 and unsigned ones 6, and a const does not change that. Pointers and
  // references give 4, or 2 when the type they lead to has the third qualifier. Arrays and classes
  // share 13.
  const Case cases[] = {
      {feBuiltinType('c', kFeSignedMod), 5},
      {feBuiltinType('c', kFeUnsignedMod), 6},
      {feBuiltinType('s'), 5},
      {feBuiltinType('s', kFeUnsignedMod), 6},
      {i, 5},
      {feBuiltinType('i', kFeUnsignedMod), 6},
      {feBuiltinType('l'), 5},
      {feBuiltinType('L', kFeUnsignedMod), 6},
      {feBuiltinType('t'), 5},
      {feBuiltinType('w'), 6}, // as unsigned short
      {feBuiltinType('f'), 11},
      {feBuiltinType('d'), 11},
      {feBuiltinType('r'), 11},
      {feBuiltinType('v'), 16},
      {FeType::qualifiedVariant(true, false, i), 5},
      {&signedEnum, 5},
      {&unsignedEnum, 6},
      {&enumerator, 5},
      {FeType::pointerTo(i, nullptr), 4},
      {FeType::pointerTo(FeType::qualifiedVariant(false, false, i, nullptr, true), nullptr), 2},
      {FeType::referenceTo(i), 4},
      {FeType::referenceTo(FeType::qualifiedVariant(false, false, i, nullptr, true)), 2},
      {FeType::arrayOf(i), 13},
      {decoded("1S"), 13},
      {feNewFunctionType(i), 14},
  };
  int n = 0;
  for (const Case &k : cases) {
    SCOPED_TRACE(n++);
    EXPECT_EQ(FeType::ilType(k.type)->code, k.code);
    // Asking twice must return the same record, as a type keeps the one made for it.
    EXPECT_EQ(FeType::ilType(k.type), FeType::ilType(k.type));
  }
  // Plain char follows the option.
  const bool was = feCharIsSigned();
  for (bool isSigned : {false, true}) {
    feCharIsSigned() = isSigned;
    // The record is built directly because ilType returns the one it has kept, which would not
    // follow a later change of the option.
    FeIlType record(feBuiltinType('c'));
    EXPECT_EQ(record.code, isSigned ? 5 : 6);
  }
  // The fixture does not reset this option, so the test puts it back itself for the tests that run
  // after it.
  feCharIsSigned() = was;
}

TEST_F(OperandDescTest, TypeNumbersAreGivenOnceAndGrow) {
  FeType *i = intType();
  FeType *s = decoded("1S");
  // Creating the record does not number it; the number is given by the first ilTypeNumber and
  // stays the same after that. The value of first is only bounded from below, so the later
  // expectations are relative to it.
  EXPECT_EQ(FeType::ilType(i)->number, 0);
  const int32_t first = FeType::ilTypeNumber(i);
  EXPECT_GE(first, 2); // the type counter starts at 1
  EXPECT_EQ(FeType::ilTypeNumber(i), first);
  EXPECT_EQ(FeType::ilTypeNumber(s), first + 1);
  EXPECT_EQ(feIlLastTypeNumber(), first + 1);
}

TEST_F(OperandDescTest, ANameMadeAfterTheUnitEndsComesFromANewArena) {
  // Ending and starting a unit gives the test a known starting point, whatever earlier steps have
  // left behind.
  feIlUnitTerm();
  feIlUnitInit();
  FeIlQualType *o = FeType::qualifiedDesc(decoded("1S"), true, false, false, false);
  EXPECT_STREQ(o->name, "S");
  feIlUnitTerm(); // a later name comes from a new arena
  // A volatile S has not been asked for yet, so a new object and a new name have to be made after
  // the unit has ended. Asking for the const one again would only find the old object. Its name
  // was read before the unit ended.
  FeIlQualType *v = FeType::qualifiedDesc(decoded("1S"), false, true, false, false);
  EXPECT_STREQ(v->name, "S");
}

} // namespace
} // namespace orx::fe
