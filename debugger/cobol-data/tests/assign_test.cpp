// Native and host assignment: exact bytes for the edge cases of every family.
#include "operands.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace cobtest;

namespace {

using Bytes = std::vector<unsigned char>;

// Captures run-time messages during each test; the final reset ends that state.
class AssignTest : public ::testing::Test {
protected:
  void SetUp() override {
    qtrTestReset();
    qtrTestCaptureMessages(1);
  }
  void TearDown() override { qtrTestReset(); }
};

using AssignFn = uint16_t(const CobItemDesc *, const void *, const CobItemDesc *, void *);

// Assigns SOURCE through ROUTINE to a target of CODE holding SIZE sentinel
// bytes; returns the target's bytes and the return code.
Bytes assignWith(AssignFn *routine, const Operand &source, uint16_t code, size_t size, uint16_t *rc,
                 int32_t start, int32_t length) {
  // The 0xEE sentinel shows which bytes a routine wrote, and that a refused call wrote none.
  Bytes target(size, 0xEE);
  // A length of 0 stands for the whole target here, so a descriptor with a true zero length cannot
  // be made through this helper.
  CobItemDesc desc{code, start, length == 0 ? static_cast<int32_t>(size) : length};
  const uint16_t r = routine(&source.desc, source.bytes.data(), &desc, target.data());
  if (rc)
    *rc = r;
  return target;
}

Bytes assign(const Operand &source, uint16_t code, size_t size, uint16_t *rc = nullptr,
             int32_t start = 1, int32_t length = 0) {
  return assignWith(QTRGCOBA, source, code, size, rc, start, length);
}

Bytes repeat(unsigned char b, size_t n) { return Bytes(n, b); }
Bytes cat(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes ascii(const std::string &s) { return Bytes(s.begin(), s.end()); }
// Takes the lowest byte first and shifts the value down by 8 bits each time, so the result does
// not depend on the byte order of the machine.
Bytes le64(uint64_t v) {
  Bytes b(8);
  for (int i = 0; i < 8; ++i, v >>= 8)
    b[static_cast<size_t>(i)] = static_cast<unsigned char>(v);
  return b;
}
Bytes be64(uint64_t v) {
  Bytes b = le64(v);
  return Bytes(b.rbegin(), b.rend());
}
Bytes zonedBytes(__int128 value) { return zoned(value).bytes; }
Bytes packedBytes(__int128 value) { return packed(value).bytes; }

// Takes the bytes as they stand, so a test can choose the last byte, which carries both digit and
// sign, such as 0x79 for a negative 9.
Operand rawZoned(const Bytes &bytes) {
  Operand o;
  o.desc.type = COBT_ZONED;
  o.bytes = bytes;
  return o;
}

struct Case {
  const char *what;
  Operand source;
  uint16_t code;
  Bytes expected;
};

// The size of the expected bytes is also the size of the target, so each row fixes the field
// length too. The return code starts at 9, a value that cannot pass for success.
void runCases(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t rc = 9;
    const Bytes got = assign(c.source, c.code, c.expected.size(), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(got, c.expected);
  }
}

constexpr uint64_t kAllOnes = ~uint64_t{0};
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

TEST_F(AssignTest, NativeTextTargets) {
  // Code 10 keeps the left end and pads on the right; code 15 keeps the right end and pads on the
  // left. Seven letters into five bytes give ABCDE for the first and CDEFG for the second.
  runCases({
      {"short into 10", text("AB"), 10, ascii("AB   ")},
      {"long into 10", text("ABCDEFG"), 10, ascii("ABCDE")},
      {"short into 15", text("AB"), 15, ascii("   AB")},
      {"long into 15", text("ABCDEFG"), 15, ascii("CDEFG")},
      {"equal into 15", text("VWXYZ"), 15, ascii("VWXYZ")},
  });
  // Start 3, length 4 on ten bytes: only bytes 3 to 6 change.
  for (uint16_t code : {10, 15}) {
    for (const char *s : {"AB", "ABCD", "ABCDEFG"}) {
      SCOPED_TRACE(std::to_string(code) + s);
      uint16_t rc = 9;
      // Start 3 is offset 2, so the field covers offsets 2 to 5 of the ten bytes; the sentinels on
      // both sides must survive.
      const Bytes got = assign(text(s), code, 10, &rc, 3, 4);
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(Bytes(got.begin(), got.begin() + 2), repeat(0xEE, 2));
      EXPECT_EQ(Bytes(got.begin() + 6, got.end()), repeat(0xEE, 4));
      const std::string field(got.begin() + 2, got.begin() + 6);
      // Builds the answer by padding with four blanks and then cutting to four bytes. For AB, code
      // 10 takes the first four of "AB    " and code 15 the last four of "    AB", which is "
      // AB".
      const std::string want =
          code == 10 ? std::string(s).substr(0, 4) + std::string(4, ' ') : std::string(4, ' ') + s;
      EXPECT_EQ(field, code == 10 ? want.substr(0, 4) : want.substr(want.size() - 4));
    }
  }
}

TEST_F(AssignTest, NativeFloatTargets) {
  auto asFloat = [](float f) {
    Bytes b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
  };
  auto asDouble = [](double d) {
    Bytes b(8);
    std::memcpy(b.data(), &d, 8);
    return b;
  };
  Bytes negative120 = zonedBytes(120);
  // 0x70 is the digit 0 with a minus sign, which turns the digits of 120 into -120.
  negative120[17] = 0x70;
  // 1e300 is beyond single precision and becomes infinity. 2^64-1 has more bits than either format
  // keeps, so both round it up to 2^64. The single 0.1f must widen to its own exact value, not to
  // the double nearest 0.1.
  runCases({
      {"1e300 into 20", longFloat(1e300), 20, asFloat(INFINITY)},
      {"2^64-1 into 20", unsignedBinary(kAllOnes), 20, asFloat(18446744073709551616.0f)},
      {"2^64-1 into 30", unsignedBinary(kAllOnes), 30, asDouble(18446744073709551616.0)},
      {"zoned -120 into 30", rawZoned(negative120), 30, asDouble(-120.0)},
      {"single into 30", shortFloat(0.1f), 30, asDouble(static_cast<double>(0.1f))},
      {"double into 20", longFloat(0.1), 20, asFloat(0.1f)},
      {"signed into 20", signedBinary(-3), 20, asFloat(-3.0f)},
  });
}

TEST_F(AssignTest, NativeZonedTargets) {
  Bytes ending79 = zonedBytes(-1239);
  // Moving -1239 one digit to the left gives 12390, and the minus sign has to move from the old
  // last digit to the new one, so 0x79 ends up as a plain 9 and the last byte is 0x70.
  Bytes shifted = zonedBytes(12390);
  shifted[17] = 0x70;
  // The last two digits of the code are the scale: the value is multiplied by that power of ten
  // and the low 18 digits are kept. 123456789012345678 at 51 becomes 1234567890123456780 and loses
  // its leading 1. Floating sources round halves away from zero, -2.5 to -3. A scaled value
  // outside the signed 64-bit range becomes -2^63, whose low 18 digits are 223372036854775808 with
  // a minus sign. A result of zero from a negative number has no minus sign.
  runCases({
      {"12345 into 52", unsignedBinary(12345), 52, ascii("000000000001234500")},
      {"-7 into 51", signedBinary(-7), 51, cat(ascii("00000000000000007"), {0x70})},
      {"19 digits into 51", signedBinary(123456789012345678), 51, zonedBytes(234567890123456780)},
      {"2^64-1 into 50", unsignedBinary(kAllOnes), 50, zonedBytes(446744073709551615)},
      {"-5 into 68", signedBinary(-5), 68, repeat('0', 18)},
      {"1 into 68", unsignedBinary(1), 68, repeat('0', 18)},
      {"zoned into 68", zoned(-123), 68, repeat('0', 18)},
      {"zoned copied at 50", rawZoned(ending79), 50, ending79},
      {"zoned shifted at 51", rawZoned(ending79), 51, shifted},
      {"1.25f into 51", shortFloat(1.25f), 51, zonedBytes(13)},
      {"-0.05 into 51", longFloat(-0.05), 51, zonedBytes(-1)},
      {"-2.5 into 50", longFloat(-2.5), 50, zonedBytes(-3)},
      {"-0.4 into 50", longFloat(-0.4), 50, repeat('0', 18)},
      {"0.123456789012345678 into 68", longFloat(0.123456789012345678), 68,
       zonedBytes(static_cast<__int128>(0.123456789012345678 * 1e18 + 0.5))},
      {"1e17 into 52", longFloat(1e17), 52, cat(ascii("22337203685477580"), {0x78})},
      {"1e19 into 50", longFloat(1e19), 50, zonedBytes(-223372036854775808)},
      {"-1 into 67", signedBinary(-1), 67, zonedBytes(-100000000000000000)},
      {"12 into 67", signedBinary(12), 67, zonedBytes(200000000000000000)},
  });
  // Doubles near 1.2e17 lie 16 apart, so the scaled value can only be a multiple of 16. The
  // nearest is 123456789012345680, which is why the digits end in 80 and not in 78.
  const Bytes last = assign(longFloat(0.123456789012345678), 68, 18);
  EXPECT_EQ(std::string(last.end() - 2, last.end()), "80");
}

TEST_F(AssignTest, NativeBinaryTargets) {
  // Targets from 100 up take the magnitude and those from 150 up keep the sign, so -12345 at scale
  // 2 is 1234500 or -1234500. At scale 0 all 64 bits pass, but a scaled integer is cut to 18
  // digits: 2^64-1 at scale 1 keeps 467440737095516150. At scale 18 an integer leaves only zeros,
  // while 0.25 leaves 25 followed by 16 zeros. The double 1.005 lies just below its decimal value,
  // so scale 2 gives 100. NaN and floating values beyond the signed range give 2^63 as a bit
  // pattern, even 9.3e18 into an unsigned target that could hold it.
  runCases({
      {"2^64-1 into 100", unsignedBinary(kAllOnes), 100, le64(kAllOnes)},
      {"2^64-1 into 150", unsignedBinary(kAllOnes), 150, le64(kAllOnes)},
      {"2^64-1 into 101", unsignedBinary(kAllOnes), 101, le64(467440737095516150)},
      {"-1 into 100", signedBinary(-1), 100, le64(1)},
      {"min into 100", signedBinary(kMin64), 100, le64(0x8000000000000000ull)},
      {"-12345 into 102", signedBinary(-12345), 102, le64(1234500)},
      {"-12345 into 152", signedBinary(-12345), 152, le64(static_cast<uint64_t>(-1234500))},
      {"-1234567890123 into 159", signedBinary(-1234567890123), 159,
       le64(static_cast<uint64_t>(-567890123000000000))},
      {"-1234567890123 into 109", signedBinary(-1234567890123), 109, le64(567890123000000000)},
      {"2^64-1 into 109", unsignedBinary(kAllOnes), 109, le64(709551615000000000)},
      {"zoned -12345 into 103", zoned(-12345), 103, le64(12345000)},
      {"zoned -12345 into 153", zoned(-12345), 153, le64(static_cast<uint64_t>(-12345000))},
      {"zoned 18 digits into 101", zoned(123456789012345678), 101, le64(234567890123456780)},
      {"zoned -42 into 100", zoned(-42), 100, le64(42)},
      {"any into 118", signedBinary(-9), 118, le64(0)},
      {"any into 168", unsignedBinary(9), 168, le64(0)},
      {"2.5 into 150", longFloat(2.5), 150, le64(3)},
      {"-2.5 into 150", longFloat(-2.5), 150, le64(static_cast<uint64_t>(-3))},
      {"-0.4 into 150", longFloat(-0.4), 150, le64(0)},
      {"1.005 into 152", longFloat(1.005), 152, le64(100)},
      {"-7.5 into 100", longFloat(-7.5), 100, le64(8)},
      {"0.25 into 118", longFloat(0.25), 118, le64(250000000000000000)},
      {"0.1f into 101", shortFloat(0.1f), 101, le64(1)},
      {"1e19 into 150", longFloat(1e19), 150, le64(0x8000000000000000ull)},
      {"-1e19 into 150", longFloat(-1e19), 150, le64(0x8000000000000000ull)},
      {"NaN into 150", longFloat(NAN), 150, le64(0x8000000000000000ull)},
      {"9.3e18 into 100", longFloat(9.3e18), 100, le64(0x8000000000000000ull)},
      {"1e19 into 100", longFloat(1e19), 100, le64(0x8000000000000000ull)},
  });
}

TEST_F(AssignTest, NativePackedTargets) {
  // Each byte holds two digits, and the last half-byte is the sign, C for plus and D for minus:
  // -12345 at scale 2 ends in 12 34 50 0D. The same 18-digit cut applies, so 1.5 at scale 18 is
  // 1500000000000000000 and keeps 500000000000000000. -5 at scale 18 is cut to zero and must carry
  // C, not D.
  runCases({
      {"2^64-1 into 200", unsignedBinary(kAllOnes), 200, packedBytes(446744073709551615)},
      {"-12345 into 202",
       signedBinary(-12345),
       202,
       {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x50, 0x0D}},
      {"zoned -12345 into 201", zoned(-12345), 201, packedBytes(-123450)},
      {"-5 into 218", signedBinary(-5), 218, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0C}},
      {"zoned into 218", zoned(7), 218, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0C}},
      {"2.5 into 200", longFloat(2.5), 200, packedBytes(3)},
      {"-2.5 into 200", longFloat(-2.5), 200, packedBytes(-3)},
      {"0.1f into 201", shortFloat(0.1f), 201, packedBytes(1)},
      {"1.5 into 218", longFloat(1.5), 218, packedBytes(500000000000000000)},
      {"1e19 into 200", longFloat(1e19), 200, packedBytes(-223372036854775808)},
      {"12 into 217", unsignedBinary(12), 217, packedBytes(200000000000000000)},
  });
}

