// Declaring names: objects at file, block and class level, typedef names, and what a declaration
// statement reports of objects left without initializer; each declaration read from source text.
#include "fakes/fe_source_test.h"

#include "../tov/src/tov_class_record.h"
#include "../tov/src/tov_data_access.h"
#include "driver/fe_driver.h"
#include "driver/fe_messages.h"
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_front_state.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_options.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"
#include "fe/fe_xref.h"
#include "pp/pp_input.h"
#include "tov/tov_data_record.h"
#include "tov/tov_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using Message = testing::SourceMessage;

// Feeds short declarations to the parser in the scope held by feParserContext().currentScope,
// declares them, and checks the declaration made, its type text and the messages. declare,
// declareField and unnamedClass clear messages first, so numbers() tells of the last declaration
// alone, while the names declared stay known for the rest of the test. A test enters a class or
// block by assigning currentScope and stays there until it assigns it again. Classes from newClass
// belong to the fixture and start out open for members.
class NameDeclare : public testing::SourceTest {
protected:
  NameDeclare() : SourceTest("var a i\n") {}
  void dropOwned() override {
    while (!classes_.empty()) // nested classes hold their enclosing class
      classes_.pop_back();
    // The block goes after the classes, because a class can have it as its enclosing scope, as LC
    // has in a later test.
    if (block_) {
      block_->close();
      feRelease(block_);
    }
  }
  // Reads the declaration TEXT (ending in `;`) in the current scope and declares it, INITIALIZER
  // (when given) as its initializer. Answers what it declared last; NAME and TYPE receive the
  // last declarator's name and type text ("-" for none).
  FeDecl *declare(const std::string &text, std::string *type = nullptr,
                  const char *initializer = nullptr, bool large = false,
                  bool functionDefinition = false) {
    // Cleared before parsing, so that messages of the parser and of the declaration are both seen.
    messages.clear();
    feed(text);
    FeDeclSpec *spec = nullptr;
    FeDeclItem *item = feParseSimpleDeclaration(&spec, false, 0, false);
    EXPECT_NE(item, nullptr) << text;
    // The parser may have made specifiers even when it answers no item, so they are released on
    // this path too.
    if (!item) {
      feReleaseDeclSpec(&spec);
      return nullptr;
    }
    // The initializer is read as a separate expression and hung on the item, so TEXT has to come
    // without its ` = ...` part.
    if (initializer) {
      feed(initializer);
      feStoreExpr(item->initializer, feParseExpression(0));
    }
    // Both marks have to be on the item before declare() runs, since they steer it.
    item->largeObjects = large;
    item->functionDefinition = functionDefinition;
    item->declare();
    // Read before the item is released; the declaration itself stays with the binding of its name.
    FeDecl *made = item->declared;
    // The text is copied into the caller's string here because declaredList goes away with the
    // item.
    if (type)
      *type = !item->declaredList.empty() && item->declaredList.back().type
                  ? item->declaredList.back().type->declText()
                  : "-";
    feRelease(item);
    feReleaseDeclSpec(&spec);
    return made;
  }
  // The member declarator TEXT (a bit field) declared as an `int` member of the current scope,
  // with STORAGE as its storage class.
  FeDecl *declareField(const std::string &text, uint8_t storage = 0, FeType *fieldType = nullptr) {
    messages.clear();
    feed(text);
    FeAbstract *part = nullptr;
    // Just the declarator, such as `x : 40`, comes from the text; the type and the storage class
    // are filled in by hand below.
    feParseMemberDeclarator(&part, nullptr, 0);
    EXPECT_NE(part, nullptr) << text;
    auto *item = new FeDeclItem(FeSrcPos{1, 1, 1, 1}, feParserContext().currentScope);
    // The item is counted: this reference keeps it alive through declare() and is given back by
    // the feRelease at the end.
    feRetain(item);
    FeDeclSpec *spec = feEnsureDeclSpec(&item->specifiers);
    if (fieldType)
      spec->type = fieldType;
    else
      spec->baseKeyword = 57;
    spec->storageClass = storage;
    // The item takes a reference of its own, so the one from the parser can be released right
    // after.
    feStoreCounted(item->declarator, part);
    feRelease(part);
    item->declare();
    FeDecl *made = item->declared;
    feRelease(item);
    return made;
  }
  // A class being defined, named at file level, that the test owns.
  FeClassType *newClass(const char *name, uint8_t key = 76) {
    // The vector owns the class, and the pointer handed out stays good when the vector grows,
    // since only the unique_ptr moves.
    classes_.push_back(
        std::make_unique<FeClassType>(name ? identLookup(name, -1, true) : nullptr, key));
    FeClassType *cls = classes_.back().get();
    // The class is left open so that members can be declared in it; tests that need a finished
    // class clear this and call markDefined.
    cls->beingDefined = true;
    // Entering the name at file level lets later text use it as a type, as in `PM pm;`. An unnamed
    // class is entered nowhere.
    if (name)
      feDeclareTypeName(cls->name, cls, nullptr);
    return cls;
  }
  // An unnamed class of KEY with the int member MEMBER, declared without declarator in SCOPE
  // with STORAGE and the specifier flags FLAGS (as the parser leaves them); answers the class.
  FeClassType *unnamedClass(uint8_t key, uint8_t storage, FeScope *scope, const char *member,
                            uint32_t flags = 0) {
    FeClassType *cls = newClass(nullptr, key);
    cls->beingDefined = false;
    cls->markDefined();
    // The member is put straight into the class, past the parser, so that its name is there to be
    // moved out to SCOPE.
    feDeclareVariable(identLookup(member, -1, true), feBuiltinType('i'), cls, false, true);
    auto *item = new FeDeclItem(FeSrcPos{1, 5, 1, 1}, scope);
    feRetain(item);
    FeDeclSpec *spec = feEnsureDeclSpec(&item->specifiers);
    spec->type = cls;
    // Key 78 stands for a union here and adds the union flag; other keys leave it out.
    spec->flags |= kFeSpecClassSpecifier | flags | (key == 78 ? uint32_t{kFeSpecUnion} : 0u);
    spec->storageClass = storage;
    // Cleared late, so that nothing said while the class was being set up is counted.
    messages.clear();
    item->declare();
    feRelease(item);
    return cls;
  }
  // The block is made at the first call and shared by later ones, so names declared in it add up
  // within a test. The fixture holds one reference until dropOwned.
  FeLocalScope *block() {
    if (!block_) {
      block_ = new FeLocalScope(2, nullptr);
      feRetain(block_);
    }
    return block_;
  }

private:
  std::vector<std::unique_ptr<FeClassType>> classes_;
  FeLocalScope *block_ = nullptr;
};

TEST_F(NameDeclare, FileScopeRedeclarationYieldsTheFirstDeclaration) {
  FeDecl *first = declare("extern int x;");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->storageClass(), kFeExtern);
  // `extern` without an initializer declares x but does not define it.
  EXPECT_FALSE(first->flags & kFeDeclDefined);
  // The redeclaration makes no second object: the first declaration is returned and is marked as
  // defined in place.
  EXPECT_EQ(declare("int x;"), first);
  EXPECT_TRUE(first->flags & kFeDeclDefined);
  EXPECT_EQ(declare("extern int x;"), first);
  EXPECT_TRUE(messages.empty());
  int tag = 0;
  // The name has one file-level binding, and it still leads to the first declaration after three
  // declarations.
  FeBinding *b = identLookup("x", -1, true)->findInScope(nullptr, &tag);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->decl, first);
  // Defined twice.
  EXPECT_EQ(declare("int x;"), nullptr);
  // A clash answers null and gives two numbers: the report, which names x, and one that follows
  // it.
  ASSERT_EQ(numbers(), (std::vector<int>{3023, 3378}));
  EXPECT_EQ(messages[0].inserts.at(0), "x");
  // Another type.
  EXPECT_EQ(declare("extern long x;"), nullptr);
  // A differing type is told apart from a second definition: 3022 here, 3023 above.
  EXPECT_EQ(numbers(), (std::vector<int>{3022, 3377}));
}

TEST_F(NameDeclare, ArrayBoundsUnifyAcrossDeclarations) {
  std::string type;
  FeDecl *a = declare("extern int a1[];", &type);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(type, "int[]");
  EXPECT_EQ(declare("int a1[10];", &type), a);
  EXPECT_EQ(type, "int[10]");
  // The bound is written into the first declaration's own type, so holders of that pointer see
  // `int[10]` too.
  EXPECT_EQ(std::string(a->type->declText()), "int[10]");
  // A later unknown bound takes the known one.
  EXPECT_EQ(declare("extern int a1[];", &type), a);
  EXPECT_EQ(type, "int[10]");
  EXPECT_TRUE(messages.empty());
  // Only an `extern` declaration may leave the bound out.
  EXPECT_NE(declare("int a2[];", &type), nullptr);
  // The array is declared in spite of the report, so the result above is not null.
  EXPECT_EQ(numbers(), std::vector<int>{3035});
}

// Each case checks the report and what is left after it. `void v` becomes an int, the file-level
// `auto` and the `inline` are dropped, and an object named `operator+` is not declared at all.
TEST_F(NameDeclare, WhatAnObjectMayNotBeIsReportedAndRepaired) {
  const struct {
    const char *text;
    std::vector<int> messages;
    const char *type; // null: nothing declared
  } cases[] = {
      {"void v;", {3067}, "int"},
      {"int operator+;", {3073}, nullptr},
      {"auto int au;", {3026}, "int"},
      {"inline int in;", {3026}, "int"},
  };
  for (const auto &c : cases) {
    std::string type;
    FeDecl *d = declare(c.text, &type);
    EXPECT_EQ(numbers(), c.messages) << c.text;
    EXPECT_EQ(d != nullptr, c.type != nullptr) << c.text;
    // The second test keeps a failed expectation above from turning into a null dereference.
    if (c.type && d) {
      EXPECT_EQ(std::string(d->type->declText()), c.type) << c.text;
    }
  }
  declare("typedef int t1;");
  // A typedef name cannot be declared again as an object in the same scope; the clash has the same
  // numbers as one between two types.
  EXPECT_EQ(declare("int t1;"), nullptr);
  EXPECT_EQ(numbers(), (std::vector<int>{3022, 3377}));
  // The repaired declaration is marked, so that later uses stay silent.
  FeDecl *v = identLookup("v", -1, true)->findOrdinary(nullptr)->decl;
  EXPECT_TRUE(v->flags & kFeDeclErroneous);
}

TEST_F(NameDeclare, DefaultStorageFollowsTheScope) {
  // With no storage class written, a file-level object is `extern` and a file-level constant is
  // `static`.
  EXPECT_EQ(declare("int e1;")->storageClass(), kFeExtern);
  // The missing initializer of a constant is reported as well, but this test looks only at the
  // storage class.
  EXPECT_EQ(declare("const int c1;")->storageClass(), kFeStatic);
  feParserContext().currentScope = block();
  FeDecl *local = declare("int l1;");
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->storageClass(), kFeAuto);
  // The object belongs to the block that was current when it was declared, and a block object
  // without storage class is defined at once.
  EXPECT_EQ(local->scope(), block());
  EXPECT_TRUE(local->flags & kFeDeclDefined);
}

TEST_F(NameDeclare, BlockExternMakesTheFileLevelDeclaration) {
  feParserContext().currentScope = block();
  FeDecl *g = declare("extern int g;");
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(messages.empty());
  // A null scope is the file level: the declaration belongs there although it was written in the
  // block.
  EXPECT_EQ(g->scope(), nullptr);
  FeIdent *id = identLookup("g", -1, true);
  FeBinding *file = id->findOrdinary(nullptr);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->decl, g);
  // Two bindings share this one declaration. The file-level one is marked as not yet declared
  // there, and the block's own one is marked as a block `extern`.
  EXPECT_TRUE(file->flags & kFeBindUndeclared);
  FeBinding *local = id->findOrdinary(block());
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->decl, g);
  EXPECT_TRUE(local->flags & kFeBindBlockExtern);
  // A second block `extern` of another type is reported and declares a local object.
  feParserContext().currentScope = nullptr;
  declare("extern long h;");
  feParserContext().currentScope = block();
  FeDecl *h = declare("extern int h;");
  EXPECT_EQ(numbers(), (std::vector<int>{3022, 3377}));
  ASSERT_NE(h, nullptr);
  // After the type clash the name does not join the file-level `long h`; the block gets an object
  // of its own.
  EXPECT_EQ(h->scope(), block());
}

