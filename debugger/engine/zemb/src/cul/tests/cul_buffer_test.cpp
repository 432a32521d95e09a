/*
 * Checks CUL_Buffer's contents, length and capacity through construction, positioned writes,
 * reservation, appending and assignment. The text helper turns the bytes into a std::string, so
 * the expectations compare whole contents. Several cases feed a buffer its own storage, where
 * growth could otherwise invalidate the source.
 */
#include "cul/cul_buffer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const CUL_Buffer &b) {
  // Uses the stored length, since the bytes need no terminator.
  return std::string(reinterpret_cast<const char *>(b.bytes()), b.length());
}

TEST(CUL_Buffer, Constructors) {
  CUL_Buffer none;
  EXPECT_EQ(none.bytes(), nullptr);
  EXPECT_EQ(none.capacity(), 0u);
  CUL_Buffer cap(uint32_t(12));
  EXPECT_EQ(cap.capacity(), 12u);
  EXPECT_EQ(cap.length(), 0u);
  CUL_Buffer filled(uint32_t(3), uint8_t('x'));
  EXPECT_EQ(text(filled), "xxx");
  EXPECT_EQ(filled.capacity(), 3u);
  CUL_Buffer copied("abcd", 4);
  EXPECT_EQ(text(copied), "abcd");
  // A null source overrides the count of 5 and gives a buffer with no length and no capacity.
  CUL_Buffer from_null(static_cast<const void *>(nullptr), 5);
  EXPECT_EQ(from_null.length(), 0u);
  EXPECT_EQ(from_null.capacity(), 0u);
  CUL_Buffer again(copied);
  EXPECT_EQ(again.capacity(), 4u);
  EXPECT_TRUE(again == copied);
}

// An offset equal to the length appends, while a larger one would leave a gap and so writes
// nothing. Null sources and empty buffers also change nothing.
TEST(CUL_Buffer, WriteAtBoundaries) {
  struct Case {
    uint32_t offset;
    const char *bytes;
    std::string expected;
  } cases[] = {
      {0, "XY", "XYcd"},   // inside
      {3, "XY", "abcXY"},  // overlapping the end
      {4, "XY", "abcdXY"}, // at the length: appends
      {5, "XY", "abcd"},   // past the length: nothing
      {2, "", "abcd"},     // count 0: nothing
  };
  for (const Case &c : cases) {
    CUL_Buffer b("abcd", 4);
    b.write_at(c.bytes, uint32_t(std::char_traits<char>::length(c.bytes)), c.offset);
    EXPECT_EQ(text(b), c.expected) << "offset " << c.offset;
  }
  CUL_Buffer b("abcd", 4);
  b.write_at(static_cast<const void *>(nullptr), 2, 0);
  EXPECT_EQ(text(b), "abcd");
  CUL_Buffer other("12", 2);
  b.write_at(other, 4);
  EXPECT_EQ(text(b), "abcd12");
  b.write_at(CUL_Buffer(), 0);
  EXPECT_EQ(text(b), "abcd12");
}

TEST(CUL_Buffer, ReserveIsExact) {
  CUL_Buffer b("ab", 2);
  b.reserve(7);
  EXPECT_EQ(b.capacity(), 7u);
  EXPECT_EQ(text(b), "ab");
  b.reserve(5);
  EXPECT_EQ(b.capacity(), 7u);
  // Offset 2 plus 6 bytes needs 8, and the capacity becomes exactly 8 instead of doubling from 7.
  b.write_at("cdefgh", 6, 2); // needs 8
  EXPECT_EQ(b.capacity(), 8u);
  EXPECT_EQ(text(b), "abcdefgh");
}

TEST(CUL_Buffer, AppendToItselfAndSelfWrite) {
  CUL_Buffer b("abc", 3);
  b.append(b);
  EXPECT_EQ(text(b), "abcabc");
  EXPECT_EQ(b.capacity(), 6u);
  // The five bytes from index 1 are "bcabc"; written at 4 they follow "abca" and end at 9, past
  // the capacity of 6.
  b.write_at(b.bytes() + 1, 5, 4); // source lies in the storage that grows
  EXPECT_EQ(text(b), "abcabcabc");
  b.write_at(b, 9);
  EXPECT_EQ(text(b), "abcabcabcabcabcabc");
}

TEST(CUL_Buffer, AssignAndCompare) {
  CUL_Buffer a("hello", 5);
  CUL_Buffer b;
  b = a;
  EXPECT_TRUE(b == a);
  b.assign("help!", 5);
  EXPECT_FALSE(b == a);
  // A null source is ignored whatever the count, whereas a non-null source with count 0 empties
  // the buffer.
  b.assign(nullptr, 3);
  EXPECT_EQ(text(b), "help!");
  b.assign("", 0);
  EXPECT_EQ(b.length(), 0u);
  EXPECT_TRUE(b == CUL_Buffer());
  EXPECT_FALSE(a == CUL_Buffer("hell", 4));
  auto &self = a;
  a = self;
  EXPECT_EQ(text(a), "hello");
}

} // namespace