TEST_F(AssignTest, NativeRefusalsLeaveTheTargetAndDispatchHostCodes) {
  struct Refusal {
    const char *what;
    Operand source;
    uint16_t code;
    uint16_t rc;
  };
  // Return code 2 refuses the target and 1 refuses the source. The target is judged first, so a
  // pair with two bad codes answers 2. A source that is valid elsewhere still gives 1 when it does
  // not suit the target, as binary into text does. Source codes with a scale or right
  // justification, such as 51 and 15, are refused too.
  const Refusal cases[] = {
      {"target 1000", zoned(1), 1000, 2},
      {"target 35", text("AB"), 35, 2},
      {"target 40", text("AB"), 40, 2},
      {"both refused", withCode(zoned(1), 7), 7, 2},
      {"target 219", zoned(1), 219, 2},
      {"source 15", text("A", 1, 1, 15), 10, 1},
      {"source 51", zoned(1, 1), 50, 1},
      {"source 200", packed(1), 10, 1},
      {"100 into 10", unsignedBinary(1), 10, 1},
      {"10 into 20", text("1"), 20, 1},
      {"10 into 105", text("1"), 105, 1},
      {"10 into 205", text("1"), 205, 1},
      {"host target 1200", zoned(1), 1200, 2},
      {"host 1010 from 100", unsignedBinary(1), 1010, 1},
      {"host 1020 from 10", text("1"), 1020, 1},
      {"host 1100 from 10", text("1"), 1100, 1},
      {"host 1000", zoned(1), 1000, 2},
      {"host 1051 from 15", text("1", 1, 1, 15), 1051, 1},
  };
  for (const Refusal &c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t rc = 0;
    // The 20 bytes are more than the longest numeric item needs, and a refusal must leave every
    // one of them as it was.
    const Bytes got = assign(c.source, c.code, 20, &rc);
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(got, repeat(0xEE, 20));
  }
}

