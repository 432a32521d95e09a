// The decorated-name demangler: texts, kinds, rest positions, refusals and symbol fields.
#include "ms_demangle.h"
#include "ms_soft_demangler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Stands in the kind column of rows whose name is refused; their text column is then not looked
// at.
constexpr int kNull = -1;      // no symbol
// Cannot be mistaken for a real offset, since a rest pointer that was written lies at or after the
// start of the name.
constexpr int kUntouched = -1; // rest not written

struct MsDemangleRow {
  const char *name;
  int kind;
  const char *text;
  int rest;          // offset of rest from the name
  const char *error; // the caught message; "" when the grammar did not run
};

// Owns the symbol, so references taken from it in a test hold only as long as the Result does.
struct Result {
  MS_SymbolPtr symbol;
  int rest = kUntouched;
  std::string error;
};

// The default 23 includes 16, which collects the scope components, but not 8, which keeps the
// single arguments. Tests that read arguments pass 31, which is 23 + 8.
Result demangle(const char *name, uint32_t options = 23) {
  Result r;
  // Starting from null shows whether the demangler wrote the pointer at all; if it did not, r.rest
  // stays at kUntouched.
  const char *rest = nullptr;
  r.symbol.reset(msDemangleReporting(name, &rest, options, &r.error));
  if (rest)
    r.rest = static_cast<int>(rest - name);
  return r;
}

void checkRows(const std::vector<MsDemangleRow> &rows) {
  for (const MsDemangleRow &row : rows) {
    SCOPED_TRACE(row.name);
    Result r = demangle(row.name);
    // Error and rest are checked before the kind, so they count for refused names too.
    EXPECT_EQ(r.error, row.error);
    EXPECT_EQ(r.rest, row.rest);
    if (row.kind == kNull) {
      EXPECT_EQ(r.symbol, nullptr);
      // There is no symbol to ask for kind or text, so the row ends here.
      continue;
    }
    // A fatal failure leaves checkRows at once, so the rows after a missing symbol are not run;
    // the trace above names the row that stopped it.
    ASSERT_NE(r.symbol, nullptr);
    EXPECT_EQ(r.symbol->kind(), row.kind);
    EXPECT_STREQ(r.symbol->text(), row.text);
  }
}

