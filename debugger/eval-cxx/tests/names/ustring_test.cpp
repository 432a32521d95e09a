// UString and UStringList: growth rules, separators, searches, list slots and aliasing.
#include "ustring.h"
#include "ustring_list.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(UStringTest, CapacityGrowsWithFiftyBytesOfSlack) {
  UString s;
  EXPECT_EQ(s.capacity(), 50);
  // 49 characters and the terminating zero fill the 50 bytes exactly, so nothing grows. One more
  // character, as in t below, needs 51.
  s.append(std::string(49, 'a').c_str());
  EXPECT_EQ(s.capacity(), 50);
  EXPECT_EQ(s.length(), 49);

  UString t;
  t.append(std::string(50, 'b').c_str());
  // The result adds up as the old capacity 50, the 50 characters added and 50 of slack.
  EXPECT_EQ(t.capacity(), 150);
  EXPECT_EQ(std::string(t.data()), std::string(50, 'b'));

  // A requested capacity of 0 gives the default of 50, while 7 is taken as it is.
  EXPECT_EQ(UString(0).capacity(), 50);
  EXPECT_EQ(UString(7).capacity(), 7);
  EXPECT_EQ(UString("abc").capacity(), 50);
  // 60 characters and the terminating zero need 61 bytes, more than the default 50; the slack on
  // top gives 61 + 50 = 111.
  UString longer(std::string(60, 'c').c_str());
  EXPECT_EQ(longer.capacity(), 111); // replaced for size 61

  UString c(3);
  c.append('x');
  EXPECT_EQ(c.capacity(), 3);
  c.append('y');
  EXPECT_EQ(c.capacity(), 3);
  c.append('z'); // length 2 + 1 reaches the capacity: grow for size 3
  EXPECT_EQ(c.capacity(), 53);
  EXPECT_STREQ(c.data(), "xyz");

  UString p(4);
  p.assign("ab");
  // Four characters and the terminating zero need 5 bytes where 4 are there. The new capacity adds
  // up as 4 + 2 + 50 = 56.
  p.prepend("12");
  EXPECT_EQ(p.capacity(), 56);
  EXPECT_STREQ(p.data(), "12ab");
}

// A long argument list is joined by short appends: the capacity follows the slack rule, while
// the text moves to a new buffer a few dozen times at most, not once every few appends.
TEST(UStringTest, ManyShortAppendsMoveTheTextAFewTimes) {
  // A way to append a little text, with a label for the failure messages. The lambdas below
  // capture nothing, which is what lets them convert to a plain function pointer.
  struct Case {
    const char *what;
    void (*add)(UString &);
  };
  const Case cases[] = {
      {"text", [](UString &s) { s.append("struct B *,"); }},
      {"character", [](UString &s) { s.append('x'); }},
      {"separated", [](UString &s) { s.appendSep("int", ","); }},
  };
  for (const Case &c : cases) {
    UString s;
    std::string expected;
    const char *buffer = nullptr;
    int moves = 0;
    int32_t capacity = s.capacity();
    for (int i = 0; i < 20000; ++i) {
      const int32_t before = s.length();
      c.add(s);
      // Only the bytes the call has just added are copied, so expected keeps the earlier text as
      // it was when written. A move that lost or changed any of it shows in the comparison after
      // the loop.
      expected.append(s.data() + before, static_cast<size_t>(s.length() - before));
      // The null start makes the first pass count as a move, so the limit of 40 includes it.
      // Moving once per 50 characters would take about 400 moves for the 20000 single characters.
      if (s.data() != buffer) {
        buffer = s.data();
        ++moves;
      }
      // The capacity grows only as the slack rule gives it, for the size asked.
      if (s.capacity() != capacity) {
        // The one extra byte is the terminating zero. The upper bound below is the old capacity,
        // the text with its zero, and 50 of slack.
        EXPECT_GE(s.capacity(), s.length() + 1) << c.what << " " << i;
        EXPECT_LE(s.capacity(), capacity + s.length() + 51) << c.what << " " << i;
        capacity = s.capacity();
      }
    }
    EXPECT_EQ(std::string(s.data()), expected) << c.what;
    EXPECT_LE(moves, 40) << c.what << ": " << s.length() << " characters";
  }
}

// A replaced buffer that had the room keeps it: the text assigned is whole, and a text from the
// string's own buffer survives.
TEST(UStringTest, AssignAfterGrowthKeepsTheTextWhole) {
  UString s;
  for (int i = 0; i < 1000; ++i)
    s.append("abcdefgh");
  const int32_t grown = s.capacity();
  s.assign(std::string(300, 'q').c_str()); // shorter than the capacity: no replacement
  EXPECT_EQ(std::string(s.data()), std::string(300, 'q'));
  EXPECT_EQ(s.capacity(), grown);
  const std::string longer(static_cast<size_t>(grown) + 10, 'r');
  s.assign(longer.c_str()); // replaced for its size and one
  EXPECT_EQ(std::string(s.data()), longer);
  EXPECT_EQ(s.capacity(), grown + 10 + 1 + 50);
  s.assign(std::string(300, 'q').c_str());
  // The source lies inside the buffer being written: 300 characters less the first 100 leave 200.
  s.assign(s.data() + 100);
  EXPECT_EQ(std::string(s.data()), std::string(200, 'q'));
  // The first byte copied lands on the terminating zero of the source, so the length must be taken
  // before copying; a loop that looked for the zero would not find it.
  s.append(s.data());
  EXPECT_EQ(std::string(s.data()), std::string(400, 'q'));
}

