// The converters behind the engine's name queries.
#include "name_converters.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace {

// One row of the table: the name passed to parse and the text expected in its three outputs, in
// the order in which parse takes them.
struct Parts {
  const char *name;
  const char *mangled;
  const char *declaration;
  const char *bare;
};

TEST(NamePartsConverterTest, ParsesDecoratedNames) {
  const Parts rows[] = {
      {"?f@A@@QBEHXZ", "f__1AFv", "A::f(void) const", "f"},
      {"?g@@YGPAXPBDZZ", "g__FPCce", "g(const char *,...)", "g"},
      {"?x@A@@2PAHA", "x__1A", "A::x", "x"},
      // a bare name only for data members and functions
      {"?x@@3HA", "x", "x", "?x@@3HA"},
      {"??_7A@@6B@", "??_7A@@6B@", "A::virtual-fn-table-ptr", "??_7A@@6B@"},
      // not decorated, or not decoded: the name three times
      {"main", "main", "main", "main"},
      {"?bb@@YAX_N_W_J@Z", "?bb@@YAX_N_W_J@Z", "?bb@@YAX_N_W_J@Z", "?bb@@YAX_N_W_J@Z"},
      {"", "", "", ""},
  };
  NamePartsConverter converter;
  for (const Parts &row : rows) {
    // The outputs start with old text, so a parse that leaves one untouched or appends to it
    // fails. The empty name needs this most, as its expected outputs are empty too.
    IString m("old");
    IString d("old");
    IString b("old");
    converter.parse(row.name, m, d, b);
    EXPECT_EQ(m, row.mangled) << row.name;
    EXPECT_EQ(d, row.declaration) << row.name;
    EXPECT_EQ(b, row.bare) << row.name;
  }
}

TEST(NameConverterTest, ConvertsTheCompilersOwnNames) {
  const struct {
    const char *name;
    const char *full;
    const char *bare;
  } rows[] = {
      {"f__FiPc", "f(int,char*)", "f"},
      {"x__1A", "A::x", "x"},
      {"main", "main", "main"},
      {"?f@@YAHH@Z", "?f@@YAHH@Z", "?f@@YAHH@Z"},
  };
  NameConverter converter;
  for (const auto &row : rows) {
    IString full;
    IString bare;
    converter.convert(row.name, full, bare);
    EXPECT_EQ(full, row.full) << row.name;
    EXPECT_EQ(bare, row.bare) << row.name;
    // The form with one output has to give the same full text as the form with two.
    IString only;
    converter.convert(row.name, only);
    EXPECT_EQ(only, row.full) << row.name;
  }
}

TEST(ConvertersTest, StringsHandedBackAreCopies) {
  NameConverter names;
  IString full;
  IString bare;
  names.convert("f__FiPc", full, bare);
  // The second call uses other outputs, and the first results are checked only after it. Results
  // that pointed into storage the converter reuses would read A::x here.
  IString other;
  IString otherBare;
  names.convert("x__1A", other, otherBare);
  EXPECT_EQ(full, "f(int,char*)");
  EXPECT_EQ(bare, "f");

  NamePartsConverter parts;
  IString m;
  IString d;
  IString b;
  parts.parse("?f@A@@QBEHXZ", m, d, b);
  IString m2;
  IString d2;
  IString b2;
  parts.parse("?x@A@@2PAHA", m2, d2, b2);
  EXPECT_EQ(m, "f__1AFv");
  EXPECT_EQ(d, "A::f(void) const");
  EXPECT_EQ(b, "f");
}

// Heap in use by the process (glibc's count; under the sanitizers LeakSanitizer checks).
size_t heapInUse() { return mallinfo2().uordblks; }

TEST(ConvertersTest, ManyCallsInARowLeakNothing) {
  NameConverter names;
  NamePartsConverter parts;
  IString full;
  IString bare;
  IString m;
  IString d;
  IString b;
  auto round = [&] {
    names.convert("m__Q2_5Outer5InnerFv", full, bare);
    names.convert("main", full, bare);
    parts.parse("?m@?$Two@U?$Foo@H@@UB@@@@QAEXU?$Foo@H@@UB@@@Z", m, d, b);
    parts.parse("?bb@@YAX_N_W_J@Z", m, d, b);
  };
  // These rounds come before the first measurement so that buffers and one-time allocations have
  // settled and do not count as a leak.
  for (int i = 0; i < 100; ++i)
    round();
  size_t before = heapInUse();
  for (int i = 0; i < 10000; ++i)
    round();
  size_t after = heapInUse();
  // The slack absorbs small heap noise but no steady leak: one byte lost per round would already
  // add 10000 bytes.
  EXPECT_LE(after, before + 1024);
  // The outputs are shared by the calls of a round, so they hold the result of the last call that
  // wrote them.
  EXPECT_EQ(m, "?bb@@YAX_N_W_J@Z");
  EXPECT_EQ(full, "main");
}

} // namespace
