// Text encoding through a real locale. The conversion is opened once per
// process, so CTest runs each case in its own process with its own environment.
#include "codec/epdc_constants.hpp"
#include "codec/epdc_text_encoding.hpp"
#include "codec/epdc_wire_stream.hpp"

#include <istring.hpp>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::string run(const char *command) {
  std::string out;
  FILE *pipe = ::popen(command, "r");
  if (pipe == nullptr)
    return out;
  int c;
  while ((c = std::fgetc(pipe)) != EOF)
    out += char(c);
  ::pclose(pipe);
  return out;
}

std::string hex(const uint8_t *b, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i)
    s += std::string{d[b[i] >> 4], d[b[i] & 15]};
  return s;
}

Bytes written(const IString &text) {
  uint32_t wire = text_wire_length(text.data(), text.length(), EPDC_TEXT_UTF8);
  EPDC_Wire_Stream w(EPDC_PACKET_REPLY, 2 + wire, nullptr, EPDC_TEXT_UTF8);
  w.put_string(text);
  EXPECT_EQ(w.position(), w.length());
  return Bytes(w.data(), w.data() + w.length());
}

// The process locale and number formatting are not touched by the conversion.
void expect_process_locale_untouched() {
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  char number[32];
  std::snprintf(number, sizeof number, "%e", 1.5);
  EXPECT_STREQ(number, "1.500000e+00");
}

// LC_ALL=de_DE (0x0407), LOCPATH holds de_DE in ISO-8859-1.
TEST(EPDC_Locale, GermanLatin1ToUtf8AndBack) {
  EXPECT_STREQ(locale_name_for_language(), "de_DE");
  Bytes out = written(IString("\xE9"));
  EXPECT_EQ(out, (Bytes{0x00, 0x02, 0xC3, 0xA9}));
  std::string oracle =
      run("printf '\\351' | iconv -f ISO-8859-1 -t UTF-8 | od -An -tx1 | tr -d ' \\n'");
  EXPECT_EQ(hex(out.data() + 2, out.size() - 2), oracle);

  // Every Latin-1 byte converts as iconv converts it.
  std::string all;
  for (int b = 1; b < 256; ++b)
    all += char(b);
  Bytes everything = written(IString(all));
  std::string expected = run("for b in $(seq 1 255); do printf \"\\\\$(printf %o $b)\"; done"
                             " | iconv -f ISO-8859-1 -t UTF-8 | od -An -tx1 | tr -d ' \\n'");
  EXPECT_EQ(hex(everything.data() + 2, everything.size() - 2), expected);

  EPDC_Wire_Stream r(EPDC_PACKET_REQUEST, uint32_t(out.size()), out.data(), EPDC_TEXT_UTF8);
  IString back;
  r.get_text(back);
  EXPECT_EQ(back.str(), "\xE9");
  expect_process_locale_untouched();
}

// LC_ALL=hu_HU (0x040E), but LOCPATH has no hu_HU: the "C" code set, so "?".
TEST(EPDC_Locale, MissingLocaleGivesQuestionMark) {
  EXPECT_STREQ(locale_name_for_language(), "hu_HU");
  EXPECT_EQ(written(IString("\xE9")), (Bytes{0x00, 0x01, 0x3F}));
  EXPECT_EQ(written(IString("a\xE9z")), (Bytes{0x00, 0x03, 'a', 0x3F, 'z'}));
  expect_process_locale_untouched();
}

} // namespace
