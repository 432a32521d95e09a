// Declaration parsers: specifiers, declarators, parameters, type-ids, class heads, enumerations
// and simple declarations read from source text, with their messages and types.
#include "fakes/fe_source_test.h"

#include "../src/declarations/fe_class_completion.h"
#include "driver/fe_driver.h"
#include "driver/fe_messages.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_options.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"
#include "fe/fe_xref.h"
#include "pp/pp_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// The level and the compatibility switch move together, as the level macros set them.
void setLevel(int level) {
  feDeclLanguageLevel() = level;
  feCompatLevel() = level == kFeLevelCompat;
}

const char *kFixture = "var a i\n"
                       "var p Pi\n"
                       "class Bar size 4\n"
                       "member k i @0\n"
                       "class Foo size 12\n"
                       "member m i @0\n"
                       "enum Color size 4 signed\n"
                       "class 5StackXTi_ size 4\n"
                       "class 3BufXSP10_ size 4\n"
                       "class 3BufXSN3_ size 4\n"
                       "class 3BufXSM_ size 4\n"
                       "class 3BufXA1a_ size 4\n"
                       "class 3BufXE_ size 4\n"
                       "class Foo::Inner size 4\n";

using Message = testing::SourceMessage;

// Reads one text at a time through the evaluator's token path.
class DeclParse : public testing::SourceTest {
protected:
  DeclParse() : SourceTest(kFixture) {}
  // The type-id of TEXT printed, or "-" (the pending message reported then).
  std::string typeId(const std::string &text) {
    feed(text);
    FeType *t = feParseTypeId();
    if (!t) {
      feFlushPendingMessage();
      return "-";
    }
    return t->declText();
  }
  std::string rest() {
    return list_.cursor && list_.cursor->kind != kFeEndOfInput ? list_.cursor->text() : "";
  }
  std::unique_ptr<FeClassType> ownedClass_; // outlives the bindings the file level drops
};

TEST_F(DeclParse, TypeIdsGiveTheTypesTheyWrite) {
  const struct {
    const char *text;
    const char *type;
  } cases[] = {
      {"int", "int"},
      {"unsigned long long", "unsigned long long"},
      {"long int", "long"},
      {"double long", "long double"},
      {"const volatile char *volatile *", "const volatile char* volatile*"},
      {"int (*)(char)", "int(*)(char)"},
      {"int (*(*)[3])(char)", "int(*(*)[3])(char)"},
      {"int (**)(char)", "int(**)(char)"},
      {"char (&)[4]", "char(&)[4]"},
      {"int Foo::*", "int Foo::*"},
      {"void (Foo::*)(int) const", "void(Foo::*)(int) const"},
      {"int (*)(char[3], void (*)())", "int(*)(char*,void(*)())"},
      {"void (*)(...)", "void(*)(...)"},
      {"int (*)(int, ...)", "int(*)(int,...)"},
      {"void (*)(void)", "void(*)()"},
      {"struct Foo *", "Foo*"},
      {"class Bar &", "Bar&"},
      {"enum Color", "Color"},
      {"int ()", "int()"},
      {"int [2][3]", "int[2][3]"},
      {"int () throw(int, char)", "int()"},
  };
  for (const auto &c : cases) {
    std::string got = typeId(c.text);
    got.erase(std::remove(got.begin(), got.end(), ' '), got.end());
    std::string want = c.type;
    want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
    EXPECT_EQ(got, want) << c.text;
    EXPECT_EQ(rest(), "") << c.text;
  }
}

// Line ends and empty statements between declarations are passed over; the end of input is not.
TEST_F(DeclParse, StatementSeparatorsArePassedOverUpToTheNextStatement) {
  struct Case {
    const char *text;
    bool left;
    const char *next;
  };
  for (const Case &c : {Case{";\n;;\n int a;", true, "int"}, Case{"long b;", true, "long"},
                        Case{";\n ;", false, ""}, Case{"", false, ""}}) {
    feed(c.text);
    EXPECT_EQ(feSkipStatementSeparators(), c.left) << c.text;
    EXPECT_EQ(rest(), c.next) << c.text;
  }
  feed(";; short s; ; ;\n");
  ASSERT_TRUE(feSkipStatementSeparators());
  EXPECT_TRUE(feDeclareNextStatement());
  EXPECT_FALSE(feSkipStatementSeparators()); // only separators after the statement
  EXPECT_TRUE(numbers().empty());
}

TEST_F(DeclParse, ATypeIdStopsWhereItsDeclaratorEnds) {
  // A new-type-id leaves `(` for the initializer and keeps `[n]`.
  feed("int(3)");
  FeType *t = feParseTypeId(true);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(rest(), "(");
  feed("int*[a]");
  t = feParseTypeId(true);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->isArray());
  EXPECT_EQ(rest(), "");
  // A variable is not a type: nothing is consumed.
  feed("a");
  EXPECT_EQ(feParseTypeId(), nullptr);
  EXPECT_EQ(rest(), "a");
}

TEST_F(DeclParse, SpecifierConflictsAndRepeats) {
  feed("const const int");
  FeType *t = feParseTypeId();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(numbers(), std::vector<int>{3153});
  EXPECT_EQ(messages[0].inserts, std::vector<std::string>{"const"});
  // The same tokens read again report nothing more.
  list_.cursor = list_.cursor->prev->prev->prev;
  messages.clear();
  feParseTypeId();
  EXPECT_TRUE(messages.empty());

  // A conflicting keyword ends the type-id before it, with 3235 pending.
  const struct {
    const char *text;
    const char *type;
    const char *rest;
    std::vector<std::string> inserts;
  } conflicts[] = {
      {"long double long", "long double", "long", {"long", "long"}},
      {"int Foo", "int", "Foo", {"Foo", "int"}},
      {"unsigned signed", "unsigned int", "signed", {"signed", "unsigned"}},
  };
  for (const auto &c : conflicts) {
    EXPECT_EQ(typeId(c.text), c.type) << c.text;
    EXPECT_EQ(rest(), c.rest) << c.text;
    feFlushPendingMessage();
    ASSERT_EQ(numbers(), std::vector<int>{3235}) << c.text;
    // The new specifier, the one already there, then the token the message stands at.
    EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{c.inserts[0], c.inserts[1], c.rest}))
        << c.text;
  }
}

TEST_F(DeclParse, StorageClassesAndDeclspec) {
  FeDeclSpec *spec = nullptr;
  feed("static extern int");
  ASSERT_TRUE(feParseDeclSpecifiers(&spec, 0, 0, 0, 0));
  EXPECT_EQ(spec->storageClass, kFeStatic);
  ASSERT_EQ(numbers(), std::vector<int>{3235});
  EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{"extern", "static"}));
  feReleaseDeclSpec(&spec);

  feed("typedef typedef int");
  FeToken *start = list_.cursor;
  feParseDeclSpecifiers(&spec, 0, 0, 0, 0);
  feReleaseDeclSpec(&spec);
  list_.cursor = start;
  feParseDeclSpecifiers(&spec, 0, 0, 0, 0);
  EXPECT_EQ(numbers(), std::vector<int>{3153});
  EXPECT_TRUE(spec->flags & kFeSpecTypedef);
  feReleaseDeclSpec(&spec);

  feed("_declspec() int");
  feParseDeclSpecifiers(&spec, 0, 0, 0, 0);
  EXPECT_EQ(spec->flags & (kFeSpecNoEffect | kFeSpecExport | kFeSpecImport), kFeSpecNoEffect);
  feReleaseDeclSpec(&spec);

  feed("_declspec(dllexport, dllimport) int");
  feParseDeclSpecifiers(&spec, 0, 0, 0, 0);
  EXPECT_EQ(spec->flags & (kFeSpecExport | kFeSpecImport), kFeSpecExport | kFeSpecImport);
  EXPECT_TRUE(messages.empty());
  feReleaseDeclSpec(&spec);

  feed("_declspec(foo) int");
  feParseDeclSpecifiers(&spec, 0, 0, 0, 0);
  ASSERT_EQ(numbers(), std::vector<int>{3263});
  EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{")", feMessageText(3146), "foo"}));
  EXPECT_EQ(spec->baseKeyword, 57);
  feReleaseDeclSpec(&spec);

  feed("_declspec dllexport int");
  feParseDeclSpecifiers(&spec, 0, 0, 0, 0);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0].number, 3230);
  EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{"(", "dllexport"}));
  EXPECT_FALSE(spec->flags & kFeSpecExport);
  feReleaseDeclSpec(&spec);

  feed(")");
  EXPECT_FALSE(feParseDeclSpecifiers(&spec, 0, 0, 0, 3006));
  EXPECT_EQ(fePendingNumber(), 3090);
}

