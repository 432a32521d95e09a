// The scope chain over the fake engine's contexts.
#include "eval/debug_types.h"
#include "eval/eval_scope.h"
#include "eval_fixture.h"

namespace orx::cx {
namespace {

// Builds scope records over the fake engine's contexts and checks how they link outwards, from an
// inner block through a member function's class to the file scope. makeStartScope gives the
// starting record, and scopeContainer then steps outwards one record at a time, so the tests start
// in some context and climb from there. The records and the current position live in scopeState
// and evalState, which tests share, so teardown has to clear them. Class scopes are also built
// straight from a type id, and the last tests cover error codes and the freeing of the chain.
class CxScopes : public EvalTest {
protected:
  void TearDown() override {
    // The chain goes before the base teardown because its records refer to contexts and type ids
    // handed out by the fixture's engine.
    freeScopeChain();
    scopeState() = ScopeState{};
    EvalTest::TearDown();
  }
  EvalScope *start(DbgContext context) {
    EvalScope *scope = nullptr;
    // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which a function with a
    // result does not allow. After a failure the caller can therefore receive null.
    EXPECT_EQ(makeStartScope(context, &scope), 0);
    return scope;
  }
  // A member function's context with a nested block inside a block; answers the inner block.
  DbgContext memberFunctionBlocks(uint32_t staticFlag, DbgTypeId *classType) {
    Class_Type c;
    c.name = engine.text("Shape");
    c.byte_size = 8;
    *classType = engine.addType(c);
    Member_Function_Type f;
    // A flag word of 1 makes the member function static; 0 makes it one that has a this.
    f.flags = staticFlag;
    Method_Record m;
    m.class_type = *classType;
    m.function_type = engine.addType(f);
    Named_Type_Record udt;
    udt.kind = symbol_udt;
    udt.type = *classType;
    engine.declare(context(), "Shape", udt);
    const Method_Record *method = engine.addSymbol("area", m);
    // Each context lies in the one before it: file, function, outer block, inner block. The three
    // new ones share the method record, and the function is two outer links above the block
    // returned.
    DbgContext function = engine.addContext(1, context(), method);
    DbgContext outer = engine.addContext(2, function, method);
    return engine.addContext(2, outer, method);
  }
};

TEST_F(CxScopes, FunctionContextIsItsOwnFileScope) {
  EvalScope *s = start(context());
  EXPECT_EQ(evalState().fileScope, s);
  EXPECT_EQ(evalState().currentScope, s);
  EXPECT_EQ(scopeIsFile(s), 1);
  EXPECT_EQ(scopeIsBlock(s), 0);
  EXPECT_EQ(scopeFilescope(), s);
  EXPECT_EQ(scopeState().chain, nullptr) << "the starting record is not chained";
}

TEST_F(CxScopes, BlockInAFunctionHasTheFileScopeAndCachesIt) {
  DbgContext block = engine.addContext(2, context());
  EvalScope *s = start(block);
  // Starting in a block does not settle the file scope yet; the container asked for next turns out
  // to be that record.
  EXPECT_EQ(evalState().fileScopeKnown, 0u);
  EXPECT_EQ(scopeIsBlock(s), 1);
  EvalScope *file = scopeContainer(s);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->context, context());
  EXPECT_EQ(file, evalState().fileScope);
  // An equal count after the second request shows that the container came from the record and not
  // from another engine call.
  const uint32_t asked = engine.calls[12];
  EXPECT_EQ(scopeContainer(s), file);
  EXPECT_EQ(engine.calls[12], asked);
  EXPECT_EQ(scopeIsFile(file), 1);
  EXPECT_EQ(scopeContainer(file), nullptr);
}

TEST_F(CxScopes, NestedBlocksMakeOneRecordEach) {
  DbgContext outer = engine.addContext(2, context());
  DbgContext inner = engine.addContext(2, outer);
  EvalScope *s = start(inner);
  EvalScope *middle = scopeContainer(s);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->context, outer);
  EXPECT_EQ(scopeIsMemberFunc(middle), 0);
  EXPECT_EQ(scopeContainer(middle), evalState().fileScope);
  // The file scope is reached last and heads the chain.
  EXPECT_EQ(scopeState().chain.get(), evalState().fileScope);
}

TEST_F(CxScopes, StaticMemberFunctionScope) {
  DbgTypeId shape;
  EvalScope *s = start(memberFunctionBlocks(1, &shape));
  EvalScope *block = scopeContainer(s);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->isMemberFunction, 1u);
  EXPECT_EQ(block->isStatic, 1u);
  // A static member function answers 0 although isMemberFunction is set, so 1 from
  // scopeIsMemberFunc means a function with an object.
  EXPECT_EQ(scopeIsMemberFunc(block), 0);
}