TEST_F(NameDeclare, MembersAreDeclaredOnceInTheirClass) {
  FeClassType *s = newClass("S");
  feParserContext().currentScope = s;
  FeDecl *m = declare("int m;");
  ASSERT_NE(m, nullptr);
  // The kind of declaration tells the two sorts of member apart: a non-static one is a
  // FeMemberVarDecl, a static one a FeExternObjectDecl.
  EXPECT_NE(dynamic_cast<FeMemberVarDecl *>(m), nullptr);
  EXPECT_EQ(m->scope(), s);
  EXPECT_EQ(declare("int m;"), nullptr);
  // A repeated member has its own number, 3289, where a repeated file-level object gives 3023.
  EXPECT_EQ(numbers(), (std::vector<int>{3289, 3377}));
  // A static member keeps an external name.
  FeDecl *sm = declare("static int sm;");
  ASSERT_NE(sm, nullptr);
  EXPECT_NE(dynamic_cast<FeExternObjectDecl *>(sm), nullptr);
  EXPECT_EQ(sm->storageClass(), kFeStatic);
  // A static member may not have the name of its own class and is not declared.
  EXPECT_EQ(declare("static int S;"), nullptr);
  EXPECT_EQ(numbers(), std::vector<int>{3039});
  // `extern` means nothing on a member: it is reported and removed, and the member is declared
  // with no storage class.
  EXPECT_EQ(declare("extern int em;")->storageClass(), 0);
  EXPECT_EQ(numbers(), std::vector<int>{3026});

  FeClassType *u = newClass("U", 78);
  feParserContext().currentScope = u;
  // A union takes no static member, so nothing is declared.
  EXPECT_EQ(declare("static int us;"), nullptr);
  EXPECT_EQ(numbers(), std::vector<int>{3120});
}

// The first text makes T a type name, and the second one is parsed with that knowledge. If the
// typedef were not entered before the next feed, `T tv;` could not be read as a declaration.
TEST_F(NameDeclare, TypedefNamesAreTypesOnLaterLines) {
  std::string type;
  FeDecl *t = declare("typedef int (*T)(char);", &type);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->flags & kFeDeclTypedefName);
  EXPECT_EQ(type, "int(*)(char)");
  FeDecl *v = declare("T tv;", &type);
  ASSERT_NE(v, nullptr);
  // The variable shares the typedef's type object; no copy is made.
  EXPECT_EQ(v->type, t->type);
  EXPECT_TRUE(t->flags & kFeDeclBit13); // the typedef was used
  EXPECT_TRUE(messages.empty());
}

TEST_F(NameDeclare, TypedefMeetsTheTagOfItsName) {
  FeClassType *s = newClass("S2");
  // newClass has already declared the name S2 for the class, and this is the declaration the
  // typedef should meet.
  FeDecl *tagDecl = s->typeNameDecl;
  // The tag of the same type again: no new declaration.
  EXPECT_EQ(declare("typedef S2 S2;"), tagDecl);
  EXPECT_TRUE(messages.empty());
  // The tag's declaration itself is marked as a typedef name, so the name then serves as both.
  EXPECT_TRUE(tagDecl->flags & kFeDeclTypedefName);
  newClass("S3");
  // The tag S3 names a class and the typedef an int, so the two clash and nothing is declared.
  EXPECT_EQ(declare("typedef int S3;"), nullptr);
  EXPECT_EQ(numbers(), (std::vector<int>{3023, 3378}));
}

TEST_F(NameDeclare, ClassOwnNameIsNoTypedefInside) {
  FeClassType *s = newClass("S4");
  feParserContext().currentScope = s;
  std::string type;
  // Inside S4 the name is that of the class itself, so the word `typedef` is dropped and the rest
  // is declared.
  FeDecl *m = declare("typedef int S4;", &type);
  EXPECT_EQ(numbers(), std::vector<int>{3091});
  ASSERT_EQ(messages[0].inserts.size(), 2u);
  EXPECT_EQ(messages[0].inserts[0], "typedef");
  EXPECT_EQ(messages[0].inserts[1], "S4");
  // Declared as an ordinary member instead.
  ASSERT_NE(m, nullptr);
  EXPECT_NE(dynamic_cast<FeMemberVarDecl *>(m), nullptr);
  EXPECT_EQ(type, "int");
}

TEST_F(NameDeclare, TypedefNamesAnUnnamedClass) {
  // The outer class has no name yet. The nested class N is there to show that naming the outer one
  // reaches the classes inside it.
  FeClassType *anon = newClass(nullptr);
  FeClassType *nested = newClass(nullptr);
  feStoreCounted(nested->enclosing, static_cast<FeScope *>(anon));
  feDeclareTypeName(identLookup("N", -1, true), nested, anon);
  nested->encodedForms[0] = "cached";
  FeDeclSpec *spec = nullptr;
  feEnsureDeclSpec(&spec)->flags |= kFeSpecTypedef;
  auto *part = new FeNamePart(FeSrcPos{1, 1, 1, 1});
  feRetain(part);
  part->ident = identLookup("P", -1, true);
  FeDeclareRequest request;
  request.specifiers = spec;
  // The declaration made comes back in request.declared; the function's own result is null for
  // this typedef.
  EXPECT_EQ(feDeclareName(*part, anon, request), nullptr);
  ASSERT_NE(request.declared, nullptr);
  // The first typedef of an unnamed class gives the class its name, and the class and the typedef
  // then point to each other.
  EXPECT_EQ(anon->name, part->ident);
  EXPECT_EQ(anon->namingTypedef, request.declared);
  EXPECT_TRUE(request.declared->flags & kFeDeclNamesClass);
  // The cached form was made while the enclosing class had no name, so it is cleared and will have
  // to be built again.
  EXPECT_EQ(nested->encodedForms[0], nullptr);
  EXPECT_EQ(std::string(anon->declText()), "P");
  feRelease(part);
  feReleaseDeclSpec(&spec);
}

TEST_F(NameDeclare, ObjectsWithoutInitializerAreReported) {
  const struct {
    const char *text;
    const char *initializer;
    std::vector<int> messages;
    const char *insert;
  } cases[] = {
      {"const int c;", nullptr, {3077}, "c"},
      {"const int c2;", "1", {3077}, "c2"}, // the initializer is not compiled
      {"int &r;", nullptr, {3102}, "r"},
      {"typedef int t = 3;", "3", {3041}, "typedef"},
      {"extern const int ec;", nullptr, {}, nullptr},
      {"const int ca[2];", nullptr, {3077}, "ca"},
  };
  for (const auto &c : cases) {
    std::string text = c.text;
    // declare takes the initializer on its own, so `typedef int t = 3;` is cut at ` =` to `typedef
    // int t;` and 3 is passed beside it.
    if (c.initializer)
      text = text.substr(0, text.find(" =")) + ";";
    declare(text, nullptr, c.initializer);
    // A constant and a reference need an initializer, and so does an array of constants. An
    // `extern` constant does not, as it is defined elsewhere.
    EXPECT_EQ(numbers(), c.messages) << c.text;
    if (c.insert && !messages.empty()) {
      EXPECT_EQ(messages[0].inserts.at(0), c.insert) << c.text;
    }
  }
  // A block's `extern` may not be initialized.
  feParserContext().currentScope = block();
  declare("extern int bi;", nullptr, "1");
  EXPECT_EQ(numbers(), std::vector<int>{3041});
  // The first insert is itself a message text, which describes the kind of declaration that may
  // not be initialized.
  EXPECT_EQ(messages[0].inserts.at(0), feMessageText(3034));
}

TEST_F(NameDeclare, SpecifiersWithoutDeclaratorAreReported) {
  // No declarator is set on the item, so it stands for the text `static int;`.
  auto *item = new FeDeclItem(FeSrcPos{1, 2, 3, 3}, nullptr);
  feRetain(item);
  FeDeclSpec *spec = feEnsureDeclSpec(&item->specifiers);
  spec->storageClass = kFeStatic;
  spec->baseKeyword = 57;
  messages.clear();
  item->declare();
  EXPECT_EQ(numbers(), std::vector<int>{3026});
  EXPECT_EQ(messages[0].inserts.at(0), "static");
  // The reported storage class is also taken out of the specifiers, so that it has no further
  // effect.
  EXPECT_EQ(spec->storageClass, 0);
  feRelease(item);
}

// The limit lies at 65536 bytes: 70000 is reported, exactly 65536 is not. The check also depends
// on the item's largeObjects mark, without which 70000 passes in silence.
TEST_F(NameDeclare, LargeObjectsOverTheLimitAreReported) {
  FeDecl *big = declare("char big[70000];", nullptr, nullptr, true);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(numbers(), std::vector<int>{3367});
  // The report does not stop the declaration; the object is made and marked as large.
  EXPECT_TRUE(big->flags & kFeDeclLarge);
  declare("char small[65536];", nullptr, nullptr, true);
  EXPECT_TRUE(messages.empty());
  declare("char unmarked[70000];");
  EXPECT_TRUE(messages.empty());
}

TEST_F(NameDeclare, FunctionRedeclarationsMeetTheirOverloadSet) {
  FeDecl *f = declare("int f(int);");
  ASSERT_NE(f, nullptr);
  // A function without storage class is `extern`, like a file-level object.
  EXPECT_EQ(f->storageClass(), kFeExtern);
  EXPECT_EQ(declare("int f(int);"), f);
  EXPECT_TRUE(messages.empty());
  // Another return type for the same parameters.
  EXPECT_EQ(declare("long f(int);"), f);
  // Unlike an object whose type differs, the function is still answered as the earlier declaration
  // after this report.
  EXPECT_EQ(numbers(), (std::vector<int>{3184, 3377}));
  // Another parameter list is another function of the set.
  FeDecl *g = declare("int f(char);");
  ASSERT_NE(g, nullptr);
  EXPECT_NE(g, f);
  // The functions of one name are chained through nextDecl, here from f to the overload taking a
  // char.
  EXPECT_EQ(f->nextDecl(), g);
  EXPECT_EQ(declare("int f(const int);"), f); // top-level const does not count
  EXPECT_EQ(declare("static int f(int);"), f);
  // Adding `static` to a function that is already `extern` is reported, and the earlier function
  // is answered.
  EXPECT_EQ(numbers(), (std::vector<int>{3092, 3377}));
  // Defined twice.
  EXPECT_EQ(declare("int f(int);", nullptr, nullptr, false, true), f);
  EXPECT_TRUE(f->flags & kFeDeclDefined);
  // Only a second definition answers null; repeated declarations above answered f.
  EXPECT_EQ(declare("int f(int);", nullptr, nullptr, false, true), nullptr);
  EXPECT_EQ(numbers(), (std::vector<int>{3023, 3378}));
  // An object of the name.
  declare("int fo;");
  // A function cannot join a name that an object holds, and the clash is the same as between two
  // objects of different types.
  EXPECT_EQ(declare("int fo(int);"), nullptr);
  EXPECT_EQ(numbers(), (std::vector<int>{3022, 3377}));
}

TEST_F(NameDeclare, ExceptionSpecificationsMustAgree) {
  FeDecl *g = declare("void g() throw(int);");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(declare("void g() throw(char);"), g);
  // The redeclaration is answered as g although its list of types differs.
  EXPECT_EQ(numbers(), (std::vector<int>{3169, 3377}));
  // Without one the redeclaration keeps the earlier one.
  EXPECT_EQ(declare("void g();"), g);
  EXPECT_TRUE(messages.empty());
  // The specification still holds just `int`: neither the refused `throw(char)` nor the
  // declaration without one has changed it.
  auto *t = static_cast<FeFunctionType *>(g->type);
  ASSERT_TRUE(t->hasExceptionSpec);
  ASSERT_EQ(t->exceptionSpec.size(), 1u);
  EXPECT_EQ(t->exceptionSpec[0], feBuiltinType('i'));
  EXPECT_EQ(declare("void g() throw(int);"), g);
  EXPECT_TRUE(messages.empty());
}

TEST_F(NameDeclare, BlockFunctionSharesTheFileLevelDeclaration) {
  feParserContext().currentScope = block();
  FeDecl *local = declare("void bf(int);");
  ASSERT_NE(local, nullptr);
  // Functions belong to the file level even when declared in a block, which is why the definition
  // below finds this same declaration.
  EXPECT_EQ(local->scope(), nullptr);
  feParserContext().currentScope = nullptr;
  EXPECT_EQ(declare("void bf(int);", nullptr, nullptr, false, true), local);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(local->flags & kFeDeclDefined);
  // A block's `auto` function is reported and is `extern`.
  feParserContext().currentScope = block();
  FeDecl *a = declare("auto void af();");
  EXPECT_EQ(numbers(), std::vector<int>{3371});
  ASSERT_NE(a, nullptr);
  // The reported `auto` is replaced, so the function is usable like any other block-level one.
  EXPECT_EQ(a->storageClass(), kFeExtern);
}