TEST_F(DeclParse, DeclaratorKeywordsAndNames) {
  FeDeclSpec *spec = nullptr;
  FeAbstract *d = nullptr;
  FeNamePart *name = nullptr;
  feed("* const volatile q");
  ASSERT_TRUE(feParseDeclarator(&d, 0, &name, 0));
  EXPECT_EQ(d->flags & 3, 3u);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->ident->text, "q");
  EXPECT_EQ(d->inner, name);

  feed("(_cdecl *f)(int)");
  ASSERT_TRUE(feParseDeclarator(&d, 0, &name, 0));
  // The keyword goes to the pointer, and from it to the function the pointer points to.
  ASSERT_TRUE(d->flags & kFePartFunction);
  EXPECT_EQ(d->callingConvention, 130);
  EXPECT_EQ(d->inner->callingConvention, 0);

  feed("_cdecl _stdcall f()");
  feParseDeclarator(&d, 0, &name, 0);
  ASSERT_EQ(numbers(), std::vector<int>{3025});
  EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{"__cdecl", "__stdcall"}));

  // A bound that is no constant fails a named declarator with 3038 pending.
  feed("v[a]");
  EXPECT_FALSE(feParseDeclarator(&d, 0, &name, 0) && d->inner);
  EXPECT_EQ(fePendingNumber(), 3038);

  feed("f(int x, ...)");
  ASSERT_TRUE(feParseDeclarator(&d, 0, &name, 0));
  auto *fn = static_cast<FeFunctionPart *>(d);
  EXPECT_EQ(fn->params.size(), 1u);
  EXPECT_TRUE(fn->flags & kFePartEllipsis);

  feed("f() throw(int, char)");
  ASSERT_TRUE(feParseDeclarator(&d, 0, &name, 0));
  fn = static_cast<FeFunctionPart *>(d);
  ASSERT_EQ(fn->exceptionSpec.size(), 2u);
  EXPECT_EQ(fn->exceptionSpec[0].type->declText(), std::string("int"));

  feed("operator new[]");
  ASSERT_TRUE(feParseDeclarator(&d, 0, &name, 0));
  EXPECT_EQ(name->operatorCode, 215);
  feed("operator int*");
  ASSERT_TRUE(feParseDeclarator(&d, 0, &name, 0));
  EXPECT_EQ(name->operatorCode, 217);
  EXPECT_EQ(name->operatorType->declText(), std::string("int*"));
  feRelease(d);
  feRelease(name);
  feReleaseDeclSpec(&spec);
}

TEST_F(DeclParse, ParametersOfVoidAndDefaults) {
  FeAbstract *d = nullptr;
  const struct {
    const char *text;
    size_t params;
  } cases[] = {{"f(void)", 0}, {"f(const void)", 1}, {"f()", 0}, {"f(int a = 1, char *b = 0)", 2}};
  for (const auto &c : cases) {
    feed(c.text);
    ASSERT_TRUE(feParseDeclarator(&d, 0, nullptr, 0)) << c.text;
    EXPECT_EQ(static_cast<FeFunctionPart *>(d)->params.size(), c.params) << c.text;
    EXPECT_EQ(rest(), "") << c.text;
  }
  // The default argument ends at the first comma outside parentheses.
  feed("f(int a = (1, 2), int b)");
  ASSERT_TRUE(feParseDeclarator(&d, 0, nullptr, 0));
  EXPECT_EQ(static_cast<FeFunctionPart *>(d)->params.size(), 2u);
  feRelease(d);
}

TEST_F(DeclParse, ClassHeads) {
  // The fixture's classes are structures.
  EXPECT_EQ(typeId("class Foo"), "Foo");
  EXPECT_EQ(typeId("union Foo"), "-");
  ASSERT_EQ(numbers(), std::vector<int>{3022});
  EXPECT_EQ(messages[0].inserts[0], "Foo");
  EXPECT_EQ(messages[0].inserts[1], "struct");

  EXPECT_EQ(typeId("struct Foo::Nothing"), "-");
  ASSERT_EQ(numbers(), std::vector<int>{3103});
  EXPECT_EQ(messages[0].inserts[0], "Foo::Nothing");

  FeDeclSpec *spec = nullptr;
  feed("class X { }");
  EXPECT_FALSE(feParseTypeSpecifiers(0, &spec, 0, 1, 0));
  ASSERT_EQ(numbers(), std::vector<int>{3143});
  EXPECT_EQ(messages[0].inserts[0], "X");

  // A `::` definition declares the class at file scope; the body is not read here.
  feed("class ::Y { }");
  ASSERT_TRUE(feParseTypeSpecifiers(0, &spec, 0, 1, 0));
  ASSERT_TRUE(spec->type && spec->type->isClass());
  EXPECT_EQ(rest(), "{");
  EXPECT_NE(identLookup("Y", -1, true)->findTag(nullptr), nullptr);
  feReleaseDeclSpec(&spec);

  // An undeclared name after a class key declares the class.
  EXPECT_EQ(typeId("struct Fresh *"), "Fresh*");
  EXPECT_EQ(typeId("Fresh *"), "Fresh*");
}

TEST_F(DeclParse, EnumerationsTakeTheirValues) {
  FeDeclSpec *spec = nullptr;
  feed("enum { a1, b1 = 5, c1 }");
  ASSERT_TRUE(feParseTypeSpecifiers(0, &spec, 0, 1, 0));
  auto *e = static_cast<FeEnumType *>(spec->type);
  ASSERT_EQ(e->enumerators.size(), 3u);
  EXPECT_EQ(e->enumerators[0]->value, 0);
  EXPECT_EQ(e->enumerators[1]->value, 5);
  EXPECT_EQ(e->enumerators[2]->value, 6);
  EXPECT_TRUE(e->anonymous);
  EXPECT_EQ(std::string(e->name->text).rfind("__", 0), 0u);
  EXPECT_FALSE(e->isSigned());
  EXPECT_EQ(e->largest, 6);
  EXPECT_TRUE(messages.empty());
  feReleaseDeclSpec(&spec);

  feed("enum { a2 = -1, b2 = 0x7FFFFFFF, c2 }");
  feParseTypeSpecifiers(0, &spec, 0, 1, 0);
  ASSERT_EQ(numbers(), std::vector<int>{3123});
  EXPECT_EQ(messages[0].inserts[0], "c2");
  EXPECT_EQ(static_cast<FeEnumType *>(spec->type)->enumerators[2]->value, 0);
  feReleaseDeclSpec(&spec);

  feed("enum { a3 = 0x7FFFFFFF, b3 }");
  feParseTypeSpecifiers(0, &spec, 0, 1, 0);
  e = static_cast<FeEnumType *>(spec->type);
  EXPECT_EQ(e->enumerators[1]->value, 0x80000000LL);
  EXPECT_FALSE(e->isSigned());
  EXPECT_TRUE(messages.empty());
  feReleaseDeclSpec(&spec);

  feed("enum { a4 = 0xFFFFFFFFu, b4 = -1 }");
  feParseTypeSpecifiers(0, &spec, 0, 1, 0);
  ASSERT_EQ(numbers(), std::vector<int>{3417});
  EXPECT_EQ(messages[0].inserts[0], "unnamed enum");
  feReleaseDeclSpec(&spec);

  feed("enum E5 { x5 }");
  feParseTypeSpecifiers(0, &spec, 0, 1, 0);
  feReleaseDeclSpec(&spec);
  feed("enum E5 { y5 }");
  feParseTypeSpecifiers(0, &spec, 0, 1, 0);
  // Typed text has no line, so the "declared at" line 3377 would give is left out.
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0].number, 3023);
  EXPECT_EQ(messages[0].inserts[0], "E5");
  // The second body still declares its enumeration.
  EXPECT_EQ(static_cast<FeEnumType *>(spec->type)->enumerators.size(), 1u);
  EXPECT_STREQ(static_cast<FeEnumType *>(spec->type)->enumerators[0]->ident->text, "y5");
  feReleaseDeclSpec(&spec);

  // An enumerator names its value in a later cast.
  EXPECT_EQ(typeId("enum E5"), "E5");
  EXPECT_EQ(typeId("enum Unknown"), "-");
  EXPECT_EQ(numbers(), std::vector<int>{3013});
}

TEST_F(DeclParse, UniqueIdentifiersCountUp) {
  FeIdent *first = feUniqueIdent();
  FeIdent *second = feUniqueIdent();
  const std::string a = first->text, b = second->text;
  ASSERT_EQ(a.rfind("__", 0), 0u);
  EXPECT_EQ(std::stoull(b.substr(2)), std::stoull(a.substr(2)) + 1);
}