TEST_F(CxScopes, NonStaticMemberFunctionKeepsItsThis) {
  DbgTypeId shape;
  DbgContext inner = memberFunctionBlocks(0, &shape);
  Pointer_Type p;
  p.flags = 1;
  p.target_type = shape;
  Frame_Variable_Record self;
  self.type = engine.addType(p);
  // Two outer links lead from the inner block to the function, the context in which this is
  // declared.
  DbgContext function =
      reinterpret_cast<DbgContext>(cxfake::FakeEngine::fakeContext(inner)->outer->outer);
  engine.declare(function, "this", self);
  EvalScope *s = start(inner);
  EvalScope *block = scopeContainer(s);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(block->symbols, nullptr);
  EXPECT_EQ(block->symbols->name, "this");
  // P for a pointer, then the class name behind its length, 5.
  EXPECT_EQ(block->symbols->typeText, "P5Shape");
  // The symbol for this hangs on the function's outermost block and not on the starting record
  // inside it.
  EXPECT_EQ(s->symbols, nullptr);
  EXPECT_EQ(scopeState().uncached, nullptr);
}

TEST_F(CxScopes, StaticMemberFunctionHasNoThis) {
  DbgTypeId shape;
  EvalScope *s = start(memberFunctionBlocks(1, &shape));
  EvalScope *block = scopeContainer(s);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->symbols, nullptr);
  EXPECT_EQ(engine.calls[16], 0u) << "no search for this";
}

TEST_F(CxScopes, ClassScopeBuiltFromTheTypeName) {
  DbgTypeId shape;
  memberFunctionBlocks(0, &shape);
  start(context());
  User_Type alias;
  alias.target_type = shape;
  // The scope takes the id of the alias's target, so asking again with the class's own id meets
  // the same record.
  EvalScope *cls = BuildUpClassScopeChain(engine.addType(alias));
  ASSERT_NE(cls, nullptr) << evalError();
  EXPECT_TRUE(sameType(cls->classTypeId, shape));
  EXPECT_EQ(BuildUpClassScopeChain(shape), cls) << "found again";
  // A built-in type has no class behind it: the answer is null and an error is set.
  EXPECT_EQ(BuildUpClassScopeChain(primitiveType(130)), nullptr);
  EXPECT_NE(evalError(), 0u);
}

TEST_F(CxScopes, MemberFunctionScopeLeadsToItsClass) {
  DbgTypeId shape;
  EvalScope *s = start(memberFunctionBlocks(0, &shape));
  EvalScope *block = scopeContainer(s);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(scopeIsMemberFunc(block), 1);
  EvalScope *cls = scopeContainer(block);
  ASSERT_NE(cls, nullptr) << evalError();
  EXPECT_TRUE(sameType(cls->classTypeId, shape));
  EXPECT_EQ(scopeIsClass(cls), 1);
  EXPECT_EQ(scopeIsBlock(cls), 0);
  EXPECT_STREQ(scopeClassName(cls), "Shape");
  EXPECT_EQ(findScopeForClass(shape), cls);
  // This closes the path outwards: block, class, file.
  EXPECT_EQ(cls->container, evalState().fileScope);
}

TEST_F(CxScopes, UnnamedClassIsNamedByItsIndex) {
  start(context());
  Class_Type c;
  c.byte_size = 4;
  const DbgTypeId at123{reinterpret_cast<Reader_Type_Table *>(&engine), 123};
  engine.setType(at123, c);
  auto scope = std::make_unique<EvalScope>();
  scope->context = context();
  scope->classTypeId = at123;
  // The raw pointer has to be taken before the move, since the chain owns the record afterwards.
  EvalScope *raw = scope.get();
  addScopeToChain(std::move(scope));
  EXPECT_STREQ(scopeClassName(raw), "__123");
  // Compares addresses, not text: the second call must give back the same stored string.
  EXPECT_EQ(scopeClassName(raw), scopeClassName(raw)) << "made once";
}

TEST_F(CxScopes, ErrorsAndMissingRecords) {
  EvalScope *s = start(context());
  // With an error already set the two predicates still answer, while the container is refused and
  // the 5 stays as it was.
  evalError() = 5;
  EXPECT_EQ(scopeIsFile(s), 1);
  EXPECT_EQ(scopeIsBlock(s), 0);
  EXPECT_EQ(scopeContainer(s), nullptr);
  EXPECT_EQ(evalError(), 5u);
  evalError() = 0;
  // A null record counts as file scope but sets error 99, so the error is cleared before the next
  // null call is checked.
  EXPECT_EQ(scopeIsFile(nullptr), 1);
  EXPECT_EQ(evalError(), 99u);
  evalError() = 0;
  EXPECT_EQ(scopeContainer(nullptr), nullptr);
  EXPECT_EQ(evalError(), 99u);
}

TEST_F(CxScopes, FreeingTheChainFreesItsRecordsAndSymbols) {
  DbgContext inner = engine.addContext(2, engine.addContext(2, context()));
  EvalScope *s = start(inner);
  EvalScope *middle = scopeContainer(s);
  ASSERT_NE(middle, nullptr);
  for (int i = 0; i < 3; ++i) {
    auto symbol = std::make_unique<CxSymbol>();
    symbol->name = "v" + std::to_string(i);
    // Each symbol takes over the list so far, giving v2, v1, v0. The record owns the first and
    // each symbol owns the next.
    symbol->next = std::move(middle->symbols);
    middle->symbols = std::move(symbol);
  }
  // From here on middle dangles, so the test looks at the chain's head alone.
  freeScopeChain();
  EXPECT_EQ(scopeState().chain, nullptr);
}

} // namespace
} // namespace orx::cx