// The lambda builds `X(X)` or `X(X, int)` by hand. A constructor that can be called with one
// argument of its own class by value would need itself to copy that argument, so the number of
// parameters without a default decides.
TEST_F(NameDeclare, ConstructorsTakingTheirClassByValueAreDropped) {
  FeClassType *x = newClass("X");
  const auto declareConstructor = [&](const char *secondDefault, bool second) {
    // A null return type together with the class's own name makes this a constructor.
    FeFunctionType *f = feNewFunctionType(nullptr);
    f->params.push_back(FeParamEntry{x, nullptr, nullptr});
    if (second)
      f->params.push_back(FeParamEntry{feBuiltinType('i'), nullptr, secondDefault});
    auto *part = new FeNamePart(FeSrcPos{1, 3, 1, 1});
    feRetain(part);
    part->ident = x->name;
    FeDeclareRequest request;
    request.scope = x;
    messages.clear();
    feDeclareName(*part, f, request);
    feRelease(part);
    return request.declared;
  };
  EXPECT_EQ(declareConstructor(nullptr, false), nullptr);
  EXPECT_EQ(numbers(), std::vector<int>{3082});
  // One required parameter, the second has a default.
  EXPECT_EQ(declareConstructor("0", true), nullptr);
  EXPECT_EQ(numbers(), std::vector<int>{3082});
  // Both parameters are required, so this cannot be called as a copy and is kept.
  EXPECT_NE(declareConstructor(nullptr, true), nullptr);
  EXPECT_TRUE(messages.empty());
}

// What a constructor's declaration may not say is reported and removed; the constructor is still
// declared.
TEST_F(NameDeclare, ConstructorSpecifiersAreReported) {
  // The class is shared by all cases, so each constructor that is declared stays in it when the
  // next case runs.
  FeClassType *k = newClass("K3");
  // Each with a parameter of its own type, so that none redeclares another.
  const auto declareConstructor = [&](FeDeclSpec *spec, uint8_t qualifiers, FeType *parameter) {
    FeFunctionType *f = feNewFunctionType(nullptr);
    f->params.push_back(FeParamEntry{parameter, nullptr, nullptr});
    f->qualifiers = qualifiers;
    auto *part = new FeNamePart(FeSrcPos{1, 3, 1, 1});
    feRetain(part);
    part->ident = k->name;
    FeDeclareRequest request;
    request.scope = k;
    request.specifiers = spec;
    messages.clear();
    feDeclareName(*part, f, request);
    feRelease(part);
    // The function type passed in is changed itself: a trailing `const` is taken off it.
    EXPECT_EQ(f->qualifiers, 0);
    return request.declared;
  };
  const struct {
    const char *text; // what the declaration says
    FeType *parameter;
    uint8_t storage;
    uint32_t flags;
    uint8_t base;
    uint8_t qualifiers;
    std::vector<int> numbers;
  } cases[] = {
      {"static K3(float)", feBuiltinType('f'), kFeStatic, 0, 0, 0, {3091}},
      {"virtual K3(char)", feBuiltinType('c'), 0, kFeSpecVirtual, 0, 0, {3091}},
      {"const K3(long)", feBuiltinType('l'), 0, kFeSpecConst, 0, 0, {3091}},
      {"K3(short) const", feBuiltinType('s'), 0, 0, 0, kFeQualConst, {3091}},
      {"int K3(double)", feBuiltinType('d'), 0, 0, 57, 0, {3052}},
      {"typedef volatile K3(int)",
       feBuiltinType('i'),
       0,
       kFeSpecTypedef | kFeSpecVolatile,
       0,
       0,
       {3091, 3091}},
      {"K3(unsigned)", feBuiltinType('i', kFeUnsignedMod), 0, 0, 0, 0, {}},
  };
  // Each case starts from fresh specifiers, since declaring removes bits from the ones it is
  // given.
  for (const auto &c : cases) {
    FeDeclSpec spec;
    spec.storageClass = c.storage;
    spec.flags = c.flags;
    spec.baseKeyword = c.base;
    // A report does not drop the constructor, in contrast to one taking its own class by value.
    EXPECT_NE(declareConstructor(&spec, c.qualifiers, c.parameter), nullptr) << c.text;
    // The case with `typedef` and `volatile` has two faulty words and so two reports; the plain
    // one at the end has none.
    EXPECT_EQ(numbers(), c.numbers) << c.text;
    EXPECT_EQ(spec.storageClass, 0) << c.text;
    EXPECT_EQ(spec.flags & (kFeSpecVirtual | kFeSpecTypedef | kFeSpecConst | kFeSpecVolatile), 0u)
        << c.text;
  }
}

// Three destructors are tried on XD in turn. The first two are refused and must leave no trace, so
// the third can still become the destructor of the class.
TEST_F(NameDeclare, DestructorsAreCheckedAndMarkTheirClass) {
  FeClassType *x = newClass("XD");
  FeClassType *u = newClass("UD", 78);
  const auto declareDestructor = [&](FeClassType *cls, FeType *type, FeDeclSpec *spec) {
    auto *part = new FeNamePart(FeSrcPos{1, 3, 1, 1});
    feRetain(part);
    // The declaration is taken as a destructor by this name, `__dt`, not by a `~` in some text.
    part->ident = identLookup("__dt", -1, true);
    FeDeclareRequest request;
    request.scope = cls;
    request.specifiers = spec;
    messages.clear();
    feDeclareName(*part, type, request);
    feRelease(part);
    return request.declared;
  };
  // With a parameter it is dropped (3050) and the class has none.
  FeFunctionType *withParam = feNewFunctionType(nullptr);
  withParam->params.push_back(FeParamEntry{feBuiltinType('i'), nullptr, nullptr});
  EXPECT_EQ(declareDestructor(x, withParam, nullptr), nullptr);
  EXPECT_EQ(numbers(), std::vector<int>{3050});
  // The class is marked only when a destructor has really been declared.
  EXPECT_FALSE(x->classFlags & FeClassType::kHasDestructor);
  // Not a function: 3040.
  EXPECT_EQ(declareDestructor(x, feBuiltinType('i'), nullptr), nullptr);
  EXPECT_EQ(numbers(), std::vector<int>{3040});

  // `static const ~XD() const;`: the storage class, the specifier and the qualifier go.
  FeDeclSpec spec;
  spec.storageClass = kFeStatic;
  spec.flags = kFeSpecConst;
  FeFunctionType *qualified = feNewFunctionType(nullptr);
  qualified->qualifiers = kFeQualConst;
  FeDecl *d = declareDestructor(x, qualified, &spec);
  ASSERT_NE(d, nullptr);
  // One number for each thing removed: the storage class, the `const` of the specifiers and the
  // `const` after the parameters.
  EXPECT_EQ(numbers(), (std::vector<int>{3026, 3091, 3091}));
  EXPECT_EQ(spec.storageClass, 0);
  EXPECT_EQ(qualified->qualifiers, 0);
  EXPECT_TRUE(x->classFlags & FeClassType::kHasDestructor);
  ASSERT_NE(x->destructor, nullptr);
  // The class keeps a binding to its destructor, which leads to the declaration just made.
  EXPECT_EQ(x->destructor->decl, d);

  // `virtual` in a union is removed with 3120.
  FeDeclSpec virtualSpec;
  virtualSpec.flags = kFeSpecVirtual;
  // The `virtual` is taken out, but the destructor of the union is declared all the same.
  EXPECT_NE(declareDestructor(u, feNewFunctionType(nullptr), &virtualSpec), nullptr);
  EXPECT_EQ(numbers(), std::vector<int>{3120});
  EXPECT_FALSE(virtualSpec.flags & kFeSpecVirtual);
}

TEST_F(NameDeclare, OperatorFunctionsFollowTheirRules) {
  FeClassType *x = newClass("X2");
  feParserContext().currentScope = x;
  // Allocation functions are static members without saying so.
  FeDecl *n = declare("void *operator new(unsigned int);");
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(messages.empty());
  // No `static` was written; the storage class comes from the operator's name.
  EXPECT_EQ(n->storageClass(), kFeStatic);
  // Any other operator is not.
  FeDecl *plus = declare("static X2 operator+(X2);");
  EXPECT_EQ(numbers(), std::vector<int>{3091});
  ASSERT_NE(plus, nullptr);
  // The `static` on operator+ is reported and removed, and the operator is then declared as an
  // ordinary member.
  EXPECT_EQ(plus->storageClass(), 0);
  // A member operator has its object as the first operand, so two parameters make one operand too
  // many.
  EXPECT_EQ(declare("X2 operator-(X2, X2);"), nullptr);
  EXPECT_EQ(numbers(), std::vector<int>{3080});
  // An operator takes no default argument; the call operator below is the exception.
  EXPECT_EQ(declare("X2 operator*(X2 = X2());"), nullptr);
  EXPECT_EQ(numbers(), std::vector<int>{3159});
  EXPECT_NE(declare("int operator()(int = 1);"), nullptr);
  EXPECT_TRUE(messages.empty());
  // The first parameter must be the `unsigned int` that was accepted above; a plain `int` does not
  // count as the same.
  EXPECT_EQ(declare("void *operator new(int);"), nullptr);
  EXPECT_EQ(numbers(), std::vector<int>{3141});
  // operator delete has to return void, so this one is not declared.
  EXPECT_EQ(declare("int operator delete(void *);"), nullptr);
  EXPECT_EQ(numbers(), std::vector<int>{3083});

  // At file level there is no implicit operand, so operand counts differ from the member cases and
  // at least one operand has to be of class type. operator= is refused here, as it has to be a
  // member, and the extra parameter of a postfix `++` has to be an int.
  feParserContext().currentScope = nullptr;
  const struct {
    const char *text;
    int message; // 0: accepted
  } cases[] = {
      {"int operator==(int, int);", 3155}, {"int operator==(X2 &, int);", 0},
      {"X2 operator=(X2, X2);", 3081},     {"int operator!(X2, X2);", 3080},
      {"X2 operator++(X2, long);", 3141},  {"X2 operator++(X2, int);", 0},
  };
  for (const auto &c : cases) {
    FeDecl *d = declare(c.text);
    EXPECT_EQ(numbers(), c.message ? std::vector<int>{c.message} : std::vector<int>{}) << c.text;
    // A refused operator leaves nothing declared; an accepted one gives no message.
    EXPECT_EQ(d != nullptr, c.message == 0) << c.text;
  }
}

TEST_F(NameDeclare, ParametersDropWhatTheyMayNotBe) {
  std::string type;
  ASSERT_NE(declare("void pv(void x);", &type), nullptr);
  EXPECT_EQ(numbers(), std::vector<int>{3067});
  // The void parameter is repaired to int, as with the object `void v`, so the function keeps one
  // parameter.
  EXPECT_EQ(type, "void(int)");
  ASSERT_NE(declare("void pe(extern int a, inline int b);", &type), nullptr);
  // Each parameter has its own report, and only the wrong word goes: the two int parameters stay.
  EXPECT_EQ(numbers(), (std::vector<int>{3091, 3091}));
  EXPECT_EQ(messages[0].inserts.at(0), "extern");
  EXPECT_EQ(messages[1].inserts.at(0), "inline");
  EXPECT_EQ(type, "void(int,int)");
}