TEST_F(DeclParse, SimpleDeclarations) {
  FeDeclSpec *spec = nullptr;
  feed("int x1, *y1;");
  FeDeclItem *item = feParseSimpleDeclaration(&spec, false, 0, false);
  ASSERT_NE(item, nullptr);
  item->declare();
  ASSERT_EQ(item->declaredList.size(), 2u);
  EXPECT_STREQ(item->declaredList[0].name->text, "x1");
  EXPECT_STREQ(item->declaredList[1].name->text, "y1");
  EXPECT_EQ(item->declaredList[1].type->declText(), std::string("int*"));
  feRelease(item);
  feReleaseDeclSpec(&spec);

  feed("typedef unsigned short wchar_t;");
  item = feParseSimpleDeclaration(&spec, false, 0, false);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->itemFlags & FeDeclItem::kIgnoredWcharTypedef);
  feRelease(item);
  feReleaseDeclSpec(&spec);

  FeLocalScope *block = new FeLocalScope(2, nullptr);
  feRetain(block);
  feParserContext().currentScope = block;
  feed("Unknown v;");
  EXPECT_EQ(feParseSimpleDeclaration(&spec, false, 0, false), nullptr);
  EXPECT_EQ(fePendingNumber(), 3320);
  feParserContext().currentScope = nullptr;
  feRelease(block);

  feed("z : 3");
  FeAbstract *part = nullptr;
  feParseMemberDeclarator(&part, nullptr, 0);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(static_cast<FeBitFieldPart *>(part)->width, 3);
  feRelease(part);
}

TEST_F(DeclParse, TemplateIdsFindInstancesByTheirEncodedNames) {
  const struct {
    const char *text;
    const char *instance;
  } cases[] = {
      {"Stack<int>", "5StackXTi_"}, {"Buf<10>", "3BufXSP10_"},   {"Buf<-3>", "3BufXSN3_"},
      {"Buf<&a>", "3BufXA1a_"},     {"Buf<(10)>", "3BufXSP10_"},
  };
  for (const auto &c : cases) {
    feed(c.text);
    FeBinding *b = feParseTemplateId();
    ASSERT_NE(b, nullptr) << c.text;
    ASSERT_NE(b->decl, nullptr) << c.text;
    EXPECT_STREQ(b->decl->ident->text, c.instance) << c.text;
    EXPECT_EQ(rest(), "") << c.text;
    EXPECT_TRUE(messages.empty()) << c.text;
  }
  // A type-id through a template-id prints with its arguments.
  EXPECT_EQ(typeId("Stack<int> *"), "Stack<int>*");
}

TEST_F(DeclParse, NestedTypesNotVisibleAreNamedInTheMessage) {
  EXPECT_EQ(typeId("Foo::Inner"), "Foo::Inner");
  FeClassType *foo = identLookup("Foo", -1, true)->findTag(nullptr)->decl->type->asClass();
  FeBinding *inner = identLookup("Inner", -1, true)->findTag(foo);
  ASSERT_NE(inner, nullptr);
  // A class declared in Foo::Inner.
  FeIdent *deep = identLookup("Deep", -1, true);
  ownedClass_ = std::make_unique<FeClassType>(deep);
  ownedClass_->defined = true;
  feDeclareTypeName(deep, ownedClass_.get(), inner->decl->type->asClass());
  ASSERT_NE(deep->tagBindings, nullptr);
  // Inside Foo, Deep exists in Foo::Inner but is not visible.
  feParserContext().currentScope = foo;
  EXPECT_EQ(typeId("Deep"), "-");
  ASSERT_EQ(numbers(), std::vector<int>{3185});
  EXPECT_EQ(messages[0].inserts[0], "Deep");
  EXPECT_EQ(messages[0].inserts[1], "Foo::Inner");
  EXPECT_EQ(rest(), "Deep");
  // From the file level it is an unknown name like any other.
  feParserContext().currentScope = nullptr;
  EXPECT_EQ(typeId("Deep"), "-");
  EXPECT_NE(numbers(), std::vector<int>{3185});
}

TEST_F(DeclParse, ArgumentsNamingTemplateParametersAreDependent) {
  auto *n = new FeTemplateParamDecl(identLookup("N", -1, true), nullptr);
  n->type = feBuiltinType('i');
  feEnterDecl(n, nullptr, false, kFeBindDeclared);
  n->flags |= kFeDeclParamValue;
  // An ordinary name that is no constant is a bad argument: the instance `3BufXE_`.
  feed("Buf<a>");
  FeBinding *b = feParseTemplateId();
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->decl->ident->text, "3BufXE_");
  // A parameter's name makes the template-id dependent, and no instance has a dependent name.
  feed("Buf<N>");
  EXPECT_EQ(feParseTemplateId(), nullptr);
  EXPECT_EQ(fePendingNumber(), 3090);
  EXPECT_TRUE(n->flags & kFeDeclParamValue); // put back after the check
}

TEST_F(DeclParse, UnboundParametersAreBoundWhenCompared) {
  auto param = [](const char *name, FeType *type, uint32_t index) {
    auto d = std::make_unique<FeTemplateParamDecl>(identLookup(name, -1, true), nullptr);
    d->type = type;
    d->index = index;
    return d;
  };
  auto nameOf = [](FeDecl *d) {
    auto *e = std::make_unique<FeNameExpr>(nullptr, FeSrcPos{}).release();
    e->ident = d->ident;
    e->decl = d;
    return e;
  };
  auto argument = [](FeTemplateArg &a, FeType *type, FeExpr *e, const char *text) {
    a.type = type;
    feStoreExpr(a.expr, e);
    a.text = text;
  };
  FeType *i = feBuiltinType('i');
  FeType *pi = FeType::pointerTo(i, nullptr);
  auto n = param("N", i, 0);
  auto m = param("M", i, 1);
  auto q = param("Q", pi, 0);
  FeExpr *five = makeIntConstExpr(nullptr, FeSrcPos{}, 0, 0, i);
  static_cast<FeIntConstExpr *>(five)->value = 5;
  {
    FeTemplateArg a, b;
    argument(a, i, nameOf(n.get()), "N");
    argument(b, i, five, "5");
    EXPECT_TRUE(feTemplateArgsEqual(&a, &b));
    EXPECT_STREQ(a.text, "5");
    EXPECT_FALSE(n->flags & kFeDeclUnboundParam);
    EXPECT_TRUE(n->flags & kFeDeclParamValue);
    EXPECT_EQ(n->valueRecord()->value, 5u);
    EXPECT_EQ(n->bound, nullptr);
  }
  {
    // Two unbound parameters are equal at the same place of their lists.
    auto n2 = param("N2", i, 0);
    FeTemplateArg a, b, c;
    argument(a, i, nameOf(n2.get()), "N2");
    argument(b, i, nameOf(m.get()), "M");
    EXPECT_FALSE(feTemplateArgsEqual(&a, &b));
    auto m2 = param("M2", i, 1);
    argument(c, i, nameOf(m2.get()), "M2");
    EXPECT_TRUE(feTemplateArgsEqual(&b, &c));
  }
  {
    // A pointer parameter is bound to the argument's expression.
    FeTemplateArg a, b;
    FeExpr *address = makeTypedLeafExpr(nullptr, FeSrcPos{}, pi);
    argument(a, pi, nameOf(q.get()), "Q");
    argument(b, pi, address, "&a");
    EXPECT_TRUE(feTemplateArgsEqual(&b, &a));
    EXPECT_EQ(q->bound, address);
    EXPECT_FALSE(q->flags & kFeDeclParamValue);
    // Bound without an argument it stands for the value 1.
    FeTemplateArg none;
    feBindTemplateParameter(q.get(), &none);
    EXPECT_EQ(q->bound, nullptr);
    EXPECT_EQ(q->valueRecord()->value, 1u);
  }
}

