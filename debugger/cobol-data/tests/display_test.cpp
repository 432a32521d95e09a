// QTRGCOBF: the display text of each format, with GnuCOBOL's DISPLAY and iconv
// as oracles.
#include "cobol_source.hpp"
#include "host_operands.hpp"
#include "tool_runner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace cobtest;

namespace {

// Calls QTRGCOBF and compares the text it leaves behind with fixed strings, with what a compiled
// GnuCOBOL program displays and with iconv output. The routine takes no output argument: it writes
// through the global _qtrDebugBuf, so a buffer has to be hung there before a call and taken away
// before that buffer dies. Most tests do this through show(), which returns the return code and
// text together. The fixture resets the run time around each test and clears the pointer again in
// case a test ended early.
class DisplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    qtrTestReset();
    qtrTestCaptureMessages(1);
  }
  void TearDown() override {
    _qtrDebugBuf = nullptr;
    qtrTestReset();
  }
};

struct Shown {
  uint16_t rc;
  std::string text;
  bool untouched;
};

// Lends the routine a buffer prefilled with '#' and takes the text up to the first NUL, or the
// whole buffer if there is none. The fill makes "wrote nothing" visible: a single changed byte
// clears untouched. The 256 spare bytes leave room for the numeric forms, which are called with
// length 0.
Shown show(uint16_t format, const void *item, uint32_t length = 0) {
  std::vector<char> buffer(length + 256, '#');
  _qtrDebugBuf = buffer.data();
  Shown s{};
  s.rc = QTRGCOBF(&format, &length, item);
  _qtrDebugBuf = nullptr;
  s.untouched = std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == '#'; });
  const auto end = std::find(buffer.begin(), buffer.end(), '\0');
  s.text.assign(buffer.begin(), end);
  return s;
}

TEST_F(DisplayTest, RefusedFormatsShowNothing) {
  const uint64_t item = 7;
  // A refused format must answer 1 and leave the buffer alone, so a caller cannot take stale text
  // for a result.
  for (uint16_t format : {0, 5, 9, 12, 65535}) {
    SCOPED_TRACE(format);
    const Shown s = show(format, &item, 8);
    EXPECT_EQ(s.rc, 1);
    EXPECT_TRUE(s.untouched);
  }
}

TEST_F(DisplayTest, BinaryAndFloatFormsShowOneText) {
  const int64_t value = -1234567;
  // The same eight bytes go through both binary formats. The unsigned form also shows a minus sign
  // when the top bit is set, so both give "-" and eighteen digits.
  const Shown unsignedText = show(COBFMT_BINARY_UNSIGNED, &value);
  const Shown signedText = show(COBFMT_BINARY_SIGNED, &value);
  EXPECT_EQ(unsignedText.text, signedText.text);
  EXPECT_EQ(signedText.text, "-000000000001234567");
  const float single = 1.5f;
  // Hexadecimal floating point, high byte first: 0x41 is exponent 1 after taking off 64, and the
  // fraction 0x18/0x100 is 0.09375, so the value is 0.09375 * 16 = 1.5.
  const unsigned char hostSingle[] = {0x41, 0x18, 0x00, 0x00};
  const Shown a = show(COBFMT_FLOAT_SHORT, &single);
  const Shown b = show(COBFMT_HOST_FLOAT_SHORT, hostSingle);
  EXPECT_EQ(a.rc + b.rc, 0);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.text.size(), 14u);
  const double tenth = 0.1;
  // Exponent 0 with fraction 0x1999999999999A holds exactly the value of the IEEE double nearest
  // to 0.1, so the two texts can be required to match to the last digit.
  const unsigned char hostTenth[] = {0x40, 0x19, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A};
  const Shown c = show(COBFMT_FLOAT_LONG, &tenth);
  const Shown d = show(COBFMT_HOST_FLOAT_LONG, hostTenth);
  EXPECT_EQ(c.text, d.text);
  EXPECT_EQ(c.text.size(), 23u);
  // The length word is not read for these forms.
  std::vector<char> buffer(64);
  _qtrDebugBuf = buffer.data();
  const uint16_t format = COBFMT_FLOAT_LONG;
  const uint32_t anyLength = 0xFFFFFFFFu;
  EXPECT_EQ(QTRGCOBF(&format, &anyLength, &tenth), 0);
  _qtrDebugBuf = nullptr;
  EXPECT_EQ(std::string(buffer.data()), c.text);
}

TEST_F(DisplayTest, PackedShowsEighteenDigits) {
  const Operand nines = packed(999999999999999999);
  // Dropping the first character leaves the sign position of a positive value out of this check;
  // the eighteen digits after it must all be there.
  EXPECT_EQ(show(COBFMT_PACKED, nines.bytes.data()).text.substr(1), std::string(18, '9'));
  const Operand small = packed(-42);
  EXPECT_EQ(show(COBFMT_PACKED, small.bytes.data()).text, "-000000000000000042");
}