TEST_F(NameDeclare, BitFieldsDeclareTheirMembers) {
  FeClassType *s = newClass("B1");
  feParserContext().currentScope = s;
  FeDecl *x = declareField("x : 40");
  EXPECT_EQ(numbers(), std::vector<int>{3066});
  EXPECT_EQ(messages.at(0).inserts.at(0), "32");
  ASSERT_NE(x, nullptr);
  // The width 40 exceeds the 32 bits named in the message. It is replaced by 1, not cut to 32, and
  // the field is marked as erroneous.
  EXPECT_EQ(x->bitWidth(), 1);
  EXPECT_EQ(x->scope(), s);
  EXPECT_TRUE(x->flags & kFeDeclBitField);
  EXPECT_TRUE(x->flags & kFeDeclErroneous);
  // An unnamed field of width 0 is accepted and made by the compiler.
  FeDecl *pad = declareField(": 0");
  EXPECT_TRUE(messages.empty());
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->bitWidth(), 0);
  EXPECT_TRUE(pad->flags & kFeDeclImplicit);
  // Width 0 is allowed just for an unnamed field; with a name it is reported and becomes 1.
  FeDecl *y = declareField("y : 0");
  EXPECT_EQ(numbers(), std::vector<int>{3364});
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->bitWidth(), 1);
  FeDecl *z = declareField("z : 3", kFeStatic);
  EXPECT_EQ(numbers(), std::vector<int>{3025});
  EXPECT_EQ(messages.at(0).inserts.at(0), "static");
  ASSERT_NE(z, nullptr);
  // Removing `static` leaves the width as it was written.
  EXPECT_EQ(z->bitWidth(), 3);
  EXPECT_EQ(z->storageClass(), 0);
  // The same name again.
  EXPECT_EQ(declareField("z : 2"), z);
  // A repeated bit field is reported like a second definition, but answers the first field and not
  // null.
  EXPECT_EQ(numbers(), (std::vector<int>{3023, 3378}));
  int tag = 0;
  EXPECT_EQ(identLookup("z", -1, true)->findInScope(s, &tag)->decl, z);
}

TEST_F(NameDeclare, AnonymousUnionMembersMoveOut) {
  // The union gets its member first and is then declared without a declarator, the way the parser
  // would leave `union { int ua; };`. The members should become names of SCOPE.
  const auto declareUnion = [&](uint8_t storage, FeScope *scope, const char *member) {
    FeClassType *u = newClass(nullptr, 78);
    u->beingDefined = false;
    u->markDefined();
    feDeclareVariable(identLookup(member, -1, true), feBuiltinType('i'), u, false, true);
    auto *item = new FeDeclItem(FeSrcPos{1, 5, 1, 1}, scope);
    feRetain(item);
    FeDeclSpec *spec = feEnsureDeclSpec(&item->specifiers);
    spec->type = u;
    spec->flags |= kFeSpecClassSpecifier;
    spec->storageClass = storage;
    messages.clear();
    item->declare();
    feRelease(item);
  };
  // At file level the union has to be `static`; without that it is reported and its member name
  // does not reach the scope.
  declareUnion(0, nullptr, "ua");
  EXPECT_EQ(numbers(), std::vector<int>{3257});
  EXPECT_EQ(identLookup("ua", -1, true)->findOrdinary(nullptr), nullptr);
  declareUnion(kFeStatic, nullptr, "ub");
  EXPECT_TRUE(messages.empty());
  FeBinding *b = identLookup("ub", -1, true)->findOrdinary(nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::string(b->decl->type->declText()), "int");
  // In a block no storage class is needed; a name already there is reported.
  feParserContext().currentScope = block();
  declare("int uc;");
  // The block already has an int uc, so moving the union's member out meets the same clash as a
  // second `int uc;`.
  declareUnion(0, block(), "uc");
  EXPECT_EQ(numbers(), (std::vector<int>{3023, 3378}));
  declareUnion(0, block(), "ud");
  EXPECT_TRUE(messages.empty());
  EXPECT_NE(identLookup("ud", -1, true)->findOrdinary(block()), nullptr);
}

TEST_F(NameDeclare, AccessDeclarationsRestoreAnInheritedAccess) {
  FeClassType *b = newClass("AB");
  b->markDefined();
  // The base declares am as public; the access declarations below are measured against that.
  feDeclareVariable(identLookup("am", -1, true), feBuiltinType('i'), b, false, true); // public
  FeClassType *d = newClass("AD");
  // AB is a direct base of AD, while AO stays unrelated.
  d->bases.push_back(FeBaseEntry{b, 0, 0});
  FeClassType *other = newClass("AO");
  const auto accessDeclaration = [&](FeClassType *qualifier, uint8_t access) {
    auto *part = new FeNamePart(FeSrcPos{1, 7, 1, 1});
    feRetain(part);
    part->ident = identLookup("am", -1, true);
    // The part stands for a qualified name such as `AB::am` and comes with a null type, so it
    // declares no new member but asks for the access of an inherited one.
    part->flags |= kFePartQualified;
    feStoreCounted(part->scope, static_cast<FeScope *>(qualifier));
    FeDeclareRequest request;
    request.scope = d;
    request.access = access;
    messages.clear();
    EXPECT_EQ(feDeclareName(*part, nullptr, request), nullptr);
    feRelease(part);
  };
  accessDeclaration(b, kFePublic);
  EXPECT_TRUE(messages.empty());
  // The accepted request is kept as a record in AD, and names the member and the access it is
  // given.
  ASSERT_EQ(d->accessRecords.size(), 1u);
  EXPECT_EQ(d->accessRecords[0].access, kFePublic);
  EXPECT_EQ(d->accessRecords[0].member->ident, identLookup("am", -1, true));
  // Access may be given back as it was in the base, but not narrowed: private and protected are
  // both refused for a public member.
  accessDeclaration(b, kFePrivate);
  EXPECT_EQ(numbers(), std::vector<int>{3018});
  EXPECT_EQ(messages.at(0).inserts.back(), "private");
  accessDeclaration(b, kFeProtected);
  EXPECT_EQ(numbers(), std::vector<int>{3018});
  // AO is no base of AD, so there is nothing to inherit and the number is another one.
  accessDeclaration(other, kFePublic);
  EXPECT_EQ(numbers(), std::vector<int>{3037});
  // The three refused requests have added no record.
  EXPECT_EQ(d->accessRecords.size(), 1u);
}

TEST_F(NameDeclare, ADefinitionsParametersAreDeclared) {
  feed("void pd(int named, char, long);");
  FeDeclSpec *spec = nullptr;
  FeDeclItem *item = feParseSimpleDeclaration(&spec, false, 0, false);
  ASSERT_NE(item, nullptr);
  // The declarator itself is the function part here, so the scope of its parameters can be taken
  // from it directly.
  auto *fn = dynamic_cast<FeFunctionPart *>(item->declarator);
  ASSERT_NE(fn, nullptr);
  FeScope *params = fn->prototypeScope;
  ASSERT_NE(params, nullptr);
  // This mark makes declare() enter the parameters as names in the prototype scope; the second
  // half of the test leaves it off.
  item->functionDefinition = true;
  item->declare();
  EXPECT_TRUE(messages.empty());
  FeBinding *named = identLookup("named", -1, true)->findOrdinary(params);
  ASSERT_NE(named, nullptr);
  // Positions count from 1, so `named` is 1 and the two unnamed parameters are `___2` and `___3`.
  EXPECT_EQ(static_cast<FeParamDecl *>(named->decl)->position, 1);
  // The unnamed ones by their position.
  FeBinding *second = identLookup("___2", -1, true)->findOrdinary(params);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::string(second->decl->type->declText()), "char");
  EXPECT_TRUE(second->decl->flags & kFeDeclImplicit);
  EXPECT_NE(identLookup("___3", -1, true)->findOrdinary(params), nullptr);
  feRelease(item);
  feReleaseDeclSpec(&spec);
  // A declaration that is no definition declares no parameters.
  feed("void pn(int unnamedToo);");
  // feReleaseDeclSpec was given the address of spec, so the same variable serves for the next
  // parse.
  item = feParseSimpleDeclaration(&spec, false, 0, false);
  ASSERT_NE(item, nullptr);
  params = static_cast<FeFunctionPart *>(item->declarator)->prototypeScope;
  item->declare();
  // The scope belongs to the item's declarator, so it is looked at before the item is released.
  EXPECT_EQ(identLookup("unnamedToo", -1, true)->findOrdinary(params), nullptr);
  feRelease(item);
  feReleaseDeclSpec(&spec);
}

// The declaration switches and the cross-reference setting go back to their defaults.
struct SwitchesGuard {
  // A destructor does this so that a failed ASSERT, which leaves the test early, still puts the
  // shared settings back.
  ~SwitchesGuard() {
    feDeclSwitches() = FeDeclSwitches{};
    feScopeSettings().crossReference = false;
    feFrontState().currentSegment = 0;
  }
};

TEST_F(NameDeclare, ExportAndImportKeywordsMarkObjects) {
  SwitchesGuard guard;
  const struct {
    const char *text;
    std::vector<int> messages;
    bool exported, imported;
  } cases[] = {
      {"_declspec(dllexport) int ex1;", {}, true, false},
      {"extern _declspec(dllimport) int im1;", {}, false, true},
      {"_declspec(dllimport) int im3;", {}, false, true},
      {"static _declspec(dllexport) int ex2;", {3167}, false, false},
      {"const _declspec(dllexport) int ex3;", {3167, 3077}, false, false},
  };
  // The constant is `static` by default, so its export keyword is refused just as on the written
  // `static`, and its missing initializer adds a second number. Refused or not, each object is
  // declared.
  for (const auto &c : cases) {
    FeDecl *d = declare(c.text);
    EXPECT_EQ(numbers(), c.messages) << c.text;
    ASSERT_NE(d, nullptr) << c.text;
    EXPECT_EQ(d->exportMark, c.exported) << c.text;
    EXPECT_EQ(d->importMark, c.imported) << c.text;
  }
  FeDecl *d = declare("static _declspec(dllexport) int ex6;");
  ASSERT_EQ(numbers(), std::vector<int>{3167});
  EXPECT_EQ(messages[0].inserts.at(0), "_Export");
  EXPECT_EQ(messages[0].inserts.at(1), "ex6");
  // Losing the keyword is no error of the object itself, so later uses are not silenced.
  EXPECT_FALSE(d->flags & kFeDeclErroneous);
  // Defined where it is imported: the import mark goes.
  d = declare("_declspec(dllimport) int im2;", nullptr, "1");
  EXPECT_EQ(numbers(), std::vector<int>{3382});
  EXPECT_FALSE(d->importMark);

  // An imported object defined without a keyword is exported instead.
  FeDecl *r = declare("extern _declspec(dllimport) int r1;");
  // The earlier declaration is answered and changed in place: its import mark is replaced by an
  // export mark.
  EXPECT_EQ(declare("int r1;"), r);
  EXPECT_EQ(numbers(), (std::vector<int>{3749, 3377}));
  EXPECT_TRUE(r->exportMark);
  EXPECT_FALSE(r->importMark);
  // Exported after being imported: the export wins, reported under the warning switch.
  r = declare("extern _declspec(dllimport) int r2;");
  EXPECT_EQ(declare("extern _declspec(dllexport) int r2;"), r);
  // Without the warning switch the change from import to export is made in silence.
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(r->exportMark);
  EXPECT_FALSE(r->importMark);
  feDeclSwitches().exportWarnings = true;
  declare("extern _declspec(dllimport) int r3;");
  declare("extern _declspec(dllexport) int r3;");
  ASSERT_EQ(numbers(), (std::vector<int>{3748, 3377}));
  // The inserts name the object, then the earlier keyword, then the new one.
  EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{"r3", "_Import", "_Export"}));

  // In a block only `extern` objects take a keyword.
  feParserContext().currentScope = block();
  // The `extern` object lives at file level and can be exported; the automatic one below cannot
  // and loses its mark.
  EXPECT_TRUE(declare("extern _declspec(dllexport) int be;")->exportMark);
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(declare("_declspec(dllexport) int bl;")->exportMark);
  EXPECT_EQ(numbers(), std::vector<int>{3167});
}

TEST_F(NameDeclare, TheKeywordOfTheSpecifiersMeetsTheOneWrittenWithTheName) {
  const auto declareWith = [&](const char *name, uint8_t written, uint32_t specFlags) {
    auto *part = new FeNamePart(FeSrcPos{1, 3, 1, 1});
    feRetain(part);
    part->ident = identLookup(name, -1, true);
    // The keyword beside the name is set by hand on the part, while the one among the specifiers
    // comes in as a flag, so the two can be made to disagree.
    part->linkage = written;
    FeDeclSpec spec;
    spec.flags = specFlags;
    spec.storageClass = kFeExtern;
    FeDeclareRequest request;
    request.specifiers = &spec;
    messages.clear();
    feDeclareName(*part, feBuiltinType('i'), request);
    feRelease(part);
    return request.declared;
  };
  // The two places say different things, `_Export` and `_Import`; the specifiers win and the
  // object is exported without being marked as erroneous.
  FeDecl *a = declareWith("kw1", 128, kFeSpecExport);
  ASSERT_EQ(numbers(), std::vector<int>{3025});
  EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{"_Export", "_Import"}));
  EXPECT_TRUE(a->exportMark);
  EXPECT_FALSE(a->importMark);
  EXPECT_FALSE(a->flags & kFeDeclErroneous);
  // With the value 127 the second keyword gets a number of its own, and the export mark is set as
  // asked.
  FeDecl *b = declareWith("kw2", 127, kFeSpecExport);
  EXPECT_EQ(numbers(), std::vector<int>{3153});
  EXPECT_TRUE(b->exportMark);
}

