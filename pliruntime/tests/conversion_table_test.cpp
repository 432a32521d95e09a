// Edge cases of the integer, FIXED BINARY, FIXED DECIMAL and FLOAT conversions,
// run through both the ASCII-side and the EBCDIC-side entry of each pair.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace plitest;

namespace {

using Conversion = void (*)(const void *, const PLI_DESCRIPTOR *, void *, const PLI_DESCRIPTOR *);

// The fields are compared one by one with the condition record that ORXPERNG returns.
struct Raised {
  int code, group, subcode;
};

// One row drives two calls, one per side, against a single expected result. The length of
// `expected` also marks where the target ends, and any write beyond it fails the row.
struct Case {
  const char *name;
  Conversion ascii_side;
  Conversion ebcdic_side;
  Bytes source;
  PLI_DESCRIPTOR source_desc;
  PLI_DESCRIPTOR target_desc;
  Bytes expected; // the target region; 0xAA where the routine must not write
  // When empty, the record's code must still be 0 after the call.
  std::optional<Raised> raised;
};

// Copies the first `n` bytes of the value as laid out in memory, so `n` must not exceed the size
// of T.
template <class T> Bytes raw(T v, size_t n = sizeof(T)) {
  Bytes b(n);
  std::memcpy(b.data(), &v, n);
  return b;
}
// Only ten bytes of an extended value carry data; the padding that follows in a long double has no
// defined content and would make comparisons unreliable.
Bytes ext(long double v) { return raw(v, 10); }
Bytes cat(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Must use the same fill byte as run_one's buffer, since it stands for target bytes the routine
// leaves alone.
Bytes guard(size_t n) { return Bytes(n, 0xAA); }

// The order is code, group, subcode.
const Raised kSize{3, 4, 32};
const Raised kInvalidPacked{11, 255, 7};

// Scales drop digits toward zero. Binary 7 with scale 2 is 7 / 4 = 1.75, which becomes 1 as an
// integer, and -7 becomes -1; 5 moved to scale 3 is stored as 5 * 8 = 40. Decimal 123.45 cut to
// one place keeps 1234, packed as 01 23 4C. A sign survives even when no digits do: -0.05 with one
// place is 00 0D.
std::vector<Case> cases() {
  // Here `q` counts binary places, so the stored integer is the value times a power of two; in the
  // decimal helper below it counts decimal places.
  auto fb = [](int p, int q = 0, uint8_t f = 0) { return fixedBin(p, q, f); };
  auto fd = [](int p, int q = 0, uint8_t f = 0) { return fixedDec(p, q, f); };
  // A true `c` describes a complex value, whose real part is followed by its imaginary part. In
  // the extended rows each part takes ten bytes and six untouched ones, 32 in all.
  auto fl = [](FloatFormat f, bool c = false) { return floatDesc(f, c); };
  using F = FloatFormat;
  // What is left in the target after a SIZE condition depends on the routine and the row. Binary
  // 200 to 7 bits leaves the target untouched, while -3 to unsigned stores 0. Float 128 to 7 bits
  // stores the low byte 0x80, and decimal 123 to two digits keeps 23 with a cleared pad digit.
  // With PLI_FLAG_NO_SIZE the same decimal bytes are stored and nothing is raised. Float range is
  // judged after the fraction is cut: 127.9 fits as 127 and -128.9 as -128.
  return {
      {"bin15_minus1_to_bin7", ORXPCYXX, ORXPHYXX, raw<int16_t>(-1), fb(15), fb(7), {0xFF}, {}},
      {"bin15_200_to_bin7_size_unchanged",
       ORXPCYXX,
       ORXPHYXX,
       raw<int16_t>(200),
       fb(15),
       fb(7),
       {0xAA},
       kSize},
      {"bin31s2_7_to_bin31",
       ORXPCYXX,
       ORXPHYXX,
       raw<int32_t>(7),
       fb(31, 2),
       fb(31),
       raw<int32_t>(1),
       {}},
      {"bin31s2_minus7_to_bin31",
       ORXPCYXX,
       ORXPHYXX,
       raw<int32_t>(-7),
       fb(31, 2),
       fb(31),
       raw<int32_t>(-1),
       {}},
      {"bin31_minus3_to_unsigned32_size_zero", ORXPCYXX, ORXPHYXX, raw<int32_t>(-3), fb(31),
       fb(32, 0, PLI_FLAG_UNSIGNED), raw<uint32_t>(0), kSize},
      {"bin31_5_to_bin15s3",
       ORXPCYXX,
       ORXPHYXX,
       raw<int32_t>(5),
       fb(31),
       fb(15, 3),
       raw<int16_t>(40),
       {}},
      {"bin31_1_big_endian",
       ORXPCYXX,
       ORXPHYXX,
       raw<int32_t>(1),
       fb(31),
       fb(31, 0, PLI_FLAG_REVERSED),
       {0x00, 0x00, 0x00, 0x01},
       {}},
      {"big_endian_source_to_bin63",
       ORXPCYXX,
       ORXPHYXX,
       {0xFF, 0xFE},
       fb(15, 0, PLI_FLAG_REVERSED),
       fb(63),
       raw<int64_t>(-2),
       {}},
      {"bin63_rescale_failure_stores_zero", ORXPCYXX, ORXPHYXX, raw<int64_t>(1ll << 62), fb(63),
       fb(63, 2), raw<int64_t>(0), kSize},
      {"unsigned64_top_to_signed63_size", ORXPCYXX, ORXPHYXX, raw<uint64_t>(1ull << 63),
       fb(64, 0, PLI_FLAG_UNSIGNED), fb(63), raw<int64_t>(0), kSize},
      {"float_127_9_to_bin7", ORXPCEFX, ORXPHEFX, raw(127.9), fl(F::Long), fb(7), {0x7F}, {}},
      {"float_128_to_bin7_size_low_byte",
       ORXPCEFX,
       ORXPHEFX,
       raw(128.0),
       fl(F::Long),
       fb(7),
       {0x80},
       kSize},
      {"float_minus128_9_to_bin7", ORXPCEFX, ORXPHEFX, raw(-128.9), fl(F::Long), fb(7), {0x80}, {}},
      {"float_minus129_to_bin7_size",
       ORXPCEFX,
       ORXPHEFX,
       raw(-129.0),
       fl(F::Long),
       fb(7),
       {0x7F},
       kSize},
      {"float_minus_half_to_unsigned8_size_zero",
       ORXPCEFX,
       ORXPHEFX,
       raw(-0.5),
       fl(F::Long),
       fb(8, 0, PLI_FLAG_UNSIGNED),
       {0x00},
       kSize},
      {"float_1_75_to_bin15s2",
       ORXPCEFX,
       ORXPHEFX,
       raw(1.75f),
       fl(F::Short),
       fb(15, 2),
       raw<int16_t>(7),
       {}},
      {"float_nan_to_bin63_processor_value",
       ORXPCEFX,
       ORXPHEFX,
       raw(__builtin_nan("")),
       fl(F::Long),
       fb(63),
       raw<uint64_t>(1ull << 63),
       {}},
      {"hex_float_to_bin31",
       ORXPCEFX,
       ORXPHEFX,
       {0x42, 0x64, 0x00, 0x00},
       fl(F::HexShort),
       fb(31),
       raw<int32_t>(100),
       {}},
      {"dec5s2_to_dec5s1",
       ORXPCKDD,
       ORXPHKDD,
       pack("123.45", 5, 2),
       fd(5, 2),
       fd(5, 1),
       {0x01, 0x23, 0x4C},
       {}},
      {"dec5s2_to_dec3",
       ORXPCKDD,
       ORXPHKDD,
       pack("123.45", 5, 2),
       fd(5, 2),
       fd(3),
       {0x12, 0x3C},
       {}},
      {"dec5s2_to_dec2_size_pad_cleared",
       ORXPCKDD,
       ORXPHKDD,
       pack("123.45", 5, 2),
       fd(5, 2),
       fd(2),
       {0x02, 0x3C},
       kSize},
      {"dec5s2_to_dec2_no_size_flag",
       ORXPCKDD,
       ORXPHKDD,
       pack("123.45", 5, 2),
       fd(5, 2),
       fd(2, 0, PLI_FLAG_NO_SIZE),
       {0x02, 0x3C},
       {}},
      {"dec_minus_005_to_dec3s1_negative_zero",
       ORXPCKDD,
       ORXPHKDD,
       pack("-0.05", 5, 2),
       fd(5, 2),
       fd(3, 1),
       {0x00, 0x0D},
       {}},
      {"dec_sign_f_kept",
       ORXPCKDD,
       ORXPHKDD,
       pack("7", 1, 0, 0xF),
       fd(1),
       fd(3, 1),
       {0x07, 0x0F},
       {}},
      {"dec11_min_int_to_bin31",
       ORXPCDN,
       ORXPHDN,
       pack("-2147483648", 11),
       fd(11),
       fb(31),
       raw<int32_t>(INT32_MIN),
       {}},
      {"dec11_plus_2147483648_size", ORXPCDN, ORXPHDN, pack("2147483648", 11), fd(11), fb(31),
       raw<int32_t>(INT32_MIN), kSize},
      {"dec15_high_digits_size", ORXPCDN, ORXPHDN, pack("100000000001", 15), fd(15), fb(31),
       raw<int32_t>(1), kSize},
      {"dec7s2_to_bin15",
       ORXPCDN,
       ORXPHDN,
       pack("12345.67", 7, 2),
       fd(7, 2),
       fb(15),
       raw<int16_t>(12345),
       {}},
      {"dec_negative_scale_float_path",
       ORXPCDN,
       ORXPHDN,
       pack("1234", 5),
       fd(5, -1),
       fb(31),
       raw<int32_t>(12340),
       {}},
      {"dec_to_bin_scaled_target_float_path",
       ORXPCDN,
       ORXPHDN,
       pack("-1.5", 3, 1),
       fd(3, 1),
       fb(15, 1),
       raw<int16_t>(-3),
       {}},
      {"dec_sign_9_to_bin_error", ORXPCDN, ORXPHDN, pack("123", 3, 0, 0x9), fd(3), fb(15),
       raw<int16_t>(123), kInvalidPacked},
      {"dec_sign_b_reads_negative",
       ORXPCEDF,
       ORXPHEDF,
       pack("12.5", 3, 1, 0xB),
       fd(3, 1),
       fl(F::Long),
       raw(-12.5),
       {}},
      {"float_2_5_to_dec3", ORXPCHFD, ORXPHHFD, raw(2.5), fl(F::Long), fd(3), {0x00, 0x2C}, {}},
      {"float_minus2_5_to_dec3",
       ORXPCHFD,
       ORXPHHFD,
       raw(-2.5),
       fl(F::Long),
       fd(3),
       {0x00, 0x2D},
       {}},
      {"float_0_29_to_dec5s2",
       ORXPCHFD,
       ORXPHHFD,
       raw(0.29),
       fl(F::Long),
       fd(5, 2),
       {0x00, 0x02, 0x9C},
       {}},
      {"float_1000_to_dec3_size",
       ORXPCHFD,
       ORXPHHFD,
       raw(1000.0),
       fl(F::Long),
       fd(3),
       {0x00, 0x0C},
       kSize},
      {"extended_third_to_dec31s30",
       ORXPCHFD,
       ORXPHHFD,
       ext(1.0L / 3),
       fl(F::Extended),
       fd(31, 30),
       pack("0.333333333333333333", 31, 30),
       {}},
      {"bin31_123_to_dec5",
       ORXPCND,
       ORXPHND,
       raw<int32_t>(123),
       fb(31),
       fd(5),
       {0x00, 0x12, 0x3C},
       {}},
      {"bin31s2_minus7_to_dec5s2",
       ORXPCND,
       ORXPHND,
       raw<int32_t>(-7),
       fb(31, 2),
       fd(5, 2),
       pack("-1.75", 5, 2),
       {}},
      {"bin31s2_7_to_float",
       ORXPCNF,
       ORXPHNF,
       raw<int32_t>(7),
       fb(31, 2),
       fl(F::Long),
       raw(1.75),
       {}},
      {"unsigned64_max_to_extended",
       ORXPCNF,
       ORXPHNF,
       raw<uint64_t>(~0ull),
       fb(64, 0, PLI_FLAG_UNSIGNED),
       fl(F::Extended),
       ext(18446744073709551615.0L),
       {}},
      {"ieee_1_to_hex_short",
       ORXPCYFF,
       ORXPHYFF,
       raw(1.0),
       fl(F::Long),
       fl(F::HexShort),
       {0x41, 0x10, 0x00, 0x00},
       {}},
      {"ieee_minus_half_to_hex_short",
       ORXPCYFF,
       ORXPHYFF,
       raw(-0.5),
       fl(F::Long),
       fl(F::HexShort),
       {0xC0, 0x80, 0x00, 0x00},
       {}},
      {"hex_100_to_ieee_long",
       ORXPCYFF,
       ORXPHYFF,
       {0x42, 0x64, 0x00, 0x00},
       fl(F::HexShort),
       fl(F::Long),
       raw(100.0),
       {}},
      {"hex_long_third_to_hex_short_truncates",
       ORXPCYFF,
       ORXPHYFF,
       {0x40, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55},
       fl(F::HexLong),
       fl(F::HexShort),
       {0x40, 0x55, 0x55, 0x55},
       {}},
      {"hex_short_to_hex_extended",
       ORXPCYFF,
       ORXPHYFF,
       {0x41, 0x10, 0x00, 0x00},
       fl(F::HexShort),
       fl(F::HexExtended),
       fromHex("41 10 00 00 00 00 00 00 33 00 00 00 00 00 00 00"),
       {}},
      {"ieee_tiny_to_hex_long_zero",
       ORXPCYFF,
       ORXPHYFF,
       raw(1.0e-80),
       fl(F::Long),
       fl(F::HexLong),
       Bytes(8, 0),
       {}},
      {"ieee_long_to_extended_ten_bytes",
       ORXPCYFF,
       ORXPHYFF,
       raw(1.0),
       fl(F::Long),
       fl(F::Extended),
       ext(1.0L),
       {}},
      {"complex_long_to_complex_extended",
       ORXPCYFF,
       ORXPHYFF,
       cat(raw(1.5), raw(-2.0)),
       fl(F::Long, true),
       fl(F::Extended, true),
       cat(cat(ext(1.5L), guard(6)), cat(ext(-2.0L), guard(6))),
       {}},
      {"real_to_complex_short_zero_imaginary",
       ORXPCYFF,
       ORXPHYFF,
       raw(3.0f),
       fl(F::Short),
       fl(F::Short, true),
       cat(raw(3.0f), raw(0.0f)),
       {}},
  };
}

// Adds no state of its own; it only carries the Case parameter to the test body.
class ConversionTable : public ::testing::TestWithParam<Case> {};

// Runs one side of a row and checks three things: the target bytes, the bytes around them and the
// condition record. The trace names the row and side in each failure message.
void run_one(const Case &c, Conversion fn, const char *side) {
  SCOPED_TRACE(std::string(c.name) + " " + side);
  // Stays in scope during the call, as rows that expect a condition also check the stored bytes
  // afterwards, so control has to come back from the raise.
  ResumeAll resume;
  PLI_CONDITION_RECORD *r = ORXPERNG();
  // Cleared before each call, since a code left by an earlier row would otherwise count as raised
  // by this one.
  r->code = r->group = r->subcode = 0;
  uint8_t buffer[96];
  std::memset(buffer, 0xAA, sizeof buffer);
  // Sixteen guard bytes lie before the target. The longest expected result is 32 bytes, so at
  // least 48 guard bytes follow it.
  uint8_t *target = buffer + 16;
  fn(c.source.data(), &c.source_desc, target, &c.target_desc);
  // An expected 0xAA inside the target matches only while the routine has left that byte as it was
  // filled.
  EXPECT_EQ(hex(target, c.expected.size()), hex(c.expected));
  // Looks only at bytes outside the target, from 0 to 15 and from 16 plus the expected length
  // onward. ASSERT stops at the first one changed.
  for (size_t i = 0; i < sizeof buffer; ++i) {
    if (i < 16 || i >= 16 + c.expected.size()) {
      ASSERT_EQ(buffer[i], 0xAA) << "byte " << i << " outside the target was written";
    }
  }
  if (c.raised) {
    EXPECT_EQ(r->code, c.raised->code);
    EXPECT_EQ(r->group, c.raised->group);
    EXPECT_EQ(r->subcode, c.raised->subcode);
  } else {
    EXPECT_EQ(r->code, 0) << "unexpected condition raised";
  }
}

// Each side is compared with the row's expected bytes rather than with the other side, so a
// failure shows which one is off.
TEST_P(ConversionTable, BothSidesGiveTheSameBytes) {
  const Case &c = GetParam();
  run_one(c, c.ascii_side, "ORXPC");
  run_one(c, c.ebcdic_side, "ORXPH");
}

// Row names become test names, so they must be unique and made of letters, digits and underscores;
// that is why 1.75 is written 1_75.
INSTANTIATE_TEST_SUITE_P(Conversions, ConversionTable, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ConversionErrors, InvalidDigitRaisesErrorOnBothSides) {
  for (Conversion fn : {ORXPCEDF, ORXPHEDF}) {
    ResumeAll resume;
    PLI_CONDITION_RECORD *r = ORXPERNG();
    r->code = 0;
    // The second digit is the nibble A, which is no decimal digit, while the sign C is valid. Only
    // the digit check can therefore raise the condition.
    Bytes src = {0x1A, 0x3C};
    PLI_DESCRIPTOR sd = fixedDec(3), td = floatDesc(FloatFormat::Long);
    double out = 0;
    fn(src.data(), &sd, &out, &td);
    EXPECT_EQ(r->code, PLI_ERROR);
    EXPECT_EQ(r->group, 255);
    EXPECT_EQ(r->subcode, 7);
  }
}

// `first` is 14 minus the length of the printed number: -12 has three characters, so it starts at
// index 11.
struct TextCase {
  int32_t value;
  const char *text; // the 14 characters
  int first;        // index of the result
};

// The routine fills 14 characters with the number at the right and returns a pointer to its first
// character, the minus sign if there is one.
TEST(IntegerText, RightAlignedWithResultAtFirstCharacter) {
  const TextCase cases[] = {
      {0, "             0", 13},         {7, "             7", 13},
      {-7, "            -7", 12},        {-12, "           -12", 11},
      {2147483647, "    2147483647", 4}, {INT32_MIN, "   -2147483648", 3},
      {100, "           100", 11},       {-100, "          -100", 10},
  };
  for (const TextCase &c : cases) {
    char buffer[16];
    // The filler shows how far the routine writes. Character 14 must still be '#' afterwards, so
    // exactly 14 characters are produced and no terminating zero.
    std::memset(buffer, '#', sizeof buffer);
    char *first = ORXPCI2C(c.value, buffer);
    // The length is passed explicitly because the text has no terminator.
    EXPECT_EQ(std::string(buffer, 14), c.text) << c.value;
    EXPECT_EQ(first - buffer, c.first) << c.value;
    EXPECT_EQ(buffer[14], '#');
    char ebcdic[16];
    char *efirst = ORXPHI2C(c.value, ebcdic);
    char back[14];
    // The EBCDIC text is translated back so that both sides can share one expected string; the
    // offset of the first character needs no translation.
    pliEbcdicToAscii(back, ebcdic, 14);
    EXPECT_EQ(std::string(back, 14), c.text);
    EXPECT_EQ(efirst - ebcdic, c.first);
  }
}

// Eleven digits and a sign make twelve nibbles, or six bytes. A 32-bit integer has at most ten
// digits, so the leading digit is always 0. INT32_MIN matters because its magnitude, 2147483648,
// does not fit in a signed 32-bit integer.
TEST(IntegerText, PackedElevenDigits) {
  const std::pair<int32_t, const char *> cases[] = {{INT32_MIN, "02 14 74 83 64 8D"},
                                                    {5, "00 00 00 00 00 5C"},
                                                    {0, "00 00 00 00 00 0C"},
                                                    {2147483647, "02 14 74 83 64 7C"},
                                                    {-10, "00 00 00 00 01 0D"}};
  for (const auto &[value, text] : cases) {
    uint8_t out[8];
    std::memset(out, 0xAA, sizeof out);
    ORXPCI2D(value, out);
    EXPECT_EQ(hex(out, 6), text);
    // The byte just after the six must keep its filler.
    EXPECT_EQ(out[6], 0xAA);
  }
}

// The length arguments differ: ORXPCDVN is given the number of bytes, the other routines the
// number of digits.
TEST(PackedChecks, ValidityAndIntegers) {
  EXPECT_EQ(ORXPCDVN(fromHex("12 3C").data(), 2), 1);
  // Digits 1, 2 and 3 are fine here, but 9 is not accepted as a sign. The next two rows have a
  // valid sign and a bad digit, first in the second and then in the third position.
  EXPECT_EQ(ORXPCDVN(fromHex("12 39").data(), 2), 0);
  EXPECT_EQ(ORXPCDVN(fromHex("1A 3C").data(), 2), 0);
  EXPECT_EQ(ORXPCDVN(fromHex("12 AC").data(), 2), 0);
  EXPECT_EQ(ORXPCDN4(pack("-1234567", 7).data(), 7), -1234567);
  EXPECT_EQ(ORXPHDN4(pack("123456789", 9).data(), 9), 123456789);
  // Fifteen digits take eight bytes, although the value needs only ten of them, so leading zeros
  // must not disturb the result.
  EXPECT_EQ(ORXPCDNQ(pack("-2147483648", 15).data(), 15), INT32_MIN);
  // An even digit count leaves a spare nibble in front: ten digits and a sign are eleven nibbles,
  // stored in six bytes.
  EXPECT_EQ(ORXPCDNQ(pack("2147483647", 10).data(), 10), INT32_MAX);
}

} // namespace
