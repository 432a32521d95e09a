/*
 * Exercises a cursor that walks and edits a separator-delimited IString in place, and a bit set
 * whose highest usable bit equals its size. Constructing the cursor rewrites the caller's string
 * into a closed form, "a;b" becoming "a;b;;", and insert and remove then change that same string.
 * The tests therefore check both the string and the cursor position after a step. Changing the
 * string behind the cursor's back makes the next access throw until invalidate is called.
 */
#include <gtest/gtest.h>

#include "iphlist.hpp"

#include <string>

namespace {

IString text(const std::string &s) { return IString(s); }

TEST(StringListCursor, NormalFormAndWalking) {
  IString list = "a;b";
  IPHUtilStringListCursor cursor(list, ';');
  EXPECT_EQ(list, "a;b;;");
  EXPECT_EQ(cursor.current(), "a");
  EXPECT_EQ(cursor.index(), 1u);
  cursor.setToNext();
  EXPECT_EQ(cursor.current(), "b");
  // Stepping past the last item makes the cursor invalid: its index becomes 0 and current throws
  // instead of returning an empty item. setToLast recovers from that state.
  cursor.setToNext();
  EXPECT_FALSE(cursor.isValid());
  EXPECT_EQ(cursor.index(), 0u);
  EXPECT_THROW(cursor.current(), IAssertionFailure);
  cursor.setToLast();
  EXPECT_EQ(cursor.current(), "b");
  cursor.setToPrevious();
  EXPECT_EQ(cursor.current(), "a");
  cursor.setToPrevious();
  EXPECT_FALSE(cursor.isValid());
  // The search covers the whole list even while the cursor is invalid, and it respects case.
  EXPECT_TRUE(cursor.contains("b"));
  EXPECT_FALSE(cursor.contains("B"));
}

TEST(StringListCursor, EmptyListsAndGaps) {
  const std::pair<std::string, std::string> rows[] = {{"", ";"}, {";a;b", ";a;b;"}};
  for (const auto &[in, out] : rows) {
    IString list = text(in);
    IPHUtilStringListCursor cursor(list, ';');
    EXPECT_EQ(list, text(out));
    EXPECT_FALSE(cursor.isValid());
    cursor.setToLast();
    EXPECT_FALSE(cursor.isValid());
  }
  // An empty item reads as the end of the list, so "b" can't be reached by stepping forward.
  IString gap = "a;;b";
  IPHUtilStringListCursor cursor(gap, ';');
  cursor.setToNext();
  EXPECT_FALSE(cursor.isValid());
}

TEST(StringListCursor, NulSeparatedMultiString) {
  // The explicit length is needed because a std::string built from the plain literal would stop at
  // the first NUL.
  IString list = text(std::string("a\0b", 3));
  IPHUtilStringListCursor cursor(list, '\0');
  EXPECT_EQ(list, text(std::string("a\0b\0\0", 5)));
  EXPECT_EQ(cursor.current(), "a");
  cursor.setToNext();
  EXPECT_EQ(cursor.current(), "b");
}

TEST(StringListCursor, InsertByIndex) {
  // Each row holds index, resulting list and resulting position. Index 0 acts like 1, and an index
  // past the end appends, so 9 on two items gives position 3.
  const std::tuple<unsigned, std::string, unsigned> rows[] = {
      {1, "x;a;b;;", 1}, {0, "x;a;b;;", 1}, {2, "a;x;b;;", 2}, {9, "a;b;x;;", 3}};
  for (const auto &[index, out, at] : rows) {
    IString list = "a;b;;";
    IPHUtilStringListCursor cursor(list, ';');
    cursor.insert("x", index);
    EXPECT_EQ(list, text(out)) << index;
    EXPECT_EQ(cursor.current(), "x");
    EXPECT_EQ(cursor.index(), at);
  }
  IString empty;
  IPHUtilStringListCursor cursor(empty, ';');
  cursor.insert("x", 3u);
  EXPECT_EQ(empty, "x;;");
  EXPECT_EQ(cursor.index(), 1u);
}

TEST(StringListCursor, InsertBeforeAndAfter) {
  IString list = "a;b;;";
  IPHUtilStringListCursor cursor(list, ';');
  cursor.setToNext();
  // The inserted text may hold several items and its own closing separator; the cursor lands on
  // the first of them.
  cursor.insert("x;y;", IPHUtilStringListCursor::before);
  EXPECT_EQ(list, "a;x;y;b;;");
  EXPECT_EQ(cursor.current(), "x");
  cursor.insert("z", IPHUtilStringListCursor::after);
  EXPECT_EQ(list, "a;x;z;y;b;;");
  EXPECT_EQ(cursor.current(), "z");
  cursor.setToLast();
  cursor.setToNext(); // at the end
  // With an invalid cursor both directions append, but "after" leaves the cursor invalid while
  // "before" moves it onto the new item.
  cursor.insert("e", IPHUtilStringListCursor::after);
  EXPECT_EQ(list, "a;x;z;y;b;e;;");
  EXPECT_FALSE(cursor.isValid());
  cursor.setToLast();
  cursor.setToNext();
  cursor.insert("f", IPHUtilStringListCursor::before);
  EXPECT_EQ(cursor.current(), "f");
  EXPECT_THROW(cursor.insert("", IPHUtilStringListCursor::before), IAssertionFailure);
}

TEST(StringListCursor, Remove) {
  IString list = "a;b;c;;";
  IPHUtilStringListCursor cursor(list, ';');
  cursor.setToNext();
  // Removal moves the cursor to the item that followed, or to the preceding one when the last item
  // goes.
  cursor.remove();
  EXPECT_EQ(list, "a;c;;");
  EXPECT_EQ(cursor.current(), "c");
  cursor.remove();
  EXPECT_EQ(list, "a;;");
  EXPECT_EQ(cursor.current(), "a");
  cursor.remove();
  EXPECT_EQ(list, ";");
  EXPECT_FALSE(cursor.isValid());
  EXPECT_THROW(cursor.remove(), IAssertionFailure);
}

TEST(StringListCursor, ChangedWithoutInvalidate) {
  IString list = "a;b;;";
  IPHUtilStringListCursor cursor(list, ';');
  // The cursor compares a remembered buffer pointer with the string's present one, as the
  // assertion text shows, so this assignment is noticed at the next access.
  list = "q;r;;";
  try {
    cursor.current();
    FAIL();
  } catch (const IAssertionFailure &e) {
    EXPECT_STREQ(e.text(), "original == (char*)string");
  }
  cursor.invalidate();
  EXPECT_EQ(cursor.current(), "q");
}

TEST(BitSet, TenBits) {
  IPHBitSet bits(10, false);
  EXPECT_EQ(bits.byteCount(), 2u);
  // The complement flips whole bytes, so bits 11 to 15, beyond the usable range, become set too.
  bits.complement();
  EXPECT_EQ(bits.byte(0), 0xFF);
  EXPECT_EQ(bits.byte(1), 0xFF);
  IPHBitSet other(10, false);
  other.set(3);
  other.set(10); // bit n is usable
  other.set(11); // beyond: ignored
  EXPECT_TRUE(other.test(10));
  EXPECT_FALSE(other.test(11));
  bits.intersect(other);
  // Bits 0..10 are touched; 11.. stay as they were.
  EXPECT_EQ(bits.byte(0), 0x08);
  // Bits 8 and 9 are cleared, bit 10 (0x04) is kept and the untouched bits 11 to 15 add 0xF8,
  // which gives 0xFC.
  EXPECT_EQ(bits.byte(1), 0xFC);
  IPHBitSet shorter(4, true);
  IPHBitSet wide(10, true);
  wide.intersect(shorter); // bits above the other's count count as clear
  EXPECT_EQ(wide.byte(0), 0x1F);
  wide = other;
  EXPECT_EQ(wide.size(), 10u);
  EXPECT_EQ(wide.byte(1), 0x04);
  wide = wide;
  EXPECT_EQ(wide.byte(0), 0x08);
}

// The highest usable bit (the size itself) takes part in an intersection.
TEST(BitSet, IntersectKeepsTheTopBit) {
  // Size 8 puts the top bit into a second byte, and size 0 still has bit 0. With sizes 12 and 11
  // the other set ignores set(12), so the bit is lost.
  struct Case {
    IPH_ULONG size, otherSize;
    bool otherHasTop;
    bool kept;
  } cases[] = {{12, 12, true, true},
               {12, 12, false, false},
               {8, 12, true, true},
               {12, 11, true, false},
               {0, 0, true, true}};
  for (const Case &c : cases) {
    IPHBitSet mine(c.size, false), theirs(c.otherSize, false);
    mine.set(c.size);
    if (c.otherHasTop)
      theirs.set(c.size);
    mine.intersect(theirs);
    EXPECT_EQ(mine.test(c.size), c.kept) << c.size << " " << c.otherSize;
  }
}

} // namespace