TEST_F(NameDeclare, StaticMembersTakeTheirClassesMarksAndWaitForTheUnitEnd) {
  SwitchesGuard guard;
  FeClassType *s = newClass("ES");
  // Set before any member is declared, since a static member takes the mark at the moment of its
  // declaration.
  s->exported = true;
  feParserContext().currentScope = s;
  FeDecl *sm = declare("static int sm;");
  ASSERT_NE(sm, nullptr);
  EXPECT_TRUE(sm->exportMark);
  EXPECT_FALSE(sm->importMark);
  // Imported in an exported class: the export wins.
  FeDecl *si = declare("static _declspec(dllimport) int si;");
  EXPECT_TRUE(si->exportMark);
  EXPECT_FALSE(si->importMark);
  // A reference, not a copy: declarations made further down show up in it.
  const auto &end = feUnitEndDecls();
  EXPECT_NE(std::find(end.begin(), end.end(), sm), end.end());
  // A non-static member takes no keyword and does not wait.
  FeDecl *m = declare("_declspec(dllexport) int m;");
  // The keyword is refused on a non-static member, and the export mark of the class is not passed
  // to it either.
  EXPECT_EQ(numbers(), std::vector<int>{3167});
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->exportMark);
  EXPECT_EQ(std::find(end.begin(), end.end(), m), end.end());
  // Marked definitions wait too; the list owns nothing.
  feParserContext().currentScope = nullptr;
  feDeclSwitches().markDefinitions = true;
  FeDecl *x = declare("int defined1;");
  EXPECT_TRUE(x->flags & kFeDeclDefinitionMark);
  // New entries go to the end, so back() is the latest declaration that waits.
  EXPECT_EQ(end.back(), x);
  FeDecl *e = declare("extern int declared1;");
  EXPECT_FALSE(e->flags & kFeDeclDefinitionMark);
  EXPECT_NE(end.back(), e);
  const size_t before = end.size();
  declare("int gone1;");
  ASSERT_EQ(end.size(), before + 1);
  // Unbinding the name destroys the declaration, so the list must drop it too, or it would be left
  // with a dangling pointer.
  identLookup("gone1", -1, true)->findOrdinary(nullptr)->unbind(true);
  EXPECT_EQ(end.size(), before);
}

TEST_F(NameDeclare, ThreadLocalObjects) {
  SwitchesGuard guard;
  declare("_declspec(thread) int t00;"); // the keyword's one-time note goes first
  // Set after the first declaration, so t1 is the one expected to carry 9.
  feDeclSwitches().threadSegment = 9;
  FeDecl *t = declare("_declspec(thread) int t1;");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(t->threadLocal);
  // A thread-local object goes to the thread segment given by the switches.
  EXPECT_EQ(t->segment, 9);
  EXPECT_FALSE(declare("int t0;")->threadLocal);
  // Written on a declaration that was not thread-local.
  FeDecl *e = declare("extern int t2;");
  // The earlier declaration is answered and keeps its state: the keyword comes too late to make it
  // thread-local.
  EXPECT_EQ(declare("_declspec(thread) int t2;"), e);
  EXPECT_EQ(numbers(), (std::vector<int>{3760, 3377}));
  EXPECT_FALSE(e->threadLocal);
  // Not for automatic objects, nor with a keyword.
  feParserContext().currentScope = block();
  FeDecl *a = declare("_declspec(thread) int t3;");
  ASSERT_EQ(numbers(), std::vector<int>{3091});
  // The second insert is a message text that tells why the keyword is refused; a `register` object
  // gets another reason than an automatic one.
  EXPECT_EQ(messages[0].inserts.at(1), feMessageText(3143));
  EXPECT_FALSE(a->threadLocal);
  declare("register _declspec(thread) int t4;");
  ASSERT_EQ(numbers(), std::vector<int>{3091});
  EXPECT_EQ(messages[0].inserts.at(1), feMessageText(3151));
  EXPECT_TRUE(declare("static _declspec(thread) int t5;")->threadLocal);
  feParserContext().currentScope = nullptr;
  // Thread-local and exported exclude each other, and the thread mark is the one that is dropped
  // here.
  EXPECT_FALSE(declare("_declspec(thread) _declspec(dllexport) int t6;")->threadLocal);
  EXPECT_EQ(numbers(), std::vector<int>{3701});
  // The switch makes every object with a storage class thread-local, except constants and
  // automatic objects.
  feDeclSwitches().threadLocal = true;
  EXPECT_TRUE(declare("static int t7;")->threadLocal);
  // The constant is `static` by default but stays shared under the switch, and an automatic object
  // stays as it is.
  EXPECT_FALSE(declare("const int t8;")->threadLocal);
  feParserContext().currentScope = block();
  EXPECT_FALSE(declare("int t9;")->threadLocal);
  EXPECT_TRUE(messages.empty());
}

TEST_F(NameDeclare, DefinitionsTakeTheCurrentSegment) {
  SwitchesGuard guard;
  // The segment is read from the front state at each declaration. Objects defined at file level
  // take it; an `extern` declaration and an automatic object keep 0.
  feFrontState().currentSegment = 7;
  EXPECT_EQ(declare("static int sg1;")->segment, 7);
  EXPECT_EQ(declare("int sg2;")->segment, 7);
  EXPECT_EQ(declare("extern int sg3;")->segment, 0);
  feParserContext().currentScope = block();
  EXPECT_EQ(declare("int sg4;")->segment, 0);
}

TEST_F(NameDeclare, MembersPassTheirPropertiesToTheirClass) {
  SwitchesGuard guard;
  FeClassType *m = newClass("PM");
  // The two properties are set by hand, so no constructor or destructor has to be declared in PM.
  m->classFlags |= FeClassType::kHasConstructors | FeClassType::kHasDestructor;
  m->markDefined();
  m->beingDefined = false;
  FeClassType *s = newClass("PS");
  feParserContext().currentScope = s;
  declare("PM pm;");
  EXPECT_TRUE(messages.empty());
  // Declaring a member of type PM sets bits 12 and 13 in PS, because PM has constructors and a
  // destructor.
  EXPECT_EQ(s->classFlags & ((1u << 12) | (1u << 13)), (1u << 12) | (1u << 13));
  // An array of a class with constructors but no default constructor.
  FeDecl *arr = declare("PM pms[2];");
  EXPECT_EQ(numbers(), std::vector<int>{3160});
  EXPECT_TRUE(arr->flags & kFeDeclErroneous);
  // With this bit set on PM the same kind of array is accepted, so it is what the check on the
  // elements asks for.
  m->classFlags |= 1u << 17;
  declare("PM pmd[2];");
  EXPECT_TRUE(messages.empty());
  // Looked at before and after the constant member, to show that the constant and not the PM
  // members sets bit 26.
  EXPECT_FALSE(s->classFlags & (1u << 26));
  declare("const int pc;");
  EXPECT_TRUE(s->classFlags & (1u << 26));
  FeClassType *r = newClass("PR");
  feParserContext().currentScope = r;
  declare("int &pr;");
  // A reference member sets bit 27, and a pointer to member sets bit 28 further down.
  EXPECT_TRUE(r->classFlags & (1u << 27));
  EXPECT_TRUE(r->classFlags & (1u << 29)); // a member without storage class
  EXPECT_FALSE(r->classFlags & (1u << 28));
  declare("int PR::*pp;");
  EXPECT_TRUE(r->classFlags & (1u << 28));
  // A static member passes nothing.
  FeClassType *t = newClass("PT");
  feParserContext().currentScope = t;
  declare("static PM spm;");
  // A static member is no part of the objects of its class, so neither its type nor its presence
  // marks the class.
  EXPECT_EQ(t->classFlags & ((1u << 12) | (1u << 13) | (1u << 29)), 0u);
}

TEST_F(NameDeclare, AZeroLengthMemberArrayMustComeLast) {
  SwitchesGuard guard;
  FeClassType *s = newClass("ZS");
  feParserContext().currentScope = s;
  declare("int zn[];");
  // Without the switch an open bound in a member is refused like one in a file-level object.
  EXPECT_EQ(numbers(), std::vector<int>{3035});
  feDeclSwitches().zeroLengthMembers = true;
  std::string type;
  FeDecl *z = declare("int z[];", &type);
  EXPECT_TRUE(messages.empty());
  ASSERT_NE(z, nullptr);
  // Under the switch the open bound is stored as 1, and the class is marked so that the next
  // member can be checked.
  EXPECT_EQ(std::string(z->type->declText()), "int[1]");
  EXPECT_EQ(type, "int[1]");
  EXPECT_TRUE(s->zeroLengthMarks & 1);
  // A static member takes no room in the object, so it does not count as coming after the array.
  declare("static int after0;");
  EXPECT_TRUE(messages.empty());
  // The first member after the array is reported and the next one is not, so there is one report
  // for the class.
  declare("int after1;");
  EXPECT_EQ(numbers(), std::vector<int>{3718});
  declare("int after2;");
  EXPECT_TRUE(messages.empty());
  FeClassType *u = newClass("ZU", 78);
  feParserContext().currentScope = u;
  declare("int uz[];");
  // Members of a union all start at the same place, so none comes after another.
  declare("int uafter;");
  EXPECT_TRUE(messages.empty());
}

TEST_F(NameDeclare, ObjectsTellWhetherTheyHoldPointers) {
  SwitchesGuard guard;
  FeClassType *s = newClass("HS");
  feParserContext().currentScope = s;
  FeDecl *p = declare("int *hp;");
  // The object tells of pointers inside it: a pointer is not marked for itself, but the class that
  // has it as a member is.
  EXPECT_FALSE(p->holdsPointers);
  EXPECT_TRUE(s->holdsPointers);
  s->markDefined();
  // HS has to be finished before objects of it can be declared below.
  s->beingDefined = false;
  FeClassType *n = newClass("HN");
  feParserContext().currentScope = n;
  declare("int hn;");
  EXPECT_FALSE(n->holdsPointers);
  feParserContext().currentScope = nullptr;
  EXPECT_TRUE(declare("HS hs;")->holdsPointers);
  EXPECT_TRUE(declare("HS hsa[2];")->holdsPointers);
  EXPECT_TRUE(declare("char *hpa[3];")->holdsPointers);
  // A pointer to member function counts as holding pointers; a pointer to data member and a plain
  // `char **` do not.
  EXPECT_TRUE(declare("void (HS::*hpf)();")->holdsPointers);
  EXPECT_FALSE(declare("int HS::*hpm;")->holdsPointers);
  EXPECT_FALSE(declare("char **hpp;")->holdsPointers);
  // The mark is made by default; with this switch off even an object of HS stays unmarked.
  feDeclSwitches().pointerHolding = false;
  EXPECT_FALSE(declare("HS hs2;")->holdsPointers);
}

// The kinds of the references recorded for D, in order.
std::vector<int> kindsOf(const FeDecl *d) {
  std::vector<int> kinds;
  // A declaration with no cross-reference entry gives an empty list, the same as an entry without
  // records. The chain starts with the newest reference.
  for (const FeXrefRef *r = d->xref ? d->xref->references : nullptr; r; r = r->link)
    kinds.push_back(r->kind);
  return kinds;
}

TEST_F(NameDeclare, DeclarationsRecordTheirReference) {
  SwitchesGuard guard;
  feScopeSettings().crossReference = true;
  // SwitchesGuard leaves this setting alone, so the test turns it off itself at the end.
  feScopeSettings().xrefRequest = true;
  FeDecl *x = declare("int xr1;");
  ASSERT_NE(x->xref, nullptr);
  EXPECT_EQ(kindsOf(x), std::vector<int>{1});
  // The redeclaration's use goes to the first declaration's entry.
  declare("extern int xr1;");
  EXPECT_EQ(kindsOf(x).size(), 2u);
  FeDecl *y = declare("int xr2;", nullptr, "1");
  // The initializer changes the kind: 5 here, where the same definition without one gave 1.
  EXPECT_EQ(kindsOf(y), std::vector<int>{5});
  feScopeSettings().xrefRequest = false;
}