TEST_F(DeclParse, BadTemplateArguments) {
  // The address of a static object has no linkage: 3178 with the argument's number, `E`.
  auto *sv = new FeVarDecl(identLookup("sv", -1, true), nullptr);
  sv->storage = kFeStatic;
  sv->type = feBuiltinType('i');
  feEnterDecl(sv, nullptr, false, kFeBindDeclared);
  feed("Buf<&sv>");
  FeBinding *b = feParseTemplateId();
  ASSERT_EQ(numbers(), std::vector<int>{3178});
  EXPECT_EQ(messages[0].inserts[0], "1");
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->decl->ident->text, "3BufXE_");
  // The bad argument is reported once per token.
  list_.cursor = list_.cursor->prev;
  while (list_.cursor->prev && list_.cursor->kind != kFeIdentifier)
    list_.cursor = list_.cursor->prev;
  list_.cursor = list_.cursor->prev->prev;
  messages.clear();
  feParseTemplateId();
  EXPECT_TRUE(messages.empty());

  // A `>` inside parentheses does not end the list.
  feed("Buf<(10 > 3)>");
  FeToken *start = list_.cursor;
  feParseTemplateId();
  EXPECT_NE(list_.cursor, start->next); // the argument was read past the inner `>`

  // A class that is no template: 3205 pending, not tried again at that token.
  feed("Foo<int>");
  start = list_.cursor;
  EXPECT_EQ(feParseTemplateId(), nullptr);
  EXPECT_EQ(fePendingNumber(), 3205);
  EXPECT_EQ(list_.cursor, start);
  feCancelPendingMessage();
  EXPECT_EQ(feParseTemplateId(), nullptr);
  EXPECT_EQ(fePendingNumber(), 0);

  // No instance of that name: 3090 with `>` pending.
  feed("Stack<char>");
  EXPECT_EQ(feParseTemplateId(), nullptr);
  EXPECT_EQ(fePendingNumber(), 3090);
}

TEST_F(DeclParse, InstanceNamesPrintAsSource) {
  const struct {
    const char *name;
    const char *text;
  } cases[] = {
      {"5StackXTi_", "Stack<int>"},
      {"3BufXSP10_", "Buf<10>"},
      {"3BufXSN3_", "Buf<-3>"},
      {"3BufXSM_", "Buf<-2147483648>"},
      {"3BufXA1a_", "Buf<&a>"},
      {"3MapXTiTPc_", "Map<int, char*>"},
      {"3OutXT5StackXTi__", "Out<Stack<int> >"},
  };
  for (const auto &c : cases) {
    const char *t = feTemplateInstanceText(c.name);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_STREQ(t, c.text) << c.name;
  }
  for (const char *notInstance : {"Foo", "3Foo", "3FooXTi", "99FooX_", "3FooXQ_"})
    EXPECT_EQ(feTemplateInstanceText(notInstance), nullptr) << notInstance;
}

TEST_F(DeclParse, AnEnumerationIsDefinedOnceWhenReadAgain) {
  FeDeclSpec *spec = nullptr;
  feed("enum E6 { x6 } v6;");
  FeToken *start = list_.cursor;
  FeDeclItem *item = feParseSimpleDeclaration(&spec, false, 0, false);
  ASSERT_NE(item, nullptr);
  FeType *first = spec->type;
  feRelease(item);
  feReleaseDeclSpec(&spec);
  // The same tokens again: no second definition, no message, the same type.
  list_.cursor = start;
  item = feParseSimpleDeclaration(&spec, false, 0, false);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(spec->type, first);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(rest(), ";");
  feRelease(item);
  feReleaseDeclSpec(&spec);
}

TEST_F(DeclParse, TrailingCommaOfAnEnumerationByLevel) {
  FeDeclSpec *spec = nullptr;
  const int saved = feDeclLanguageLevel();
  const bool savedCompat = feCompatLevel();
  setLevel(kFeLevelAnsi);
  feed("enum { t1, }");
  ASSERT_TRUE(feParseTypeSpecifiers(0, &spec, 0, 1, 0));
  EXPECT_EQ(numbers(), std::vector<int>{3090});
  feReleaseDeclSpec(&spec);
  setLevel(kFeLevelCompat);
  feed("enum { t2, }");
  ASSERT_TRUE(feParseTypeSpecifiers(0, &spec, 0, 1, 0));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(rest(), "");
  feReleaseDeclSpec(&spec);
  feDeclLanguageLevel() = saved;
  feCompatLevel() = savedCompat;
}

TEST_F(DeclParse, ClassHeadsInAClassAndThroughTypedefs) {
  // A typedef of a class may follow `class`, not `struct`.
  auto *td = new FeTypeDecl(identLookup("FooT", -1, true), nullptr);
  td->flags |= kFeDeclSharedType;
  FeBinding *foo = identLookup("Foo", -1, true)->findTag(nullptr);
  ASSERT_NE(foo, nullptr);
  td->type = foo->decl->type;
  feAddDeclBinding(td, nullptr, false, kFeBindDeclared);
  EXPECT_EQ(typeId("class FooT"), "Foo");
  EXPECT_EQ(typeId("struct FooT"), "-");
  EXPECT_EQ(numbers(), std::vector<int>{3022});

  // `class X;` inside X names the class itself (not at the compatibility level).
  const int saved = feDeclLanguageLevel();
  const bool savedCompat = feCompatLevel();
  setLevel(kFeLevelExtended);
  FeScope *cls = static_cast<FeClassType *>(foo->decl->type);
  feParserContext().currentScope = cls;
  FeDeclSpec *spec = nullptr;
  feed("class Foo;");
  FeDeclItem *item = feParseSimpleDeclaration(&spec, false, 0, false);
  EXPECT_EQ(numbers(), std::vector<int>{3039});
  feRelease(item);
  feReleaseDeclSpec(&spec);
  feParserContext().currentScope = nullptr;
  feDeclLanguageLevel() = saved;
  feCompatLevel() = savedCompat;

  // A definition in a parameter list is refused with 3143 pending.
  feed("class Z { }");
  EXPECT_FALSE(feParseTypeSpecifiers(0, &spec, 0, 1 | kFeSpecFlagParameter, 0));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(fePendingNumber(), 3143);
}

TEST_F(DeclParse, DeclspecThreadAndNaked) {
  FeDeclSpec *spec = nullptr;
  // Only the first `thread` since the library was loaded is reported: in this test, unless an
  // earlier test of the same process read one.
  feed("_declspec(thread) int");
  feParseDeclSpecifiers(&spec, 0, 0, 0, 0);
  const ::testing::TestInfo *self = ::testing::UnitTest::GetInstance()->current_test_info();
  if (::testing::GTEST_FLAG(filter) == std::string(self->test_suite_name()) + "." + self->name()) {
    ASSERT_EQ(numbers(), std::vector<int>{3700});
    EXPECT_EQ(messages[0].inserts[0], "thread");
  }
  EXPECT_TRUE(spec->flags & kFeSpecThread);
  feReleaseDeclSpec(&spec);
  feed("_declspec(thread) int");
  feParseDeclSpecifiers(&spec, 0, 0, 0, 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(spec->flags & kFeSpecThread);
  feReleaseDeclSpec(&spec);

  feed("_declspec(naked) int");
  feParseDeclSpecifiers(&spec, 0, 0, 0, 0);
  EXPECT_EQ(numbers(), std::vector<int>{3756});
  EXPECT_TRUE(spec->flags & kFeSpecNoEffect);
  feReleaseDeclSpec(&spec);
}

TEST_F(DeclParse, ExpressionNamesAreReadAsDeclaratorNamesAre) {
  FeClassType *foo = identLookup("Foo", -1, true)->findTag(nullptr)->decl->type->asClass();
  struct Case {
    const char *text;
    const char *spelling; // null: no name
    const char *ident;
    bool qualified;
    FeType *carried;
    const char *rest = "";
  } cases[] = {
      {"Foo::m", "Foo::m", "m", true, nullptr},
      {"::Foo::m", "::Foo::m", "m", true, nullptr},
      {"::x", "::x", "x", true, nullptr},
      {"x", "x", "x", false, nullptr},
      {"Foo::~Foo", "Foo::~Foo", "__dt", true, nullptr},
      {"int::~int", "int::~int", nullptr, false, feBuiltinType('i')},
      {"operator int", "operator int", nullptr, false, nullptr},
      {"Nope::m", "Nope", "Nope", false, nullptr, "::"}, // not a class before `::`
      {"::~Foo", nullptr, nullptr, false, nullptr},
  };
  for (const Case &k : cases) {
    feed(k.text);
    FeExprRef e(feParseExpression(0));
    if (!k.spelling) {
      EXPECT_EQ(e.node, nullptr) << k.text;
      continue;
    }
    ASSERT_NE(e.node, nullptr) << k.text;
    ASSERT_EQ(e.node->kindCode(), 42) << k.text;
    auto *n = static_cast<FeNameExpr *>(e.node);
    EXPECT_STREQ(n->spelling, k.spelling);
    if (k.ident) {
      EXPECT_STREQ(n->ident->text, k.ident) << k.text;
    }
    EXPECT_EQ((n->flags & kFeNameQualified) != 0, k.qualified) << k.text;
    if (k.qualified && std::string(k.text) != "::x") {
      EXPECT_EQ(n->qualifyingScope, static_cast<FeScope *>(foo)) << k.text;
    }
    EXPECT_EQ(n->type, k.carried) << k.text;
    EXPECT_EQ((n->flags & kFeNameCarriesType) != 0, k.carried != nullptr) << k.text;
    EXPECT_EQ(rest(), k.rest) << k.text;
  }
}

TEST_F(DeclParse, QualifiedAndSpecialNames) {
  FeQualifiedName r;
  feed("Foo::m");
  ASSERT_TRUE(feParseQualifiedName(r, true, false));
  EXPECT_STREQ(r.ident->text, "m");
  EXPECT_TRUE(r.flags & FeQualifiedName::kQualified);
  FeBinding *foo = identLookup("Foo", -1, true)->findTag(nullptr);
  ASSERT_NE(foo, nullptr);
  EXPECT_EQ(r.scope, static_cast<FeScope *>(foo->decl->type->asClass()));

  feed("int::~int");
  ASSERT_TRUE(feParseQualifiedName(r, true, false));
  EXPECT_EQ(r.ident, nullptr);
  EXPECT_EQ(r.type, feBuiltinType('i'));
  EXPECT_EQ(rest(), "");

  feed("operator new (");
  ASSERT_TRUE(feParseQualifiedName(r, true, false));
  EXPECT_EQ(r.operatorCode, 203);
  EXPECT_EQ(rest(), "(");
  feed("operator delete[]");
  ASSERT_TRUE(feParseQualifiedName(r, true, false));
  EXPECT_EQ(r.operatorCode, 216);
  feed("operator ()");
  ASSERT_TRUE(feParseQualifiedName(r, true, false));
  EXPECT_EQ(r.operatorCode, 201);
  feed("operator ?");
  FeToken *start = list_.cursor;
  EXPECT_FALSE(feParseQualifiedName(r, true, false));
  EXPECT_EQ(fePendingNumber(), 3154);
  EXPECT_EQ(list_.cursor, start);

  // Destructor names resolve against the enclosing classes.
  FeClassType *cls = foo->decl->type->asClass();
  feParserContext().currentScope = cls;
  FeNamePart *name = nullptr;
  feed("~Foo");
  feParseDeclaratorName(&name);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->ident->text, "__dt");
  EXPECT_EQ(name->scope, static_cast<FeScope *>(cls));
  EXPECT_FALSE(name->flags & kFePartQualified);
  feed("~Other");
  feParseDeclaratorName(&name);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(fePendingNumber(), 3090);
  feFlushPendingMessage();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0].inserts[0], "Foo");
  feParserContext().currentScope = nullptr;
  feRelease(name);
}