// GnuCOBOL shows "+" for positive signed items; the caller's text has none.
std::string withoutPlus(const std::string &text) {
  if (!text.empty() && text[0] == '+')
    return text.substr(1);
  return text;
}

TEST_F(DisplayTest, DigitsAndSignsAgreeWithGnuCobolDisplay) {
  std::mt19937_64 rng(9063);
  std::vector<Int128> values = {0, 1, -1, 999999999999999999, -999999999999999999};
  for (int i = 0; i < 60; ++i) {
    // Between 0 and 18 digits, so short and long numbers both occur and each value fits the PIC
    // S9(18) items declared below.
    const int digits = static_cast<int>(rng() % 19);
    Int128 v = static_cast<Int128>(rng() % static_cast<uint64_t>(tenTo(digits)));
    values.push_back((rng() & 1) ? -v : v);
  }
  std::ostringstream s;
  // The compiler starts in fixed format, so the directive is indented past the indicator column;
  // the lines after it may begin in column 1.
  s << "       >>SOURCE FORMAT IS FREE\nIDENTIFICATION DIVISION.\nPROGRAM-ID. DISP.\n"
    << "DATA DIVISION.\nWORKING-STORAGE SECTION.\n";
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string v = integerText(values[i]);
    // The U items have no sign, so their VALUE clause takes the magnitude.
    const std::string m = integerText(values[i] < 0 ? -values[i] : values[i]);
    s << "01 P" << i << " PIC S9(18) COMP-3 VALUE " << v << ".\n"
      << "01 B" << i << " PIC S9(18) BINARY VALUE " << v << ".\n"
      << "01 U" << i << " PIC 9(18) BINARY VALUE " << m << ".\n";
  }
  s << "PROCEDURE DIVISION.\n";
  // Three output lines for each value, in the order P, B, U. The reading loop below depends on
  // exactly this order.
  for (size_t i = 0; i < values.size(); ++i)
    s << "DISPLAY P" << i << "\nDISPLAY B" << i << "\nDISPLAY U" << i << "\n";
  s << "STOP RUN.\n";
  const std::string dir = qtrtest::tempDir();
  {
    // The inner block closes the file, which flushes it before the compiler opens it.
    std::ofstream out(dir + "/disp.cob");
    out << s.str();
  }
  // The && chain turns a failed cd, compile or run into a nonzero status, so the assertion stops
  // the test before it reads a missing or partial disp.out.
  const std::string command =
      "cd " + dir + " && cobc -x -o disp disp.cob 2>disp.err && ./disp > disp.out";
  ASSERT_EQ(std::system(command.c_str()), 0) << "see " << dir << "/disp.err";
  std::ifstream in(dir + "/disp.out");
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(integerText(values[i]));
    std::string p, b, u;
    ASSERT_TRUE(std::getline(in, p) && std::getline(in, b) && std::getline(in, u));
    const Operand packedItem = packed(values[i]);
    const auto binary = static_cast<int64_t>(values[i]);
    // Negating in unsigned arithmetic avoids signed overflow: -5 becomes 0 - (2^64 - 5) = 5.
    const uint64_t magnitude =
        binary < 0 ? 0 - static_cast<uint64_t>(binary) : static_cast<uint64_t>(binary);
    EXPECT_EQ(withoutPlus(show(COBFMT_PACKED, packedItem.bytes.data()).text), withoutPlus(p));
    // Here the plus is stripped from the GnuCOBOL line alone, so the binary text must not carry
    // one itself. The packed comparison above accepts either form.
    EXPECT_EQ(show(COBFMT_BINARY_SIGNED, &binary).text, withoutPlus(b));
    EXPECT_EQ(show(COBFMT_BINARY_UNSIGNED, &magnitude).text, u);
  }
}

TEST_F(DisplayTest, HostTextShowsTheIconvConversionOfEveryByte) {
  std::string all(256, '\0');
  // Byte n stands at index n, so a mismatch at a position names the host byte that was converted
  // wrongly.
  for (int i = 0; i < 256; ++i)
    all[static_cast<size_t>(i)] = static_cast<char>(i);
  const std::string expected = qtrtest::runTool("iconv -f CP1047 -t ISO-8859-1", all, "disp8");
  ASSERT_EQ(expected.size(), 256u);
  std::vector<char> buffer(300, '#');
  _qtrDebugBuf = buffer.data();
  const uint16_t format = COBFMT_HOST_TEXT;
  uint32_t length = 256;
  EXPECT_EQ(QTRGCOBF(&format, &length, all.data()), 0);
  // The explicit size matters because byte 0 converts to NUL, and a comparison of C strings would
  // stop there.
  EXPECT_EQ(std::string(buffer.data(), 256), expected);
  EXPECT_EQ(buffer[256], '\0');
  length = 0;
  EXPECT_EQ(QTRGCOBF(&format, &length, all.data()), 0);
  _qtrDebugBuf = nullptr;
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_TRUE(messages().empty());
}

} // namespace
