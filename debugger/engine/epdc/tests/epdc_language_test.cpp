/*
 * Checks two text helpers: the mapping from language ids to locale names, and the decoding of
 * UTF-8 into one byte per character. Both tests are tables of inputs with expected results and
 * keep no shared state.
 */
#include "codec/epdc_text_encoding.hpp"

#include <gtest/gtest.h>

namespace {

// The user id wins unless it is 0; then the system id decides, and two zeros give "C". An unmapped
// language such as 0x0817 gives "C" too.
TEST(EPDC_Language, LocaleNames) {
  struct Case {
    uint16_t user, system;
    const char *name;
  } cases[] = {
      {0x0407, 0, "de_DE"},  {0x0C07, 0, "de_AT"},      {0x0009, 0, "en_US"},
      {0x0817, 0, "C"},      {0x0017, 0, "C"},          {0x0409, 0, "en_US"},
      {0x0809, 0, "en_GB"},  {0x7C09, 0, "en_US"},      {0x5801, 0, "ar_QA"},
      {0x0801, 0, "ar_IQ"},  {0x0404, 0, "zh_TW"},      {0x0804, 0, "zh_CN"},
      {0x0C0A, 0, "es_ES"},  {0x580A, 0, "es_BO"},      {0x0416, 0, "pt_BR"},
      {0x0816, 0, "pt_PT"},  {0x0438, 0, "fo_FO"},      {0x042D, 0, "eu_AD"},
      {0x040E, 0, "hu_HU"},  {0x0000, 0x0C07, "de_AT"}, {0x0000, 0x0419, "ru_RU"},
      {0x0000, 0x0000, "C"}, {0x0407, 0x0419, "de_DE"},
  };
  for (const Case &c : cases)
    EXPECT_STREQ(locale_name_for_langids(c.user, c.system), c.name)
        << std::hex << c.user << " " << c.system;
}

TEST(EPDC_Text_Decode, Rules) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"abc", "abc"},
      {"\xC3\xA9", "\xE9"},
      {"\xC2\x80", "\x80"},
      {"\xC4\x80", "?"},                  // above 0xFF
      {"\xC0\x80", std::string(1, '\0')}, // overlong forms are not rejected here
      {"\xE2\x82\xAC!", "?!"},
      {"\xF0\x9F\x98\x80.", "?."},
      {"a\xC3\x41z", "a"},             // no continuation: stop
      {"a\x80z", "a"},                 // stray continuation: stop
      {"a\xF8\x80\x80\x80\x80z", "a"}, // 11111xxx: stop
      {"ab\xE2\x82", "ab"},            // cut at the end: stop
  };
  for (const Case &c : cases) {
    std::string buffer = c.in;
    // Decoding in place works because a sequence of one to four bytes shrinks to one: C3 A9
    // becomes (3 << 6) | 0x29 = E9. The result is the decoded length.
    uint32_t n = utf8_decode(buffer.data(), buffer.data(), uint32_t(buffer.size()));
    EXPECT_EQ(buffer.substr(0, n), c.out);
  }
}

} // namespace