TEST(MsDemangleTest, ExamplesAndRefusals) {
  checkRows({
      {"?x@@3HA", MS_Variable::Kind, "int x", 7, ""},
      {"?p@@3PBHA", MS_Variable::Kind, "const int * p", 9, ""},
      {"?p@@3QAHA", MS_Variable::Kind, "int * const p", 9, ""},
      {"?f@@YAHH@Z", MS_Function::Kind, "int f(int)", 10, ""},
      {"?g@@YGPAXPBDZZ", MS_Function::Kind, "void * __stdcall g(const char *,...)", 14, ""},
      {"?f@N@@YAXV?$Foo@H@@@Z", MS_Function::Kind, "void f(class Foo<int>)", 21, ""},
      {"??0Foo@@QAE@XZ", MS_MemberFunction::Kind, "Foo::Foo(void)", 14, ""},
      {"?f@A@@QBEHXZ", MS_MemberFunction::Kind, "int A::f(void) const", 12, ""},
      {"?x@A@@2PAHA", MS_DataMember::Kind, "static int * A::x", 10, ""},
      {"??_7A@@6B@", MS_Special::Kind, "A::virtual-fn-table-ptr", 10, ""},
      {"?ab", kNull, nullptr, 0, ""},
      {"x@@3HA", kNull, nullptr, 0, ""},
      {"??_R0?AUA@@@8", kNull, nullptr, 0, ""},
      {"?f@@Y", kNull, nullptr, kUntouched,
       "<MSoftDemangler::calling_convention()> unknown calling convention"},
      {"?f@@YAH", kNull, nullptr, kUntouched,
       "<MSoftDemangler::consume(unsigned int)> Past End of buffer"},
      {"?f@@YAX0@Z", kNull, nullptr, kUntouched,
       "<MSoftDemangler::argumentArrayAt(unsigned int)> Bad argarr index"},
      {"?f@@YAX1@Z", kNull, nullptr, kUntouched,
       "<MSoftDemangler::argumentArrayAt(unsigned int)> Bad argarr index"},
      {"?f@3@YAXXZ", kNull, nullptr, kUntouched,
       "<MSoftDemangler::znameArrayAt(unsigned int)> Bad znamearr index"},
      {"f@@@@", kNull, nullptr, 0, ""},
      {"?!x@@3HA", kNull, nullptr, kUntouched,
       "<MSoftDemangler::zname()> Unexpected zname first char"},
      {"?x!@@3HA", kNull, nullptr, kUntouched, "<MSoftDemangler::zname()> Expected @"},
      {"??$x@@3HA", kNull, nullptr, kUntouched, "<MSoftDemangler::operator_code()> $x unsupported"},
      {"?"
       "?!A@@QAEXXZ",
       kNull, nullptr, kUntouched, "<MSoftDemangler::operator_code()> bad operator-code"},
      {"?x@@ZAHXZ", kNull, nullptr, kUntouched,
       "<MSoftDemangler::type_encoding(UString&,MS_Qualifier*,Flags&)> Bad Type Code"},
      {"?x@@_AA", kNull, nullptr, kUntouched,
       "<MSoftDemangler::based_type()> Unsupported base type code"},
      {"?x@@_AB", kNull, nullptr, kUntouched,
       "<MSoftDemangler::type_encoding(UString&,MS_Qualifier*,Flags&)> Bad Type Code"},
      {"?x@@3LA", kNull, nullptr, kUntouched,
       "<MSoftDemangler::basic_data_type(UString&,Flags&,UString&)> "
       "Unsupported basic data type code"},
      {"?x@@3P7AXXZA", kNull, nullptr, kUntouched,
       "<MSoftDemangler::function_indirect_type(UString&,Flags&,UString&)> "
       "Unknown function indirect type"},
      {"??_7A@@90Z", kNull, nullptr, kUntouched,
       "<MSoftDemangler::vcall_model_type()> Unexpected char"},
      {"?m@?$B@$2H@@QAEXXZ", kNull, nullptr, kUntouched,
       "<MSoftDemangler::template_expression()> Unknown template type code"},
      {"?x@@3ZA", kNull, nullptr, kUntouched,
       "<MSoftDemangler::basic_data_type(UString&,Flags&,UString&)> "
       "Unsupported basic data type code"},
      {"?@", kNull, nullptr, 0, ""},
  });
}

TEST(MsDemangleTest, FunctionFieldsWithAndWithoutKeptArguments) {
  Result kept = demangle("?g@@YGPAXPBDZZ", 31);
  ASSERT_NE(kept.symbol, nullptr);
  ASSERT_EQ(kept.symbol->kind(), MS_Function::Kind);
  const auto &f = static_cast<const MS_Function &>(*kept.symbol);
  EXPECT_STREQ(f.name(), "g");
  // The trailing blank is part of the stored return type.
  EXPECT_STREQ(f.returnType(), "void * ");
  EXPECT_STREQ(f.callingConvention(), "__stdcall");
  EXPECT_STREQ(f.argumentText(), "(const char *,...)");
  EXPECT_TRUE(f.argumentsKept());
  // The "..." of a variable argument list counts as an argument of its own, so the list has two
  // entries.
  ASSERT_EQ(f.argumentCount(), 2);
  EXPECT_STREQ(f.argument(0), "const char *");
  EXPECT_STREQ(f.argument(1), "...");

  // The same name without option 8: the separate arguments are gone and the count is 0, but the
  // joined argument text is still there. Code that needs single arguments should ask
  // argumentsKept() first.
  Result dropped = demangle("?g@@YGPAXPBDZZ", 23);
  ASSERT_NE(dropped.symbol, nullptr);
  const auto &g = static_cast<const MS_Function &>(*dropped.symbol);
  EXPECT_FALSE(g.argumentsKept());
  EXPECT_EQ(g.argumentCount(), 0);
  EXPECT_STREQ(g.argumentText(), "(const char *,...)");
}

