// Brace-initialiser trees, the declaration builder, the class-initialisation block type and ids.
#include "../src/tov_generated_records.h"
#include "../src/tov_ids.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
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

using TovGeneratedRecordsTest = testing::TovFixture;

// Checks the pieces from which generated data is put together: initialiser chains, the declaration
// builder, the block type for class initialisation, and numbered id variables. Constants like this
// one start with no count and serve as leaves of the initialisers. A completed declaration is
// entered in its scope, and its initialiser is found again through the state, which is how the id
// tests look at what a generated variable holds.
FeExpr *constant(uint32_t v) {
  return makeIntConstExpr(nullptr, FeSrcPos{}, v, 0, feBuiltinType('l'));
}

TEST_F(TovGeneratedRecordsTest, ChainsKeepTheirOrderAndCountTheirExpressions) {
  FeInitNode node;
  std::vector<FeExpr *> made{constant(1), constant(2), constant(3)};
  for (FeExpr *e : made)
    tovAppendInit(node, e);
  ASSERT_EQ(node.chain, made);
  FeExpr *shared = constant(7);
  // The count goes from 0 to 1 here and to 3 with the two links below. Leaving the block destroys
  // `other`, which gives one back, so 2 remain: the test's and that of `node`.
  feRetain(shared); // the test's own count
  {
    FeInitNode other;
    tovAppendInit(node, shared);
    tovAppendInit(other, shared);
    EXPECT_EQ(shared->refCount, 3);
  }
  EXPECT_EQ(shared->refCount, 2); // one link let it go
  feRelease(shared);
}

TEST_F(TovGeneratedRecordsTest, ABuiltDeclarationKeepsItsInitialiser) {
  // The null scope means file level, which is where the lookup below finds the name.
  FeDeclBuilder b = tovDeclareMember(feBuiltinType('l'), id("made"), nullptr);
  b.storage = kFeStatic;
  b.initialiser = std::make_unique<FeInitNode>();
  // The value sits one level down, in the nested node's chain, so reading it back also goes
  // through `nested`.
  b.initialiser->nested = tovLeafInit(constant(5));
  FeDecl *d = b.complete(state());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->storageClass(), kFeStatic);
  EXPECT_TRUE(d->compilerGenerated);
  EXPECT_EQ(id("made")->findOrdinary(nullptr)->decl, d);
  const FeInitNode *init = tovGeneratedInitialiser(state(), d);
  ASSERT_NE(init, nullptr);
  ASSERT_NE(init->nested, nullptr);
  EXPECT_EQ(exprText(init->nested->chain.at(0)), "5");
  // A null declaration is accepted and has no initialiser.
  EXPECT_EQ(tovGeneratedInitialiser(state(), nullptr), nullptr);
}

TEST_F(TovGeneratedRecordsTest, TheClassInitialisationBlockTypeIsMadeOnce) {
  FeClassType *cib = tovClassInitBlockType(state());
  EXPECT_EQ(tovClassInitBlockType(state()), cib);
  // The type must also be reachable by its tag, not just through the state's cache.
  EXPECT_EQ(id("__TOV_CIB")->findTag(nullptr)->decl->type, cib);
  std::vector<std::string> types;
  std::string fifteenth;
  for (FeBinding *b = cib->members.head; b; b = b->link) {
    types.push_back(b->decl->type->declText());
    // The size is read after the push, so 15 means the member whose type is types[14].
    if (types.size() == 15)
      fifteenth = b->decl->ident->text;
  }
  // This stops the test on a wrong count, because the checks below index up to 39.
  ASSERT_EQ(types.size(), 40u);
  EXPECT_EQ(types[0], "long");
  EXPECT_EQ(types[1], "void*");
  EXPECT_EQ(types[7], "TOVClass**");
  EXPECT_EQ(types[8], "void(*)()");
  EXPECT_EQ(types[13], "void(*)()");
  EXPECT_EQ(fifteenth, "__protectedDataToken");
  EXPECT_EQ(types[14], "long");
  EXPECT_EQ(types[39], "void*");
  EXPECT_TRUE(cib->defined);
}

TEST_F(TovGeneratedRecordsTest, EveryIdIsANewNumberedVariable) {
  GoldenLines lines;
  TovClassRecord &r = *makeClass("A")->tovClassInfo;
  // The same name is emitted twice on purpose: ids are not shared by their text, so the second
  // call makes __tovId1.
  const std::string first = takeText(tovEmitId(state(), r, "name"));
  const std::string second = takeText(tovEmitId(state(), r, "name"));
  EXPECT_EQ(first, "&__tovId0");
  EXPECT_EQ(second, "&__tovId1");
  FeDecl *id0 = id("__tovId0")->findOrdinary(nullptr)->decl;
  EXPECT_EQ(id0->storageClass(), kFeStatic);
  EXPECT_STREQ(id0->type->declText(), "char*");
  // The pointer id and the id it holds take their numbers from their own counters.
  lines.add("tovEmitIdPointer", takeText(tovEmitIdPointer(state(), r, "other")));
  // Two plain ids exist already, yet the first pointer id is numbered 0.
  FeDecl *pointer = id("__tovPtrId0")->findOrdinary(nullptr)->decl;
  EXPECT_STREQ(pointer->type->declText(), "char**");
  // The initialiser stays with the state, so it is printed without being freed.
  lines.add("tovGeneratedInitialiser",
            exprText(tovGeneratedInitialiser(state(), pointer)->nested->chain.at(0)));
  lines.add("tovIdOfName", takeText(tovIdOfName(state(), r, id("x"))));
  lines.add("tovIdPointerOfName", takeText(tovIdPointerOfName(state(), r, id("x"))));
  EXPECT_EQ(lines.text(), golden("generated_records_every_id_is_a_new_numbered_variable.txt"));
}

} // namespace
} // namespace orx::fe