Bytes hostAssign(const Operand &source, uint16_t code, size_t size, uint16_t *rc = nullptr,
                 int32_t start = 1, int32_t length = 0) {
  // Calls the host export directly, so that its answers can be set beside those of the general
  // one.
  return assignWith(QTRGCHDA, source, code, size, rc, start, length);
}

void runHostCases(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t rc = 9;
    // The call fills rc while this check is evaluated, so the return code can only be tested on
    // the line after it.
    EXPECT_EQ(hostAssign(c.source, c.code, c.expected.size(), &rc), c.expected);
    EXPECT_EQ(rc, 0);
    // QTRGCOBA hands the same call over (990 is a native code to it).
    if (c.code <= COBT_HOST)
      continue;
    EXPECT_EQ(assign(c.source, c.code, c.expected.size(), &rc), c.expected);
    EXPECT_EQ(rc, 0);
  }
}

Bytes cat3(const Bytes &a, const Bytes &b, const Bytes &c) { return cat(cat(a, b), c); }

TEST_F(AssignTest, HostTextAndFloatTargets) {
  // Text comes out in EBCDIC, where A is 0xC1 and a blank 0x40. Floating targets are base-16
  // numbers with an exponent biased by 64: -1.0 is 0xC1 for the sign and exponent 1, then the
  // fraction 0x10, one sixteenth. 2^64-1 first rounds to 2^64, or 16^16, which is one sixteenth of
  // 16^17 and so has the exponent byte 0x51. The last digit of a single is rounded, hence 0x9A at
  // the end of 0.1.
  runHostCases({
      {"short into 1010", text("AB"), 1010, {0xC1, 0xC2, 0x40, 0x40, 0x40}},
      {"long into 1010", text("ABCDEFG"), 1010, {0xC1, 0xC2, 0xC3, 0xC4, 0xC5}},
      {"short into 1015", text("AB"), 1015, {0x40, 0x40, 0x40, 0xC1, 0xC2}},
      {"long into 1015", text("ABCDEFG"), 1015, {0xC3, 0xC4, 0xC5, 0xC6, 0xC7}},
      {"equal into 1015", text("VWXYZ"), 1015, {0xE5, 0xE6, 0xE7, 0xE8, 0xE9}},
      {"11010 as 1010", text("A"), 11010, {0xC1, 0x40}},
      {"990 as 1010", text("A"), 990, {0xC1, 0x40}},
      {"-1.0f into 1020", shortFloat(-1.0f), 1020, {0xC1, 0x10, 0x00, 0x00}},
      {"0.1 into 1020", longFloat(0.1), 1020, {0x40, 0x19, 0x99, 0x9A}},
      {"2^64-1 into 1030", unsignedBinary(kAllOnes), 1030, be64(0x5110000000000000ull)},
      {"0.1 into 1030", longFloat(0.1), 1030, be64(0x401999999999999Aull)},
  });
  // Start 3, length 4 on ten bytes; a source from its second byte.
  struct Field {
    uint16_t code;
    const char *source;
    Bytes field;
  };
  const Field fields[] = {
      {1010, "xAB", {0xC1, 0xC2, 0x40, 0x40}},      {1010, "xABCD", {0xC1, 0xC2, 0xC3, 0xC4}},
      {1010, "xABCDEFG", {0xC1, 0xC2, 0xC3, 0xC4}}, {1015, "xAB", {0x40, 0x40, 0xC1, 0xC2}},
      {1015, "xABCD", {0xC1, 0xC2, 0xC3, 0xC4}},    {1015, "xABCDEFG", {0xC4, 0xC5, 0xC6, 0xC7}},
  };
  for (const Field &f : fields) {
    SCOPED_TRACE(std::to_string(f.code) + f.source);
    const std::string s = f.source;
    // Skips the leading x by starting at byte 2 with one byte less, so an x showing up as 0xA7 in
    // the field would mean the source start was ignored.
    const Operand source = text(s, 2, static_cast<int32_t>(s.size()) - 1);
    uint16_t rc = 9;
    const Bytes got = hostAssign(source, f.code, 10, &rc, 3, 4);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(got, cat3(repeat(0xEE, 2), f.field, repeat(0xEE, 4)));
  }
  // Equal zero lengths write nothing.
  Bytes target(4, 0xEE);
  // Built by hand because assignWith would turn the length 0 into the full size of the target.
  CobItemDesc empty{1010, 1, 0};
  const Operand none = text("", 1, 0);
  EXPECT_EQ(QTRGCHDA(&none.desc, none.bytes.data(), &empty, target.data()), 0);
  EXPECT_EQ(target, repeat(0xEE, 4));
}