TEST(MsDemangleTest, ScopeComponentsInnermostFirstWhenCollecting) {
  Result r = demangle("?m@B@A@@QAEXPAHAAH@Z", 16);
  ASSERT_NE(r.symbol, nullptr);
  const auto &m = static_cast<const MS_MemberFunction &>(*r.symbol);
  const MS_Qualifier *q = m.qualifier();
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q->text(), "A::B");
  EXPECT_TRUE(q->collect());
  // Components keep the order of the decorated name, innermost first, while text() joins them
  // outermost first. Here B is component 0 although the text reads A::B.
  ASSERT_EQ(q->count(), 2);
  EXPECT_STREQ(q->full(0), "B");
  EXPECT_STREQ(q->bare(0), "B");
  EXPECT_STREQ(q->full(1), "A");
  EXPECT_STREQ(q->bare(1), "A");
  EXPECT_STREQ(m.name(), "m");
  EXPECT_STREQ(r.symbol->text(), "void A::B::m(int *,int &)");

  // Without option 16 the qualifier still exists and has its text, but its component list is
  // empty.
  Result plain = demangle("?m@B@A@@QAEXPAHAAH@Z", 0);
  ASSERT_NE(plain.symbol, nullptr);
  const MS_Qualifier *pq = static_cast<const MS_MemberFunction &>(*plain.symbol).qualifier();
  EXPECT_STREQ(pq->text(), "A::B");
  EXPECT_FALSE(pq->collect());
  EXPECT_EQ(pq->count(), 0);
}

TEST(MsDemangleTest, TemplateComponentKeepsFullAndBareName) {
  Result r = demangle("?m@?$Two@HPAD@@QAEXHPAD@Z", 16);
  ASSERT_NE(r.symbol, nullptr);
  const MS_Qualifier *q = static_cast<const MS_MemberFunction &>(*r.symbol).qualifier();
  ASSERT_EQ(q->count(), 1);
  // The full form includes the decoded arguments, H as int and PAD as char *, and the bare form
  // stops before the "<".
  EXPECT_STREQ(q->full(0), "Two<int,char *>");
  EXPECT_STREQ(q->bare(0), "Two");
  EXPECT_STREQ(r.symbol->text(), "void Two<int,char *>::m(int,char *)");
}

TEST(MsDemangleTest, DataMemberAttributesAndStaticMemberFunctions) {
  Result r = demangle("?x@A@@2PAHA");
  ASSERT_NE(r.symbol, nullptr);
  ASSERT_EQ(r.symbol->kind(), MS_DataMember::Kind);
  const auto &x = static_cast<const MS_DataMember &>(*r.symbol);
  EXPECT_EQ(x.attributes(), MS_DataMember::Static);
  EXPECT_STREQ(x.name(), "x");
  EXPECT_STREQ(x.qualifier()->text(), "A");

  Result s = demangle("?s@A@@SAHH@Z");
  ASSERT_NE(s.symbol, nullptr);
  EXPECT_EQ(static_cast<const MS_MemberFunction &>(*s.symbol).attributes(),
            MS_MemberFunction::Static);
  Result f = demangle("?f@A@@QBEHXZ");
  ASSERT_NE(f.symbol, nullptr);
  // The const of a member function is not an attribute: it shows up in the symbol's text, and the
  // attributes stay 0.
  EXPECT_EQ(static_cast<const MS_MemberFunction &>(*f.symbol).attributes(), 0);
}

