// The front end's name lookup answered by the evaluator's symbol search.
#include "eval/debug_types.h"
#include "eval/eval_steps.h"
#include "eval_fixture.h"
#include "fe/fe_symbol_source.h"

namespace orx::cx {
namespace {

class CxSymbolServices : public EvalTest {
protected:
  void SetUp() override {
    EvalTest::SetUp();
    saved_ = fe::feSymbolServices();
    installSymbolServices();
    ASSERT_EQ(makeStartScope(context(), &file_), 0);
  }
  void TearDown() override {
    fe::feSymbolServices() = saved_;
    freeScopeChain();
    scopeState() = ScopeState{};
    EvalTest::TearDown();
  }
  fe::FeSymbolNode *node() { return reinterpret_cast<fe::FeSymbolNode *>(file_); }

private:
  fe::FeSymbolServices saved_;
  EvalScope *file_ = nullptr;
};

TEST_F(CxSymbolServices, VariablesAndTheirTypes) {
  Static_Variable_Record g;
  g.segment = 1;
  g.type = primitiveType(137);
  engine.declare(context(), "rate", g);
  engine.sections[1] = 0x2000;
  fe::FeSymbol *rate = fe::symFindVar("rate", node());
  ASSERT_NE(rate, nullptr);
  EXPECT_STREQ(fe::symName(rate), "rate");
  EXPECT_STREQ(fe::symType(rate), "d");
  EXPECT_EQ(fe::symTypeKind(rate), fe::kFeSymOther);
  EXPECT_EQ(fe::symMemberLocation(rate, node()).flags, 0u);
  EXPECT_EQ(fe::symFindVar("missing", node()), nullptr);
}

TEST_F(CxSymbolServices, ClassesAndEnumerations) {
  classEntry("Empty", 1, context());
  Enumeration_Type colour;
  colour.element_type = primitiveType(130);
  colour.name = engine.text("Colour");
  declareType(context(), "Colour", engine.addType(colour));
  fe::FeSymbol *cls = fe::symFindType("Empty", node());
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(fe::symTypeKind(cls), fe::kFeSymClass);
  const fe::FeClassSummary summary = fe::typeClassInfo(cls);
  EXPECT_EQ(summary.size, 0u) << "an empty class";
  EXPECT_EQ(summary.flags, 4u);
  EXPECT_FALSE(summary.incomplete);
  ASSERT_NE(fe::scopeClass(cls), nullptr);
  fe::FeSymbol *en = fe::symFindType("Colour", node());
  ASSERT_NE(en, nullptr);
  EXPECT_EQ(fe::symTypeKind(en), fe::kFeSymEnum);
  const fe::FeEnumSummary info = fe::typeEnumInfo(en);
  EXPECT_EQ(info.sizeCode, 4);
  EXPECT_EQ(info.flags, 7u) << "a signed long of the records' own";
}

// The summary of a forward reference says the class is only declared, whether its type symbol is
// found by the search (an object of it is of that class) or made by hand.
TEST_F(CxSymbolServices, ClassSummaryOfAForwardReference) {
  Class_Type declared;
  declared.name = engine.text("Declared");
  auto scope = std::make_unique<EvalScope>();
  scope->context = context();
  scope->classTypeId = engine.addType(declared);
  declareType(context(), "Declared", scope->classTypeId);
  scope->container = evalState().fileScope;
  CxSymbol symbol;
  symbol.name = "Declared";
  symbol.scope = scope.get();
  addScopeToChain(std::move(scope));
  fe::FeSymbol *found = fe::symFindType("Declared", node());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(evalError(), 0u);
  for (fe::FeSymbol *of : {found, reinterpret_cast<fe::FeSymbol *>(&symbol)}) {
    const fe::FeClassSummary summary = fe::typeClassInfo(of);
    EXPECT_TRUE(summary.incomplete);
    EXPECT_EQ(summary.size, 0u);
  }
}

TEST_F(CxSymbolServices, ClassSummaryNamesItsBases) {
  const DbgTypeId base = classEntry("B", 4, context());
  Base_Class_Type from;
  from.base_type = base;
  from.offset.value = 4;
  List_Type members;
  members.form = 3;
  static Type_List_Element only;
  only.type = engine.addType(from);
  members.first = &only;
  classEntry("D", 8, context(), engine.addType(members));
  fe::FeSymbol *derived = fe::symFindType("D", node());
  ASSERT_NE(derived, nullptr);
  const fe::FeClassSummary summary = fe::typeClassInfo(derived);
  EXPECT_EQ(summary.size, 8u);
  ASSERT_EQ(summary.bases.size(), 1u);
  ASSERT_NE(summary.bases[0].base, nullptr);
  EXPECT_STREQ(fe::symName(summary.bases[0].base), "B");
  EXPECT_EQ(summary.bases[0].offset, 4u);
  EXPECT_EQ(summary.bases[0].flags, 0u);
}

} // namespace
} // namespace orx::cx
