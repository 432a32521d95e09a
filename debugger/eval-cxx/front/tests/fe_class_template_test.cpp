// Class templates: showing and hiding the parameters' names, entering and leaving instances.
#include "../src/declarations/fe_class_template.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orx::fe {
namespace {

// Checks how a class template's parameters T and N are shown, hidden and bound to the arguments of
// its instances. Hiding takes their bindings off the identifiers' lists and showing puts them
// back, governed by a count. Entering an instance pushes it on the template's stack and writes its
// arguments into the shared parameter declarations; leaving pops it and binds those of the new
// top. The final test compares what ordinary classes, templates and instances answer to the same
// calls. The helpers here build argument lists by hand and hand them over as raw pointers.
FeIdent *id(const char *text) { return identLookup(text, -1, true); }

// The bindings on NAME's tag or ordinary list, newest first.
std::vector<FeBinding *> onList(FeNameBinding *head) {
  // Copying the chain into a vector lets one comparison check order and count, so a binding pushed
  // twice shows up.
  std::vector<FeBinding *> out;
  for (FeNameBinding *b = head; b; b = b->nextOnIdent)
    out.push_back(b);
  return out;
}

FeTemplateArg *typeArgument(FeType *type) {
  auto a = std::make_unique<FeTemplateArg>();
  a->type = type;
  a->typeArgument = 1;
  // The caller takes ownership: the argument either goes to a class through setTemplateArgs or has
  // to be freed by the test.
  return a.release();
}

FeTemplateArg *valueArgument(int64_t value) {
  auto a = std::make_unique<FeTemplateArg>();
  a->type = feBuiltinType('i');
  FeExpr *e = makeIntConstExpr(nullptr, FeSrcPos{}, 0, 0, a->type);
  // The constant is made as 0 and then given its value directly; the cast relies on the factory
  // returning an integer constant node.
  static_cast<FeIntConstExpr *>(e)->value = value;
  feStoreExpr(a->expr, e);
  return a.release();
}

FeTemplateArg *list(std::initializer_list<FeTemplateArg *> items) {
  // tail points at the link to fill next, first head and then each item's next, so the order is
  // kept and an empty list gives null. The last item's next is left as it was, so items must come
  // in unlinked.
  FeTemplateArg *head = nullptr, **tail = &head;
  for (FeTemplateArg *a : items) {
    *tail = a;
    tail = &a->next;
  }
  return head;
}

// template <class T = double, int N> class List, with T and N declared in its scope.
class ClassTemplate : public ::testing::Test {
protected:
  void SetUp() override {
    pattern = std::make_unique<FeClassTemplate>(68, id("List"), nullptr);
    // A type parameter is bound on the tag list of its name, while the value parameter N goes on
    // the ordinary list. The tests therefore look at a different list for each.
    t = new FeTemplateTypeParamDecl(id("T"), pattern.get(), 0);
    tBinding = feAddDeclBinding(t, pattern.get(), false, kFeBindDeclared);
    n = new FeTemplateParamDecl(id("N"), pattern.get());
    n->type = feBuiltinType('i');
    nBinding = feEnterDecl(n, pattern.get(), false, kFeBindDeclared);
    auto tParam = std::make_unique<FeTemplateArg>();
    tParam->typeParameter = t;
    // This default is used when an argument carries no type.
    tParam->defaultType = feBuiltinType('d');
    auto nParam = std::make_unique<FeTemplateArg>();
    nParam->decl = n;
    // The order matters: parameters are paired with arguments by position, T first and N second.
    pattern->setTemplateArgs(list({tParam.release(), nParam.release()}));
  }
  void TearDown() override {
    // Instances go before the pattern, because each was built with the pattern as its enclosing
    // scope.
    instances.clear();
    pattern.reset();
  }
  FeClassInstance *instance(const char *name, FeTemplateArg *arguments) {
    instances.push_back(std::make_unique<FeClassInstance>(68, id(name), pattern.get()));
    instances.back()->setTemplateArgs(arguments);
    return instances.back().get();
  }