// The texts of a token chain, blank-separated.
std::string chainText(const FeToken *t, const FeToken *stop = nullptr) {
  std::string out;
  for (; t && t != stop && t->kind != kFeEndOfInput; t = t->next)
    out += (out.empty() ? "" : " ") + t->text();
  return out;
}

TEST_F(DeclParse, DefaultArgumentsInAClassAreKeptForLater) {
  FeBinding *foo = identLookup("Foo", -1, true)->findTag(nullptr);
  ASSERT_NE(foo, nullptr);
  feParserContext().currentScope = foo->decl->type->asClass();
  feed("g(int a = h(1, 2), int b = 3)");
  FeToken *start = list_.cursor;
  FeAbstract *d = nullptr;
  ASSERT_TRUE(feParseDeclarator(&d, 0, nullptr, 0));
  feParserContext().currentScope = nullptr;
  auto *fn = static_cast<FeFunctionPart *>(d);
  ASSERT_EQ(fn->params.size(), 2u);
  EXPECT_EQ(chainText(fn->params[0]->savedTokens), "h ( 1 , 2 ) ,");
  EXPECT_EQ(chainText(fn->params[1]->savedTokens), "3 )");
  EXPECT_EQ(fn->params[0]->defaultArgument, nullptr);
  EXPECT_EQ(chainText(start), "g ( int a = , int b = )");

  // At file scope they are read at once.
  feed("g(int a = h(1, 2), int b = 3)");
  ASSERT_TRUE(feParseDeclarator(&d, 0, nullptr, 0));
  fn = static_cast<FeFunctionPart *>(d);
  ASSERT_EQ(fn->params.size(), 2u);
  EXPECT_NE(fn->params[0]->defaultArgument, nullptr);
  EXPECT_EQ(fn->params[0]->savedTokens, nullptr);
  feRelease(d);
}

// A function type keeps a class body's deferred defaults; when the class goes first, they are
// dropped, and the parameter scope still held elsewhere no longer reaches the class.
TEST_F(DeclParse, DeferredDefaultsDoNotOutliveTheirClass) {
  FeBinding *foo = identLookup("Foo", -1, true)->findTag(nullptr);
  ASSERT_NE(foo, nullptr);
  FeClassType *cls = foo->decl->type->asClass();
  feParserContext().currentScope = cls;
  feed("g(int a = h(1, 2), int b)");
  FeAbstract *d = nullptr;
  ASSERT_TRUE(feParseDeclarator(&d, 0, nullptr, 0));
  feParserContext().currentScope = nullptr;
  auto *fn = static_cast<FeFunctionPart *>(d);
  ASSERT_EQ(fn->params.size(), 2u);
  FeScope *parse = fn->params[0]->parseScope;
  ASSERT_NE(parse, nullptr);
  auto *type = static_cast<FeFunctionType *>(d->apply(feBuiltinType('v'), nullptr));
  ASSERT_NE(type, nullptr);
  ASSERT_EQ(type->params.size(), 2u);
  const FeParamWithDefault &a = type->params[0].defaultArgument;
  EXPECT_EQ(chainText(a.tokens()), "h ( 1 , 2 ) ,");
  EXPECT_NE(a.tokens(), fn->params[0]->savedTokens); // a copy of its own
  EXPECT_EQ(a.parseScope(), parse);
  EXPECT_EQ(a.outerScope(), cls);
  EXPECT_TRUE(type->params[0].hasDefault());
  EXPECT_FALSE(type->params[1].hasDefault());
  feRetain(parse); // another holder of the parameter scope
  feRelease(d);
  feDebugTypesClear(); // the class goes
  EXPECT_EQ(a.tokens(), nullptr);
  EXPECT_EQ(a.parseScope(), nullptr);
  EXPECT_EQ(a.outerScope(), nullptr);
  EXPECT_EQ(parse->enclosing, nullptr);
  feRelease(parse);
  feFunctionTypesClear();
}

TEST_F(DeclParse, DirectBasesGiveTheirFlags) {
  FeClassType a(identLookup("A", -1, true)), b(identLookup("B", -1, true)),
      c(identLookup("C", -1, true));
  a.classFlags = 0x10000 | 0x1000000;       // a constructor, a table pointer
  b.classFlags = 0x80000 | 0x40000000;      // a destructor, several bases of its own
  c.bases.push_back(FeBaseEntry{&a, 0, 1}); // virtual
  c.bases.push_back(FeBaseEntry{&b, 4, 0});
  feCompleteDirectBases(&c);
  const uint32_t f = c.classFlags;
  EXPECT_EQ(f & 0x1000, 0x1000u);         // from the virtual base and from A's constructor
  EXPECT_EQ(f & 0xC000, 0xC000u);         // a virtual base
  EXPECT_EQ(f & 0x2000000, 0x2000000u);   // a virtual base with a table pointer
  EXPECT_EQ(f & 0x1000000, 0x1000000u);   // copied through the mask
  EXPECT_EQ(f & 0x2000, 0x2000u);         // B's destructor
  EXPECT_EQ(f & 0x40000000, 0x40000000u); // two direct bases
  EXPECT_TRUE(feAllBasesAccepted(&c));

  FeClassType d(identLookup("D", -1, true));
  d.bases.push_back(FeBaseEntry{&b, 0, 0});
  feCompleteDirectBases(&d);
  EXPECT_EQ(d.classFlags & 0xC000, 0u); // no virtual base, no table pointer
}

