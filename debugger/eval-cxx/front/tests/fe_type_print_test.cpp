// Type texts against the compiler's own spelling of the same types.
#include "fakes/fe_test_tables.h"
#include "fakes/fe_test_text.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Type nodes that print through the printing steps.
struct Builtin final : FeType {
  // The nodes in this file hold bare pointers to the types they are built from and own none of
  // them, so a test declares the inner type first and keeps it alive while the outer one is
  // printed.
  Builtin(char l, uint8_t m = 0) : letter(l), modifier(m) {}
  FeTypeForm form() const override { return FeTypeForm::Builtin; }
  bool isVoidOrArithmetic() const override { return true; }
  // Only the first buffer is used: it takes the text that stands before the declared name, and a
  // builtin has nothing to put behind the name.
  void printParts(FeStrBuf &p, FeStrBuf &, FeScope *) override {
    fePrintBuiltin(letter, modifier, p);
  }
  char letter;
  uint8_t modifier;
};
struct Pointer final : FeType {
  explicit Pointer(FeType *b) : base(b) {}
  FeTypeForm form() const override { return FeTypeForm::Pointer; }
  void printParts(FeStrBuf &p, FeStrBuf &s, FeScope *c) override { fePrintPointer(*base, p, s, c); }
  FeType *base;
};
struct Reference final : FeType {
  explicit Reference(FeType *b) : base(b) {}
  FeTypeForm form() const override { return FeTypeForm::Reference; }
  void printParts(FeStrBuf &p, FeStrBuf &s, FeScope *c) override {
    fePrintReference(*base, p, s, c);
  }
  FeType *base;
};
struct MemberPointer final : FeType {
  MemberPointer(FeType *b, FeClassType *k) : base(b), cls(k) {}
  FeTypeForm form() const override { return FeTypeForm::MemberPointer; }
  void printParts(FeStrBuf &p, FeStrBuf &s, FeScope *c) override {
    fePrintMemberPointer(*base, *cls, p, s, c);
  }
  FeType *base;
  FeClassType *cls;
};
struct Array final : FeType {
  // The bound is signed because t12 is built with -1, which could not be an element count.
  Array(FeType *e, int64_t b) : element(e), bound(b) {}
  FeTypeForm form() const override { return FeTypeForm::Array; }
  void printParts(FeStrBuf &p, FeStrBuf &s, FeScope *c) override {
    fePrintArray(*element, bound, p, s, c);
  }
  FeType *element;
  int64_t bound;
};
struct Function final : FeType {
  // The qualifiers belong to the function itself, not to its result; t8 uses them for a const
  // member function.
  Function(FeType *r, std::vector<FeType *> ps, uint8_t q = 0) : result(r), params(ps), quals(q) {}
  FeTypeForm form() const override { return FeTypeForm::Function; }
  void printParts(FeStrBuf &p, FeStrBuf &s, FeScope *c) override {
    fePrintFunction(*result, params, false, quals, p, s, c);
  }
  FeType *result;
  std::vector<FeType *> params;
  uint8_t quals;
};
struct Qualified final : FeType {
  Qualified(FeType *b, uint8_t q) : base(b), quals(q) {}
  FeTypeForm form() const override { return FeTypeForm::Qualified; }
  void printParts(FeStrBuf &p, FeStrBuf &s, FeScope *c) override {
    fePrintQualified(*base, quals, p, s, c);
  }
  FeType *base;
  uint8_t quals;
};
struct Instance final : FeClassType {
  // The class is registered under a flat identifier such as `Foo__i`, but printing uses the
  // template name and the arguments. An argument that is itself an instance is printed the same
  // way, which gives the nested text of t9.
  Instance(FeIdent *n, const char *t, std::vector<FeType *> a)
      : FeClassType(n), templateName(t), args(a) {}
  void printParts(FeStrBuf &p, FeStrBuf &, FeScope *c) override {
    fePrintTemplateInstance(templateName, args, p, c);
  }
  const char *templateName;
  std::vector<FeType *> args;
};

using orx::fe::testing::noBlanks;

