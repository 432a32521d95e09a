// The translation library answers the run time's tables, both ways, for every
// byte; the printable ASCII characters agree with CP1047 but for '|'.
#include "orxws20.h"
#include "orxwstb.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

namespace {

// Every byte value once, in order, so that after a translation position i shows what byte i
// became.
std::string allBytes() {
  std::string bytes(256, '\0');
  for (int i = 0; i < 256; ++i)
    bytes[static_cast<size_t>(i)] = static_cast<char>(i);
  return bytes;
}

TEST(Orxwstb, AsciiToEbcdicIsTheRunTimeTable) {
  std::string text = allBytes();
  ORXPBA2E(text.data(), 256);
  std::string expected(256, '\0');
  const std::string source = allBytes();
  // The expected text is made from a separate source, so the comparison also shows that
  // translating in place spoils no byte not yet read.
  pliAsciiToEbcdic(expected.data(), source.data(), 256);
  EXPECT_EQ(text, expected);
}

TEST(Orxwstb, EbcdicToAsciiIsTheRunTimeTable) {
  std::string text = allBytes();
  ORXPBE2A(text.data(), 256);
  std::string expected(256, '\0');
  const std::string source = allBytes();
  pliEbcdicToAscii(expected.data(), source.data(), 256);
  EXPECT_EQ(text, expected);
}

TEST(Orxwstb, RoundTripAndEmptyText) {
  std::string text = allBytes();
  ORXPBA2E(text.data(), 256);
  ORXPBE2A(text.data(), 256);
  // Getting all 256 values back means that no two bytes share a translation.
  EXPECT_EQ(text, allBytes());
  ORXPBA2E(nullptr, 0);
  char one = 'A';
  ORXPBA2E(&one, 0);
  EXPECT_EQ(one, 'A');
}

TEST(Orxwstb, PrintableAsciiAgreesWithIconv) {
  iconv_t cd = iconv_open("CP1047", "ISO-8859-1");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // From the blank to '~', the printable ASCII range; 0x7F is a control character.
  for (int c = 0x20; c < 0x7F; ++c) {
    if (c == '|')
      continue;
    char in = static_cast<char>(c);
    char out = 0;
    char *in_p = &in;
    char *out_p = &out;
    // iconv moves the pointers and counts down what is left, so they are set afresh for each
    // character.
    size_t in_left = 1;
    size_t out_left = 1;
    ASSERT_NE(iconv(cd, &in_p, &in_left, &out_p, &out_left), static_cast<size_t>(-1)) << c;
    char mine = static_cast<char>(c);
    ORXPBA2E(&mine, 1);
    EXPECT_EQ(static_cast<uint8_t>(mine), static_cast<uint8_t>(out)) << "character " << c;
  }
  iconv_close(cd);
  char bar = '|';
  ORXPBA2E(&bar, 1);
  // The run time's table gives '|' as 0x6A where CP1047 has 0x4F, hence its absence from the loop.
  EXPECT_EQ(static_cast<uint8_t>(bar), 0x6A);
}

} // namespace