TEST_F(NameDeclare, FunctionsAndTypedefNamesRecordTheirDeclaration) {
  SwitchesGuard guard;
  feScopeSettings().crossReference = true;
  feScopeSettings().xrefRequest = true;
  // A function declaration that is no definition is recorded as a redeclaration (kind 4), a
  // definition with the caller's kind; both go to the one entry of the function.
  FeDecl *f = declare("int xf(const char *who, int version);");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->xref, nullptr);
  EXPECT_EQ(f->xref->object, f);
  // A new function is recorded with kind 4 even at its first declaration, unlike an object.
  EXPECT_EQ(kindsOf(f), std::vector<int>{4});
  EXPECT_EQ(f->xref->references->position.line, f->position.line);
  EXPECT_EQ(declare("int xf(const char *, int);", nullptr, nullptr, false, true), f);
  // Newest first: the definition adds 1 in front of the 4 of the earlier declaration.
  EXPECT_EQ(kindsOf(f), (std::vector<int>{1, 4}));
  // Another function of the overload set has its own entry.
  FeDecl *g = declare("int xf(long);");
  ASSERT_NE(g, nullptr);
  ASSERT_NE(g->xref, f->xref);
  EXPECT_EQ(kindsOf(g), std::vector<int>{4});

  // A typedef name is declared (kind 1) in the type-name entry.
  FeDecl *t = declare("typedef unsigned long xcount_t;");
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->xref, nullptr);
  // The entry of a typedef name refers to it through typeName, where that of a function uses
  // object.
  EXPECT_EQ(t->xref->typeName, t);
  EXPECT_EQ(kindsOf(t), std::vector<int>{1});
  // A typedef of a tag's own type records it at the tag's entry.
  declare("struct xs;");
  FeBinding *sb = identLookup("xs", -1, true)->findTag(nullptr);
  ASSERT_NE(sb, nullptr);
  ASSERT_NE(sb->decl->xref, nullptr);
  EXPECT_EQ(kindsOf(sb->decl), std::vector<int>{4});
  // The elaborated `struct xs` records its own use (a redeclaration in its scope), the typedef
  // its declaration.
  EXPECT_EQ(declare("typedef struct xs xs;"), sb->decl);
  // Read from the end: 4 for `struct xs;`, 4 for the `struct xs` inside the typedef, and 1 for the
  // typedef, which is the newest.
  EXPECT_EQ(kindsOf(sb->decl), (std::vector<int>{1, 4, 4}));

  // Without the cross-reference request the entries stay without records.
  feScopeSettings().xrefRequest = false;
  FeDecl *quiet = declare("int xq(int);");
  FeDecl *quietType = declare("typedef int xqt;");
  // The entry is made whether or not records are wanted, so code that uses xref finds one either
  // way.
  ASSERT_NE(quiet->xref, nullptr);
  ASSERT_NE(quietType->xref, nullptr);
  EXPECT_TRUE(kindsOf(quiet).empty());
  EXPECT_TRUE(kindsOf(quietType).empty());
}

TEST_F(NameDeclare, UnnamedClassesWithoutDeclarator) {
  SwitchesGuard guard;
  // An unnamed struct stands as an anonymous union only under its switch.
  unnamedClass(76, 0, nullptr, "sa");
  ASSERT_EQ(numbers(), std::vector<int>{3095});
  EXPECT_EQ(messages[0].inserts.at(0), "struct");
  // The refused struct does not hand its member to the file level.
  EXPECT_EQ(identLookup("sa", -1, true)->findOrdinary(nullptr), nullptr);
  feDeclSwitches().anonymousClasses = true;
  unnamedClass(76, kFeStatic, nullptr, "sb");
  EXPECT_TRUE(messages.empty());
  EXPECT_NE(identLookup("sb", -1, true)->findOrdinary(nullptr), nullptr);
  // The switch for structs does not lift the rule that a file-level union has to be `static`.
  unnamedClass(78, 0, nullptr, "sc");
  EXPECT_EQ(numbers(), std::vector<int>{3257});
  // `__thread` with nothing to declare.
  auto *item = new FeDeclItem(FeSrcPos{1, 2, 3, 3}, nullptr);
  feRetain(item);
  FeDeclSpec *spec = feEnsureDeclSpec(&item->specifiers);
  // Together with the `int` below this stands for `__thread int;`, with no name that could be
  // thread-local.
  spec->flags |= kFeSpecThread;
  spec->baseKeyword = 57;
  messages.clear();
  item->declare();
  feRelease(item);
  ASSERT_EQ(numbers(), std::vector<int>{3091});
  EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{"__thread", feMessageText(3015)}));
}

TEST_F(NameDeclare, AnonymousUnionsAreThreadLocalWhenStatic) {
  SwitchesGuard guard;
  feDeclSwitches().threadSegment = 4;
  // The object of the unnamed class CLS declared at file level.
  const auto objectOf = [](FeClassType *cls) -> FeDecl * {
    // The object of an anonymous union has no name to look up, so it is found by comparing the
    // type of each file-level binding.
    for (FeBinding *b = feFileLevel().ordinary.head; b; b = b->link)
      if (b->decl && b->decl->type == static_cast<FeType *>(cls))
        return b->decl;
    return nullptr;
  };
  FeClassType *u = unnamedClass(78, kFeStatic, nullptr, "ta", kFeSpecThread);
  EXPECT_TRUE(messages.empty());
  EXPECT_NE(identLookup("ta", -1, true)->findOrdinary(nullptr), nullptr);
  FeDecl *object = objectOf(u);
  ASSERT_NE(object, nullptr);
  // The object that holds the union's storage is made by the front end and marked so. It carries
  // the thread mark, since the members are only names for parts of it.
  EXPECT_TRUE(object->flags & kFeDeclImplicit);
  EXPECT_TRUE(object->threadLocal);
  EXPECT_EQ(object->segment, 4);
  // The switch alone makes a static one thread-local.
  feDeclSwitches().threadLocal = true;
  EXPECT_TRUE(objectOf(unnamedClass(78, kFeStatic, nullptr, "tc"))->threadLocal);
  // In a block without `static` the object is automatic, and the keyword is refused as it is for a
  // named automatic object.
  unnamedClass(78, 0, block(), "tb", kFeSpecThread);
  ASSERT_EQ(numbers(), std::vector<int>{3091});
  EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{"__thread", feMessageText(3143)}));
}

TEST_F(NameDeclare, AnAnonymousUnionPassesItsMemberMarksToItsClass) {
  FeClassType *w = newClass("AW");
  FeClassType *u = newClass(nullptr, 78);
  u->beingDefined = false;
  u->markDefined();
  // The marks are set by hand; u has just an int member, which would not set them.
  u->classFlags |= (1u << 26) | (1u << 27);
  feDeclareVariable(identLookup("am", -1, true), feBuiltinType('i'), u, false, true);
  auto *item = new FeDeclItem(FeSrcPos{1, 5, 1, 1}, w);
  feRetain(item);
  FeDeclSpec *spec = feEnsureDeclSpec(&item->specifiers);
  spec->type = u;
  spec->flags |= kFeSpecClassSpecifier;
  messages.clear();
  item->declare();
  feRelease(item);
  EXPECT_TRUE(messages.empty());
  // The members now belong to AW, so AW has to carry what they imply as well.
  EXPECT_EQ(w->classFlags & ((1u << 26) | (1u << 27)), (1u << 26) | (1u << 27));
  EXPECT_NE(identLookup("am", -1, true)->findOrdinary(w), nullptr);
}

// Completion follows definition: a file-level object and a data member are completed at once. An
// `extern` object and a function declaration are not, nor is a static member, whose declaration in
// the class does not define it.
TEST_F(NameDeclare, DefinedObjectsAreCompleted) {
  EXPECT_TRUE(declare("int done1;")->isCompleted());
  EXPECT_FALSE(declare("extern int notyet1;")->isCompleted());
  EXPECT_FALSE(declare("int fn1(int);")->isCompleted());
  FeClassType *s = newClass("CS");
  feParserContext().currentScope = s;
  EXPECT_TRUE(declare("int member1;")->isCompleted());
  EXPECT_FALSE(declare("static int member2;")->isCompleted());
}

TEST_F(NameDeclare, InlineFunctionsWaitForTheUnitEnd) {
  FeDecl *f = declare("inline int if1(int);");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(static_cast<FeFunctionDecl *>(f)->isInline);
  // `inline` without a storage class makes the function `static`.
  EXPECT_EQ(f->storageClass(), kFeStatic);
  const auto &end = feUnitEndDecls();
  // An inline function is put on the unit-end list at its declaration; the ordinary function below
  // is not.
  EXPECT_NE(std::find(end.begin(), end.end(), f), end.end());
  FeDecl *g = declare("int if2(int);");
  EXPECT_FALSE(static_cast<FeFunctionDecl *>(g)->isInline);
  EXPECT_EQ(std::find(end.begin(), end.end(), g), end.end());
  // An exported inline function keeps its external linkage.
  EXPECT_EQ(declare("inline _declspec(dllexport) int if3(int);")->storageClass(), kFeExtern);
  feParserContext().currentScope = block();
  declare("inline int if4(int);");
  // A function declared in a block cannot be inline; the number is the one an `auto` function gets
  // there.
  EXPECT_EQ(numbers(), std::vector<int>{3371});
}

TEST_F(NameDeclare, TheEntryPointIsAnExternalFunction) {
  ASSERT_NE(selectTarget(1), nullptr); // a target that names its entry point
  struct Drop {
    // The target is shared by the whole program, and the destructor drops it even if an ASSERT
    // ends the test early.
    ~Drop() { feDropTarget(); }
  } drop;
  // The entry point has to be visible outside its file, so `static` is reported on it; the same
  // word on another function is not.
  declare("static int main(int, char **);");
  ASSERT_EQ(numbers(), std::vector<int>{3202});
  EXPECT_EQ(messages[0].inserts.at(0), "main");
  declare("int main(int, char **);");
  EXPECT_TRUE(messages.empty());
  declare("static int notMain();");
  EXPECT_TRUE(messages.empty());
}

TEST_F(NameDeclare, ExportAndImportKeywordsMarkFunctions) {
  SwitchesGuard guard;
  FeDecl *e = declare("_declspec(dllexport) int ef1(int);");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->exportMark);
  EXPECT_FALSE(e->importMark);
  EXPECT_TRUE(declare("_declspec(dllimport) int if1(int);")->importMark);
  EXPECT_TRUE(declare("_declspec(dllexport) int ef3(int);")->exportMark);
  FeDecl *st = declare("static _declspec(dllexport) int ef2();");
  ASSERT_EQ(numbers(), std::vector<int>{3167});
  EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{"_Export", "ef2"}));
  // The refused keyword leaves no mark; a static function cannot be exported.
  EXPECT_FALSE(st->exportMark);
  // Another keyword on a redeclaration: reported under the export warnings.
  EXPECT_EQ(declare("_declspec(dllimport) int ef1(int);"), e);
  // Without the warning switch a change of keyword on a function passes in silence.
  EXPECT_TRUE(messages.empty());
  feDeclSwitches().exportWarnings = true;
  FeDecl *e4 = declare("_declspec(dllexport) int ef4(int);");
  EXPECT_EQ(declare("_declspec(dllimport) int ef4(int);"), e4);
  ASSERT_EQ(numbers(), (std::vector<int>{3748, 3377}));
  // The inserts give the keyword of the first declaration before the new one.
  EXPECT_EQ(messages[0].inserts.at(1), "_Export");
  EXPECT_EQ(messages[0].inserts.at(2), "_Import");
  // Members take the marks of their class.
  FeClassType *cls = newClass("EF");
  // Set before the member is declared, because mf takes its mark from the class at that moment.
  cls->imported = true;
  feParserContext().currentScope = cls;
  FeDecl *m = declare("int mf(int);");
  EXPECT_TRUE(m->importMark);
  EXPECT_FALSE(m->exportMark);
}

TEST_F(NameDeclare, MemberFunctionsCarryTheClassScopeMark) {
  SwitchesGuard guard;
  FeClassType *cls = newClass("MK");
  feParserContext().currentScope = cls;
  auto *f = static_cast<FeFunctionDecl *>(declare("int mk1(int);"));
  ASSERT_NE(f, nullptr);
  // The mark is set with or without the warning switch, which only adds a message naming the
  // class.
  EXPECT_TRUE(f->classScopeMark);
  EXPECT_TRUE(messages.empty());
  feDeclSwitches().classScopeWarning = true;
  declare("int mk2(int);");
  ASSERT_EQ(numbers(), std::vector<int>{3253});
  EXPECT_EQ(messages[0].inserts.at(1), "MK");
  feParserContext().currentScope = nullptr;
  // At file level the function has no class around it, so there is neither a mark nor a message.
  EXPECT_FALSE(static_cast<FeFunctionDecl *>(declare("int mk3(int);"))->classScopeMark);
}

