// Random bytes through every conversion: defined results, no stray reads or
// writes (this test is meant for the sanitizer build as much as the plain one).
#include "qtrrlib.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The fixed seed repeats the same 2000 rounds in each run, so a failure can be reproduced. Many
// calls have no check on their result; for them the test is that they return without touching
// memory outside the buffers.
TEST(Robustness, RandomBytesThroughEveryConversion) {
  std::mt19937_64 rng(1234);
  // The bytes are not limited to valid digits or signs, so half-bytes above 9 reach the
  // conversions too.
  auto fill = [&](std::vector<unsigned char> &v) {
    for (auto &b : v)
      b = static_cast<unsigned char>(rng());
  };
  for (int i = 0; i < 2000; ++i) {
    // Counts run from 0 to 31, so fields without digits are included.
    const int sd = static_cast<int>(rng() % 32);
    const int td = static_cast<int>(rng() % 32);
    // Places run from -5 to 44, which covers negative shifts and shifts beyond the longest field.
    const int places = static_cast<int>(rng() % 50) - 5;
    // The buffer has exactly the larger of the packed and the zoned size, 5 bytes for 5 digits and
    // 1 byte for none. Spare room would hide a read past the field from the sanitizer.
    std::vector<unsigned char> src(static_cast<size_t>(sd / 2 + 1 > sd ? sd / 2 + 1 : sd));
    // The extra byte is for the separate leading sign that _qtrcBCD_CONV_Pckd_To_ZndLS writes
    // before the digits.
    std::vector<unsigned char> dst(static_cast<size_t>(td + 1 > td / 2 + 1 ? td + 1 : td / 2 + 1));
    fill(src);
    _qtrcBCD_CONV_ZndTO_To_Pckd(src.data(), dst.data(), td, sd);
    _qtrcBCD_CONV_Pckd_To_ZndTO(src.data(), dst.data(), td, sd);
    _qtrcBCD_CONV_ZndTO_To_ZndTO(src.data(), dst.data(), td, sd);
    _qtrcBCD_CONV_Pckd_To_ZndLS(src.data(), dst.data(), td, sd);
    _qtrcBCD_SHFD_Pckd_Left(src.data(), dst.data(), td, sd, places);
    _qtrcBCD_SHFD_Pckd_Right(src.data(), dst.data(), td, sd, places);
    _qtrcBCD_SHFD_ZndTO_Left(src.data(), dst.data(), td, sd, places);
    int64_t s = 0;
    uint64_t u = 0;
    _qtrcBCD_CONV_Pckd_To_Int8(src.data(), sd, &s);
    _qtrcBCD_CONV_Pckd_To_Uns8(src.data(), sd, &u);
    _qtrcBCD_CONV_Int8_To_Pckd(static_cast<int64_t>(rng()), dst.data(), td);
    _qtrcBCD_CONV_Uns8_To_Pckd(rng(), dst.data(), td);
    // Even a field of invalid bytes must equal itself, so the comparison has to give invalid
    // digits and signs a fixed meaning.
    const int32_t eq = _qtrcBCD_EQU_Pckd(src.data(), src.data(), sd, sd);
    EXPECT_EQ(eq, 1);
    EXPECT_EQ(_qtrcBCD_NEQ_Pckd(src.data(), src.data(), sd, sd), 0);
    const auto h4 = static_cast<uint32_t>(rng());
    const uint64_t h8 = rng();
    // Hexadecimal floating point has no pattern for NaN, so each bit pattern must give a number.
    EXPECT_FALSE(std::isnan(_qtrcConvHex4toIEEE(h4)));
    EXPECT_FALSE(std::isnan(_qtrcConvHex8toIEEE(&h8)));
    float f = 0;
    double d = 0;
    std::memcpy(&f, &h4, 4);
    std::memcpy(&d, &h8, 8);
    _qtrcConvIEEE4toHex(f);
    uint64_t out = 0;
    _qtrcConvIEEE8toHex(d, &out);
    // The text has 0 to 39 bytes. When it is empty, data() may be null.
    std::vector<unsigned char> text(static_cast<size_t>(rng() % 40));
    fill(text);
    std::vector<unsigned char> converted(64);
    int32_t cell = 64;
    const auto length = static_cast<int32_t>(text.size());
    _qtrConvToEBCDIC(text.data(), length, converted.data(), &cell);
    // The cell is passed by address with the room in the target, so it is set to 64 again before
    // each call.
    cell = 64;
    _qtrConvToASCII(text.data(), length, converted.data(), &cell);
    cell = 64;
    // Negative lengths must be survived as well. The check asks only that the size reported back
    // does not exceed the 64 bytes available.
    _qtrConvToEBCDIC(text.data(), -length, converted.data(), &cell);
    EXPECT_LE(cell, 64);
    cell = 64;
    _qtrConvToASCII(text.data(), -length, converted.data(), &cell);
    EXPECT_LE(cell, 64);
  }
}

} // namespace
