// The encoded-name decoder: types, class parts, repeats, special names and corrupt input.
#include "maker_name_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MakerNameDecoderCase {
  const char *encoded;
  int kind;
  const char *text;
  const char *name;
};

TEST(MakerNameDecoderTest, PrintsDeclarationsAsTheFrontEndDoes) {
  const MakerNameDecoderCase cases[] = {
      // built-in types with and without sign words
      {"b__FScUcUsUiUlLrwtdf", 2,
       "b(signed char,unsigned char,unsigned short,unsigned int,unsigned long,long long,"
       "long double,wchar_t,__int32,double,float)",
       "b"},
      // qualifiers: in front of a plain type, behind a pointer
      {"q__FPCVcCPcRCi", 2, "q(const volatile char*,char* const,const int&)", "q"},
      // arrays, pointers to arrays and to functions, member pointers
      {"a__FA10_iPA3_A4_dPFi_vM1AiM1AFv_i", 2,
       "a(int[10],double(*)[3][4],void(*)(int),int A::*,int(A::*)())", "a"},
      {"u__FA_cPPc", 2, "u(char[],char**)", "u"},
      // variable argument lists
      {"v__Fe", 2, "v(...)", "v"},
      {"v__FiPce", 2, "v(int,char*,...)", "v"},
      // classes, nested classes and template instances
      {"k__F1AQ2_5Outer5InnerR1B", 2, "k(A,Outer::Inner,B&)", "k"},
      {"t__F3FooXTi_3BufXSP16SN2SMU7_", 2, "t(Foo<int>,Buf<16,-2,-2147483648,7>)", "t"},
      {"n__F3TwoXT3FooXTi_TPc_3TwoXTiT3FooXTi__", 2, "n(Two<Foo<int>,char*>,Two<int,Foo<int> >)",
       "n"},
      {"m__3FooXTi_CFv", 3, "Foo<int>::m() const", "m"},
      {"m__Q2_3FooXTi_5InnerVFv", 3, "Foo<int>::Inner::m() volatile", "m"},
      {"z__3FooXTi_", 1, "Foo<int>::z", "z"},
      // repeats: a run of one (T) and longer runs (N), positions above 9 closed by "_"
      {"r__F1AT1N31", 2, "r(A,A,A,A,A)", "r"},
      {"r__FicsilfdUcUiUlT10_", 2,
       "r(int,char,short,int,long,float,double,unsigned char,unsigned int,unsigned long,"
       "unsigned long)",
       "r"},
      {"r__FiN91T1", 2, "r(int,int,int,int,int,int,int,int,int,int,int)", "r"},
      // special names
      {"__ct__1AFv", 3, "A::A()", "A"},
      {"__dt__1AFv", 3, "A::~A()", "~A"},
      {"__as__1AFRC1A", 3, "A::operator=(const A&)", "operator="},
      {"__nw__FUi", 2, "operator new(unsigned int)", "operator new"},
      {"__vc__1AFi", 3, "A::operator[](int)", "operator[]"},
      {"__cl__1AFv", 3, "A::operator()()", "operator()"},
      {"__apl__1AFi", 3, "A::operator+=(int)", "operator+="},
      {"__opPc__1AFv", 3, "A::operator char*()", "operator char*"},
      // a name that holds "__" itself
      {"my__var__1A", 1, "A::my__var", "my__var"},
  };
  for (const MakerNameDecoderCase &c : cases) {
    std::optional<MakerName> n = decodeMakerName(c.encoded);
    ASSERT_TRUE(n.has_value()) << c.encoded;
    EXPECT_EQ(n->kind, c.kind) << c.encoded;
    EXPECT_EQ(n->text, c.text) << c.encoded;
    EXPECT_EQ(n->name, c.name) << c.encoded;
    EXPECT_EQ(n->length, std::string(c.encoded).size()) << c.encoded;
  }
}

TEST(MakerNameDecoderTest, RefusesMalformedCodes) {
  for (const char *bad : {
           "f__F",             // no parameter codes
           "f__Fve",           // v is only the empty list
           "f__Fei",           // ... ends the list
           "f__FT1",           // repeat of a parameter not read yet
           "f__FiT0",          // positions count from 1
           "f__FiN11",         // a run of one is written T
           "f__FiT12",         // a position above 9 needs its "_"
           "f__F5Ab",          // class name longer than the text
           "f__F0",            // empty class name
           "f__FA10",          // array without element
           "f__F3FooXTi",      // template arguments not closed
           "f__F3FooXZ_",      // unknown argument code
           "f__FQ0_",          // no levels
           "f__FQ3_1A1B",      // fewer levels than counted
           "f__CFv",           // qualifiers without a class
           "x__1AC",           // a data member with qualifiers
           "f__F99999999999A", // a length past any limit
       }) {
    EXPECT_FALSE(decodeMakerName(bad).has_value()) << bad;
  }
}

TEST(MakerNameDecoderTest, DeepNestingFailsInsteadOfExhaustingTheStack) {
  std::string deep = "f__F" + std::string(100000, 'P') + "i";
  EXPECT_FALSE(decodeMakerName(deep).has_value());
  std::string nested = "f__F";
  for (int i = 0; i < 50000; ++i)
    nested += "1AXT";
  EXPECT_FALSE(decodeMakerName(nested).has_value());
  std::string fine = "f__F" + std::string(100, 'P') + "i";
  ASSERT_TRUE(decodeMakerName(fine).has_value());
  EXPECT_EQ(decodeMakerName(fine)->text, "f(int" + std::string(100, '*') + ")");
}

} // namespace