TEST_F(NameDeclare, DestructorsOverrideTheirBasesVirtualDestructors) {
  FeClassType *b = newClass("VB");
  FeClassType *c = newClass("VC");
  FeClassType *d = newClass("VD");
  d->bases.push_back(FeBaseEntry{b, 0, 0});
  // VD has two bases, so the search for destructors to override has to look at both: VB has a
  // virtual one, VC a plain one.
  d->bases.push_back(FeBaseEntry{c, 4, 0});
  const auto declareDestructor = [&](FeClassType *cls, uint8_t linkage, bool isVirtual) {
    auto *part = new FeNamePart(FeSrcPos{1, 3, 1, 1});
    feRetain(part);
    part->ident = identLookup("__dt", -1, true);
    FeFunctionType *fn = feNewFunctionType(nullptr);
    fn->linkage = linkage;
    FeDeclSpec spec;
    spec.flags = isVirtual ? uint32_t{kFeSpecVirtual} : 0u;
    FeDeclareRequest request;
    request.scope = cls;
    request.specifiers = &spec;
    messages.clear();
    feDeclareName(*part, fn, request);
    feRelease(part);
    return static_cast<FeFunctionDecl *>(request.declared);
  };
  FeFunctionDecl *bd = declareDestructor(b, 31, true);
  ASSERT_NE(bd, nullptr);
  EXPECT_TRUE(bd->flags & kFeDeclVirtual);
  declareDestructor(c, 30, false); // not virtual: nothing to override
  // Declared without `virtual` and with linkage 30, where the virtual destructor of VB has 31.
  FeFunctionDecl *dd = declareDestructor(d, 30, false);
  ASSERT_NE(dd, nullptr);
  EXPECT_EQ(numbers(), (std::vector<int>{3731, 3377}));
  // The differing linkage is reported, but the link is made all the same. Only the destructor of
  // VB is in the list.
  EXPECT_EQ(dd->overridden, std::vector<FeFunctionDecl *>{bd});
  // The same linkage: linked silently.
  FeClassType *e = newClass("VE");
  e->bases.push_back(FeBaseEntry{b, 0, 0});
  // With the linkage of the base, 31, nothing is left to report.
  FeFunctionDecl *ed = declareDestructor(e, 31, false);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(ed->overridden, std::vector<FeFunctionDecl *>{bd});
}

TEST_F(NameDeclare, EnumerationBitFieldsAreWideEnoughForTheirValues) {
  SwitchesGuard guard;
  // The values run from 0 to 3, so 2 bits are enough for them.
  declare("enum E3 { ea, eb, ec, ed };");
  FeType *e3 = identLookup("E3", -1, true)->findTag(nullptr)->decl->type;
  FeClassType *s = newClass("BE");
  feParserContext().currentScope = s;
  declareField("e1 : 1", 0, e3);
  ASSERT_EQ(numbers(), std::vector<int>{3365});
  // Width 1 is too small, and the message gives the 2 bits needed and the name of the enumeration.
  EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{"2", "E3"}));
  declareField("e2 : 2", 0, e3);
  EXPECT_TRUE(messages.empty());
  declareField("e3 : 5", 0, e3);
  EXPECT_TRUE(messages.empty());
  // Under this switch a field wider than needed is reported too: the 5 bits that passed above are
  // more than 2.
  feDeclSwitches().enumFieldWidths = true;
  declareField("e4 : 5", 0, e3);
  EXPECT_EQ(numbers(), std::vector<int>{3366});
  declareField(": 5", 0, e3); // unnamed: no comparison
  EXPECT_TRUE(messages.empty());
}

TEST_F(NameDeclare, MemberArraysOfNoElementsUnderTheSwitch) {
  SwitchesGuard guard;
  FeClassType *s = newClass("Z0");
  feParserContext().currentScope = s;
  declare("int z0[0];");
  // Without the switch a bound of 0 is refused, and the class gets no mark.
  EXPECT_EQ(numbers(), std::vector<int>{3038});
  EXPECT_EQ(s->zeroLengthMarks, 0);
  feDeclSwitches().zeroLengthMembers = true;
  FeDecl *z = declare("int z1[0];");
  EXPECT_TRUE(messages.empty());
  // Under the switch the bound 0 becomes 1, just as an open bound does.
  EXPECT_EQ(std::string(z->type->declText()), "int[1]");
  EXPECT_TRUE(s->zeroLengthMarks & 1);
  // The switch is for non-static members; a static member and a file-level array with bound 0 are
  // still refused.
  declare("static int z2[0];");
  EXPECT_EQ(numbers(), std::vector<int>{3038});
  feParserContext().currentScope = nullptr;
  declare("int z3[0];");
  EXPECT_EQ(numbers(), std::vector<int>{3038});
}

TEST_F(NameDeclare, ExceptionSpecificationsBelongToFunctionDeclarators) {
  declare("void (*xp)() throw(int);");
  // The declarator here is a pointer to a function, not a function, so the specification is
  // refused.
  EXPECT_EQ(numbers(), std::vector<int>{3198});
  FeDecl *f = declare("void xf() throw(int);");
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(static_cast<FeFunctionType *>(f->type->unqualified())->hasExceptionSpec);
}

TEST_F(NameDeclare, AbstractClassesAreNeitherReturnedNorPassed) {
  FeClassType *a = newClass("AC");
  a->markDefined();
  a->beingDefined = false;
  a->abstractMark = true;
  declare("AC ar();");
  EXPECT_EQ(numbers(), std::vector<int>{3175});
  // The report also clears the mark on the class, so one mistake is not told again at each use.
  // The test sets it anew before the next check.
  EXPECT_FALSE(a->abstractMark);
  a->abstractMark = true;
  declare("void ap(AC);");
  EXPECT_EQ(numbers(), std::vector<int>{3175});
  EXPECT_FALSE(a->abstractMark);
  // Inside its own class it may be named.
  a->abstractMark = true;
  FeClassType *held = newClass("AH");
  held->bases.push_back(FeBaseEntry{a, 0, 0});
  feParserContext().currentScope = held;
  // hp is a member of AH, which has AC as a base: nothing is reported, and the mark stays.
  declare("void hp(AC);");
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(a->abstractMark);
}

TEST_F(NameDeclare, AClassWhoseMembersForbidCopiesIsNoParameter) {
  FeClassType *c = newClass("CP");
  c->markDefined();
  c->beingDefined = false;
  declare("void cp1(CP);");
  EXPECT_TRUE(messages.empty());
  // This bit forbids passing the class by value; before it was set, the same parameter was
  // accepted.
  c->classFlags |= 1u << 15;
  declare("void cp2(CP);");
  ASSERT_EQ(numbers(), std::vector<int>{3325});
  EXPECT_EQ(messages[0].inserts.at(0), "CP");
  // A reference copies nothing, so the class is accepted again.
  declare("void cp3(CP &);");
  EXPECT_TRUE(messages.empty());
}

TEST_F(NameDeclare, CallingConventionsGiveFunctionsTheirLinkage) {
  const auto linkageOf = [](FeType *t) {
    // Qualifiers are stepped over first, because the cast needs the function type itself.
    return static_cast<FeFunctionType *>(t->unqualified())->linkage;
  };
  FeDecl *f = declare("int _stdcall sf1(int);");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(linkageOf(f->type), 31);
  EXPECT_EQ(linkageOf(declare("int _cdecl cf1(int);")->type), 30);
  FeDecl *p = declare("int (_stdcall *sp1)(int);");
  EXPECT_TRUE(messages.empty());
  ASSERT_TRUE(p->type->isPointer());
  // The convention is written beside the `*`, but it belongs to the function pointed to.
  EXPECT_EQ(linkageOf(static_cast<FeDerivedType *>(p->type)->base), 31);
  // A function type named through a typedef is copied, the typedef's own stays as it was.
  declare("typedef int SF(int);");
  FeBinding *sfName = identLookup("SF", -1, true)->findTag(nullptr);
  ASSERT_NE(sfName, nullptr);
  FeType *sf = sfName->decl->type;
  FeDecl *g = declare("SF _stdcall sf2;");
  EXPECT_TRUE(messages.empty());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(linkageOf(g->type), 31);
  // The linkage must not be written into the type shared through SF, or each later use of the
  // typedef would have it; hence the separate type checked below.
  EXPECT_EQ(linkageOf(sf), 0);
  EXPECT_NE(g->type, sf);
  // A thread-local function is refused.
  declare("_declspec(thread) int t00;"); // the keyword's one-time note goes first
  declare("_declspec(thread) int tf(int);");
  ASSERT_EQ(numbers(), std::vector<int>{3091});
  // A function has no storage of its own to place per thread; the second insert gives the reason.
  EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{"__thread", feMessageText(3140)}));
}

TEST_F(NameDeclare, AFriendFunctionMarksItsClass) {
  FeClassType *plain = newClass("FC0");
  FeClassType *c = newClass("FC1");
  feParserContext().currentScope = c;
  FeDecl *f = declare("friend void ff1(int);");
  EXPECT_TRUE(messages.empty());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->scope(), nullptr); // the friend belongs to the file level
  // The class in which `friend` is written is marked; the other open class is not.
  EXPECT_TRUE(c->declaresFriends);
  EXPECT_EQ(c->tovFriendMarks, 0);
  EXPECT_FALSE(plain->declaresFriends);
  // Outside a class a friend is refused and marks nothing.
  feParserContext().currentScope = nullptr;
  declare("friend void ff2(int);");
  // Outside a class the word is refused like a wrong storage class.
  EXPECT_EQ(numbers(), std::vector<int>{3026});
  EXPECT_FALSE(plain->declaresFriends);
}

TEST_F(NameDeclare, TypedefNamesLeaveTheirClassesWhenAsked) {
  SwitchesGuard guard;
  FeClassType *s = newClass("S5");
  feParserContext().currentScope = s;
  const auto inClass = [s](FeDecl *d) {
    // Typedef names are kept on the class's list of tags, so that is the list to search for the
    // declaration itself.
    for (FeBinding *b = s->tagMembers.head; b; b = b->link)
      if (b->decl == d)
        return true;
    return false;
  };
  // By default the name stays a member.
  FeDecl *kept = declare("typedef int TK1;");
  EXPECT_TRUE(messages.empty());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->scope(), static_cast<FeScope *>(s));
  EXPECT_TRUE(inClass(kept));
  // From here on a typedef written in S5 is declared at file level and is not listed in the class
  // at all.
  feDeclSwitches().typedefsLeaveClasses = true;
  FeDecl *moved = declare("typedef int TM1;");
  EXPECT_TRUE(messages.empty());
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->scope(), nullptr);
  EXPECT_FALSE(inClass(moved));
  FeBinding *file = identLookup("TM1", -1, true)->findTag(nullptr);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->decl, moved);
  // The warning names it; a second one of another type meets the first at file level.
  feDeclSwitches().typedefMoveWarning = true;
  declare("typedef char TM2;");
  ASSERT_EQ(numbers(), std::vector<int>{3116});
  EXPECT_EQ(messages[0].inserts.at(0), "TM2");
  // Moved names share the file level, so this one meets the int TM1 moved there before, even
  // though both are written inside the class.
  EXPECT_EQ(declare("typedef long TM1;"), nullptr);
  EXPECT_EQ(numbers(), (std::vector<int>{3023, 3378}));
}

TEST_F(NameDeclare, EntryPointsHaveTheirLinkageFixed) {
  SwitchesGuard guard;
  // Selected before any declaration, since the entry point names come from the target.
  ASSERT_NE(selectTarget(2), nullptr); // a target with both entry points
  struct Drop {
    ~Drop() { feDropTarget(); }
  } drop;
  const auto linkageOf = [](FeDecl *d) {
    return static_cast<FeFunctionType *>(d->type->unqualified())->linkage;
  };
  FeDecl *m = declare("int main(int, char **);");
  EXPECT_TRUE(messages.empty());
  ASSERT_NE(m, nullptr);
  // Neither declaration writes a convention; the linkage is fixed by the name, 2 for main and 31
  // for WinMain.
  EXPECT_EQ(linkageOf(m), 2);
  FeDecl *w = declare("int WinMain(int);");
  EXPECT_TRUE(messages.empty());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(linkageOf(w), 31);
  // A mere declaration does not say that the program is entered there; the definition below does.
  EXPECT_FALSE(feDeclSwitches().secondEntryPoint);
  // Another linkage written on the second entry point is refused.
  FeDecl *w2 = declare("int _cdecl WinMain(int);");
  ASSERT_EQ(numbers(), std::vector<int>{3072});
  EXPECT_EQ(messages[0].inserts.at(0), "WinMain");
  ASSERT_NE(w2, nullptr);
  // The written `_cdecl`, which gives 30 to other functions, does not replace the fixed linkage.
  EXPECT_EQ(linkageOf(w2), 31);
  // Its definition marks the program as entered there.
  declare("int WinMain(int);", nullptr, nullptr, false, true);
  EXPECT_TRUE(feDeclSwitches().secondEntryPoint);
  // Any other name keeps what it was written with.
  EXPECT_EQ(linkageOf(declare("int _cdecl notMain(int);")), 30);
}