Bytes f0(size_t n) { return repeat(0xF0, n); }

TEST_F(AssignTest, HostZonedTargets) {
  // Digits are 0xF0 to 0xF9, and the upper half of the last byte is the sign, C or D. A zero left
  // by scaling is positive, yet a zoned source ending in 0x70 keeps its minus and gives 0xD0. The
  // double just below one half becomes 1, because adding 0.5 to it already rounds to 1.0. The
  // single nearest 2.675 is slightly smaller, so scale 2 gives 267.49999 in double precision and
  // ends as 267; multiplied in single precision it would round to 267.5 and give 268.
  runHostCases({
      {"123 into 1052", unsignedBinary(123), 1052, cat3(f0(13), {0xF1, 0xF2, 0xF3, 0xF0}, {0xC0})},
      {"-5 into 1050", signedBinary(-5), 1050, cat(f0(17), {0xD5})},
      {"-5 into 1068", signedBinary(-5), 1068, cat(f0(17), {0xC0})},
      {"zoned into 1068", zoned(-77), 1068, cat(f0(17), {0xC0})},
      {"12 into 1067", signedBinary(12), 1067, cat3({0xF2}, f0(16), {0xC0})},
      {"2^64-1 into 1050",
       unsignedBinary(kAllOnes),
       1050,
       {0xF4, 0xF4, 0xF6, 0xF7, 0xF4, 0xF4, 0xF0, 0xF7, 0xF3, 0xF7, 0xF0, 0xF9, 0xF5, 0xF5, 0xF1,
        0xF6, 0xF1, 0xC5}},
      {"1e19 into 1050",
       longFloat(1e19),
       1050,
       {0xF2, 0xF2, 0xF3, 0xF3, 0xF7, 0xF2, 0xF0, 0xF3, 0xF6, 0xF8, 0xF5, 0xF4, 0xF7, 0xF7, 0xF5,
        0xF8, 0xF0, 0xD8}},
      {"1.25f into 1051", shortFloat(1.25f), 1051, cat3(f0(16), {0xF1}, {0xC3})},
      {"-2.5 into 1050", longFloat(-2.5), 1050, cat(f0(17), {0xD3})},
      {"0.5 into 1068", longFloat(0.5), 1068, cat(cat({0xF5}, f0(16)), {0xC0})},
      {"zoned ending 0x79", rawZoned(cat(ascii("00000000000000000"), {0x79})), 1050,
       cat(f0(17), {0xD9})},
      {"zoned ending 0x70", rawZoned(cat(ascii("00000000000000000"), {0x70})), 1050,
       cat(f0(17), {0xD0})},
      {"zoned ending 0x20", rawZoned(cat(ascii("00000000000000000"), {0x20})), 1050,
       cat(f0(17), {0xC0})},
      {"0.49999999999999994", longFloat(0.49999999999999994), 1050, cat(f0(17), {0xC1})},
      {"2.675f at scale 2", shortFloat(2.675f), 1052, cat3(f0(15), {0xF2, 0xF6}, {0xC7})},
  });
}