TEST(UStringTest, AssignNullEmptiesEvenATinyBuffer) {
  UString tiny(1);
  // Null counts as empty text, which still needs its terminating zero. The one-byte buffer grows
  // here, while the 50-byte buffer below keeps its capacity.
  tiny.assign(nullptr);
  EXPECT_STREQ(tiny.data(), "");
  EXPECT_EQ(tiny.length(), 0);
  EXPECT_EQ(tiny.capacity(), 52);

  UString s("text");
  s.assign(nullptr);
  EXPECT_STREQ(s.data(), "");
  EXPECT_EQ(s.capacity(), 50);
}

TEST(UStringTest, SeparatorsOnlyBetweenNonEmptySides) {
  struct Case {
    const char *start;
    const char *operand;
    const char *appended;
    const char *prepended;
  };
  // The rows cover each mix of empty and non-empty sides. Only the last gets a separator, and the
  // prepended form puts the operand first.
  const Case cases[] = {
      {"", "", "", ""},
      {"", "b", "b", "b"},
      {"a", "", "a", "a"},
      {"a", "b", "a::b", "b::a"},
  };
  for (const Case &c : cases) {
    UString a(c.start);
    a.appendSep(c.operand, "::");
    EXPECT_STREQ(a.data(), c.appended) << c.start << "|" << c.operand;
    UString p(c.start);
    p.prependSep(c.operand, "::");
    EXPECT_STREQ(p.data(), c.prepended) << c.start << "|" << c.operand;
    UString au(c.start);
    au.appendSep(UString(c.operand), "::");
    EXPECT_STREQ(au.data(), c.appended);
    UString pu(c.start);
    pu.prependSep(UString(c.operand), "::");
    EXPECT_STREQ(pu.data(), c.prepended);
  }
  UString n("a");
  // A null operand acts like an empty one: no text and no separator is added.
  n.prependSep(static_cast<const char *>(nullptr), "::");
  n.appendSep(static_cast<const char *>(nullptr), "::");
  EXPECT_STREQ(n.data(), "a");
}

TEST(UStringTest, SearchesAreOneBased) {
  UString s("aab:c");
  // Positions count from 1 so that 0 can mean not found. In aab:c the colon is the fourth
  // character, and the first one other than a is the third. An empty or null search text is also
  // not found.
  EXPECT_EQ(s.indexOf('a'), 1);
  EXPECT_EQ(s.indexOf(':'), 4);
  EXPECT_EQ(s.indexOf('z'), 0);
  EXPECT_EQ(s.indexNotOf('a'), 3);
  EXPECT_EQ(UString("aaa").indexNotOf('a'), 0);
  EXPECT_EQ(UString().indexOf('a'), 0);
  EXPECT_EQ(s.find("b:"), 3);
  EXPECT_EQ(s.find("x"), 0);
  EXPECT_EQ(s.find(""), 0);
  EXPECT_EQ(s.find(nullptr), 0);
}

TEST(UStringTest, ReplaceAndRemoveFirst) {
  UString s("int %");
  s.replaceFirst('%', "f(void)");
  EXPECT_STREQ(s.data(), "int f(void)");
  s.replaceFirst('%', "x");
  EXPECT_STREQ(s.data(), "int f(void)");
  // A null replacement leaves the text alone; it does not remove the character.
  s.replaceFirst('i', nullptr);
  EXPECT_STREQ(s.data(), "int f(void)");

  UString r("a%b%");
  r.removeFirst('%');
  EXPECT_STREQ(r.data(), "ab%");
  EXPECT_EQ(r.length(), 3);
  r.removeFirst('z');
  EXPECT_STREQ(r.data(), "ab%");
}

TEST(UStringTest, TailFirstWordDuplicateAndStream) {
  UString s("  first second");
  // The position is one-based too. The text has 14 characters, so 15 is just past the end and
  // gives empty text, as 0 does.
  EXPECT_STREQ(s.tail(3).data(), "first second");
  EXPECT_STREQ(s.tail(0).data(), "");
  EXPECT_STREQ(s.tail(15).data(), "");
  // Leading blanks are skipped and the word ends at the next blank.
  EXPECT_STREQ(s.firstWord(1).data(), "first");
  EXPECT_STREQ(s.firstWord(0).data(), "");
  auto copy = s.duplicate();
  EXPECT_STREQ(copy.get(), "  first second");
  EXPECT_NE(copy.get(), s.data());
  std::ostringstream out;
  out << s;
  EXPECT_EQ(out.str(), "  first second");
}