// An object-model class that holds a base twice is told of it (3790) while the info switch of
// multiple bases is on, except for the object model's root class.
TEST_F(DeclParse, AnObjectModelClassWithARepeatedBaseIsTold) {
  FeClassType root(identLookup("TOVObject", -1, true)), base(identLookup("Shared", -1, true)),
      left(identLookup("Left", -1, true)), right(identLookup("Right", -1, true)),
      shared(identLookup("ViaVirtual", -1, true)), both(identLookup("Both", -1, true));
  for (FeClassType *side : {&left, &right}) {
    side->bases.push_back(FeBaseEntry{&root, 0, 0});
    side->bases.push_back(FeBaseEntry{&base, 4, 0});
    side->bases.push_back(FeBaseEntry{&shared, 8, 1}); // one subobject however often reached
  }
  both.bases.push_back(FeBaseEntry{&left, 0, 0});
  both.bases.push_back(FeBaseEntry{&right, 12, 0});
  EXPECT_EQ(feRepeatedBases(both), (std::vector<FeClassType *>{&root, &base}));
  int marker = 0;
  FeMessageGroups groups;
  struct Restore { // the switches as they were; the class data a stand-in, not the class's to free
    FeMessageGroups *saved;
    FeClassType *cls;
    ~Restore() {
      feMessageGroups() = saved;
      cls->tovClassInfo = nullptr;
    }
  } restore{feMessageGroups(), &both};
  feMessageGroups() = &groups;
  for (bool model : {false, true})
    for (uint8_t on : {0, 1}) {
      both.tovClassInfo = model ? reinterpret_cast<FeTovClassData *>(&marker) : nullptr;
      groups.switches[kFeMultipleBaseSwitch] = on;
      messages.clear();
      feCompleteDirectBases(&both);
      EXPECT_EQ(numbers(), (model && on ? std::vector<int>{3790} : std::vector<int>{}))
          << model << on;
      if (model && on) {
        EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{"Both", "Shared"}));
      }
    }
}

TEST_F(DeclParse, ANameUsedInAClassCannotBeDeclaredThereAfterwards) {
  const int saved = feDeclLanguageLevel();
  const bool savedCompat = feCompatLevel();
  setLevel(kFeLevelExtended);
  FeBinding *foo = identLookup("Foo", -1, true)->findTag(nullptr);
  ASSERT_NE(foo, nullptr);
  feParserContext().currentScope = foo->decl->type->asClass();
  EXPECT_EQ(typeId("Bar *"), "Bar*");
  EXPECT_TRUE(messages.empty());
  FeDeclSpec *spec = nullptr;
  feed("class Bar;");
  FeDeclItem *item = feParseSimpleDeclaration(&spec, false, 0, false);
  EXPECT_EQ(numbers(), std::vector<int>{3223});
  EXPECT_EQ(messages[0].inserts[0], "Bar");
  feRelease(item);
  feReleaseDeclSpec(&spec);
  // An enumerator of that name is refused the same way.
  feed("enum { Bar }");
  feParseTypeSpecifiers(0, &spec, 0, 1, 0);
  EXPECT_EQ(numbers(), std::vector<int>{3223});
  feReleaseDeclSpec(&spec);
  feParserContext().currentScope = nullptr;
  feDeclLanguageLevel() = saved;
  feCompatLevel() = savedCompat;
}

TEST_F(DeclParse, AtTheCompatibilityLevelATypeInAClassGoesOutward) {
  FeMessageGroups groups;
  FeMessageGroups *savedGroups = feMessageGroups();
  feMessageGroups() = &groups;
  FeBinding *foo = identLookup("Foo", -1, true)->findTag(nullptr);
  ASSERT_NE(foo, nullptr);
  feParserContext().currentScope = foo->decl->type->asClass();
  FeDeclSpec *spec = nullptr;
  // Silent unless the enclosing-scope switch is on.
  feed("enum Outward1 { o1 }");
  ASSERT_TRUE(feParseTypeSpecifiers(0, &spec, 0, 1, 0));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(static_cast<FeEnumType *>(spec->type)->enclosing, nullptr);
  feReleaseDeclSpec(&spec);
  groups.switches[kFeSwitchEnclosingScope] = 1;
  feed("enum Outward2 { o2 }");
  feParseTypeSpecifiers(0, &spec, 0, 1, 0);
  EXPECT_EQ(numbers(), std::vector<int>{3116});
  feReleaseDeclSpec(&spec);
  FeBinding *outward = identLookup("Outward2", -1, true)->findTag(nullptr);
  ASSERT_NE(outward, nullptr);
  // Bound at file level, it keeps the encoding of a member of the class.
  EXPECT_STREQ(outward->decl->type->encodedName(), "Q2_3Foo8Outward2");
  feParserContext().currentScope = nullptr;
  feMessageGroups() = savedGroups;
}

TEST_F(DeclParse, InstanceClassesEncodeUnderTheirOwnNames) {
  feed("Stack<int>");
  FeBinding *b = feParseTemplateId();
  ASSERT_NE(b, nullptr);
  FeClassType *stack = b->decl->type->asClass();
  ASSERT_NE(stack, nullptr);
  // The instance name already holds the arguments: no length goes before it.
  EXPECT_STREQ(stack->encodedName(), "5StackXTi_");
  EXPECT_STREQ(FeType::memberPointerTo(feBuiltinType('i'), nullptr, stack, nullptr)->encodedName(),
               "M5StackXTi_i");
  FeFunctionType *f = feNewFunctionType(feBuiltinType('v'));
  EXPECT_STREQ(feEncodeName("push", stack, f), "push__5StackXTi_Fv");
  // The decoder finds the same class from the same text.
  EXPECT_EQ(feTypeFromEncoding("5StackXTi_"), stack);
}

TEST_F(DeclParse, AnInstanceIsNotDefinedOutsideItsTemplate) {
  FeLocalScope *block = new FeLocalScope(2, nullptr);
  feRetain(block);
  feParserContext().currentScope = block;
  FeDeclSpec *spec = nullptr;
  feed("class Stack<int> { }");
  EXPECT_FALSE(feParseTypeSpecifiers(0, &spec, 0, 1, 0));
  EXPECT_EQ(fePendingNumber(), 3489);
  feFlushPendingMessage();
  ASSERT_EQ(numbers(), std::vector<int>{3489});
  EXPECT_EQ(messages[0].inserts[0], "Stack<int>");
  // Named without a body it is the instance.
  feed("class Stack<int> *");
  EXPECT_TRUE(feParseTypeSpecifiers(0, &spec, 0, 1, 0));
  EXPECT_EQ(spec->type->declText(), std::string("Stack<int>"));
  feReleaseDeclSpec(&spec);
  feParserContext().currentScope = nullptr;
  feRelease(block);
}

TEST_F(DeclParse, QualifyOnUseWritesTheClassIntoTheTokens) {
  FeBinding *foo = identLookup("Foo", -1, true)->findTag(nullptr);
  ASSERT_NE(foo, nullptr);
  FeClassType *cls = foo->decl->type->asClass();
  FeBinding *inner = identLookup("Inner", -1, true)->findTag(cls);
  ASSERT_NE(inner, nullptr);
  inner->decl->flags |= 0x200;
  feParserContext().currentScope = cls;
  feed("Inner *");
  FeToken *name = list_.cursor;
  FeType *t = feParseTypeId();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->isPointer());
  // The list now reads Foo :: Inner *, the class as a type token.
  ASSERT_NE(name->prev, nullptr);
  EXPECT_EQ(name->prev->kind, 214);
  ASSERT_NE(name->prev->prev, nullptr);
  EXPECT_EQ(feTypeTokenValue(name->prev->prev), cls);
  // Read again from the type token, the name is qualified and gives the same type.
  feParserContext().currentScope = nullptr;
  list_.cursor = name->prev->prev;
  EXPECT_EQ(feParseTypeId(), t);
  EXPECT_EQ(rest(), "");
  // A type token alone is a type specifier.
  list_.cursor = name->prev->prev;
  FeDeclSpec *spec = nullptr;
  FeToken *typeToken = list_.cursor;
  typeToken->next->kind = 207; // `Foo ;`
  EXPECT_TRUE(feParseSimpleTypeSpecifier(&spec, 0, 0));
  EXPECT_EQ(spec->type, cls);
  EXPECT_TRUE(spec->flags & kFeSpecTypeDefined);
  feReleaseDeclSpec(&spec);
}

TEST_F(DeclParse, ParenthesesInParameterDeclarators) {
  FeAbstract *d = nullptr;
  FeNamePart *name = nullptr;
  // `(T)` with T a type is an abstract function declarator taking a T.
  feed("(Foo)");
  ASSERT_TRUE(feParseDeclarator(&d, 1, &name, 0));
  ASSERT_TRUE(d->flags & kFePartFunction);
  EXPECT_EQ(static_cast<FeFunctionPart *>(d)->params.size(), 1u);
  EXPECT_EQ(name, nullptr);
  // `(x)` with an unknown x is a parenthesised name.
  feed("(zz)");
  ASSERT_TRUE(feParseDeclarator(&d, 1, &name, 0));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->ident->text, "zz");
  EXPECT_EQ(d, name);
  // `throw()` is one item without a type.
  feed("f() throw()");
  ASSERT_TRUE(feParseDeclarator(&d, 0, &name, 0));
  auto *fn = static_cast<FeFunctionPart *>(d);
  ASSERT_EQ(fn->exceptionSpec.size(), 1u);
  EXPECT_EQ(fn->exceptionSpec[0].type, nullptr);
  // In mode 5 a bound that is no constant is kept unchecked.
  feed("[a]");
  ASSERT_TRUE(feParseDeclarator(&d, 5, nullptr, 0));
  ASSERT_NE(static_cast<FeArrayPart *>(d)->bound, nullptr);
  feed("[a]");
  EXPECT_FALSE(feParseDeclarator(&d, 2, nullptr, 0));
  EXPECT_EQ(fePendingNumber(), 3038);
  feRelease(d);
  feRelease(name);
}

