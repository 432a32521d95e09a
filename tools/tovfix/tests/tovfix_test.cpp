// The fixture builder's descriptions: what it lays out and what it refuses.
#include "tovfix.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Tovfix, LaysOutAncestorsFirstAlignedToTheirMembers) {
  tovfix::Fixture fixture("class A { char a; }\n"
                          "class B : A { double b; } protected 4 version 3.2\n"
                          "class D : B, A { long x; short y; }\n");
  // Object header of 8 bytes, then A, B (aligned to 8), D.
  EXPECT_EQ(fixture.data_offset("D", "A"), 8u);
  EXPECT_EQ(fixture.data_offset("D", "B"), 16u);
  EXPECT_EQ(fixture.data_offset("D", "D"), 24u);
  EXPECT_EQ(fixture.instance_size("D"), 32u);
  EXPECT_EQ(fixture.member_offset("D", "y"), 4u);
  uint32_t b = fixture.class_object("B");
  const tovfix::Memory_Image &image = fixture.image();
  EXPECT_EQ(image.word(b), 0x534C4354u);
  EXPECT_EQ(image.word(b + 16), 4u) << "protected-data offset";
  EXPECT_EQ(image.word(b + 24), 3u | 2u << 16) << "versions";
  uint32_t offsets = image.word(fixture.class_object("D") + 12);
  EXPECT_EQ(image.word(offsets + 4), 3u) << "A, B and D hold data in a D";
  EXPECT_NE(fixture.repository_text().find("interface D\ninstance struct D_data { long x; "
                                           "short y; }\n"),
            std::string::npos)
      << fixture.repository_text();
}

TEST(Tovfix, RefusesWhatItCannotLayOut) {
  const char *bad[] = {
      "klass A { }",                     // not a class
      "class A : B { long a; }",         // parent not described before
      "class A { quad a; }",             // unknown type
      "class A { long ; }",              // member without a name
      "class A { long a }",              // no ';'
      "class A { long a; } class A { }", // described twice
      "class A { long a; } version 2",   // version without minor
  };
  for (const char *text : bad)
    EXPECT_THROW(tovfix::Fixture fixture(text), tovfix::Description_Error) << text;
  tovfix::Fixture fixture("class A { long a; }");
  EXPECT_THROW(fixture.class_object("Z"), tovfix::Description_Error);
  EXPECT_THROW(fixture.data_offset("A", "Z"), tovfix::Description_Error);
}

} // namespace
