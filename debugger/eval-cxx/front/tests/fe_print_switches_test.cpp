// Typedef names, the expand switch, cached type texts, parameter lists with default arguments and
// the qualified printable names of declarations.
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orx::fe {
namespace {

// Checks the printed text of types and declarations under the expand and default argument
// switches, and when such text is cached. The small types here supply printParts, which writes
// into a prefix and a suffix buffer, and declText joins the result with an optional name. Two of
// them count their calls, which lets a test tell a reused text from a fresh print. The switches
// are global state, so the fixture restores their defaults around each test, and it also provides
// fresh identifier tables.
struct Builtin final : FeType {
  explicit Builtin(char l) : letter(l) {}
  FeTypeForm form() const override { return FeTypeForm::Builtin; }
  bool isVoidOrArithmetic() const override { return true; }
  void printParts(FeStrBuf &p, FeStrBuf &, FeScope *) override {
    ++printed;
    fePrintBuiltin(letter, 0, p);
  }
  char letter;
  int printed = 0;
};

// A pointer or a qualified type whose base was written with a typedef name.
struct Pointer final : FeType {
  Pointer(FeType *b, const FeDecl *t) : base(b), typedefName(t) {}
  FeTypeForm form() const override { return FeTypeForm::Pointer; }
  void printParts(FeStrBuf &p, FeStrBuf &s, FeScope *c) override {
    // The base and the typedef name both go to the printer, which picks the name or walks into the
    // base depending on the expand switch.
    fePrintPointer(*base, p, s, c, false, typedefName);
  }
  FeType *base;
  const FeDecl *typedefName;
};
struct Qualified final : FeType {
  Qualified(FeType *b, const FeDecl *t) : base(b), typedefName(t) {}
  FeTypeForm form() const override { return FeTypeForm::Qualified; }
  void printParts(FeStrBuf &p, FeStrBuf &s, FeScope *c) override {
    fePrintQualified(*base, kFeQualConst, p, s, c, typedefName);
  }
  FeType *base;
  const FeDecl *typedefName;
};

// A type that belongs to a scope (the context of its cached text).
struct Owned final : FeType {
  explicit Owned(FeScope *s) : scope(s) {}
  FeScope *enclosingScope() const override { return scope; }
  void printParts(FeStrBuf &p, FeStrBuf &, FeScope *) override {
    ++printed;
    p.append("Owned");
  }
  FeScope *scope;
  int printed = 0;
};

class BitField final : public FeMemberVarDecl {
public:
  using FeMemberVarDecl::FeMemberVarDecl;
  // This width is what printName appends after the colon, giving `b:3` below.
  int32_t bitWidth() const override { return 3; }
};

struct PrintSwitchesTest : ::testing::Test {
  testing::ScopedIdentTables tables;
  Builtin intType{'i'}, charType{'c'};
  // Reset here as well as in TearDown, so that a test starts from the defaults whatever ran before
  // it.
  void SetUp() override { fePrintSwitches() = FePrintSwitches{}; }
  void TearDown() override {
    feTearDownFileLevel();
    fePrintSwitches() = FePrintSwitches{};
  }
  FeIdent *id(const char *s) { return identLookup(s, -1, true); }
};

TEST_F(PrintSwitchesTest, TypedefNamesUnlessExpanded) {
  FeTypeDecl size(id("size_type"), nullptr);
  size.type = &intType;
  Pointer toTypedef(&intType, &size);
  Builtin pointee('i');
  Pointer plain(&pointee, nullptr);
  Qualified constPointer(&plain, &size);
  Qualified constPlainPointer(&plain, nullptr);
  EXPECT_STREQ(toTypedef.declText(), "size_type*");
  EXPECT_STREQ(toTypedef.declText("p"), "size_type*p");
  EXPECT_EQ(intType.printed, 0); // the typedef stopped the walk
  // The typedef name stands for the whole base, so const goes in front of it. The next line has
  // the same pointer base without a name, and there const has to follow the star.
  EXPECT_STREQ(constPointer.declText(), "const size_type");
  EXPECT_STREQ(constPlainPointer.declText(), "int* const");
  // With the switch on, typedef names are ignored and the walk continues into the base types.
  feSetExpandSwitch(true);
  EXPECT_STREQ(toTypedef.declText(), "int*");
  EXPECT_STREQ(constPointer.declText(), "int* const");

  FeClassType unnamed(nullptr, 76);
  EXPECT_STREQ(unnamed.declText(), "struct {...}");
  FeTypeDecl naming(id("Point"), nullptr);
  unnamed.namingTypedef = &naming;
  EXPECT_STREQ(unnamed.declText(), "struct {...}"); // expanded
  feSetExpandSwitch(false);
  EXPECT_STREQ(unnamed.declText(), "Point");
}

TEST_F(PrintSwitchesTest, TextsAreCachedInTheTypesOwnContextOnly) {
  FeLocalScope block(1, nullptr);
  Owned t(&block);
  // The pointer is kept, not just the text: equal addresses later show that the cached buffer was
  // reused.
  const char *first = t.declText(nullptr, &block);
  EXPECT_EQ(t.declText(nullptr, &block), first);
  EXPECT_EQ(t.printed, 1);
  EXPECT_STREQ(t.declText("x", &block), "Owned x"); // a name is never cached
  EXPECT_EQ(t.printed, 2);
  EXPECT_STREQ(t.declText(nullptr, nullptr), "Owned"); // another context is printed anew
  EXPECT_EQ(t.printed, 3);
  // Printing with a name and in another context has not disturbed the cached text, so this call
  // prints nothing.
  EXPECT_EQ(t.declText(nullptr, &block), first);
  EXPECT_EQ(t.printed, 3);
  feSetExpandSwitch(true); // neither used nor stored
  EXPECT_STREQ(t.declText(nullptr, &block), "Owned");
  EXPECT_EQ(t.printed, 4);
  Owned fresh(&block);
  fresh.declText(nullptr, &block);
  // Had the expanded text been stored, it would be returned later even with the switch off again.
  EXPECT_EQ(fresh.cachedText, nullptr);
}

TEST_F(PrintSwitchesTest, ParameterListsWithDefaultArguments) {
  FeTypeDecl size(id("size_type"), nullptr);
  FeFunctionType f;
  f.result = &intType;
  // The first parameter carries the default argument text `42`, which appears only while the
  // default argument switch is on. The second has type char but was written with a typedef, so it
  // prints as `size_type`.
  f.params = {{&intType, nullptr, "42"}, {&charType, &size, nullptr}};
  f.varargs = true;
  f.qualifiers = kFeQualConst;
  EXPECT_STREQ(feParamListText(f, nullptr, nullptr), "(int,size_type,...) const");
  feSetDefaultArgSwitch(true);
  EXPECT_STREQ(feParamListText(f, "f", nullptr), "f(int = 42,size_type,...) const");
  feSetDefaultArgSwitch(false);
  EXPECT_STREQ(f.declText("g"), "int g(int,size_type,...) const");
  FeFunctionType none;
  none.result = &charType;
  EXPECT_STREQ(none.declText(), "char()");
}

TEST_F(PrintSwitchesTest, PrintNameQualifiesOutsideItsScope) {
  FeClassType outer(id("Outer"));
  FeClassType k(id("K"));
  // This counted reference points to an object on the stack, and it is given back at the end of
  // the test by storing null.
  feStoreCounted(k.enclosing, static_cast<FeScope *>(&outer));
  FeMemberVarDecl m(id("m"), &k);
  EXPECT_STREQ(m.printName(false, nullptr), "Outer::K::m");
  EXPECT_STREQ(m.printName(false, &k), "m");
  FeMemberVarDecl op(id("__apl"), &k);
  EXPECT_STREQ(op.printName(false, nullptr), "Outer::K::operator+=");
  FeMemberVarDecl ctor(id("__ct"), &k), dtor(id("__dt"), &k);
  EXPECT_STREQ(ctor.printName(false, nullptr), "Outer::K::K");
  // A constructor keeps its class name even inside the class, where an ordinary member such as m
  // prints without qualification.
  EXPECT_STREQ(ctor.printName(false, &k), "K::K");
  EXPECT_STREQ(dtor.printName(false, nullptr), "Outer::K::~K");
  BitField bits(id("b"), &k);
  EXPECT_STREQ(bits.printName(false, &k), "b:3");

  FeFunctionType type;
  type.result = &intType;
  type.params = {{&charType, nullptr, nullptr}};
  FeMemberVarDecl f(id("f"), &k);
  f.type = &type;
  // The first argument of printName asks for the parameter list; the result type is not printed in
  // either form.
  EXPECT_STREQ(f.printName(true, nullptr), "Outer::K::f(char)");
  EXPECT_STREQ(f.printName(false, nullptr), "Outer::K::f");

  // A file-level name gets "::" where an inner scope binds the same identifier.
  FeLocalScope *block = std::make_unique<FeLocalScope>(1, nullptr).release();
  // The test holds its own count on the block, which it closes and then releases at the end.
  feRetain(block);
  FeVarDecl g(id("g"), nullptr);
  EXPECT_STREQ(g.printName(false, block), "g");
  // Binds g in the block as well, so the plain name would now mean the block's variable. Before
  // this the file-level g needs no prefix, and with a null context it still needs none.
  feDeclareVariable(id("g"), &intType, block, false, true);
  EXPECT_STREQ(g.printName(false, block), "::g");
  EXPECT_STREQ(g.printName(false, nullptr), "g");
  block->close();
  feRelease(block);
  feStoreCounted(k.enclosing, static_cast<FeScope *>(nullptr));
}

} // namespace
} // namespace orx::fe