TEST(MsDemangleTest, MendedReadings) {
  std::string deep = "?f@@YAX";
  // Each "PA" is a pointer to whatever type follows, so this asks for 100000 nested types around
  // the final int. The demangler must give up with an error at its depth limit instead of using up
  // the stack.
  for (int i = 0; i < 100000; ++i)
    deep += "PA";
  deep += "H@Z";
  Result r = demangle(deep.c_str());
  EXPECT_EQ(r.symbol, nullptr);
  EXPECT_EQ(r.error, "<MSoftDemangler::enter()> Nesting too deep");
  EXPECT_EQ(r.rest, kUntouched);

  // Template numbers are read in two ways: a digit means its value plus one, so $09 is 10, and
  // letters A to P are hex digits up to "@", so BCM@ is 1*256 + 2*16 + 12 = 300. Sixteen P give
  // the largest 64-bit value; a longer number, or one with no digits, is refused. In "PADHPBD01"
  // the int is not remembered, so 0 is char * and 1 is const char *. With "PADH0H1" just one type
  // is remembered and 1 is out of range.
  checkRows({
      {"?lng@@YAXJKCPANAAO@Z", MS_Function::Kind,
       "void lng(long,unsigned long,signed char,double *,long double &)", 20, ""},
      {"?s@A@@SAXXZ", MS_MemberFunction::Kind, "static void A::s(void)", 11, ""},
      {"?s@A@@SAHH@Z", MS_MemberFunction::Kind, "static int A::s(int)", 12, ""},
      {"??0A@@QAE@UB@@PAU1@@Z", MS_MemberFunction::Kind, "A::A(struct B,struct B *)", 21, ""},
      {"??0?$Foo@H@@QAE@ABU0@@Z", MS_MemberFunction::Kind,
       "Foo<int>::Foo<int>(const struct Foo<int> &)", 23, ""},
      {"?g@@YAXU?$Foo@UB@@@@PAUB@@PAU1@@Z", MS_Function::Kind,
       "void g(struct Foo<struct B>,struct B *,struct Foo<struct B> *)", 33, ""},
      {"?m@?$Buf@$0A@@@QAEXXZ", MS_MemberFunction::Kind, "void Buf<0>::m(void)", 21, ""},
      {"?m@?$Buf@$09@@QAEXXZ", MS_MemberFunction::Kind, "void Buf<10>::m(void)", 20, ""},
      {"?m@?$Buf@$0BA@@@QAEXXZ", MS_MemberFunction::Kind, "void Buf<16>::m(void)", 22, ""},
      {"?m@?$Buf@$0BCM@@@QAEXXZ", MS_MemberFunction::Kind, "void Buf<300>::m(void)", 23, ""},
      {"?m@?$Buf@$0PPPPPPPPPPPPPPPP@@@QAEXXZ", MS_MemberFunction::Kind,
       "void Buf<18446744073709551615>::m(void)", 36, ""},
      {"?m@?$Buf@$0BAAAAAAAAAAAAAAAA@@@QAEXXZ", kNull, nullptr, kUntouched,
       "<MSoftDemangler::adjusted_hex_digit()> Unexpected hex digit"},
      {"?m@?$Buf@$0@@@QAEXXZ", kNull, nullptr, kUntouched,
       "<MSoftDemangler::adjusted_hex_digit()> Unexpected hex digit"},
      {"?pa@@YAXPAY09HAAY123HPAY0GE@D@Z", MS_Function::Kind,
       "void pa(int *[10],int &[3][4],char *[100])", 31, ""},
      // a bound count far beyond the name fails at its end
      {"?pa@@YAXPAYPPPPPPPP@00000", kNull, nullptr, kUntouched,
       "<MSoftDemangler::adjusted_hex_digit()> Unexpected hex digit"},
      // one-character types are not remembered for back-references
      {"?f@@YAXHPAD0@Z", MS_Function::Kind, "void f(int,char *,char *)", 14, ""},
      {"?f@@YAXPADHPBD01@Z", MS_Function::Kind,
       "void f(char *,int,const char *,char *,const char *)", 18, ""},
      {"?f@@YAXPADH0H1@Z", kNull, nullptr, kUntouched,
       "<MSoftDemangler::argumentArrayAt(unsigned int)> Bad argarr index"},
  });
}

// Templates whose arguments refer back to the argument before double their text at every level.
TEST(MsDemangleTest, BackReferencesThatDoubleTheTextAreRefused) {
  std::string level = "?$A@H@";
  // V1@ refers back to the template just read, so each round turns X into A<X,X>. The name grows
  // by ten characters a round while the text doubles: forty rounds would need about 2^40 copies of
  // the innermost type.
  for (int i = 0; i < 40; ++i)
    level = "?$A@V" + level + "@V1@@";
  std::string name = "?x@@3V" + level + "@A";
  Result r = demangle(name.c_str());
  EXPECT_EQ(r.symbol, nullptr);
  // The limit applies to the text copied for back-references, not to the length or depth of the
  // name, both of which are modest here.
  EXPECT_EQ(r.error, "<MSoftDemangler::copied(unsigned int)> Back-references too long");

  std::string small = "?$A@H@";
  // Three rounds stay below the limit and give 2^3 = 8 copies of A<int>, which shows that ordinary
  // nested back-references still decode.
  for (int i = 0; i < 3; ++i)
    small = "?$A@V" + small + "@V1@@";
  Result s = demangle(("?x@@3V" + small + "@A").c_str());
  ASSERT_NE(s.symbol, nullptr) << s.error;
  EXPECT_STREQ(s.symbol->text(),
               "class A<class A<class A<class A<int>,class A<int>>,class A<class A<int>,class "
               "A<int>>>,class A<class A<class A<int>,class A<int>>,class A<class A<int>,class "
               "A<int>>>> x");
}

