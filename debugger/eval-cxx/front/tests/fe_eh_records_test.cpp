// The exception-handling records and run-time functions: their members as the target shapes
// them, made once, and the records a function declaration brings along.
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_eh_records.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orx::fe {
namespace {

class EhRecords : public ::testing::Test {
protected:
  // The body of the destructor runs before the members are destroyed, so the file scope and the
  // type caches are emptied while the identifier tables still exist.
  ~EhRecords() override {
    feTearDownFileLevel();
    feDebugTypesClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  // The members of CLS in order: name and type text.
  static std::vector<std::string> members(FeClassType *cls) {
    std::vector<std::string> out;
    // The bindings are linked in declaration order, so the result shows the layout order as well,
    // with entries such as "__s int".
    for (FeBinding *b = cls->members.head; b; b = b->link)
      out.push_back(std::string(b->decl->ident->text) + " " + b->decl->type->declText());
    return out;
  }
  // Gives null while the file scope has no such name, which lets a test check that a record has
  // not been declared yet. The tag is only an out argument, and its value is ignored.
  static FeBinding *fileName(const char *name) {
    int tag = 0;
    return identLookup(name, -1, true)->findInScope(nullptr, &tag);
  }
  testing::ScopedIdentTables tables;
};

TEST_F(EhRecords, TheExceptionBufferFollowsTheTarget) {
  FeClassType *e = feEhExceptionClass();
  EXPECT_EQ(members(e), (std::vector<std::string>{"__p __E*", "__oSP void*", "__rSP void*",
                                                  "__ta __td*", "__o char*", "__r char[20]"}));
  EXPECT_EQ(feEhExceptionClass(), e);
  // The class is made once and then handed out again, as the line above shows, so the existing one
  // has to go before a different target can shape a new one.
  feTearDownFileLevel();
  feDebugTypesClear();
  FeTarget big = feCurrentTarget();
  // The last array takes the room that the five pointers before it leave: with four-byte pointers,
  // 64 - 5 * 4 = 44.
  big.values16[0] = 64;
  EXPECT_EQ(members(feEhExceptionClass(big)).back(), "__r char[44]");
}

TEST_F(EhRecords, TheStateHoldsTheStackPointerOnlyWhenAsked) {
  EXPECT_EQ(members(feEhStateClass()),
            (std::vector<std::string>{"__s int", "__t __ef*", "__th long*", "__i int"}));
  feTearDownFileLevel();
  feDebugTypesClear();
  FeTarget esp = feCurrentTarget();
  // This switch puts __ESP in second place, after __s, and so brings the four members to five. The
  // target is a copy, so the current one keeps its setting.
  esp.switches[30] = 1;
  EXPECT_EQ(members(feEhStateClass(esp)).size(), 5u);
  EXPECT_EQ(members(feEhStateClass(esp))[1], "__ESP void*");
}

TEST_F(EhRecords, TheTableEntryHoldsItsUnion) {
  FeClassType *ef = feEhTableClass();
  // The table ends in an array of one entry, so its size is the 8 bytes before the array plus the
  // size of one __efe.
  EXPECT_EQ(members(ef).back(), "__t __efe[1]");
  FeClassType *efe = feEhTableEntryClass();
  const std::vector<std::string> m = members(efe);
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[0], "__u __efe::__uu");
  EXPECT_EQ(m[4], "__f unsigned short");
  // The union is not fetched by name; it is the type of the entry's first member.
  FeClassType *uu = efe->members.head->decl->type->asClass();
  ASSERT_NE(uu, nullptr);
  EXPECT_EQ(uu->classKey, 78);
  EXPECT_EQ(uu->size(), 4u); // both members at offset 0
  // The last member starts at 0 like the first, which together with the size of 4 shows that the
  // members overlap.
  EXPECT_EQ(uu->members.tail->decl->memberOffset(), 0u);
  // One entry: the table's own size.
  EXPECT_EQ(ef->size(), 8u + efe->size());
}

TEST_F(EhRecords, ThrowIsDeclaredOnceWithItsRecords) {
  // Checked before anything asks for the throw function, because asking for it is what declares
  // __E and __td.
  EXPECT_EQ(fileName("__E"), nullptr);
  FeDecl *t = feThrowDecl();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(feThrowDecl(), t);
  // No second declaration was chained on, so the repeated call found the first one instead of
  // declaring the function again.
  EXPECT_EQ(t->nextDecl(), nullptr);
  EXPECT_NE(fileName("__E"), nullptr);
  EXPECT_NE(fileName("__td"), nullptr);
  EXPECT_EQ(std::string(t->type->declText()), "void(__E*,__td*,void*)");
  EXPECT_EQ(std::string(t->externalName()), "__Throw");
  EXPECT_EQ(std::string(feCatchMatchDecl()->type->declText()), "void*(const char*)");
  EXPECT_EQ(std::string(feThrowBadTypeidDecl()->type->declText()), "void*()");
}

TEST_F(EhRecords, EachStateVariableIsNew) {
  auto *block = new FeLocalScope(2, nullptr);
  // The test holds a count of its own, which keeps the block alive until the release at the end.
  feRetain(block);
  FeDecl *a = feEhStateVarDecl(block);
  FeDecl *b = feEhStateVarDecl(block);
  EXPECT_NE(a, b);
  // Only the variable is new each time. Its type is the one shared state class.
  EXPECT_EQ(a->type, feEhStateClass());
  EXPECT_EQ(a->storageClass(), kFeAuto);
  EXPECT_EQ(a->scope(), block);
  block->close();
  feRelease(block);
}

TEST_F(EhRecords, ImplicitAllocationFunctions) {
  feDeclareImplicitNew(false);
  // With true, the function takes a const char* and an unsigned int after the pointer. The other
  // call passes false, and its function has a single unsigned int parameter.
  feDeclareImplicitDelete(true);
  FeBinding *n = identLookup("__nw", -1, true)->findOrdinary(nullptr);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(std::string(n->decl->type->declText()), "void*(unsigned int)");
  FeBinding *d = identLookup("__dl", -1, true)->findOrdinary(nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(std::string(d->decl->type->declText()), "void(void*,const char*,unsigned int)");
  // The generic target has no array forms.
  EXPECT_EQ(identLookup("__vn", -1, true)->findOrdinary(nullptr), nullptr);
}

TEST_F(EhRecords, EachBadTypeidCallIsNewAndCallsOneDeclaration) {
  FeExpr *first = feThrowBadTypeidCall();
  FeExpr *second = feThrowBadTypeidCall();
  // Expressions are reference counted, so the test takes a count on each call and gives it back at
  // the end.
  feRetain(first);
  feRetain(second);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  for (FeExpr *e : {first, second}) {
    auto *call = dynamic_cast<FeCallExpr *>(e);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args.size(), 0u);
    EXPECT_TRUE(call->flags & kFeExprGenerated); // no position of its own
    auto *callee = dynamic_cast<FeNameExpr *>(call->operand);
    ASSERT_NE(callee, nullptr);
    // The two call nodes differ, but both name the same declaration.
    EXPECT_EQ(callee->decl, feThrowBadTypeidDecl());
  }
  feRelease(first);
  feRelease(second);
}

TEST_F(EhRecords, ANamedRuntimeCallReplacesTheSlotAndDeclaresItsFunctionOnce) {
  FeNamedRuntimeHook hook{"__hookFn"};
  FeExpr *slot = nullptr;
  // Storing goes through feStoreExpr so that the slot holds a count on the expression.
  feStoreExpr(slot, makeIntConstExpr(nullptr, FeSrcPos{}, 7, 0, feBuiltinType('i')));
  FeExpr *old = slot;
  // A second count keeps the old expression alive once the slot drops it, so that its refCount can
  // still be read.
  feRetain(old);
  feInsertNamedRuntimeCall(hook, slot);
  EXPECT_EQ(old->refCount, 1); // the slot gave it up
  feRelease(old);
  ASSERT_NE(hook.decl, nullptr);
  EXPECT_EQ(std::string(hook.decl->externalName()), "__hookFn");
  auto *fn = static_cast<FeFunctionType *>(hook.decl->type);
  EXPECT_TRUE(fn->params.empty());
  EXPECT_TRUE(fn->result->isVoid());
  EXPECT_EQ(fileName("__hookFn")->decl, hook.decl);
  // The first round checks the call made above and then inserts another one; the second round
  // checks that replacement in the same way.
  for (int round = 0; round < 2; ++round) {
    auto *call = dynamic_cast<FeCallExpr *>(slot);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args.size(), 0u);
    EXPECT_TRUE(call->flags & kFeExprGenerated);
    EXPECT_TRUE(call->flags & kFeExprChecked);
    ASSERT_NE(call->type, nullptr);
    EXPECT_TRUE(call->type->isVoid());
    // The checked callee is the function's address.
    FeExpr *target = call->operand;
    if (auto *address = dynamic_cast<FeAddressOfExpr *>(target))
      target = address->operand;
    auto *callee = dynamic_cast<FeNameExpr *>(target);
    ASSERT_NE(callee, nullptr);
    EXPECT_EQ(callee->decl, hook.decl);
    FeDecl *before = hook.decl;
    feInsertNamedRuntimeCall(hook, slot); // a second call: the same declaration
    EXPECT_EQ(hook.decl, before);
    EXPECT_EQ(hook.decl->nextDecl(), nullptr);
  }
  // Without a name nothing changes.
  FeNamedRuntimeHook none;
  FeExpr *kept = slot;
  // A hook without a name must leave both the slot and its own declaration untouched.
  feInsertNamedRuntimeCall(none, slot);
  EXPECT_EQ(slot, kept);
  EXPECT_EQ(none.decl, nullptr);
  // Storing null gives up the slot's count on the last call before the fixture tears down the
  // scope and types.
  feStoreExpr(slot, nullptr);
}

TEST_F(EhRecords, MemcpyIsWhatTheFileScopeDeclares) {
  // The function only looks the name up. It declares nothing itself, so the result is null until
  // the file scope has a __memcpy.
  EXPECT_EQ(feMemcpyDecl(), nullptr);
  // The type here is a plain function returning void, which shows that any declaration of that
  // name is accepted, whatever its signature.
  FeBinding *b = feDeclareVariable(identLookup("__memcpy", -1, true),
                                   feNewFunctionType(feBuiltinType('v')), nullptr, false, true);
  EXPECT_EQ(feMemcpyDecl(), b->decl);
  EXPECT_EQ(feEllipsisParmsIdent(), identLookup("__EllipsisParms", -1, true));
  EXPECT_EQ(feEllipsisParmsIdent()->spelling(), "__EllipsisParms");
}

} // namespace
} // namespace orx::fe
