// Message inserts, the failure hook and the negative-length check.
#include "pli_eval.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace plieval;

// The result is a two-byte length in the machine's own byte order followed by the characters. The
// flag is ORed into the length, so "abc" with 0x8000 gets the prefix 0x8003.
std::string varying(const std::string &text, uint16_t flag = 0) {
  std::string v(2, '\0');
  const uint16_t length = static_cast<uint16_t>(text.size()) | flag;
  std::memcpy(v.data(), &length, 2);
  return v + text;
}

TEST(Inserts, TextIsCutTo256) {
  SET_INSERT_TEXT(3, varying(std::string(300, 'x')).data());
  EXPECT_EQ(insertText(3), std::string(256, 'x'));
  // Only the low 15 bits of the prefix count.
  SET_INSERT_TEXT(3, varying("abc", 0x8000).data());
  EXPECT_EQ(insertText(3), "abc");
}

TEST(Inserts, Integers) {
  // The smallest value is written as a subtraction because 2147483648 does not fit an int.
  const struct {
    int32_t value;
    const char *text;
  } cases[] = {{-2147483647 - 1, "-2147483648"}, {0, "0"}, {2147483647, "2147483647"}, {-5, "-5"}};
  for (const auto &c : cases) {
    SET_INSERT_INT(1, c.value);
    EXPECT_EQ(insertText(1), c.text);
  }
}

TEST(Inserts, CountOnlyGrows) {
  SET_INSERT_TEXT(2, varying("two").data());
  SET_INSERT_TEXT(1, varying("one").data());
  EXPECT_GE(insertCount(), 2);
  // The count is read back instead of assumed, since other tests in the same process may already
  // have raised it; the maximum taken below has the same reason.
  const int32_t count = insertCount();
  SET_INSERT_COUNT(1);
  EXPECT_EQ(insertCount(), count);
  SET_INSERT_COUNT(9);
  EXPECT_EQ(insertCount(), std::max(count, 9));
}

TEST(Inserts, OverlappingCopy) {
  SET_INSERT_TEXT(4, varying("abcdef").data());
  // The slot itself as a VARYING text starting two characters earlier.
  const std::string slot = insertText(4);
  // The replacement is shorter than the text in the slot, so "cdef" over "abcdef" must leave
  // nothing of the old tail.
  std::string moved = varying(slot.substr(2));
  SET_INSERT_TEXT(4, moved.data());
  EXPECT_EQ(insertText(4), "cdef");
}

TEST(Failures, EscapeEndsTheGuardedEntry) {
  bool after = false;
  // The second argument is the value the entry returns when its body is left by a failure; the 32
  // would come back only if fail returned.
  const uint16_t result = guarded("TEST", uint16_t{33}, [&]() -> uint16_t {
    fail(1047);
    after = true;
    return 32;
  });
  EXPECT_EQ(result, 33);
  EXPECT_FALSE(after);
  EXPECT_EQ(lastMessage(), 1047);
}

TEST(Failures, NegativeVaryingLength) {
  // The same two bytes, 01 80, give -32767 as a signed 0x8001 but 384 as 0x0180, so the flags
  // decide whether that row fails.
  const struct {
    uint8_t bytes[2];
    uint8_t cls;
    uint8_t flags;
    bool fails;
  } cases[] = {
      {{0x01, 0x80}, 4, 0x00, true},  // 0x8001 read little-endian
      {{0x01, 0x80}, 4, 0x80, false}, // 0x0180 read big-endian
      {{0x01, 0x80}, 7, 0x00, true},  {{0x01, 0x80}, 11, 0x00, true},
      {{0x00, 0x00}, 4, 0x00, false}, {{0xFF, 0xFF}, 6, 0x00, false}, // BIT is never checked
      {{0xFF, 0xFF}, 2, 0x00, false},
  };
  for (const auto &c : cases) {
    // The body reaches its true only when the check returns, so a false result means the check
    // raised a failure.
    const bool ok = guarded("TEST", false, [&] {
      CHECK_VARYING_LENGTH(c.bytes, c.cls, c.flags);
      return true;
    });
    EXPECT_EQ(ok, !c.fails) << int(c.cls) << " " << int(c.flags);
  }
}

} // namespace
