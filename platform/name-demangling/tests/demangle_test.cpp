// Demangle: the exported entry, its result objects and what the converters read of them.
#include "orxongli.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The destructor is protected, so the default deleter would not compile; 3 has bit 0 set and frees
// the object.
struct Destroy {
  void operator()(DemangledName *n) const { n->destroy(3); }
};
using NamePtr = std::unique_ptr<DemangledName, Destroy>;

struct Case {
  const char *encoded;
  int kind;
  const char *text;
  const char *name;
};

// Covers the three kinds and, in f__FiN21, a run: two more copies of parameter 1 make three ints.
TEST(DemangleTest, DecodesKindTextAndBareName) {
  const Case cases[] = {
      {"f__FiPc", 2, "f(int,char*)", "f"},
      {"f__FiN21", 2, "f(int,int,int)", "f"},
      {"h__FPCcT1", 2, "h(const char*,const char*)", "h"},
      {"g__1CCFv", 3, "C::g() const", "g"},
      {"__pl__1AF1A", 3, "A::operator+(A)", "operator+"},
      {"m__Q2_5Outer5InnerFv", 3, "Outer::Inner::m()", "m"},
      {"x__1A", 1, "A::x", "x"},
  };
  for (const Case &c : cases) {
    const char *rest = nullptr;
    NamePtr n(Demangle(c.encoded, &rest, 7));
    ASSERT_NE(n, nullptr) << c.encoded;
    EXPECT_EQ(n->kind(), c.kind) << c.encoded;
    EXPECT_STREQ(n->text(), c.text) << c.encoded;
    EXPECT_STREQ(n->name(), c.name) << c.encoded;
    // Compares addresses, not characters: REST has to point at the terminator of the very string
    // passed in.
    EXPECT_EQ(rest, c.encoded + std::strlen(c.encoded)) << c.encoded;
  }
}

// The names fail at different points: main has no separator, f__ has nothing behind it, f__Fz has
// an unknown type code and x__1Az has a character left after its class part.
TEST(DemangleTest, NamesThatAreNotEncodedGiveNullAndLeaveRestAtTheName) {
  for (const char *name : {"main", "?f@@YAHH@Z", "f__", "f__Fz", "", "__", "__pl__", "x__1Az"}) {
    const char *rest = nullptr;
    EXPECT_EQ(Demangle(name, &rest, 7), nullptr) << name;
    EXPECT_EQ(rest, name) << name;
  }
  EXPECT_EQ(Demangle(nullptr, nullptr, 7), nullptr);
}

TEST(DemangleTest, RestMayBeNull) {
  NamePtr n(Demangle("f__Fv", nullptr, 0));
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n->text(), "f()");
}

TEST(DemangleTest, DestroyWithoutFreeReleasesTheTextsOnly) {
  DemangledName *n = Demangle("x__1A", nullptr, 7);
  ASSERT_NE(n, nullptr);
  // Bit 0 is clear in 2, so the object stays valid and can still be asked.
  n->destroy(2);
  EXPECT_STREQ(n->text(), "");
  EXPECT_STREQ(n->name(), "");
  EXPECT_EQ(n->kind(), DemangledName::DataMember);
  // The object still has to be freed after its texts are gone.
  n->destroy(3);
}

} // namespace
