// Growing the engine's graph: sharing, links, chains and the type cache.
#include "orlop_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using orlop_test::EngineScope;
using orlop_test::Selection;
using orlop_test::TypeOracle;

std::vector<ORLOP_FILE_TOKEN *> sources(const ORLOP_ACTION_TOKEN *x) {
  return {x->apSFileTok, x->apSFileTok + x->SFileTokNum};
}
std::vector<ORLOP_FILE_TOKEN *> targets(const ORLOP_ACTION_TOKEN *x) {
  return {x->apTFileTok, x->apTFileTok + x->TFileTokNum};
}
std::vector<ORLOP_ACTION_TOKEN *> producers(const ORLOP_FILE_TOKEN *f) {
  return {f->apSActTok, f->apSActTok + f->SActTokNum};
}
std::vector<ORLOP_ACTION_TOKEN *> consumers(const ORLOP_FILE_TOKEN *f) {
  return {f->apTActTok, f->apTActTok + f->TActTokNum};
}
using Actions = std::vector<ORLOP_ACTION_TOKEN *>;

TEST(OrlopGraph, CompileAndLinkShareTheObjectToken) {
  EngineScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  s.add("Link", "o;", "exe;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_ACTION_TOKEN *compile = s.token(0), *link = s.token(1);
  ASSERT_EQ(compile, scope.root);
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(sources(compile).size(), 1u);
  ASSERT_EQ(targets(compile).size(), 1u);
  ORLOP_FILE_TOKEN *c = sources(compile)[0], *o = targets(compile)[0];
  EXPECT_STREQ(c->Mask, "c");
  EXPECT_STREQ(o->Mask, "o");
  EXPECT_EQ(producers(c), Actions{});
  EXPECT_EQ(consumers(c), Actions{compile});
  EXPECT_EQ(producers(o), Actions{compile});
  EXPECT_EQ(consumers(o), Actions{link});
  EXPECT_EQ(sources(link), std::vector<ORLOP_FILE_TOKEN *>{o});
  ASSERT_EQ(targets(link).size(), 1u);
  EXPECT_STREQ(targets(link)[0]->Mask, "exe");
  EXPECT_EQ(consumers(targets(link)[0]), Actions{});
  EXPECT_FALSE(o->fStartOfLink || o->fEndOfLink);
  // The mask points into the creating action's token-form list.
  EXPECT_EQ(c->Mask, s.entry(0)->pAction->pszTokSrcMask);
}

TEST(OrlopGraph, RootWithoutTypesStandsAlone) {
  EngineScope scope;
  Selection s;
  s.add("Nothing", "", "");
  s.add("Compile", "c;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  EXPECT_EQ(s.token(0), scope.root);
  EXPECT_EQ(scope.root->SFileTokNum + scope.root->TFileTokNum, 0);
  EXPECT_EQ(s.token(1), nullptr);
}

// An action that reads and writes one type sits between its producers and
// consumers, whatever the order of the selection.
TEST(OrlopGraph, LinkStandsBetweenProducerAndConsumer) {
  for (bool linkFirst : {false, true}) {
    EngineScope scope;
    Selection s;
    s.add("Compile", "c;", "o;");
    if (linkFirst)
      s.add("Link", "o;", "exe;");
    s.add("Strip", "o;", "o;");
    if (!linkFirst)
      s.add("Link", "o;", "exe;");
    ASSERT_EQ(scope.grow(s), 0);
    ORLOP_ACTION_TOKEN *compile = s.token(0);
    ORLOP_ACTION_TOKEN *strip = s.token(linkFirst ? 2 : 1);
    ORLOP_ACTION_TOKEN *link = s.token(linkFirst ? 1 : 2);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(link, nullptr);
    ORLOP_FILE_TOKEN *in = targets(compile)[0];
    ASSERT_EQ(targets(strip).size(), 1u);
    ORLOP_FILE_TOKEN *out = targets(strip)[0];
    EXPECT_NE(in, out);
    EXPECT_EQ(sources(strip), std::vector<ORLOP_FILE_TOKEN *>{in}) << linkFirst;
    EXPECT_EQ(in->fStartOfLink, 1);
    EXPECT_EQ(in->fEndOfLink, 0);
    EXPECT_EQ(out->fEndOfLink, 1);
    EXPECT_EQ(out->fStartOfLink, 0);
    EXPECT_EQ(consumers(in), Actions{strip}) << linkFirst;
    EXPECT_EQ(producers(out), Actions{strip});
    EXPECT_EQ(consumers(out), Actions{link}) << linkFirst;
    EXPECT_EQ(sources(link), std::vector<ORLOP_FILE_TOKEN *>{out}) << linkFirst;
  }
}

TEST(OrlopGraph, OtherProducersFeedTheLinkInput) {
  EngineScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  s.add("Assemble", "asm;", "o;");
  s.add("Strip", "o;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_ACTION_TOKEN *compile = s.token(0), *assemble = s.token(1), *strip = s.token(2);
  ASSERT_NE(assemble, nullptr);
  ASSERT_NE(strip, nullptr);
  ORLOP_FILE_TOKEN *in = sources(strip)[0], *out = targets(strip)[0];
  EXPECT_EQ(in->fStartOfLink, 1);
  EXPECT_EQ(targets(compile), std::vector<ORLOP_FILE_TOKEN *>{in});
  EXPECT_EQ(targets(assemble), std::vector<ORLOP_FILE_TOKEN *>{in});
  EXPECT_EQ(producers(out), Actions{strip});
  EXPECT_EQ(producers(in).size(), 2u);
}

TEST(OrlopGraph, TwoLinksInARowFormAChain) {
  EngineScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  s.add("StripA", "o;", "o;");
  s.add("StripB", "o;", "o;");
  s.add("Link", "o;", "exe;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_ACTION_TOKEN *compile = s.token(0), *a = s.token(1), *b = s.token(2), *link = s.token(3);
  ASSERT_TRUE(a && b && link);
  ORLOP_FILE_TOKEN *o1 = targets(compile)[0];
  EXPECT_EQ(sources(a), std::vector<ORLOP_FILE_TOKEN *>{o1});
  ORLOP_FILE_TOKEN *o2 = targets(a)[0];
  EXPECT_EQ(sources(b), std::vector<ORLOP_FILE_TOKEN *>{o2});
  ORLOP_FILE_TOKEN *o3 = targets(b)[0];
  EXPECT_EQ(sources(link), std::vector<ORLOP_FILE_TOKEN *>{o3});
  EXPECT_EQ(o1->fStartOfLink, 1);
  EXPECT_EQ(o2->fEndOfLink, 1);
  EXPECT_EQ(o2->fStartOfLink, 1);
  EXPECT_EQ(o3->fEndOfLink, 1);
  EXPECT_EQ(consumers(o1), Actions{a});
  EXPECT_EQ(consumers(o2), Actions{b});
  EXPECT_EQ(consumers(o3), Actions{link});
}

TEST(OrlopGraph, NamesWithinOneActionAreCaseSensitive) {
  EngineScope scope;
  Selection s;
  s.add("Both", "a;A;", "");
  ASSERT_EQ(scope.grow(s), 0);
  ASSERT_EQ(scope.root->SFileTokNum, 2);
  EXPECT_STREQ(scope.root->apSFileTok[0]->Mask, "a");
  EXPECT_STREQ(scope.root->apSFileTok[1]->Mask, "A");
}

TEST(OrlopGraph, CompilerUsesItsAlternativeListsWithoutALinker) {
  EngineScope scope;
  Selection s;
  s.add("C++ Compiler", "cpp;", "obj;", ORLOP_KIND_COMPILER);
  ASSERT_EQ(scope.grow(s), 0);
  ASSERT_EQ(scope.root->SFileTokNum, 2);
  EXPECT_STREQ(scope.root->apSFileTok[1]->Mask, "LinkerInBase");
  ASSERT_EQ(scope.root->TFileTokNum, 2);
  EXPECT_STREQ(scope.root->apTFileTok[1]->Mask, "LinkerOut");

  EngineScope withLinker;
  Selection t;
  t.add("C++ Compiler", "cpp;", "obj;", ORLOP_KIND_COMPILER);
  t.add("Linker", "obj;", "exe;", ORLOP_KIND_LINKER);
  ASSERT_EQ(withLinker.grow(t), 0);
  EXPECT_EQ(withLinker.root->SFileTokNum, 1);
  EXPECT_EQ(withLinker.root->TFileTokNum, 1);
  EXPECT_NE(t.token(1), nullptr);
}

TEST(OrlopTypes, EachOrderedPairIsAskedOnce) {
  EngineScope scope;
  EXPECT_EQ(scope.orlop.typesAreEqual("A", "A"), 1);
  EXPECT_TRUE(TypeOracle::asked.empty());
  EXPECT_EQ(scope.orlop.typesAreEqual("A", "B;A;"), 1);
  EXPECT_EQ(scope.orlop.typesAreEqual("A", "B;A;"), 1);
  EXPECT_EQ(scope.orlop.typesAreEqual("B;A;", "A"), 1);
  EXPECT_EQ(scope.orlop.typesAreEqual("A", "C"), 0);
  EXPECT_EQ(scope.orlop.typesAreEqual("A", "C"), 0);
  const std::map<std::pair<std::string, std::string>, int> expected{
      {{"A", "B;A;"}, 1}, {{"B;A;", "A"}, 1}, {{"A", "C"}, 1}};
  EXPECT_EQ(TypeOracle::asked, expected);
  EXPECT_EQ(TypeOracle::project, "c:\\work\\p.pxp");
}

struct PairCase {
  IPH_ULONG kinds;
  const char *a, *b;
  int decidedZero; // 1: answered 0 without asking
};

TEST(OrlopTypes, SpecialPairsTable) {
  const PairCase cases[] = {
      {ORLOP_KIND_MAKE_DEF, "LinkerIn;", "MakeDefIn", 1},
      {ORLOP_KIND_MAKE_EXP, "MakeExpIn", "LinkerIn", 1},
      {ORLOP_KIND_OTHER, "LinkerIn;", "MakeDefIn", 0},
      {ORLOP_KIND_MAKE_DEF | ORLOP_KIND_MAKE_EXP, "CompilerOut;", "MakeExpIn;", 1},
      {ORLOP_KIND_MAKE_DEF, "CompilerOut", "MakeExpIn", 0},
      {ORLOP_KIND_COMPILER | ORLOP_KIND_LINKER, "IlibOut", "LinkerIn", 1},
      {ORLOP_KIND_COMPILER | ORLOP_KIND_LINKER, "IlibOut;", "CompilerOut", 0},
      {ORLOP_KIND_COMPILER, "IlibOut", "CompilerOut", 1},
      {ORLOP_KIND_LINKER, "X", "IlibOut", 1},
      {ORLOP_KIND_OTHER, "X", "IlibOut", 0},
  };
  for (const PairCase &c : cases) {
    EngineScope scope;
    dezoviruGlobal.actionTypes = c.kinds;
    const int answer = scope.orlop.typesAreEqual(c.a, c.b);
    EXPECT_EQ(TypeOracle::asked.empty(), c.decidedZero == 1) << c.a << " / " << c.b;
    if (c.decidedZero) {
      EXPECT_EQ(answer, 0);
    }
  }
}

TEST(OrlopTypes, WithoutQueriesNothingIsEqual) {
  EngineScope scope;
  iphRegisterQueryEntries(nullptr);
  EXPECT_EQ(scope.orlop.typesAreEqual("A", "A;"), 0);
  EXPECT_EQ(scope.orlop.typesAreEqual("A", "A"), 1);
}

// The token counts are wider than 16 bits: a file token made and taken by
// 65,536 actions keeps every one of them.
TEST(OrlopGraph, AFileTokenKeepsMoreActionsThanSixteenBitsCount) {
  for (const uint32_t n : {65535u, 65536u}) {
    SCOPED_TRACE(n);
    EngineScope scope;
    Selection s;
    for (uint32_t i = 0; i < n; ++i)
      s.add("Make" + std::to_string(i), "", "c;");
    for (uint32_t i = 0; i < n; ++i)
      s.add("Use" + std::to_string(i), "c;", "");
    ASSERT_EQ(scope.grow(s), 0);
    ASSERT_EQ(scope.root->TFileTokNum, 1u);
    ORLOP_FILE_TOKEN *c = scope.root->apTFileTok[0];
    ASSERT_EQ(producers(c).size(), n);
    ASSERT_EQ(consumers(c).size(), n);
    EXPECT_EQ(c->apSActTok[n - 1], s.token(n - 1));
    EXPECT_EQ(c->apTActTok[n - 1], s.token(2 * n - 1));
  }
}

// The engine's walk goes over every one of 65,536 consumers of a file.
TEST(OrlopGraph, TheWalkReachesMoreConsumersThanSixteenBitsCount) {
  for (const uint32_t n : {65535u, 65536u}) {
    SCOPED_TRACE(n);
    EngineScope scope;
    Selection s;
    s.add("Make", "", "c;");
    for (uint32_t i = 0; i < n; ++i)
      s.add("Use" + std::to_string(i), "c;", "");
    ASSERT_EQ(scope.grow(s), 0);
    static uint32_t reached;
    reached = 0;
    ORLOP_ARG_RC record{};
    ASSERT_EQ(OrlopUtil_Iterate(
                  s.head(), ORLOP_STEP_SOURCES, ORLOP_STEP_SELF, ORLOP_STEP_TARGETS,
                  [](ORLOP_ACTION_TOKEN *, ORLOP_ARG_RC *) { return ++reached, 0; }, nullptr,
                  &record),
              0);
    EXPECT_EQ(reached, n + 1);
  }
}

} // namespace