TEST(UStringTest, ComparisonIsBytewiseUnsigned) {
  EXPECT_TRUE(UString("abc") == UString("abc"));
  EXPECT_TRUE(UString("ab") < UString("abc"));
  EXPECT_TRUE(UString("abc") > UString("ab"));
  // As an unsigned byte 0xff is 255 and sorts after b; as a signed char it would be -1 and sort
  // before it.
  EXPECT_TRUE(UString("a\xff") > UString("ab"));
  EXPECT_TRUE(UString("a") <= UString("a"));
  EXPECT_TRUE(UString("b") >= UString("a"));
  EXPECT_FALSE(UString("abc") == UString("ab"));
}

TEST(UStringTest, FreeFormsReceiveInTheSecondOperand) {
  UString b("b");
  // The second operand is changed and the first only supplies text. Each line works on what the
  // line before left in b, so their order matters.
  EXPECT_STREQ(prependTo(UString("a"), b, "::").data(), "a::b");
  EXPECT_STREQ(appendTo(UString("c"), b, ",").data(), "a::b,c");
  EXPECT_STREQ(prependTo(UString("<"), b).data(), "<a::b,c");
  EXPECT_STREQ(appendTo(UString(">"), b).data(), "<a::b,c>");
  EXPECT_STREQ(assignTo(UString("new"), b).data(), "new");
}

// The growth rule frees the old buffer; a string's own text must survive it.
TEST(UStringTest, OperationsWithItsOwnText) {
  UString a(std::string(40, 'x').c_str());
  // 80 characters do not fit in 50 bytes, so the buffer is replaced while it is also the source.
  a.append(a);
  EXPECT_EQ(std::string(a.data()), std::string(80, 'x'));
  a.append(a.data() + 70);
  EXPECT_EQ(a.length(), 90);

  UString p("ab");
  // This result fits the buffer, so the text shifts in place over its own source; the 30
  // characters of big below double to 60 and force growth instead.
  p.prepend(p);
  EXPECT_STREQ(p.data(), "abab");
  UString big(std::string(30, 'y').c_str());
  big.prepend(big.data());
  EXPECT_EQ(std::string(big.data()), std::string(60, 'y'));

  UString s("keep");
  s.assign(s);
  EXPECT_STREQ(s.data(), "keep");
  s.assign(s.data() + 2);
  EXPECT_STREQ(s.data(), "ep");
  s = s;
  EXPECT_STREQ(s.data(), "ep");

  UString sep("ab");
  // The operand counts as it was before the separator went in. Read afterwards, it would give
  // ab::ab:: instead.
  sep.appendSep(sep, "::");
  EXPECT_STREQ(sep.data(), "ab::ab");
  sep.prependSep(sep, ",");
  EXPECT_STREQ(sep.data(), "ab::ab,ab::ab");
}

TEST(UStringListTest, SlotsGrowByTenAndAtIsBounded) {
  UStringList list;
  EXPECT_EQ(list.last(), -1);
  EXPECT_EQ(list.capacity(), 3);
  EXPECT_EQ(list.increment(), 10);
  EXPECT_EQ(list.highest(), 0);
  // Slots 0 to 2 exist already but hold nothing, so the bound is the last item in use, not the
  // capacity.
  for (int i : {-1, 0, 1, 2, 3, 100})
    EXPECT_EQ(list.at(i), nullptr) << i;

  for (const char *s : {"a", "b", "c"})
    list.add(UString(s));
  EXPECT_EQ(list.capacity(), 3);
  EXPECT_EQ(list.highest(), 2);
  // The fourth item finds the 3 slots full, and the increment of 10 makes them 13.
  list.add(UString("d"));
  EXPECT_EQ(list.last(), 3);
  EXPECT_EQ(list.capacity(), 13);
  EXPECT_EQ(list.highest(), 3);
  ASSERT_NE(list.at(0), nullptr);
  EXPECT_STREQ(list.at(0)->data(), "a");
  EXPECT_STREQ(list.at(3)->data(), "d");
  EXPECT_EQ(list.at(4), nullptr);

  UString source("copy");
  list.add(source);
  // The list owns a copy, so a later change to the source does not reach it.
  source.assign("changed");
  EXPECT_STREQ(list.at(4)->data(), "copy");

  // The argument is the number of items kept. The highest index stays at 4, the furthest the list
  // has reached, although the last is now 1.
  list.truncate(2);
  EXPECT_EQ(list.last(), 1);
  EXPECT_EQ(list.at(2), nullptr);
  EXPECT_EQ(list.highest(), 4);

  UStringList other;
  list.swap(other);
  EXPECT_EQ(list.last(), -1);
  EXPECT_EQ(other.last(), 1);
  EXPECT_STREQ(other.at(1)->data(), "b");
}

} // namespace
