// The evaluation of `*`, `[]` and `&` in the modes besides the value: a volatile object read for
// effect is read and recorded once, and `&x` marks x's storage object as address-taken even when
// the address is not used.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_recording_steps.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_eval_steps.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::RecordingSteps;

class GenerateModes : public ::testing::Test {
protected:
  void SetUp() override {
    generate_was_ = generateEnabled();
    feIlUnitInit();
  }
  void TearDown() override {
    generateEnabled() = false; // as the other tests expect it
    feStoreExpr(root, nullptr);
    feIlUnitTerm();
    feBuiltinTypeCacheClear();
    // A test's errors switch generation off: the next test finds it as this one did.
    generateEnabled() = generate_was_;
  }
  bool generate_was_ = false;
  // A checked name of DECL.
  FeExpr *nameOf(FeVarDecl &decl) {
    FeExpr *n = makeDeclRefExpr(nullptr, FeSrcPos{}, nullptr, nullptr, &decl);
    n->type = decl.type;
    n->flags |= kFeExprChecked | kFeExprLvalue;
    return n;
  }
  FeExpr *typed(FeExpr *n, FeType *t) {
    n->type = t;
    n->flags |= kFeExprChecked;
    feStoreExpr(root, n);
    return n;
  }
  testing::ScopedIdentTables tables;
  FeExpr *root = nullptr;
};

TEST_F(GenerateModes, AVolatileObjectReadForEffectIsRecordedOnceAfterTheLoad) {
  FeType *vint = FeType::qualifiedVariant(false, true, feBuiltinType('i'));
  FeVarDecl vp(identLookup("vp", -1, true), nullptr);
  vp.type = FeType::pointerTo(vint, nullptr);
  FeVarDecl ip(identLookup("ip", -1, true), nullptr);
  ip.type = FeType::pointerTo(feBuiltinType('i'), nullptr);

  RecordingSteps steps;
  typed(makeIndirectExpr(nullptr, FeSrcPos{}, nameOf(vp)), vint)->generate(0);
  EXPECT_EQ(steps.text(), "addr vp load p4 load i4 op 52");
  // The same read for its value, and a plain object for effect, record nothing.
  steps.words.clear();
  root->generate(1);
  EXPECT_EQ(steps.text(), "addr vp load p4 load i4");
  steps.words.clear();
  typed(makeIndirectExpr(nullptr, FeSrcPos{}, nameOf(ip)), feBuiltinType('i'))->generate(0);
  EXPECT_EQ(steps.text(), "");

  // Cast to void, the object is read for its effect whatever the mode.
  steps.words.clear();
  FeExprRef cast(makeCastExpr(nullptr, FeSrcPos{}, feBuiltinType('v'),
                              typed(makeIndirectExpr(nullptr, FeSrcPos{}, nameOf(vp)), vint)));
  ASSERT_TRUE(cast.node->check(0, cast.node));
  cast.node->generate(1);
  EXPECT_EQ(steps.text(), "addr vp load p4 load i4 op 52");
  feStoreExpr(root, nullptr);

  // An element of a volatile array read for effect.
  steps.words.clear();
  FeExpr *index = makeIntConstExpr(nullptr, FeSrcPos{}, 1, 0, feBuiltinType('i'));
  typed(makeSubscriptExpr(nullptr, FeSrcPos{}, nameOf(vp), index), vint)->generate(0);
  EXPECT_EQ(steps.text(), "addr vp load p4 const 1 index 4 load i4 op 52");
}

