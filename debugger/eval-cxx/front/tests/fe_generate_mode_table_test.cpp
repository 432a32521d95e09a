// `[]`, `*` and `&` in every evaluation mode: which mode each operand is generated in, and when
// the element is loaded.
#include "fakes/fe_recording_steps.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_eval_steps.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace orx::fe {
namespace {

using testing::RecordingSteps;

// Small trees for subscripts, indirection and address-of are generated in modes 0 to 7, and the
// recorded steps are compared as text with a table. The fixture supplies typed variables and marks
// nodes as already checked, so generation runs without a check pass. Each run puts its tree into
// root, replacing the previous one, and records into a fresh recorder, so no steps carry over
// between cases.
class ModeTable : public ::testing::Test {
protected:
  void SetUp() override {
    feIlUnitInit();
    i.type = feBuiltinType('i');
    ip.type = FeType::pointerTo(i.type, nullptr);
    ipp.type = FeType::pointerTo(ip.type, nullptr);
    FeArrayType *three = FeType::arrayOf(i.type);
    three->bound = 3;
    a.type = three;
  }
  void TearDown() override {
    // The tree is dropped before the unit is ended and the type cache cleared, since its nodes
    // still refer to cached types.
    feStoreExpr(root, nullptr);
    feIlUnitTerm();
    feBuiltinTypeCacheClear();
  }
  FeExpr *nameOf(FeVarDecl &decl) {
    FeExpr *n = makeDeclRefExpr(nullptr, FeSrcPos{}, nullptr, nullptr, &decl);
    n->type = decl.type;
    n->flags |= kFeExprChecked | kFeExprLvalue;
    return n;
  }
  // Every tree needs its own constant, because the previous one goes with the tree that root
  // drops.
  FeExpr *one() { return makeIntConstExpr(nullptr, FeSrcPos{}, 1, 0, feBuiltinType('i')); }
  std::string run(FeExpr *n, FeType *t, uint32_t mode) {
    n->type = t;
    n->flags |= kFeExprChecked;
    feStoreExpr(root, n);
    RecordingSteps steps;
    root->generate(mode);
    return steps.text();
  }
  // Must stay ahead of the variables: members are initialized in declaration order, and the
  // initializers below look up identifiers.
  testing::ScopedIdentTables tables;
  FeVarDecl i{identLookup("i", -1, true), nullptr};
  FeVarDecl ip{identLookup("ip", -1, true), nullptr};
  FeVarDecl ipp{identLookup("ipp", -1, true), nullptr};
  FeVarDecl a{identLookup("a", -1, true), nullptr};
  FeExpr *root = nullptr;
};

TEST_F(ModeTable, SubscriptIndirectionAndAddressInEachMode) {
  struct Case {
    uint32_t mode;
    std::array<const char *, 5> steps; // ip[1], a[1], ipp[1], *ip, &i
  };
  // An array operand starts from its own address, while a pointer is normally loaded first; in
  // mode 3 the subscript skips that load and gives "addr ip const 1 index 4". In mode 2 the
  // subscript stops at the element's address, but indirection still loads the element. In modes 0
  // and 6 only the address-of leaves a step, "object i".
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
    // The element of ipp is itself a pointer, so the node gets ip's type; this is what makes mode
    // 4 end in "load p4" here and not for ip[1].
    EXPECT_EQ(run(makeSubscriptExpr(nullptr, FeSrcPos{}, nameOf(ipp), one()), ip.type, m),
              k.steps[2])
        << "ipp[1] in mode " << m;
    EXPECT_EQ(run(makeIndirectExpr(nullptr, FeSrcPos{}, nameOf(ip)), i.type, m), k.steps[3])
        << "*ip in mode " << m;
    EXPECT_EQ(run(makeAddressOfExpr(nullptr, FeSrcPos{}, nameOf(i)), ip.type, m), k.steps[4])
        << "&i in mode " << m;
  }
}

} // namespace
} // namespace orx::fe