TEST_F(NameDeclare, BuiltinFunctionsTheTargetDoesNotKnowGetCLinkage) {
  const auto linkageOf = [](FeType *t) {
    return static_cast<FeFunctionType *>(t->unqualified())->linkage;
  };
  // The keyword set here has no `_Builtin`: its token is put on the function's own part.
  const auto declareBuiltin = [this](const char *text) -> FeDecl * {
    messages.clear();
    feed(text);
    FeDeclSpec *spec = nullptr;
    FeDeclItem *item = feParseSimpleDeclaration(&spec, false, 0, false);
    EXPECT_NE(item, nullptr) << text;
    if (!item) {
      feReleaseDeclSpec(&spec);
      return nullptr;
    }
    // The declarators are nested, so the walk goes inward until it meets the function part.
    FeAbstract *part = item->declarator;
    while (part && !dynamic_cast<FeFunctionPart *>(part))
      part = part->inner;
    EXPECT_NE(part, nullptr) << text;
    // Set between parsing and declare(), so that the declaration sees the token as if it had been
    // read from the text.
    if (part)
      part->callingConvention = 118;
    item->declare();
    FeDecl *made = item->declared;
    feRelease(item);
    feReleaseDeclSpec(&spec);
    return made;
  };
  FeDecl *b = declareBuiltin("int bf1(int);");
  ASSERT_EQ(numbers(), std::vector<int>{3346});
  EXPECT_EQ(messages[0].inserts.at(0), "bf1");
  ASSERT_NE(b, nullptr);
  // An unknown built-in is reported but still declared, with the linkage 2 in place of the
  // built-in one.
  EXPECT_EQ(linkageOf(b->type), 2);
  // A pointer to a built-in function cannot be had.
  FeDecl *p = declareBuiltin("int (*bp1)(int);");
  ASSERT_EQ(numbers(), std::vector<int>{3345});
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->type->isPointer());
  // The pointer is declared as well, and the function it points to gets the same replacement.
  EXPECT_EQ(linkageOf(static_cast<FeDerivedType *>(p->type)->base), 2);
}

TEST_F(NameDeclare, AFunctionOutsideAClassTakesNoLocalType) {
  FeClassType *local = newClass("LC");
  // The enclosing block makes LC a local type, although newClass entered its name at file level,
  // where the text can use it.
  feStoreCounted(local->enclosing, static_cast<FeScope *>(block()));
  declare("void lf1(LC *);");
  // A pointer to the local class counts as much as the class itself; the message names the class.
  ASSERT_EQ(numbers(), std::vector<int>{3168});
  EXPECT_EQ(messages[0].inserts, (std::vector<std::string>{"LC", feMessageText(3029)}));
  declare("void lf2(int, LC);");
  EXPECT_EQ(numbers(), std::vector<int>{3168});
  declare("void (*lp)(LC *);"); // no function of that name
  EXPECT_TRUE(messages.empty());
  FeClassType *cls = newClass("LM");
  feParserContext().currentScope = cls;
  // A member function is exempt from the check, so the same parameter passes.
  declare("void lm(LC *);");
  EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace orx::fe

namespace orx::fe {
namespace {

// The automatic objects of an object-model class: each one's storage is reserved at its
// function's entry, as `object = (A *)(...__alloca(sizeof(A)) ...)`.
TEST_F(NameDeclare, AutomaticObjectModelObjectsAreReservedAtTheFunctionsEntry) {
  // The object-model state is shared by the whole program, so the test starts from an empty one.
  tovClearState();
  FeClassType *cls = newClass("A");
  feDeclareVariable(identLookup("m", -1, true), feBuiltinType('i'), cls, false, true);
  cls->beingDefined = false;
  cls->markDefined();
  // This record is what makes A an object-model class; the class has to be finished first.
  tovSetClassRecord(tovState(), *cls, true);
  // Takes the record away at the end of the test, while the class still exists, and also when an
  // ASSERT leaves the test early.
  struct Forget {
    FeClassType *cls;
    ~Forget() {
      tovSetClassRecord(tovState(), *cls, false);
      tovClearState();
    }
  } forget{cls};
  // Neither an object at file scope nor one of another class has its storage reserved.
  EXPECT_NE(declare("A f;"), nullptr);
  feParserContext().currentScope = block();
  EXPECT_NE(declare("int i;"), nullptr);
  EXPECT_NE(declare("static A s;"), nullptr);
  // Nothing is reserved yet: an int and a static object in the block need no storage at the
  // function's entry.
  EXPECT_EQ(tovFunctionEntryExpression(tovState(), block()), nullptr);

  FeDecl *a = declare("A a;");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->type, cls); // the declared type stays
  // The first automatic object gives the block a single assignment as its entry expression.
  auto *store = dynamic_cast<FeAssignExpr *>(tovFunctionEntryExpression(tovState(), block()));
  ASSERT_NE(store, nullptr);
  auto *target = dynamic_cast<FeNameExpr *>(store->left);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->decl, a);
  auto *place = dynamic_cast<FeCastExpr *>(store->right);
  ASSERT_NE(place, nullptr);
  // The reserved place is an address, so the assignment works with a pointer to A while the
  // declared type of the object stays A.
  EXPECT_EQ(place->target, FeType::pointerTo(cls, nullptr));
  // An array of them joins the same entry.
  FeDecl *as = declare("A as[2];");
  ASSERT_NE(as, nullptr);
  auto *both = dynamic_cast<FeCommaExpr *>(tovFunctionEntryExpression(tovState(), block()));
  ASSERT_NE(both, nullptr);
  // The earlier assignment is kept as the left operand, so storage is reserved in the order of
  // declaration.
  EXPECT_EQ(both->left, store);
  feParserContext().currentScope = nullptr;
}

// A member of an object-model class that holds object-model objects is embedded; members of
// other kinds, and object-model members of other classes, are not.
TEST_F(NameDeclare, ObjectModelMembersOfObjectModelClassesAreEmbedded) {
  tovClearState();
  FeClassType *part = newClass("Part");
  feDeclareVariable(identLookup("m", -1, true), feBuiltinType('i'), part, false, true);
  part->beingDefined = false;
  part->markDefined();
  FeClassType *whole = newClass("Whole");
  FeClassType *plain = newClass("Plain");
  // Part and Whole get records; Plain gets none, which is the only reason its member q is not
  // embedded.
  for (FeClassType *c : {part, whole})
    tovSetClassRecord(tovState(), *c, true);
  struct Forget {
    std::vector<FeClassType *> classes;
    ~Forget() {
      for (FeClassType *c : classes)
        tovSetClassRecord(tovState(), *c, false);
      tovClearState();
    }
  } forget{{part, whole}};
  feParserContext().currentScope = whole;
  FeDecl *one = declare("Part p;");
  FeDecl *many = declare("Part ps[2];");
  FeDecl *count = declare("int n;");
  // A static member has its storage outside the objects of Whole, so it is not embedded either.
  FeDecl *shared = declare("static Part s;");
  feParserContext().currentScope = plain;
  FeDecl *elsewhere = declare("Part q;");
  feParserContext().currentScope = nullptr;
  for (FeDecl *d : {one, many, count, shared, elsewhere})
    ASSERT_NE(d, nullptr);
  EXPECT_TRUE(one->attributeFlags & kTovEmbeddedObject);
  // An array is judged by its element type, so it is embedded like a single object.
  EXPECT_TRUE(many->attributeFlags & kTovEmbeddedObject);
  EXPECT_FALSE(count->attributeFlags & kTovEmbeddedObject);
  EXPECT_FALSE(shared->attributeFlags & kTovEmbeddedObject);
  EXPECT_FALSE(elsewhere->attributeFlags & kTovEmbeddedObject);
}

TEST_F(NameDeclare, ANameWrittenThroughAnAmbiguousLookupIsReportedAndDeclared) {
  FeClassType *c = newClass("C");
  c->beingDefined = false;
  FeClassType *b = newClass("B");
  feParserContext().currentScope = b;
  // Gives B a member c of class C; its binding is what the name is later said to have been found
  // through.
  ASSERT_NE(declare("C c;"), nullptr);
  feParserContext().currentScope = nullptr;
  int tag = 0;
  FeBinding *via = identLookup("c", -1, true)->findInScope(b, &tag);
  ASSERT_NE(via, nullptr);
  auto *part = new FeNamePart(FeSrcPos{1, 1, 2, 3});
  feRetain(part);
  part->ident = identLookup("y", -1, true);
  // Set by hand, as if the lookup of y had left this entry behind.
  part->lookupEntry = via;
  FeDeclareRequest request;
  messages.clear();
  feDeclareName(*part, feBuiltinType('i'), request);
  ASSERT_EQ(numbers(), std::vector<int>{3111});
  // The inserts are the member found, then its class type C, then the class B that has it.
  EXPECT_EQ(messages[0].inserts.at(0), via->decl->printName());
  EXPECT_EQ(messages[0].inserts.at(1), c->declText());
  EXPECT_EQ(messages[0].inserts.at(2), b->declText());
  // The declaration goes on, and is not marked as erroneous.
  ASSERT_NE(request.declared, nullptr);
  EXPECT_EQ(request.declared->ident, part->ident);
  EXPECT_FALSE(request.declared->flags & kFeDeclErroneous);
  // Without the entry nothing is reported.
  part->lookupEntry = nullptr;
  // Another name is needed, since y is already declared at file level.
  part->ident = identLookup("z", -1, true);
  messages.clear();
  feDeclareName(*part, feBuiltinType('i'), request);
  EXPECT_TRUE(messages.empty());
  EXPECT_NE(request.declared, nullptr);
  feRelease(part);
}

TEST_F(NameDeclare, MarkedFunctionDefinitionsWaitForTheUnitEnd) {
  SwitchesGuard guard;
  const auto &end = feUnitEndDecls();
  // The unit-end list is searched for the declaration itself, not for its name.
  const auto waits = [&](FeDecl *d) { return std::find(end.begin(), end.end(), d) != end.end(); };
  const auto marked = [](FeDecl *d) { return static_cast<FeFunctionDecl *>(d)->definitionMark; };
  // Without the switch a definition is not marked.
  FeDecl *plain = declare("int dm0(int);", nullptr, nullptr, false, true);
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(marked(plain));
  EXPECT_FALSE(waits(plain));
  feDeclSwitches().markDefinitions = true;
  FeDecl *declared = declare("int dm1(int);");
  ASSERT_NE(declared, nullptr);
  // The switch is on, but this is a declaration without a body, so it is neither marked nor
  // listed.
  EXPECT_FALSE(marked(declared));
  EXPECT_FALSE(waits(declared));
  EXPECT_EQ(declare("int dm1(int);", nullptr, nullptr, false, true), declared);
  EXPECT_TRUE(marked(declared));
  EXPECT_TRUE(waits(declared));
  // The function was declared before it was defined, and it must still be listed just once.
  EXPECT_EQ(std::count(end.begin(), end.end(), declared), 1);
  // A static function of the file is marked but stays out.
  FeDecl *own = declare("static int dm2(int);", nullptr, nullptr, false, true);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(marked(own));
  // The mark follows from the definition, the list from visibility: a function static to its file
  // is marked but does not wait.
  EXPECT_FALSE(waits(own));
  // A static member function waits like any other.
  FeClassType *s = newClass("DM");
  feParserContext().currentScope = s;
  FeDecl *member = declare("static int dm3(int);", nullptr, nullptr, false, true);
  ASSERT_NE(member, nullptr);
  EXPECT_TRUE(marked(member));
  // In a class `static` does not limit the function to its file, so it is listed.
  EXPECT_TRUE(waits(member));
  EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace orx::fe