TEST_F(GenerateModes, TakingTheAddressMarksTheStorageObjectInEveryMode) {
  for (uint32_t mode : {0u, 1u, 6u}) {
    FeVarDecl x(identLookup("x", -1, true), nullptr);
    x.type = feBuiltinType('i');
    RecordingSteps steps;
    FeExpr *name = nameOf(x);
    typed(makeAddressOfExpr(nullptr, FeSrcPos{}, name), FeType::pointerTo(x.type, nullptr))
        ->generate(mode);
    EXPECT_EQ(steps.text(), mode == 1 ? "addr x object x" : "object x") << mode;
    ASSERT_NE(name->operandDesc, nullptr) << mode;
    FeIlObject *o = name->operandDesc->baseObject;
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->qual & kFeIlQualAddressTaken) << mode;
    EXPECT_NE(o->number, 0) << "numbered on first use";
    feStoreExpr(root, nullptr);
  }
  // Reading a variable does not mark it.
  FeVarDecl y(identLookup("y", -1, true), nullptr);
  y.type = feBuiltinType('i');
  RecordingSteps steps;
  FeExpr *read = nameOf(y);
  feStoreExpr(root, read);
  read->generate(1);
  EXPECT_EQ(feDeclIlObject(&y)->qual & kFeIlQualAddressTaken, 0);
}

TEST_F(GenerateModes, TheObjectOfADescriptor) {
  FeVarDecl v(identLookup("v", -1, true), nullptr);
  v.type = feBuiltinType('i');
  RecordingSteps steps;
  FeOperandDesc *whole = nullptr, *value = nullptr;
  feStoreOperandDesc(whole, FeOperandDesc::initFromDecl(&v));
  EXPECT_EQ(steps.feIlObjectOf(*whole), whole->baseObject);
  // A descriptor without a base object names its type's qualified object.
  feStoreOperandDesc(value, FeOperandDesc::initFromType(feBuiltinType('i'), true, false, false));
  FeIlObject *q = steps.feIlObjectOf(*value);
  EXPECT_EQ(q, FeType::qualifiedDesc(feBuiltinType('i'), true, false, false, false));
  EXPECT_NE(q->number, 0);
  EXPECT_EQ(steps.text(), "object v object ?");
  feStoreOperandDesc(whole, nullptr);
  feStoreOperandDesc(value, nullptr);
}

TEST_F(GenerateModes, ABaseConversionThatMayMeetNullIsTestedBeforeTheAddition) {
  FeVarDecl q(identLookup("q", -1, true), nullptr);
  q.type = FeType::pointerTo(feBuiltinType('i'), nullptr);
  auto *conv = static_cast<FeBasePathConvertExpr *>(
      makeBasePathConvertExpr(nullptr, FeSrcPos{}, q.type, nameOf(q), 0, nullptr));
  conv->offset = 4;
  typed(conv, q.type);
  RecordingSteps steps;
  conv->generate(1);
  EXPECT_EQ(steps.text(), "op 103 addr q load p4 dup const 4 padd")
      << "q may be null: the test's record first, then tested on a copy, moved when not (these "
         "steps answer not null)";
  steps.words.clear();
  conv->flags |= 0x01000000;
  conv->generate(1);
  EXPECT_EQ(steps.text(), "addr q load p4 const 4 padd") << "a pointer that cannot be null";
  steps.words.clear();
  conv->flags &= ~0x01000000u;
  conv->generate(0);
  EXPECT_EQ(steps.text(), "") << "for effect: no test and no record";
}

TEST_F(GenerateModes, ADerivedPointerFromABaseMayMeetNullToo) {
  FeVarDecl q(identLookup("q", -1, true), nullptr);
  q.type = FeType::pointerTo(feBuiltinType('i'), nullptr);
  auto *conv = static_cast<FeReversePathConvertExpr *>(
      makeReversePathConvertExpr(nullptr, FeSrcPos{}, q.type, nameOf(q), 0));
  conv->offset = 8;
  typed(conv, q.type);
  RecordingSteps steps;
  conv->generate(2);
  EXPECT_EQ(steps.text(), "op 103 addr q load p4 dup const -8 padd");
  steps.words.clear();
  conv->flags |= 0x01000000;
  conv->generate(5);
  EXPECT_EQ(steps.text(), "addr q load p4 const -8 padd");
}

// A constant that remembers the modes it was generated in.
class ModeProbe : public FeIntConstExpr {
public:
  using FeIntConstExpr::FeIntConstExpr;
  void generate(uint32_t mode) override { modes.push_back(mode); }
  std::vector<uint32_t> modes;
};

