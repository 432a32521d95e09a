// ASCII/EBCDIC conversion against the iconv program.
#include "qtrrlib.h"
#include "qtrrlib_test.h"
#include "tool_runner.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePages, SingleBytesAgreeWithIconvOverAll256) {
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i)
    all[static_cast<size_t>(i)] = static_cast<char>(i);
  const std::string expected = qtrtest::runTool("iconv -f ISO-8859-1 -t CP1047", all, "sbcs");
  ASSERT_EQ(expected.size(), 256u);
  _qtrcSetCodePages();
  std::string host(256, '\0');
  int32_t cell = 256;
  EXPECT_EQ(_qtrConvToEBCDIC(all.data(), 256, host.data(), &cell), 0);
  EXPECT_EQ(cell, 256);
  EXPECT_EQ(host, expected);
  std::string back(256, '\0');
  cell = 256;
  EXPECT_EQ(_qtrConvToASCII(host.data(), 256, back.data(), &cell), 0);
  EXPECT_EQ(back, all);
  const std::string brackets = "[]^";
  std::string b(3, '\0');
  cell = 3;
  _qtrConvToEBCDIC(brackets.data(), 3, b.data(), &cell);
  EXPECT_EQ(b, "\xAD\xBD\x5F");
}

TEST(CodePages, LengthCellIsWrittenNotRead) {
  // Callers leave the length, minus the length or anything in the cell.
  for (int32_t entry : {3, -5, 0, 99}) {
    std::string out(8, '#');
    int32_t cell = entry;
    EXPECT_EQ(_qtrConvToEBCDIC("ABCDE", 5, out.data(), &cell), 0);
    EXPECT_EQ(cell, 5);
    EXPECT_EQ(out, "\xC1\xC2\xC3\xC4\xC5###");
  }
  std::string out(4, '#');
  int32_t cell = -4;
  EXPECT_EQ(_qtrConvToASCII("\x42\xC1\x42\xC2", -4, out.data(), &cell), 0);
  EXPECT_EQ(cell, 4);
  EXPECT_EQ(out, "\x82\x60\x82\x61");
  cell = 7;
  EXPECT_EQ(_qtrConvToEBCDIC("", 0, out.data(), &cell), 0);
  EXPECT_EQ(cell, 0);
}

TEST(CodePages, ArmedFailureHitsTheCountedConversionAndLeavesBlanks) {
  qtrTestReset();
  struct Case {
    bool toHost;
    int32_t length;
    const char *source;
    std::string blanks;
  };
  const Case cases[] = {
      {true, 3, "ABC", "\x40\x40\x40"},
      {false, 3, "\xC1\xC2\xC3", "   "},
      {true, -4, "\x82\x60\x82\x61", "\x40\x40\x40\x40"},
      {false, -4, "\x42\xC1\x42\xC2", "\x81\x40\x81\x40"},
  };
  for (const Case &c : cases) {
    qtrTestFailConversion(2);
    std::string out(c.blanks.size(), '#');
    int32_t cell = 0;
    auto call = [&] {
      return c.toHost ? _qtrConvToEBCDIC(c.source, c.length, out.data(), &cell)
                      : _qtrConvToASCII(c.source, c.length, out.data(), &cell);
    };
    EXPECT_EQ(call(), 0); // the first one from now converts
    EXPECT_NE(out, c.blanks);
    out.assign(c.blanks.size(), '#');
    EXPECT_NE(call(), 0);
    EXPECT_EQ(out, c.blanks);
    EXPECT_EQ(call(), 0); // disarmed after it fired
  }
  qtrTestFailConversion(1);
  qtrTestReset();
  std::string out(1, '#');
  int32_t cell = 0;
  EXPECT_EQ(_qtrConvToEBCDIC("A", 1, out.data(), &cell), 0);
}

TEST(CodePages, FailedDbcsKeepsThePairsBeforeTheFaultAndBlanksTheRest) {
  // A full-width A, then a single-byte letter that has no host pair.
  std::string out(6, '#');
  int32_t cell = 0;
  EXPECT_NE(_qtrConvToEBCDIC("\x82\x60"
                             "AB\x82\x61",
                             -6, out.data(), &cell),
            0);
  EXPECT_EQ(out, std::string("\x42\xC1\x40\x40\x40\x40"));
  std::string native(4, '#');
  EXPECT_NE(_qtrConvToASCII("\xFF\xFF\x42\xC1", -4, native.data(), &cell), 0);
  EXPECT_EQ(native.substr(2), "\x81\x40");
}

TEST(CodePages, DbcsAgreesWithIconv) {
  // Host pairs of CP939's double-byte set: blank, letters, kana and kanji.
  const std::string host =
      std::string("\x40\x40\x42\xC1\x42\xC2\x43\x81\x45\x41\x45\x42\x4B\x8A", 14);
  const std::string expected =
      qtrtest::runTool("iconv -f CP939 -t CP932", "\x0E" + host + "\x0F", "dbcs");
  ASSERT_FALSE(expected.empty());
  std::string native(64, '\0');
  int32_t cell = 64;
  EXPECT_EQ(_qtrConvToASCII(host.data(), -static_cast<int32_t>(host.size()), native.data(), &cell),
            0);
  native.resize(static_cast<size_t>(cell));
  EXPECT_EQ(native, expected);
  EXPECT_EQ(native.substr(2, 2), "\x82\x60"); // 42 C1 is a full-width A
  std::string back(64, '\0');
  cell = 64;
  EXPECT_EQ(
      _qtrConvToEBCDIC(native.data(), -static_cast<int32_t>(native.size()), back.data(), &cell), 0);
  back.resize(static_cast<size_t>(cell));
  EXPECT_EQ(back, host);
}

TEST(CodePages, InvalidDbcsGivesNonZero) {
  std::string out(16, '\0');
  int32_t cell = 16;
  EXPECT_NE(_qtrConvToASCII("\xFF\xFF", -2, out.data(), &cell), 0);
  cell = 16;
  EXPECT_NE(_qtrConvToASCII("\x42\xC1\x42", -3, out.data(), &cell),
            0); // odd length
  cell = 16;
  EXPECT_NE(_qtrConvToEBCDIC("A", -1, out.data(), &cell), 0); // not double-byte
  cell = 16;
  EXPECT_NE(_qtrConvToEBCDIC("\x82\x60"
                             "A",
                             -3, out.data(), &cell),
            0);
}

} // namespace
