// Re-encoding of decorated names in the front end's mangling.
#include "front_end_names.h"
#include "ms_demangle.h"

#include <gtest/gtest.h>

namespace {

struct Row {
  const char *decorated;
  const char *mangled;
  // 0 when the name was re-encoded, 1 when it was not; in the latter case the output is the input
  // unchanged.
  int result;
};

TEST(MangledFromDecoratedTest, ReEncodesDecodedNames) {
  // The type codes follow the name and "__", and a function's return type is left out. For
  // "?m@B@A@@QAEXPAHAAH@Z" the two scopes give Q2_1A1B, outermost first, F opens the arguments,
  // and int * and int & become Pi and Ri: m__Q2_1A1BFPiRi. A single class needs no Q, as in
  // g__1AFv.
  const Row rows[] = {
      {"?f@@YAHHPAD@Z", "f__FiPc", 0},
      {"?g@A@@QAEHXZ", "g__1AFv", 0},
      {"??HA@@QAE?AU0@U0@@Z", "__pl__1AF1A", 0},
      {"?m@B@A@@QAEXPAHAAH@Z", "m__Q2_1A1BFPiRi", 0},
      {"?x@A@@2PAHA", "x__1A", 0},
      {"?x@@3HA", "x", 0},
      // not decoded, or no name for the kind
      {"?bb@@YAX_N_W_J@Z", "?bb@@YAX_N_W_J@Z", 1},
      {"??_7A@@6B@", "??_7A@@6B@", 1},
      {"main", "main", 1},
      {"", "", 1},
      // whole type words, names as identifiers, "..." and volatile
      {"?f13@@YAPAUB@@PAU1@@Z", "f13__FP1B", 0},
      {"??0A@@QAE@ABU0@@Z", "A__1AFRC1A", 0},
      {"?tl@@YAXUintList@@PAUcharacter@@AAUconstant@@@Z", "tl__F7intListP9characterR8constant", 0},
      {"?g@@YAPAXPBDZZ", "g__FPCce", 0},
      {"?cv@@YAXPDHPCD@Z", "cv__FPCViPVc", 0},
      {"?lng@@YAXJKCPANAAO@Z", "lng__FlUlScPdRr", 0},
      {"?un@@YAXTU@@U?$Foo@H@@1@Z", "un__F1U3FooXTi_3FooXTi_", 0},
      {"?m@?$Two@U?$Foo@H@@UB@@@@QAEXU?$Foo@H@@UB@@@Z", "m__3TwoXT3FooXTi_T1B_F3FooXTi_1B", 0},
      {"?g@@YAXU?$Foo@UB@@@@PAUB@@PAU1@@Z", "g__F3FooXT1B_P1BP3FooXT1B_", 0},
      // kept: no C for const member functions, T before integral template arguments
      {"?k@A@@QBEHPAUB@@AAU2@@Z", "k__1AFP1BR1B", 0},
      {"?z@?$Buf@$0BA@@@2HA", "z__3BufXTSP16_", 0},
      // operators, new and delete with their blank
      {"??4A@@QAEAAU0@ABU0@@Z", "__as__1AFRC1A", 0},
      {"??2@YAPAXI@Z", "__nw__FUi", 0},
      {"??3@YAXPAX@Z", "__dl__FPv", 0},
      {"??RA@@QAEHH@Z", "__cl__1AFi", 0},
      {"??AA@@QAEAAHH@Z", "__vc__1AFi", 0},
      {"??6A@@QAEAAU0@H@Z", "__ls__1AFi", 0},
  };
  for (const Row &row : rows) {
    // Starts with other text, so the comparison also proves that the call replaces the old
    // content, even for the empty name, where the result must be empty.
    IString out("previous");
    EXPECT_EQ(mangledFromDecorated(row.decorated, out), row.result) << row.decorated;
    EXPECT_EQ(out, row.mangled) << row.decorated;
  }
}

TEST(TypeLettersTest, WholeWordsNamesAndDeclarators) {
  const struct {
    const char *text;
    // Pointer and reference letters come before the qualifiers of what they point to, so "const
    // char *" is PCc. A class name is preceded by its length, and template arguments follow
    // between X and "_", each after a T: "class Foo<int>" is 3FooXTi_. Text that is not taken
    // apart is kept behind its length: "(*)(int)" has 8 characters and becomes 8(*)(int).
    const char *letters;
  } rows[] = {
      {"const char *", "PCc"},
      {"struct B *", "P1B"},
      {"union U", "1U"},
      {"enum E", "1E"},
      {"class Foo<int>", "3FooXTi_"},
      {"struct Two<struct Foo<int>,struct B>", "3TwoXT3FooXTi_T1B_"},
      {"unsigned short", "Us"},
      {"long double &", "Rr"},
      {"signed char", "Sc"},
      {"const volatile int *", "PCVi"},
      {"intList", "7intList"},
      {"struct A::B", "4A::B"},
      {"...", "e"},
      {"16", "SP16"},
      {"-3", "SN3"},
      {"void  (*)(int)", "v8(*)(int)"},
      {"int *[10]", "Pi4[10]"},
      {"", ""},
  };
  for (const auto &row : rows)
    EXPECT_EQ(typeLetters(row.text), row.letters) << row.text;
  // A null text is accepted and treated like an empty one.
  EXPECT_EQ(typeLetters(nullptr), "");
}

TEST(TypeLettersTest, DeepTemplateArgumentsStayBounded) {
  std::string text;
  for (int i = 0; i < 5000; ++i)
    text += "A<";
  text += "int";
  for (int i = 0; i < 5000; ++i)
    text += ">";
  IString letters = typeLetters(text.c_str());
  // The outer levels are encoded, 1A for the name and XT before its argument. The "A<" looked for
  // next must still occur, which shows that beyond some depth the rest is copied as text instead
  // of being descended into.
  EXPECT_EQ(letters.view().substr(0, 8), "1AXT1AXT");
  EXPECT_NE(letters.view().find("A<"), std::string_view::npos);
}

TEST(MangledQualifierTest, ComponentsOutermostFirst) {
  MS_SymbolPtr s(msDemangle("?m@?$Two@HPAD@Inner@@QAEXXZ", nullptr, 31));
  ASSERT_NE(s, nullptr);
  // The qualifier belongs to the symbol, so this reference is valid while s is alive. The
  // decorated name lists Two before Inner, and the mangled form reverses that.
  const MS_Qualifier &q = *static_cast<const MS_MemberFunction &>(*s).qualifier();
  EXPECT_EQ(mangledQualifier(q), "Q2_5Inner3TwoXTiTPc_");
  EXPECT_EQ(mangledSymbolName(*s), "m__Q2_5Inner3TwoXTiTPc_Fv");
  // Without collected scopes the class part comes from the declaration text.
  MS_SymbolPtr d(msDemangle("?m@B@A@@QAEXH@Z", nullptr, 8));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(mangledSymbolName(*d), "m__Q2_1A1BFi");
  MS_SymbolPtr one(msDemangle("?g@A@@QAEHXZ", nullptr, 8));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(mangledSymbolName(*one), "g__1AFv");
  MS_SymbolPtr v(msDemangle("??_7A@@6B@", nullptr, 31));
  ASSERT_NE(v, nullptr);
  // A table symbol has no mangled form, and the empty result says so. It matches the row above in
  // which mangledFromDecorated returns 1 for this name.
  EXPECT_EQ(mangledSymbolName(*v), "");
}

TEST(StripDeclarationPrefixTest, KeepsTheDeclaredName) {
  const struct {
    const char *text;
    // Return type, "static" and calling convention go, while the scope and the argument list stay.
    // Blanks within the argument list do not count, and a text without a prefix is left as it is.
    const char *kept;
  } rows[] = {
      {"int A::f(void) const", "A::f(void) const"},
      {"void * __stdcall g(const char *,...)", "g(const char *,...)"},
      {"static int * A::x", "A::x"},
      {"int x", "x"},
      {"A::virtual-fn-table-ptr", "A::virtual-fn-table-ptr"},
      {"?x@@3HA", "?x@@3HA"},
      // blanks inside template arguments and in "operator new" do not end the prefix
      {"void Two<int,char *>::m(int,char *)", "Two<int,char *>::m(int,char *)"},
      {"static int Two<int,char *>::x", "Two<int,char *>::x"},
      {"static void * A::operator new(unsigned int)", "A::operator new(unsigned int)"},
      {"void operator delete(void *)", "operator delete(void *)"},
      {"bool A::operator<(struct A)", "A::operator<(struct A)"},
      {"int A::operator()(int)", "A::operator()(int)"},
      {"", ""},
  };
  for (const auto &row : rows) {
    IString text(row.text);
    // Edits the string in place, so each row works on its own copy.
    stripDeclarationPrefix(text);
    EXPECT_EQ(text, row.kept) << row.text;
  }
}

} // namespace