TEST_F(GenerateModes, ATemporaryWithAnOperandIsItsOperandsValueAndStorage) {
  FeVarDecl q(identLookup("q", -1, true), nullptr);
  q.type = FeType::pointerTo(feBuiltinType('i'), nullptr);
  FeExpr *name = nameOf(q);
  typed(makeValueExpr(nullptr, FeSrcPos{}, name), q.type);
  RecordingSteps steps;
  const struct {
    uint32_t mode;
    const char *text;
  } modes[] = {{1, "addr q load p4"}, {3, "addr q"}, {0, ""}};
  for (const auto &m : modes) {
    SCOPED_TRACE(m.mode);
    steps.words.clear();
    root->generate(m.mode);
    EXPECT_EQ(steps.text(), m.text) << "the operand in the node's mode";
  }
  ASSERT_NE(name->operandDesc, nullptr);
  EXPECT_EQ(root->operandDesc, name->operandDesc) << "the operand's descriptor, shared";
  EXPECT_EQ(root->operandDesc->refCount, 2);

  // Side effects of the operand block follow, each for effect; a condition that has some is
  // asked of the operand as a plain value.
  auto *probe = new ModeProbe(nullptr, FeSrcPos{});
  FeExpr *temp = makeValueExpr(nullptr, FeSrcPos{}, probe);
  typed(temp, feBuiltinType('i'));
  temp->generate(5);
  auto *after = new ModeProbe(nullptr, FeSrcPos{});
  feStoreExpr(temp->operandBlock().left, after);
  temp->generate(5);
  temp->generate(2);
  EXPECT_EQ(probe->modes, (std::vector<uint32_t>{5, 1, 2}));
  EXPECT_EQ(after->modes, (std::vector<uint32_t>{0, 0}));
}

// Without an operand the temporary is a variable of its own: declared (3350) when it is first
// generated, then referred to as any variable is, in each mode.
TEST_F(GenerateModes, ATemporaryWithoutOperandIsDeclaredOnceAndReferredTo) {
  testing::RecordingDiagnostics rec;
  RecordingSteps steps;
  auto *temp = static_cast<FeTypedLeafExpr *>(
      typed(makeTypedLeafExpr(nullptr, FeSrcPos{}, feBuiltinType('i')), feBuiltinType('i')));
  FeExprRef keep(temp);
  temp->generate(1);
  ASSERT_NE(temp->decl, nullptr);
  ASSERT_NE(temp->decl->ident, nullptr);
  const std::string name = temp->decl->ident->text;
  EXPECT_EQ(steps.text(), "addr " + name + " load i4");
  EXPECT_EQ(temp->decl->type, feBuiltinType('i'));
  EXPECT_TRUE(temp->decl->flags & kFeDeclDebuggee);
  ASSERT_NE(temp->operandDesc, nullptr) << "the declaration's descriptor";
  const struct {
    uint32_t mode;
    std::string text;
  } modes[] = {{3, "addr " + name}, {0, ""}, {2, "addr " + name + " load i4"}};
  for (const auto &m : modes) {
    SCOPED_TRACE(m.mode);
    steps.words.clear();
    temp->generate(m.mode);
    EXPECT_EQ(steps.text(), m.text);
  }
  EXPECT_EQ(rec.numbers(), std::vector<int>{3350}) << "declared once";
  FeIlObject *object = feDeclIlObject(temp->decl);
  ASSERT_NE(object, nullptr);
  EXPECT_FALSE(object->qual & kFeIlQualAddressTaken);

  // Bound to a reference, its storage is taken by address.
  auto *bound = static_cast<FeTypedLeafExpr *>(
      typed(makeTypedLeafExpr(nullptr, FeSrcPos{}, feBuiltinType('i')), feBuiltinType('i')));
  bound->flags |= 0x200000;
  bound->generate(1);
  ASSERT_NE(bound->decl, nullptr);
  EXPECT_NE(bound->decl, temp->decl);
  ASSERT_NE(feDeclIlObject(bound->decl), nullptr);
  EXPECT_TRUE(feDeclIlObject(bound->decl)->qual & kFeIlQualAddressTaken);
  feResetMessageCounts();
  generateEnabled() = true; // the 3350 reports were errors
}