  testing::ScopedIdentTables tables;
  std::unique_ptr<FeClassTemplate> pattern;
  std::vector<std::unique_ptr<FeClassInstance>> instances;
  FeTemplateTypeParamDecl *t = nullptr;
  FeTemplateParamDecl *n = nullptr;
  FeBinding *tBinding = nullptr;
  FeBinding *nBinding = nullptr;
};

TEST_F(ClassTemplate, HidingTwiceMovesTheBindingsOnceAndOneShowRestoresThem) {
  // The parameters are visible from the start, without a call to showParameters.
  ASSERT_TRUE(pattern->parametersVisible());
  ASSERT_EQ(onList(id("T")->tagBindings), std::vector<FeBinding *>{tBinding});
  pattern->hideParameters();
  EXPECT_FALSE(pattern->parametersVisible());
  EXPECT_TRUE(onList(id("T")->tagBindings).empty());
  EXPECT_TRUE(onList(id("N")->ordinaryBindings).empty());
  pattern->hideParameters(); // the count is 0 already
  EXPECT_FALSE(pattern->parametersVisible());
  // The bindings stay the template's own.
  EXPECT_EQ(pattern->tagMembers.head, tBinding);
  EXPECT_EQ(pattern->members.head, nBinding);
  // One show is enough after two hides because the count stops at 0: it goes 1, 0, 0 and now 1. A
  // count that went to -1 would leave the names hidden here.
  pattern->showParameters();
  EXPECT_TRUE(pattern->parametersVisible());
  EXPECT_EQ(onList(id("T")->tagBindings), std::vector<FeBinding *>{tBinding});
  EXPECT_EQ(onList(id("N")->ordinaryBindings), std::vector<FeBinding *>{nBinding});
  EXPECT_EQ(id("T")->findTag(pattern.get()), tBinding);
  // A second show only counts: the names are not pushed twice, and one hide keeps them.
  pattern->showParameters();
  // The count goes from 2 to 1, so the names stay on their lists.
  pattern->hideParameters();
  EXPECT_TRUE(pattern->parametersVisible());
  EXPECT_EQ(onList(id("T")->tagBindings), std::vector<FeBinding *>{tBinding});
  EXPECT_EQ(onList(id("N")->ordinaryBindings), std::vector<FeBinding *>{nBinding});
}

TEST_F(ClassTemplate, ShowingSkipsAParameterWithoutABinding) {
  // This parameter is never entered in the pattern's scope, so the test keeps ownership and
  // showParameters has no binding to find for it.
  auto lost = std::make_unique<FeTemplateTypeParamDecl>(id("Lost"), pattern.get(), 2);
  FeTemplateArg *params = pattern->templateArgs();
  auto extra = std::make_unique<FeTemplateArg>();
  extra->typeParameter = lost.get();
  extra->next = params; // Lost first: its search must not stop the others
  pattern->setTemplateArgs(extra.release());
  pattern->hideParameters();
  // The hide before this emptied the lists, so T and N can only be back if the walk went on past
  // Lost.
  pattern->showParameters();
  EXPECT_EQ(onList(id("T")->tagBindings), std::vector<FeBinding *>{tBinding});
  EXPECT_EQ(onList(id("N")->ordinaryBindings), std::vector<FeBinding *>{nBinding});
  EXPECT_TRUE(onList(id("Lost")->tagBindings).empty());
}

TEST_F(ClassTemplate, EnteringAndLeavingInstancesBindsTheTopInstancesArguments) {
  FeClassInstance *x1 =
      instance("List1", list({typeArgument(feBuiltinType('i')), valueArgument(5)}));
  FeClassInstance *x2 =
      instance("List2", list({typeArgument(feBuiltinType('c')), valueArgument(7)}));
  EXPECT_EQ(x1->templateClass(), pattern.get());
  // An instance finds its template through its enclosing scope.
  EXPECT_EQ(x1->enclosing, pattern.get());
  feEnterInstance(x1);
  EXPECT_EQ(t->type, feBuiltinType('i'));
  EXPECT_EQ(n->value.value, 5u);
  // T and N are single declarations shared by all instances, so entering x2 overwrites int and 5
  // with char and 7.
  feEnterInstance(x2);
  EXPECT_EQ(t->type, feBuiltinType('c'));
  EXPECT_EQ(n->value.value, 7u);
  ASSERT_NE(pattern->instanceStack(), nullptr);
  EXPECT_EQ(pattern->instanceStack()->instance, x2);
  // Nothing saved the old values: they come back because x1 is on top again and its arguments are
  // bound anew.
  feLeaveInstance(x2);
  EXPECT_EQ(t->type, feBuiltinType('i'));
  EXPECT_EQ(n->value.value, 5u);
  EXPECT_EQ(pattern->instanceStack()->instance, x1);
  feLeaveInstance(x1);
  EXPECT_EQ(pattern->instanceStack(), nullptr);
  EXPECT_EQ(t->type, feBuiltinType('i')); // left bound to the last instance's arguments
  feLeaveInstance(x1);                    // an empty stack: nothing
  EXPECT_EQ(pattern->instanceStack(), nullptr);
}

TEST_F(ClassTemplate, BindingPairsParametersWithArgumentsWhileBothLast) {
  // A marker value, so that the check after the call can tell an untouched N from one reset to 0.
  n->value.value = 99;
  FeTemplateArg *one = list({typeArgument(feBuiltinType('l'))});
  feBindTemplateParameters(pattern->templateArgs(), one);
  EXPECT_EQ(t->type, feBuiltinType('l'));
  EXPECT_EQ(n->value.value, 99u); // no second argument: N keeps what it had
  // An argument without a type gives the parameter its default.
  one->type = nullptr;
  feBindTemplateParameters(pattern->templateArgs(), one);
  EXPECT_EQ(t->type, feBuiltinType('d'));
  // With either list null there is no pair to bind, so T keeps the double it was just given.
  feBindTemplateParameters(nullptr, one);
  feBindTemplateParameters(pattern->templateArgs(), nullptr);
  EXPECT_EQ(t->type, feBuiltinType('d'));
  // This list was never given to a class, so the test frees it.
  std::unique_ptr<FeTemplateArg> gone(one);
}

TEST(ClassTemplateOperations, OrdinaryClassesTemplatesAndInstancesAnswerTheirOwn) {
  testing::ScopedIdentTables tables;
  FeClassType plain(id("Plain"));
  auto pattern = std::make_unique<FeClassTemplate>(68, id("Box"), nullptr);
  // Declared after the pattern and so destroyed before it, which the instance's link to its scope
  // calls for.
  FeClassInstance box(68, id("Box1"), pattern.get());
  FeTemplateArg *args = list({typeArgument(feBuiltinType('i'))});
  // Two lists are needed because ownership differs: box keeps the one it is given, while plain
  // ignores its list, which stays with the test and is freed through gone.
  FeTemplateArg *ignored = list({typeArgument(feBuiltinType('i'))});
  plain.setTemplateArgs(ignored);
  EXPECT_EQ(plain.templateArgs(), nullptr);
  std::unique_ptr<FeTemplateArg> gone(ignored);
  box.setTemplateArgs(args);
  EXPECT_EQ(box.templateArgs(), args);
  EXPECT_EQ(box.templateClass(), pattern.get());
  EXPECT_EQ(plain.templateClass(), nullptr);
  EXPECT_EQ(pattern->templateClass(), nullptr);

  // The option word and the spare word; the options come from the front end's word.
  EXPECT_EQ(pattern->templateOptions(), 0x80000000u);
  EXPECT_EQ(plain.templateOptions(), 0u);
  pattern->setTemplateOptions(3);
  pattern->setTemplateWord(9);
  // An ordinary class and an instance accept the call but store nothing, so both still read 0
  // below.
  plain.setTemplateWord(9);
  box.setTemplateWord(9);
  EXPECT_EQ(pattern->templateOptions(), 3u);
  EXPECT_EQ(pattern->templateWord(), 9u);
  EXPECT_EQ(plain.templateWord(), 0u);
  EXPECT_EQ(box.templateWord(), 0u);
  pattern->setTemplateMark(4);
  box.setTemplateMark(4);
  EXPECT_EQ(pattern->templateMark(), 4);
  EXPECT_EQ(box.templateMark(), 0);
  EXPECT_NE(pattern->tovSettings(), nullptr);
  EXPECT_EQ(plain.tovSettings(), nullptr);
  EXPECT_FALSE(plain.parametersVisible());
  EXPECT_FALSE(box.parametersVisible());
  EXPECT_TRUE(pattern->parametersVisible());

  // The template owns its block, saved body and records; the others keep nothing.
  pattern->setTemplateBlock(std::make_unique<uint8_t[]>(16));
  // The block is passed as a temporary unique_ptr, so when plain does not keep it the memory is
  // simply released.
  plain.setTemplateBlock(std::make_unique<uint8_t[]>(16));
  EXPECT_NE(pattern->templateBlock(), nullptr);
  EXPECT_EQ(plain.templateBlock(), nullptr);
  FeToken *body = feCloneTokenChain(nullptr);
  pattern->setSavedBody(body);
  EXPECT_EQ(pattern->savedBody(), body);
  EXPECT_EQ(box.savedBody(), nullptr);
  auto *first = std::make_unique<FeTemplateRecord>().release();
  // Two linked records are handed over, so the template has a chain to own and not just a single
  // node.
  first->link = std::make_unique<FeTemplateRecord>().release();
  pattern->setTemplateRecords(first);
  EXPECT_EQ(pattern->templateRecords(), first);
  EXPECT_EQ(box.templateRecords(), nullptr);
  // A class instance's template is no template when its scope is an ordinary class.
  FeClassInstance stray(68, id("Stray"), &plain);
  EXPECT_EQ(stray.templateClass(), nullptr);
  feEnterInstance(&stray); // no template: nothing
  // An ordinary class has no stack of instances, so the call above leaves no trace on it.
  EXPECT_EQ(plain.instanceStack(), nullptr);
}

} // namespace
} // namespace orx::fe
