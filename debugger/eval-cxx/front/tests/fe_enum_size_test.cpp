// Enumeration sizes against gcc's short enumerations, and text fields.
#include "../src/tokens/fe_text_field.h"
#include "../src/types/fe_enum_size.h"
#include "fakes/fe_compiler_oracle.h"
#include "fakes/fe_recording_diagnostics.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Both bounds are inclusive and signed, so one struct can describe ranges with and without
// negative enumerators.
struct Range {
  int64_t lo, hi;
};
// Most of these sit at or just past a width limit: 255 still fits an unsigned byte, -129 is one
// below a signed byte, and 65536 is one above an unsigned 16-bit value. Positions matter, since
// answers are matched by index.
const std::vector<Range> kRanges = {{0, 255}, {-1, 127}, {-129, 0}, {0, 65536}, {-32769, 5}};

struct Answer {
  uint32_t size;
  bool isSigned;
};

// Option 0 asks for the smallest size. feEnumSize also updates the type, so the letter and the
// signedness are read after the call.
Answer sizeOf(Range r, uint8_t option) {
  FeEnumType e(nullptr);
  e.smallest = r.lo;
  e.largest = r.hi;
  FeSrcPos at;
  at.line = 3;
  const uint32_t size = feEnumSize(e, option, at);
  EXPECT_EQ(e.letter, size == 1 ? 'c' : size == 2 ? 's' : 'i');
  return {size, e.isSigned()};
}

// Whether gcc agrees with every answer for the ranges under -fshort-enums.
bool gccAgrees(const std::vector<Answer> &answers) {
  std::ostringstream out;
  for (size_t n = 0; n < kRanges.size(); ++n) {
    out << "enum E" << n << " { lo" << n << " = " << kRanges[n].lo << ", hi" << n << " = "
        << kRanges[n].hi << " };\n";
    // A mismatch in size or sign gives the array a length of -1, which the compiler must reject.
    // Casting -1 to the enumeration stays negative only if its underlying type is signed.
    out << "typedef char e" << n << "[sizeof(enum E" << n << ") == " << answers[n].size
        << " && ((enum E" << n << ")-1 < 0) == " << (answers[n].isSigned ? 1 : 0)
        << " ? 1 : -1];\n";
  }
  return testing::compilerAccepts("gcc -m32 -fshort-enums -fsyntax-only", "enums.c", out.str());
}

TEST(EnumSize, SmallestSizesAgreeWithGcc) {
  std::vector<Answer> answers;
  for (Range r : kRanges)
    answers.push_back(sizeOf(r, 0));
  EXPECT_TRUE(gccAgrees(answers));
  std::vector<Answer> wrong = answers;
  wrong[2].size = 1; // the oracle itself must be able to say no
  EXPECT_FALSE(gccAgrees(wrong));
}

TEST(EnumSize, TheOptionFixesOrIsReported) {
  testing::RecordingDiagnostics diags;
  // 300 needs two bytes, so a requested size of 1 is overridden and reported with the requested
  // size as the insert.
  EXPECT_EQ(sizeOf({0, 300}, 1).size, 2u);
  ASSERT_EQ(diags.numbers(), std::vector<int>{3386});
  EXPECT_EQ(diags.insert(0, 0), "1");
  diags.clear();
  // -40000 lies below -32768, so two bytes are too few.
  EXPECT_EQ(sizeOf({-40000, 0}, 2).size, 4u);
  ASSERT_EQ(diags.numbers(), std::vector<int>{3386});
  EXPECT_EQ(diags.insert(0, 0), "2");
  diags.clear();
  for (Range r : kRanges)
    EXPECT_EQ(sizeOf(r, 4).size, 4u);
  EXPECT_EQ(sizeOf({0, 3}, 2).size, 2u);
  EXPECT_TRUE(diags.reports.empty());
}

TEST(EnumSize, ANegativeRangeOfAFixedUnsignedTypeTakesFourBytes) {
  FeEnumType e(nullptr);
  e.kindWord = (e.kindWord | 0x40000000) & ~FeEnumType::kSigned;
  // By width alone, -1 to 1 would fit one byte; the cleared sign bit is what forces four.
  e.smallest = -1;
  e.largest = 1;
  EXPECT_EQ(feEnumSize(e, 0, FeSrcPos{}), 4u);
  EXPECT_FALSE(e.isSigned());
}

TEST(TextField, HoldsItsOwnCopyAndTheEmptyTextLeavesNull) {
  FeTextField f;
  std::string source = "abc";
  f.set(source.c_str());
  // Changing the source after set would show through if the field had kept the pointer.
  source[0] = 'x';
  EXPECT_STREQ(f.get(), "abc");
  f.set("");
  EXPECT_EQ(f.get(), nullptr);
  f.set("de");
  f.release();
  EXPECT_EQ(f.get(), nullptr);
}

} // namespace
} // namespace orx::fe