// A member-pointer record's placeholder has no storage anywhere: asked for a value it says so,
// and it declares nothing.
TEST_F(GenerateModes, AMemberPointerRecordIsNoValueTheStepsCanProduce) {
  testing::RecordingDiagnostics rec;
  RecordingSteps steps;
  FeType record;
  record.kindWord |= kFeKindMemberPointer;
  auto *temp = static_cast<FeTypedLeafExpr *>(
      typed(makeTypedLeafExpr(nullptr, FeSrcPos{}, &record), &record));
  EXPECT_TRUE(temp->holdsMemberPointerRecord());
  for (uint32_t mode : {1u, 3u})
    temp->generate(mode);
  temp->generate(0);
  EXPECT_EQ(steps.text(), "unsupported unsupported");
  EXPECT_EQ(temp->decl, nullptr);
  EXPECT_TRUE(rec.reports.empty());
  // Given an operand it stands for that operand's value, as any temporary.
  FeVarDecl q(identLookup("q", -1, true), nullptr);
  q.type = &record;
  auto *value =
      static_cast<FeTypedLeafExpr *>(typed(makeValueExpr(nullptr, FeSrcPos{}, nameOf(q)), &record));
  EXPECT_FALSE(value->holdsMemberPointerRecord());
}

// `s : o` generates both values, then the operator step.
TEST_F(GenerateModes, AColonGeneratesBothValuesThenItsStep) {
  FeVarDecl p(identLookup("p", -1, true), nullptr);
  p.type = FeType::pointerTo(feBuiltinType('i'), nullptr);
  RecordingSteps steps;
  FeExpr *offset = makeIntConstExpr(nullptr, FeSrcPos{}, 4, 0, feBuiltinType('i'));
  typed(makeBinary<FeColonExpr>(nullptr, FeSrcPos{}, nameOf(p), offset), p.type)->generate(3);
  EXPECT_EQ(steps.text(), "addr p load p4 const 4 colon");
}

// Every mode of `[]`, `*` and `&`: the mode each operand is generated in, and when the element
// is loaded.
TEST_F(GenerateModes, SubscriptIndirectionAndAddressInEachMode) {
  FeVarDecl i(identLookup("i", -1, true), nullptr);
  i.type = feBuiltinType('i');
  FeVarDecl ip(identLookup("ip", -1, true), nullptr);
  ip.type = FeType::pointerTo(i.type, nullptr);
  FeVarDecl ipp(identLookup("ipp", -1, true), nullptr);
  ipp.type = FeType::pointerTo(ip.type, nullptr);
  FeVarDecl a(identLookup("a", -1, true), nullptr);
  FeArrayType *three = FeType::arrayOf(i.type);
  three->bound = 3;
  a.type = three;
  auto one = [] { return makeIntConstExpr(nullptr, FeSrcPos{}, 1, 0, feBuiltinType('i')); };
  auto run = [this](FeExpr *n, FeType *t, uint32_t mode) {
    RecordingSteps steps;
    typed(n, t)->generate(mode);
    return steps.text();
  };
  struct Case {
    uint32_t mode;
    std::array<const char *, 5> steps; // ip[1], a[1], ipp[1], *ip, &i
  };
  const Case cases[] = {
      {0, {"", "", "", "", "object i"}},
      {1,
       {"addr ip load p4 const 1 index 4 load i4", "addr a const 1 index 4 load i4",
        "addr ipp load p4 const 1 index 4 load p4", "addr ip load p4 load i4", "addr i object i"}},
      {2,
       {"addr ip load p4 const 1 index 4", "addr a const 1 index 4",
        "addr ipp load p4 const 1 index 4", "addr ip load p4 load i4", "addr i object i"}},
      {3,
       {"addr ip const 1 index 4", "addr a const 1 index 4", "addr ipp const 1 index 4",
        "addr ip load p4", "addr i object i"}},
      // Mode 4 loads the element only when it is a pointer.
      {4,
       {"addr ip load p4 const 1 index 4", "addr a const 1 index 4",
        "addr ipp load p4 const 1 index 4 load p4", "addr ip load p4", "addr i object i"}},
      {5,
       {"addr ip load p4 const 1 index 4 load i4", "addr a const 1 index 4 load i4",
        "addr ipp load p4 const 1 index 4 load p4", "addr ip load p4 load i4", "addr i object i"}},
      {6, {"", "", "", "", "object i"}},
      {7,
       {"addr ip load p4 const 1 index 4", "addr a const 1 index 4",
        "addr ipp load p4 const 1 index 4", "addr ip load p4", "object i"}},
  };
  for (const Case &k : cases) {
    const uint32_t m = k.mode;
    EXPECT_EQ(run(makeSubscriptExpr(nullptr, FeSrcPos{}, nameOf(ip), one()), i.type, m), k.steps[0])
        << "ip[1] in mode " << m;
    EXPECT_EQ(run(makeSubscriptExpr(nullptr, FeSrcPos{}, nameOf(a), one()), i.type, m), k.steps[1])
        << "a[1] in mode " << m;
    EXPECT_EQ(run(makeSubscriptExpr(nullptr, FeSrcPos{}, nameOf(ipp), one()), ip.type, m),
              k.steps[2])
        << "ipp[1] in mode " << m;
    EXPECT_EQ(run(makeIndirectExpr(nullptr, FeSrcPos{}, nameOf(ip)), i.type, m), k.steps[3])
        << "*ip in mode " << m;
    EXPECT_EQ(run(makeAddressOfExpr(nullptr, FeSrcPos{}, nameOf(i)), ip.type, m), k.steps[4])
        << "&i in mode " << m;
  }
}

