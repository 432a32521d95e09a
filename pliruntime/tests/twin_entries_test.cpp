// The EBCDIC twins of the scalar entries outside the matrices, on seeded
// values: character results are the EBCDIC form of the ASCII ones, others equal.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>

using namespace plitest;

namespace {

TEST(TwinEntries, IntegerTextIsTheEbcdicFormOfTheAscii) {
  unsigned seed = testSeed(6612u);
  std::mt19937 rng(seed);
  for (int k = 0; k < 2000; ++k) {
    auto raw = static_cast<int32_t>(rng());
    int shift = static_cast<int>(rng() % 32);
    int32_t v = k == 0 ? INT_MIN : k == 1 ? 0 : raw >> shift;
    char a[14], e[14], want[14];
    std::memset(a, 0x11, sizeof a);
    std::memset(e, 0x11, sizeof e);
    char *af = ORXPCI2C(v, a);
    char *ef = ORXPHI2C(v, e);
    ASSERT_EQ(af - a, ef - e) << v << " seed " << seed;
    pliAsciiToEbcdic(want, a, 14);
    ASSERT_EQ(hex(e, 14), hex(want, 14)) << v << " seed " << seed;
  }
}

TEST(TwinEntries, PackedAndBitToIntegerGiveTheSameValues) {
  unsigned seed = testSeed(6613u);
  std::mt19937 rng(seed);
  for (int k = 0; k < 2000; ++k) {
    int p = 1 + static_cast<int>(rng() % 9);
    std::string digits(p, '0');
    for (char &c : digits)
      c = static_cast<char>('0' + rng() % 10);
    Bytes packed = pack((rng() & 1 ? "-" : "") + digits, p);
    ASSERT_EQ(ORXPHDNQ(packed.data(), p), ORXPCDNQ(packed.data(), p)) << digits << " " << seed;
    ASSERT_EQ(ORXPHDN4(packed.data(), p), ORXPCDN4(packed.data(), p)) << digits << " " << seed;
    Bytes bits(6);
    for (uint8_t &b : bits)
      b = static_cast<uint8_t>(rng());
    int n = static_cast<int>(rng() % 33), off = static_cast<int>(rng() % 8);
    ASSERT_EQ(ORXPHPB4(bits.data(), n, off), ORXPCPB4(bits.data(), n, off)) << n << " " << seed;
    ASSERT_EQ(ORXPHPBQ(bits.data(), n, off), ORXPCPBQ(bits.data(), n, off)) << n << " " << seed;
  }
}

} // namespace