// The qualType clang gives each typedef of the fixture.
std::map<std::string, std::string> clangTypes() {
  const char *dir = std::getenv("FE_PRINTING_DIR");
  EXPECT_NE(dir, nullptr);
  // Clang writes its syntax tree as JSON and the Python filter keeps the explicit top-level
  // typedefs whose names start with `t`. Each becomes one line of name, tab and type, so a pointer
  // to an array of ten ints arrives as `t1`, tab, `int (*)[10]`.
  const std::string cmd =
      std::string("clang -std=c++98 -m32 -fsyntax-only -Xclang -ast-dump=json ") + dir +
      "/types.cpp | /usr/bin/python3 -c \"import json,sys\n"
      "for d in json.load(sys.stdin).get('inner', []):\n"
      "    if d.get('kind') == 'TypedefDecl' and d.get('name', '').startswith('t') and "
      "not d.get('isImplicit'):\n"
      "        print(d['name'] + '\\t' + d['type']['qualType'])\"";
  std::map<std::string, std::string> out;
  FILE *p = popen(cmd.c_str(), "r");
  EXPECT_NE(p, nullptr);
  if (!p)
    return out;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string l(line);
    if (!l.empty() && l.back() == '\n')
      l.pop_back();
    const size_t tab = l.find('\t');
    if (tab != std::string::npos)
      out[l.substr(0, tab)] = l.substr(tab + 1);
  }
  // The status is that of the last command in the pipe, the Python filter. Empty output from clang
  // still shows here, since json.load raises on empty input.
  EXPECT_EQ(pclose(p), 0);
  return out;
}

TEST(FeTypePrintTest, DeclaratorsMatchTheCompiler) {
  orx::fe::testing::ScopedIdentTables tables;
  Builtin i('i'), c('c'), ul('l', 64), ld('r');
  FeClassType a(identLookup("A", -1, true));
  Instance fooInt(identLookup("Foo__i", -1, true), "Foo", {&i});
  Instance fooFoo(identLookup("Foo__Foo", -1, true), "Foo", {&fooInt});
  // Types are built from the inside out, so the nesting of the nodes decides the declarator: t1 is
  // a pointer to an array of ten ints, t2 an array of ten pointers to int.
  Array arr10(&i, 10);
  Pointer t1(&arr10);
  Pointer pi(&i);
  Array t2(&pi, 10);
  Qualified ci(&i, kFeQualConst);
  Pointer t3(&ci);
  Qualified t4(&pi, kFeQualConst);
  // t5 points to a function that takes a char and returns a pointer to a function from int to int.
  // In its text, `int(*(*)(char))(int)`, the inner declarator stands inside the outer one.
  Function inner(&i, {&i});
  Pointer pInner(&inner);
  Function outer(&pInner, {&c});
  Pointer t5(&outer);
  Array a4(&i, 4);
  Array a3(&a4, 3);
  Reference t6(&a3);
  MemberPointer t7(&i, &a);
  Function member(&i, {&i}, kFeQualConst);
  MemberPointer t8(&member, &a);
  Qualified cvc(&c, kFeQualConst | kFeQualVolatile);
  Pointer pcvc(&cvc);
  Qualified t10(&pcvc, kFeQualVolatile);
  Array t12(&ld, -1);
  std::map<std::string, FeType *> ours = {
      {"t1", &t1}, {"t2", &t2}, {"t3", &t3},     {"t4", &t4},   {"t5", &t5},  {"t6", &t6},
      {"t7", &t7}, {"t8", &t8}, {"t9", &fooFoo}, {"t10", &t10}, {"t11", &ul}, {"t12", &t12}};
  const std::map<std::string, std::string> theirs = clangTypes();
  // Equal sizes, together with the lookup of each name below, mean that both maps hold the same
  // names; a typedef added on one side alone fails here.
  ASSERT_EQ(theirs.size(), ours.size());
  for (const auto &[name, type] : ours) {
    ASSERT_TRUE(theirs.count(name)) << name;
    EXPECT_EQ(noBlanks(type->declText()), noBlanks(theirs.at(name))) << name;
  }
  // This comparison keeps the blanks, because the one between the closing brackets matters: C++98
  // reads `>>` as a single shift token.
  EXPECT_EQ(std::string(fooFoo.declText()), "Foo<Foo<int> >");
}

TEST(FeTypePrintTest, NameStandsAtTheDeclaratorsPlace) {
  Builtin i('i');
  Array arr(&i, 10);
  Pointer p(&arr);
  EXPECT_EQ(noBlanks(p.declText("p")), "int(*p)[10]");
  Array inner(&i, 4);
  Array outer(&inner, 3);
  EXPECT_EQ(noBlanks(outer.declText("x")), "intx[3][4]");
  // With blanks kept, a name after a word is set off by one, while a name after `*` follows
  // directly.
  EXPECT_EQ(std::string(i.declText("n")), "int n");
  Pointer pi(&i);
  EXPECT_EQ(std::string(pi.declText("q")), "int*q");
}

TEST(FeTypePrintTest, UnnamedClassAndEnumeration) {
  FeClassType anon(nullptr, 76);
  EXPECT_EQ(std::string(anon.declText()), "struct {...}");
  FeEnumType e(nullptr);
  EXPECT_EQ(std::string(e.declText()), "enum {...}");
}

} // namespace
} // namespace orx::fe
