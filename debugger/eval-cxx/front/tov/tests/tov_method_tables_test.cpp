// Method tables of the class-initialisation block: procedure values and the override table.
#include "../src/tov_class_names.h"
#include "../src/tov_class_record.h"
#include "../src/tov_generated_records.h"
#include "../src/tov_method_record.h"
#include "../src/tov_method_tables.h"
#include "../src/tov_name_registry.h"
#include "../src/tov_special_names.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_runtime_functions.h"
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

// Turns methods into procedure values and builds a class's override table, then checks the
// generated expressions and declarations. The fixture makes classes and methods with their
// object-model records, and the tests change a class record before they emit from it. An emitted
// table is an expression such as `&name`, so the helpers look the name up to reach the declaration
// and read its generated initialiser. In the table tests that path runs from the array to a
// pointer id, then to an id, then to the method's name.
class TovMethodTablesTest : public testing::TovFixture {
protected:
  // The switch is on before a test makes its first class or method, and the expected texts below
  // hold bare method names such as `&tovDefaultConstVCopyInit`.
  TovMethodTablesTest() { stacks.push("TOVNoMangling", 1, true); }
  FeClassType *named(const char *name) {
    FeClassType *c = makeClass(name);
    tovSetClassExternalName(state(), *c->tovClassInfo, name, true, true, nullptr);
    return c;
  }
  // The type, flags and member offset are set before the declaration is entered in the class and
  // given its method record. The unique_ptr lets go before that, so the pointer handed back is not
  // the test's to delete. Without FLAGS the method is an ordinary `void()` one.
  FeFunctionDecl *method(FeClassType *cls, const char *name, uint32_t flags = 0) {
    auto f = std::make_unique<FeFunctionDecl>(id(name), cls);
    f->type = feFunctionOf(feBuiltinType('v'), {}, 0);
    f->flags |= flags;
    f->setMemberOffset(0);
    FeFunctionDecl *d = f.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    tovAttachMethodRecord(state(), *d, *cls->tovClassInfo);
    return d;
  }
  // The declaration an address expression `&name` takes.
  static FeDecl *addressed(const std::string &text) {
    // Text that does not begin with `&`, such as the constant `0` or a cast, gives null, which the
    // callers check with an assertion before they go on.
    if (text.empty() || text[0] != '&')
      return nullptr;
    FeBinding *b = identLookup(text.substr(1).c_str(), -1, true)->findOrdinary(nullptr);
    return b ? b->decl : nullptr;
  }
  // The first element of a generated declaration's initialiser.
  std::string firstElement(const FeDecl *d) {
    // The initialiser's outer node stands for the braces and its nested node for the first
    // element. A declaration without either gives an empty string, so a comparison fails instead
    // of reading through null.
    const FeInitNode *init = tovGeneratedInitialiser(state(), d);
    return init && init->nested ? exprText(init->nested->chain.at(0)) : "";
  }
};

TEST_F(TovMethodTablesTest, APureVirtualMethodWithoutDefinitionGivesTheRunTimeProcedure) {
  GoldenLines lines;
  FeClassType *a = named("A");
  TovClassRecord &r = *a->tovClassInfo;
  FeDecl *plain = method(a, "plain");
  // `pure` and `defined` differ only in kFeDeclDefined, so a difference between their values comes
  // from the missing definition and not from the virtual flags.
  FeDecl *pure = method(a, "pure", kFeDeclVirtual | (1u << 22));
  FeDecl *defined = method(a, "defined", kFeDeclVirtual | (1u << 22) | kFeDeclDefined);
  lines.add("tovProcedureValue", takeText(tovProcedureValue(state(), r, plain)));
  lines.add("tovProcedureValue", takeText(tovProcedureValue(state(), r, pure)));
  // The name is compared with a literal here because the golden call below is given the name from
  // this same declaration, and so could not notice a changed one.
  EXPECT_STREQ(fePureVirtualCalledDecl()->ident->text, "__PureVirtualCalled");
  lines.add("tovProcedureValue", takeText(tovProcedureValue(state(), r, defined)));
  // No declaration at all gives the constant zero, not an error.
  EXPECT_EQ(takeText(tovProcedureValue(state(), r, nullptr)), "0");
  // The reference is marked direct.
  FeExpr *value = tovProcedureValue(state(), r, plain);
  // The procedure value is a cast around an address expression, so the flag sits two levels down,
  // on the operand of the address.
  auto *address = dynamic_cast<FeAddressOfExpr *>(static_cast<FeCastExpr *>(value)->operand);
  ASSERT_NE(address, nullptr);
  EXPECT_TRUE(address->operand->flags & 0x40);
  // The text is taken only after the checks, since `address` points into this expression.
  takeText(value);
  EXPECT_EQ(
      lines.text(),
      golden(
          "method_tables_a_pure_virtual_method_without_definition_gives_the_run_time_procedure.txt",
          {{"pure", fePureVirtualCalledDecl()->ident->text}}));
}