TEST_F(DeclParse, AMissingSemicolonAfterAnEnumerationBodyIsRepaired) {
  FeDeclSpec *spec = nullptr;
  feed("enum E7 { a7 } int x7;");
  FeDeclItem *item = feParseSimpleDeclaration(&spec, false, 0, false);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(numbers(), std::vector<int>{3230});
  EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{";", "int"}));
  EXPECT_TRUE(spec->type->isEnum());
  EXPECT_EQ(rest(), ";");
  feRelease(item);
  feReleaseDeclSpec(&spec);
  // The inserted `;` ends the first declaration; `int x7;` is one of its own.
  feAdvanceToken();
  item = feParseSimpleDeclaration(&spec, false, 0, false);
  ASSERT_NE(item, nullptr);
  item->declare();
  ASSERT_EQ(item->declaredList.size(), 1u);
  EXPECT_STREQ(item->declaredList[0].name->text, "x7");
  feRelease(item);
  feReleaseDeclSpec(&spec);
}

} // namespace
} // namespace orx::fe

namespace orx::fe {
namespace {

// Classes and enumerations made for a test live until the made types are cleared.
FeClassType *keptClass(const char *name, uint8_t key, FeScope *enclosing) {
  auto *c = static_cast<FeClassType *>(
      feKeepMadeType(std::make_unique<FeClassType>(identLookup(name, -1, true), key)));
  c->enclosing = enclosing;
  feRetain(enclosing);
  return c;
}

FeTypeDecl *tagged(FeType *type, const char *name, FeScope *scope) {
  auto *d = new FeTypeDecl(identLookup(name, -1, true), scope);
  d->type = type;
  if (FeClassType *c = type->asClass())
    c->typeNameDecl = d;
  feAddDeclBinding(d, scope, false, kFeBindDeclared);
  return d;
}

FeType *tagIn(const char *name, FeScope *scope) {
  FeBinding *b = identLookup(name, -1, true)->findTag(scope);
  return b && b->decl ? b->decl->type : nullptr;
}

// A class head that names a class records a use of its declaration (4 when it declares in the
// scope it was read in, 2 otherwise), as does a qualifier; the class keeps the file of the first
// head that named it and the export or import mark written there.
TEST_F(DeclParse, ClassHeadsRecordUsesFilesAndMarks) {
  feScopeSettings().crossReference = true;
  feScopeSettings().xrefRequest = true;
  struct Use {
    int kind;
    uint16_t column;
  };
  auto usesOf = [](const char *name) {
    std::vector<Use> uses;
    FeBinding *b = identLookup(name, -1, true)->findTag(nullptr);
    if (b && b->decl && b->decl->xref)
      for (const FeXrefRef *r = b->decl->xref->references; r; r = r->link)
        uses.push_back({r->kind, r->position.second});
    return uses;
  };
  EXPECT_EQ(typeId("class Marked *"), "Marked*");
  EXPECT_EQ(typeId("  class Marked *"), "Marked*");
  std::vector<Use> uses = usesOf("Marked");
  ASSERT_EQ(uses.size(), 2u);
  EXPECT_STREQ(identLookup("Marked", -1, true)->findTag(nullptr)->decl->xref->nameText, "Marked");
  EXPECT_EQ(uses[0].kind, 4);
  EXPECT_EQ(uses[1].kind, 4);
  const uint16_t first = std::min(uses[0].column, uses[1].column);
  EXPECT_EQ(std::max(uses[0].column, uses[1].column), first + 2);
  FeType *marked = tagIn("Marked", nullptr);
  ASSERT_TRUE(marked && marked->isClass());
  // The first head that names a class gives its file.
  for (uint16_t file : {3, 4}) {
    feed("class Filed *");
    for (FeToken *t = list_.cursor; t; t = t->next)
      t->file = file;
    ASSERT_NE(feParseTypeId(), nullptr);
  }
  ASSERT_NE(tagIn("Filed", nullptr), nullptr);
  EXPECT_EQ(tagIn("Filed", nullptr)->asClass()->word, 3);
  EXPECT_FALSE(marked->asClass()->exported || marked->asClass()->imported);

  // A qualifier is a use of kind 2.
  typeId("Marked::Nothing");
  uses = usesOf("Marked");
  ASSERT_EQ(uses.size(), 3u);
  EXPECT_EQ(std::count_if(uses.begin(), uses.end(), [](const Use &u) { return u.kind == 2; }), 1);

  // The marks of the head: `_declspec` first, then `_Export` or `_Import`.
  EXPECT_EQ(typeId("class _declspec(dllexport) Out *"), "Out*");
  EXPECT_TRUE(tagIn("Out", nullptr)->asClass()->exported);
  EXPECT_EQ(typeId("class _declspec(dllimport) In *"), "In*");
  EXPECT_TRUE(tagIn("In", nullptr)->asClass()->imported);
  EXPECT_FALSE(tagIn("In", nullptr)->asClass()->exported);
  // Through a typedef nothing is marked.
  auto *td = new FeTypeDecl(identLookup("PlainT", -1, true), nullptr);
  td->flags |= kFeDeclSharedType;
  FeType *plain = tagIn("Marked", nullptr);
  td->type = plain;
  feAddDeclBinding(td, nullptr, false, kFeBindDeclared);
  EXPECT_EQ(typeId("class _declspec(dllexport) PlainT"), "Marked");
  EXPECT_FALSE(plain->asClass()->exported);
  feScopeSettings().crossReference = false;
  feScopeSettings().xrefRequest = false;
}

// Every fed text is the user's: a class head in the third expression is no generated one.
TEST_F(DeclParse, ClassHeadsOfLaterExpressionsAreNotGenerated) {
  for (const char *name : {"First", "Second", "Third"}) {
    EXPECT_EQ(typeId(std::string("class ") + name + " *"), std::string(name) + "*");
    FeType *t = tagIn(name, nullptr);
    ASSERT_TRUE(t && t->isClass()) << name;
    EXPECT_EQ(t->asClass()->classFlags & 0x100, 0u) << name;
    EXPECT_FALSE(t->asClass()->typeNameDecl->flags & kFeDeclImplicit) << name;
    EXPECT_EQ(t->asClass()->typeNameDecl->position.line, 1) << name;
  }
}

// Read in a class, a head that is no definition declares at file level: a use of kind 2.
TEST_F(DeclParse, AClassHeadReadInAClassRecordsAUseOfKindTwo) {
  feScopeSettings().crossReference = true;
  feScopeSettings().xrefRequest = true;
  FeBinding *foo = identLookup("Foo", -1, true)->findTag(nullptr);
  feParserContext().currentScope = static_cast<FeClassType *>(foo->decl->type);
  EXPECT_EQ(typeId("class Later *"), "Later*");
  feParserContext().currentScope = nullptr;
  FeBinding *later = identLookup("Later", -1, true)->findTag(nullptr);
  ASSERT_TRUE(later && later->decl && later->decl->xref);
  std::vector<int> kinds;
  for (const FeXrefRef *r = later->decl->xref->references; r; r = r->link)
    kinds.push_back(r->kind);
  EXPECT_EQ(kinds, std::vector<int>{2});
  EXPECT_NE(tagIn("Later", nullptr), nullptr);
  feScopeSettings().crossReference = false;
  feScopeSettings().xrefRequest = false;
}

// A class template pattern `List` with its prototype class, which declares `Node` (a struct),
// `Mode` (an enumeration) and `Iter` with `Iter::Deep`; the pattern's nested class `Body` (class
// flag 0x40) holds its own `Iter`.
TEST_F(DeclParse, NamesInNestedClassesOfAPatternComeFromThePrototype) {
  FeClassType *pattern = keptClass("List", 104, nullptr);
  tagged(pattern, "List", nullptr);
  FeClassType *proto = keptClass("__prototype", 68, pattern);
  tagged(proto, "__prototype", pattern);
  tagged(keptClass("Node", 76, proto), "Node", proto);
  auto *mode = static_cast<FeEnumType *>(
      feKeepMadeType(std::make_unique<FeEnumType>(identLookup("Mode", -1, true))));
  mode->enclosing = proto;
  tagged(mode, "Mode", proto);
  FeClassType *protoIter = keptClass("Iter", 68, proto);
  tagged(protoIter, "Iter", proto);
  tagged(keptClass("Deep", 68, protoIter), "Deep", protoIter);
  FeClassType *body = keptClass("Body", 68, pattern);
  body->classFlags |= 0x40;
  tagged(body, "Body", pattern);
  FeClassType *iter = keptClass("Iter", 68, body);
  tagged(iter, "Iter", body);

  EXPECT_EQ(feMapPrototypeScope(body, body, proto), proto);
  EXPECT_EQ(feMapPrototypeScope(iter, body, proto), protoIter);
  FeClassType *stray = keptClass("Stray", 68, body);
  EXPECT_EQ(feMapPrototypeScope(stray, body, proto), nullptr);

  feParserContext().currentScope = body;
  EXPECT_NE(typeId("Node *"), "-");
  FeType *node = tagIn("Node", body);
  ASSERT_TRUE(node && node->isClass());
  EXPECT_EQ(node->asClass()->classKey, 76); // the prototype's key
  EXPECT_TRUE(node->asClass()->classFlags & 0x1);
  EXPECT_TRUE(node->asClass()->typeNameDecl->flags & kFeDeclImplicit);
  EXPECT_NE(typeId("Mode"), "-");
  FeType *placeholderMode = tagIn("Mode", body);
  ASSERT_TRUE(placeholderMode && placeholderMode->isEnum());
  EXPECT_NE(placeholderMode, mode);
  EXPECT_EQ(placeholderMode->enclosingScope(), body);
  // Not in the prototype, and no class stands for a parameter: no type.
  EXPECT_EQ(typeId("Missing"), "-");
  EXPECT_EQ(tagIn("Missing", body), nullptr);

  // From the nested Iter the prototype's Iter is searched.
  feParserContext().currentScope = iter;
  EXPECT_NE(typeId("Deep"), "-");
  EXPECT_NE(tagIn("Deep", iter), nullptr);
  EXPECT_EQ(tagIn("Node", iter), nullptr);
  feParserContext().currentScope = nullptr;
  EXPECT_EQ(typeId("Deep"), "-");
}

// Inside a class that stands for a template parameter, unknown names are taken for classes.
TEST_F(DeclParse, UnknownNamesInAParameterClassAreClasses) {
  FeClassType *param = keptClass("T", 68, nullptr);
  tagged(param, "T", nullptr)->flags |= 0x10000;
  FeClassType *member = keptClass("M", 68, param);
  tagged(member, "M", param);
  EXPECT_TRUE(feInTemplatePattern(member));
  EXPECT_FALSE(feInTemplatePattern(nullptr));

  feParserContext().currentScope = member;
  EXPECT_NE(typeId("Anything *"), "-");
  FeType *anything = tagIn("Anything", member);
  ASSERT_TRUE(anything && anything->isClass());
  EXPECT_EQ(anything->asClass()->classFlags & 0x101u, 0x101u);
  EXPECT_EQ(anything->asClass()->classKey, 68);
  // A qualifier that lookup cannot find becomes a class too, and so does the name it qualifies.
  EXPECT_NE(typeId("Outer::Inner"), "-");
  FeType *outer = tagIn("Outer", member);
  ASSERT_TRUE(outer && outer->isClass());
  EXPECT_NE(tagIn("Inner", outer->asClass()), nullptr);
  feParserContext().currentScope = nullptr;
  EXPECT_EQ(typeId("Elsewhere"), "-");
  EXPECT_EQ(tagIn("Elsewhere", nullptr), nullptr);
}

// A failed parse offers its furthest message and leaves the current token where it began.
TEST_F(DeclParse, FailedExpressionsLeaveTheTokenWhereTheyStarted) {
  const struct {
    const char *text;
    int number;
    std::vector<std::string> inserts;
  } cases[] = {
      {"f(1,)", 3090, {"expression", ")"}},
      {"f(1 2", 3263, {",", ")", "2"}},
      {"f(", 3263, {"expression", ")", "end of input"}},
      {"a[1", 3090, {"]", "end of input"}},
      {"x.", 3090, {"member name", "."}},
      {"a ? b", 3090, {":", "end of input"}},
      {"(a", 3090, {")", "end of input"}},
      {"a + (b * ", 3090, {"expression", "end of input"}},
      {"new () int", 3673, {"int"}},
      {"__offsetof(Foo, 3)", 3090, {"member name", "3"}},
      {"__offsetof(Foo, m + 1)", 3396, {"m"}},
      {"{ {} }", 3090, {"expression", "{"}},
      {"(int) ", 3090, {"expression", "end of input"}},
      {"(int", 3090, {")", "end of input"}},
      {"sizeof(int", 3090, {")", "end of input"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    feed(c.text);
    FeToken *start = list_.cursor;
    FeExpr *tree = feParseExpression(0);
    EXPECT_EQ(tree, nullptr);
    feStoreExpr(tree, nullptr);
    EXPECT_EQ(list_.cursor, start);
    EXPECT_TRUE(messages.empty()); // only offered until the driver flushes it
    feFlushPendingMessage();
    ASSERT_EQ(numbers(), std::vector<int>{c.number});
    EXPECT_EQ(messages[0].inserts, c.inserts);
    // The rest of the text is read and dropped, as the evaluator does.
    while (list_.cursor && list_.cursor->kind != kFeEndOfInput) {
      list_.cursor = list_.tail;
      if (list_.cursor->kind != kFeEndOfInput)
        feFetchTokens(list_);
    }
  }
  // A whole expression followed by more text parses and stops in front of the rest.
  feed("x y");
  FeExprRef tree(feParseExpression(0));
  ASSERT_NE(tree.node, nullptr);
  EXPECT_EQ(rest(), "y");
}

} // namespace
} // namespace orx::fe

namespace orx::fe {
namespace {

TEST_F(DeclParse, ClassHeadsAtFileScopeAndRedefinitions) {
  // `union S` after `class S;` names the key the class was declared with.
  FeDeclSpec *spec = nullptr;
  feed("class S1;");
  FeDeclItem *item = feParseSimpleDeclaration(&spec, false, 0, false);
  feRelease(item);
  feReleaseDeclSpec(&spec);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(typeId("struct S1"), "S1");
  EXPECT_EQ(typeId("union S1"), "-");
  ASSERT_EQ(numbers(), std::vector<int>{3022});
  ASSERT_GE(messages[0].inserts.size(), 2u);
  EXPECT_EQ(messages[0].inserts[0], "S1");
  EXPECT_EQ(messages[0].inserts[1], "class");

  // Inside a class, `class ::X { }` declares X at file scope, not in the class.
  FeBinding *foo = identLookup("Foo", -1, true)->findTag(nullptr);
  ASSERT_NE(foo, nullptr);
  auto *cls = static_cast<FeClassType *>(foo->decl->type);
  feParserContext().currentScope = cls;
  feed("class ::Global1 { }");
  ASSERT_TRUE(feParseTypeSpecifiers(0, &spec, 0, 1, 0));
  ASSERT_TRUE(spec->type && spec->type->isClass());
  EXPECT_EQ(rest(), "{");
  feReleaseDeclSpec(&spec);
  EXPECT_EQ(feParserContext().currentScope, cls); // restored
  feParserContext().currentScope = nullptr;
  FeBinding *global = identLookup("Global1", -1, true)->findTag(nullptr);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->scope(), nullptr);
  EXPECT_EQ(global->decl->type->asClass()->enclosing, nullptr);
  EXPECT_TRUE(messages.empty());
  // Without the `::` the same definition is refused.
  feParserContext().currentScope = cls;
  feed("class Global2 { }");
  EXPECT_FALSE(feParseTypeSpecifiers(0, &spec, 0, 1, 0));
  EXPECT_EQ(numbers(), std::vector<int>{3143});
  feParserContext().currentScope = nullptr;

  // A second body of an enumeration declared on a line of its own: 3023, then where the first
  // one was.
  feed("\n\nenum E7 { x7 }");
  ASSERT_TRUE(feParseTypeSpecifiers(0, &spec, 0, 1, 0));
  feReleaseDeclSpec(&spec);
  feed("enum E7 { y7 }");
  feParseTypeSpecifiers(0, &spec, 0, 1, 0);
  feReleaseDeclSpec(&spec);
  ASSERT_EQ(numbers(), (std::vector<int>{3023, 3377}));
  EXPECT_EQ(messages[0].inserts[0], "E7");
  EXPECT_EQ(messages[1].inserts[0], "E7");
}

} // namespace
} // namespace orx::fe