// A size that reaches generation is its constant, of the node's type, for a value or a
// condition; for effect nothing is generated.
TEST_F(GenerateModes, ASizeIsGeneratedAsItsConstant) {
  RecordingSteps steps;
  for (uint32_t mode : {0u, 1u, 2u, 3u, 5u}) {
    steps.words.clear();
    FeExpr *node = makeSingleRefExpr(nullptr, FeSrcPos{}, feBuiltinType('d'));
    auto *size = static_cast<FeSizeofTypeExpr *>(typed(node, feBuiltinType('i', kFeUnsignedMod)));
    size->generate(mode);
    const bool generated = mode == 1 || mode == 2 || mode == 5;
    EXPECT_EQ(steps.text(), generated ? "const 8" : "") << mode;
    if (!generated) {
      EXPECT_EQ(size->operandDesc, nullptr) << mode;
      continue;
    }
    // A new empty descriptor.
    ASSERT_NE(size->operandDesc, nullptr) << mode;
    EXPECT_EQ(size->operandDesc->type, nullptr) << mode;
  }
}

// A typeid whose descriptor is known is that declaration's value; without one nothing is
// generated here.
TEST_F(GenerateModes, ATypeidIsItsDescriptorsValue) {
  FeVarDecl descriptor(identLookup("__td", -1, true), nullptr);
  descriptor.type = feBuiltinType('l');
  RecordingSteps steps;
  for (bool known : {true, false}) {
    for (uint32_t mode : {0u, 1u, 2u}) {
      steps.words.clear();
      FeExpr *node = makeOperand<FeTypeidExpr>(nullptr, FeSrcPos{}, nullptr);
      auto *t = static_cast<FeTypeidExpr *>(typed(node, feBuiltinType('l')));
      t->descriptor = known ? &descriptor : nullptr;
      t->generate(mode);
      EXPECT_EQ(steps.text(), known && mode == 1 ? "addr __td load i4" : "") << known << mode;
    }
  }
}

TEST_F(GenerateModes, IncrementsAndDecrementsRunTheirStep) {
  RecordingSteps steps;
  FePreIncrementExpr preInc(nullptr, FeSrcPos{});
  FePreDecrementExpr preDec(nullptr, FeSrcPos{});
  FePostIncrementExpr postInc(nullptr, FeSrcPos{});
  FePostDecrementExpr postDec(nullptr, FeSrcPos{});
  preInc.operatorStep();
  preDec.operatorStep();
  postInc.operatorStep();
  postDec.operatorStep();
  EXPECT_EQ(steps.text(), "inc dec inc dec");
}

} // namespace
} // namespace orx::fe