TEST_F(TovMethodTablesTest, AnEmptyOverrideTableIsTheConstantZero) {
  TovClassRecord &r = *named("A")->tovClassInfo;
  FeExpr *table = nullptr;
  // With no methods the count is 0 and no array is addressed, but the table expression is still
  // set, so a caller can use it without a null check.
  EXPECT_EQ(tovEmitOverrideTable(state(), r, &table), 0);
  EXPECT_EQ(takeText(table), "0");
}

// One method has to fill three entries: the collected count becomes 3, the array's bound is 3, and
// the three entries have a name each but share one procedure.
TEST_F(TovMethodTablesTest, OneConstVolatileCopyInitialiserOverridesThreeVariants) {
  GoldenLines lines;
  FeClassType *a = named("A");
  TovClassRecord &r = *a->tovClassInfo;
  FeDecl *cv = method(a, "tovDefaultConstVCopyInit");
  // The registry is asked first, so the method is not added a second time if attaching its record
  // has already entered it.
  if (!tovNameRegistryFind(r.methodTable, tovNameKey("tovDefaultConstVCopyInit")))
    tovNameRegistryAdd(r.methodTable, tovNameKey("tovDefaultConstVCopyInit"), cv, FeSrcPos{});
  // This has to come before the table is emitted: it fills the variants and raises the record's
  // count from the one declared method to the 3 entries expected below.
  tovCollectSpecialVariants(r, tovDefaultCopyInitName, state(), r.specialMemberCount,
                            r.copyInitVariants);
  ASSERT_EQ(r.specialMemberCount, 3);
  FeExpr *table = nullptr;
  EXPECT_EQ(tovEmitOverrideTable(state(), r, &table), 3);
  const std::string text = takeText(table);
  FeDecl *array = addressed(text);
  ASSERT_NE(array, nullptr) << text;
  EXPECT_EQ(array->storageClass(), kFeStatic);
  ASSERT_EQ(array->type->form(), FeTypeForm::Array);
  EXPECT_EQ(static_cast<FeArrayType *>(array->type)->bound, 3);
  const FeInitNode *init = tovGeneratedInitialiser(state(), array);
  ASSERT_NE(init, nullptr);
  std::vector<std::string> names, procedures;
  // Each element is a pair: `e->nested` is the address of the pointer id and `e->nested->next` is
  // the procedure. The name is reached in three steps, from pair to pointer id, from pointer id to
  // id, and from id to string.
  for (const FeInitNode *e = init->nested.get(); e; e = e->next.get()) {
    ASSERT_NE(e->nested, nullptr);
    ASSERT_NE(e->nested->next, nullptr);
    // The pointer id holds the id, the id holds the name.
    FeDecl *pointerId = addressed(exprText(e->nested->chain.at(0)));
    ASSERT_NE(pointerId, nullptr);
    FeDecl *nameId = addressed(firstElement(pointerId));
    ASSERT_NE(nameId, nullptr);
    names.push_back(firstElement(nameId));
    procedures.push_back(exprText(e->nested->next->chain.at(0)));
  }
  lines.addList("names", names);
  // The procedures must be equal in all three entries, cast to `void(*)()`; the names that tell
  // the entries apart are compared by the golden file.
  EXPECT_EQ(procedures, std::vector<std::string>(3, "(void(*)())&tovDefaultConstVCopyInit"));
  EXPECT_EQ(
      lines.text(),
      golden("method_tables_one_const_volatile_copy_initialiser_overrides_three_variants.txt"));
}

TEST_F(TovMethodTablesTest, InheritedTokenMethodsOverrideUnderTheirOwnNames) {
  GoldenLines lines;
  FeClassType *base = named("Base");
  FeClassType *a = named("A");
  TovClassRecord &r = *a->tovClassInfo;
  FeFunctionDecl *f = method(a, "f");
  static_cast<FeFunctionType *>(f->type)->functionFlags |= kTovFnTokenCall;
  // The method is declared in A but introduced by Base, which is what makes it an override here.
  tovSetIntroducingClass(state(), *tovMethodRecordOf(f), base->tovClassInfo);
  // The entries are written by hand, with an all-zero one after the entry for `f`, and the
  // override count is set to match the single real entry.
  r.entries = {{2, f, nullptr}, {0, nullptr, nullptr}};
  r.overrideCount = 1;
  FeExpr *table = nullptr;
  EXPECT_EQ(tovEmitOverrideTable(state(), r, &table), 1);
  FeDecl *array = addressed(takeText(table));
  ASSERT_NE(array, nullptr);
  const FeInitNode *e = tovGeneratedInitialiser(state(), array)->nested.get();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->next, nullptr);
  FeDecl *pointerId = addressed(exprText(e->nested->chain.at(0)));
  ASSERT_NE(pointerId, nullptr);
  // Read from the inside out: the pointer id's first element names the id, and the id's first
  // element is the quoted method name.
  EXPECT_EQ(firstElement(addressed(firstElement(pointerId))), "\"f\"");
  lines.add("e", exprText(e->nested->next->chain.at(0)));
  EXPECT_EQ(lines.text(),
            golden("method_tables_inherited_token_methods_override_under_their_own_names.txt"));
}

} // namespace
} // namespace orx::fe