TEST_F(AssignTest, HostBinaryTargets) {
  // The values follow the rules of the native binary targets, but the highest byte comes first.
  // The 19-digit number passes whole at scale 0; at scale 1 it is cut to 18 digits and leaves
  // 345678901234567890. 1.5e18 has 19 digits as well and passes uncut. An unsigned 2^63 into a
  // signed target keeps its bits. The unsigned target drops the sign only after rounding: -0.125f
  // at scale 2 is -12.5, then -13, stored as 13.
  runHostCases({
      {"-5 into 1150", signedBinary(-5), 1150, be64(static_cast<uint64_t>(-5))},
      {"-5 into 1100", signedBinary(-5), 1100, be64(5)},
      {"12345 into 1102", unsignedBinary(12345), 1102, be64(1234500)},
      {"-123456789 into 1159",
       signedBinary(-123456789),
       1159,
       {0xFE, 0x49, 0x64, 0xB4, 0x5A, 0x8B, 0x6E, 0x00}},
      {"-123456789 into 1109",
       signedBinary(-123456789),
       1109,
       {0x01, 0xB6, 0x9B, 0x4B, 0xA5, 0x74, 0x92, 0x00}},
      {"19 digits into 1101",
       unsignedBinary(1234567890123456789ull),
       1101,
       {0x04, 0xCC, 0x19, 0x21, 0x12, 0x6F, 0x0A, 0xD2}},
      {"19 digits into 1100",
       unsignedBinary(1234567890123456789ull),
       1100,
       {0x11, 0x22, 0x10, 0xF4, 0x7D, 0xE9, 0x81, 0x15}},
      {"any into 1118", signedBinary(-1), 1118, be64(0)},
      {"any into 1168", zoned(5), 1168, be64(0)},
      {"zoned -42 into 1103", zoned(-42), 1103, be64(42000)},
      {"zoned -42 into 1153", zoned(-42), 1153, be64(static_cast<uint64_t>(-42000))},
      {"0.125f into 1102", shortFloat(0.125f), 1102, be64(13)},
      {"-0.125f into 1152", shortFloat(-0.125f), 1152, be64(static_cast<uint64_t>(-13))},
      {"-0.125f into 1102", shortFloat(-0.125f), 1102, be64(13)},
      {"2.5 into 1150", longFloat(2.5), 1150, be64(3)},
      {"0.5 into 1168", longFloat(0.5), 1168, be64(500000000000000000)},
      {"1.5e18 into 1100",
       longFloat(1.5e18),
       1100,
       {0x14, 0xD1, 0x12, 0x0D, 0x7B, 0x16, 0x00, 0x00}},
      {"1e19 into 1150", longFloat(1e19), 1150, be64(0x8000000000000000ull)},
      {"NaN into 1100", longFloat(NAN), 1100, be64(0x8000000000000000ull)},
      {"2^63 into 1150", unsignedBinary(0x8000000000000000ull), 1150, be64(0x8000000000000000ull)},
      {"0.49999999999999994", longFloat(0.49999999999999994), 1150, be64(1)},
      {"2.675f at scale 2", shortFloat(2.675f), 1152, be64(267)},
  });
}

TEST_F(AssignTest, FloatSourcesLeaveTheFloatingPointFlagsClear) {
  // These sources would normally leave a trace: NaN and the values out of range raise the invalid
  // flag in a conversion to integer, and 0.1 and 2.5 raise the inexact one when rounded.
  for (double x : {double{NAN}, 1e19, -1e19, double{INFINITY}, 0.1, 2.5}) {
    for (uint16_t code : {50, 118, 150, 200, 1050, 1100, 1168}) {
      SCOPED_TRACE(code);
      // Cleared afresh for each pair, so that a flag found below comes from this assignment and
      // not from an earlier one.
      std::feclearexcept(FE_ALL_EXCEPT);
      // Eighteen bytes suit the longest of these targets; the binary and packed ones use only the
      // first 8 or 10.
      assign(longFloat(x), code, 18);
      EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << x;
    }
  }
}

} // namespace