TEST(MsDemangleTest, KeptReadings) {
  // These rows fix the demangler's present output, which differs from the source declaration in
  // places: the scope N is absent from "int nv", and the volatile of A::vol is not shown. Names
  // with _N, _W or _J types, array new and template functions are refused. So is $0?0, the form of
  // a negative argument, because "?" is not a hex digit.
  checkRows({
      {"?nv@N@@3HA", MS_Variable::Kind, "int nv", 10, ""},
      {"??_7A@@6B@", MS_Special::Kind, "A::virtual-fn-table-ptr", 10, ""},
      {"??_8A@@7B@", MS_Special::Kind, "A::virtual-base-ptr", 10, ""},
      {"??_GA@@UAEPAXI@Z", MS_MemberFunction::Kind, "void * A::~A(unsigned int)", 16, ""},
      {"??BV@@QAEHXZ", MS_MemberFunction::Kind, "int V::conversion(void)", 12, ""},
      {"?cvp@@YAXPBQADPBQBD@Z", MS_Function::Kind,
       "void cvp(const char * const *,const char * const *)", 21, ""},
      {"?vol@A@@QCEHXZ", MS_MemberFunction::Kind, "int A::vol(void)", 14, ""},
      {"?vs@@3FC", MS_Variable::Kind, "short vs", 8, ""},
      {"?g@Cm@@W3AEXXZ", MS_MemberFunction::Kind, "static void Cm::g(void)", 14, ""},
      {"?f@@YIXH@Z", MS_Function::Kind, "void __fast f(int)", 10, ""},
      {"??$tk@$03@@YAHXZ", kNull, nullptr, kUntouched,
       "<MSoftDemangler::operator_code()> $x unsupported"},
      {"??_U@YAPAXI@Z", kNull, nullptr, kUntouched,
       "<MSoftDemangler::operator_code()> letter unsupported"},
      {"?bb@@YAX_N_W_J@Z", kNull, nullptr, kUntouched,
       "<MSoftDemangler::basic_data_type(UString&,Flags&,UString&)> "
       "Unsupported basic data type code"},
      {"?m@?$Buf@$0?0@@QAEXXZ", kNull, nullptr, kUntouched,
       "<MSoftDemangler::adjusted_hex_digit()> Unexpected hex digit"},
  });
}

TEST(MsDemangleTest, FunctionPointersReadAsTheSchemeWritesThem) {
  // The declared name goes inside the parentheses, after the "*", and two blanks stand between the
  // return type and "(". P6 introduces a function pointer and P8 a member function pointer, whose
  // class follows as A@@. In "P6AXH@Z", A is the calling convention, X the return type void and H
  // the int argument.
  checkRows({
      {"?fp@@3P6AXH@ZA", MS_Variable::Kind, "void  (* fp)(int)", 14, ""},
      {"?f@@YAXP6GHH@Z@Z", MS_Function::Kind, "void f(int  (__stdcall *)(int))", 16, ""},
      {"?f@@YAXP8A@@AEXXZ@Z", MS_Function::Kind, "void f(void  (A::*)(void))", 19, ""},
      {"?f@@YAXPQA@@H@Z", MS_Function::Kind, "void f(int A::*)", 15, ""},
  });
}

TEST(MsDemangleTest, DestroyReleasesEverySymbolKind) {
  // One name for each symbol kind used in these tests, plus a member function with nested template
  // arguments, so that a qualifier with several parts is released too.
  const char *names[] = {"?x@@3HA",        "?x@A@@2PAHA",
                         "?g@@YGPAXPBDZZ", "?m@B@A@@QAEXPAHAAH@Z",
                         "??_7A@@6B@",     "?m@?$Two@U?$Foo@H@@UB@@@@QAEXU?$Foo@H@@UB@@@Z"};
  // Covers neither option, kept arguments alone (8), collected scopes alone (16) and both together
  // (31), since each adds data that a symbol has to release.
  for (uint32_t options : {0u, 8u, 16u, 31u}) {
    for (const char *name : names) {
      // Held as a raw pointer because the test calls destroy itself; an owning pointer would
      // release the symbol a second time.
      MS_Symbol *s = msDemangle(name, nullptr, options);
      ASSERT_NE(s, nullptr) << name;
      s->destroy(2);
      // After destroy(2) the object can still be asked for its text, which is now empty. This
      // check has to come before destroy(3), after which s is not used again.
      EXPECT_STREQ(s->text(), "") << name;
      s->destroy(3);
    }
  }
}

} // namespace
