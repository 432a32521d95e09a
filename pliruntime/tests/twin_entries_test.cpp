// The EBCDIC twins of the scalar entries outside the matrices and of the
// picture entries, on seeded values: character and picture results are the
// EBCDIC form of the ASCII ones, other results are the same bytes.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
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

std::string toEbcdic(const std::string &a) {
  std::string e(a.size(), '\0');
  pliAsciiToEbcdic(e.data(), a.data(), static_cast<int32_t>(a.size()));
  return e;
}

std::string decimalText(std::mt19937 &rng, int integer_digits, int fraction_digits) {
  std::string t = rng() & 1 ? "-" : "";
  for (int n = 1 + static_cast<int>(rng() % integer_digits); n > 0; --n)
    t += static_cast<char>('0' + rng() % 10);
  t += '.';
  for (int n = 0; n < fraction_digits; ++n)
    t += static_cast<char>('0' + rng() % 10);
  return t;
}

const PLI_KIND_RECORD kCharacter{8, 0, 0, 0, 0};

TEST(TwinEntries, CharacterToArithmeticGivesTheSameValues) {
  unsigned seed = testSeed(6615u);
  std::mt19937 rng(seed);
  const PLI_DESCRIPTOR bin = fixedBin(31), dec = fixedDec(15, 3),
                       flt = floatDesc(FloatFormat::Long);
  for (int k = 0; k < 2000; ++k) {
    std::string t = std::string(rng() % 3, ' ') + decimalText(rng, 6, static_cast<int>(rng() % 4));
    if (rng() % 3 == 0)
      t += "E" + std::string(rng() & 1 ? "-" : "+") + std::to_string(rng() % 3);
    t += std::string(rng() % 3, ' ');
    std::string e = toEbcdic(t);
    PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(t.size()));
    uint8_t a[16] = {}, b[16] = {};
    ORXPCCN(t.data(), &kCharacter, &sd, a, &bin);
    ORXPHCN(e.data(), &kCharacter, &sd, b, &bin);
    ASSERT_EQ(hex(b, 4), hex(a, 4)) << t << " seed " << seed;
    ORXPCCD(t.data(), &kCharacter, &sd, a, &dec);
    ORXPHCD(e.data(), &kCharacter, &sd, b, &dec);
    ASSERT_EQ(hex(b, 8), hex(a, 8)) << t << " seed " << seed;
    ORXPCTHF(t.data(), &kCharacter, &sd, a, &flt);
    ORXPHTHF(e.data(), &kCharacter, &sd, b, &flt);
    ASSERT_EQ(hex(b, 8), hex(a, 8)) << t << " seed " << seed;
  }
}

TEST(TwinEntries, ArithmeticToCharacterIsTheEbcdicFormOfTheAscii) {
  unsigned seed = testSeed(6616u);
  std::mt19937 rng(seed);
  const PLI_DESCRIPTOR bin = fixedBin(31), dec = fixedDec(9, 2), flt = floatDesc(FloatFormat::Long),
                       target = stringDesc(PLI_FORM_CHAR, 40);
  auto twin = [&](auto ascii_entry, auto ebcdic_entry, const void *value, const PLI_DESCRIPTOR &d,
                  const std::string &what) {
    char a[40] = {}, e[40] = {}, want[40];
    ascii_entry(value, &d, a, &kCharacter, &target);
    ebcdic_entry(value, &d, e, &kCharacter, &target);
    pliAsciiToEbcdic(want, a, 40);
    ASSERT_EQ(hex(e, 40), hex(want, 40)) << what << " seed " << seed;
  };
  for (int k = 0; k < 2000; ++k) {
    auto v = static_cast<int32_t>(rng()) >> (rng() % 32);
    twin(ORXPCNC, ORXPHNC, &v, bin, std::to_string(v));
    std::string t = decimalText(rng, 7, 2);
    Bytes packed = pack(t, 9, 2);
    twin(ORXPCDC, ORXPHDC, packed.data(), dec, t);
    double x =
        std::ldexp(static_cast<double>(rng()) - 2147483648.0, static_cast<int>(rng() % 200) - 100);
    twin(ORXPCFC, ORXPHFC, &x, flt, std::to_string(x));
  }
}

Bytes picture(const std::string &text, bool ebcdic) {
  Bytes d(1100, 0);
  if (ebcdic) {
    std::string e = toEbcdic(text);
    ORXPBPEC(e.data(), static_cast<int32_t>(e.size()), d.data(), 15);
  } else {
    ORXPBPIC(text.data(), static_cast<int32_t>(text.size()), d.data(), 15);
  }
  return d;
}

const PLI_DESCRIPTOR *asDesc(const Bytes &b) {
  return reinterpret_cast<const PLI_DESCRIPTOR *>(b.data());
}

// FIXED DECIMAL, FIXED BINARY and FLOAT values into pictures and back, and
// picture to picture, through both members of each pair.
TEST(TwinEntries, PicturesTwinAcrossCharacterSets) {
  unsigned seed = testSeed(6617u);
  std::mt19937 rng(seed);
  const char *fixed[] = {"$$$,$$9V.99CR", "ZZZ9V.99", "S999V.99", "**,**9V.99DB",
                         "-999V.99",      "999V99T",  "+ZZ9V.99"};
  const PLI_DESCRIPTOR dec = fixedDec(5, 2), back_dec = fixedDec(9, 2), bin = fixedBin(31),
                       flt = floatDesc(FloatFormat::Long);
  Bytes float_a = picture("S9V.999ES99", false), float_e = picture("S9V.999ES99", true);
  for (int k = 0; k < 300; ++k) {
    std::string t = decimalText(rng, 3, 2);
    Bytes value = pack(t, 5, 2);
    auto whole = static_cast<int32_t>(rng() % 1999) - 999;
    for (size_t p = 0; p < std::size(fixed); ++p) {
      Bytes pa = picture(fixed[p], false), pe = picture(fixed[p], true);
      size_t n = static_cast<size_t>(ORXPBPSZ(pa.data()));
      ASSERT_EQ(static_cast<size_t>(ORXPBPSZ(pe.data())), n) << fixed[p];
      std::string a(n, '\0'), e(n, '\0');
      ORXPCODP(value.data(), &dec, a.data(), asDesc(pa));
      ORXPHODP(value.data(), &dec, e.data(), asDesc(pe));
      ASSERT_EQ(hex(e.data(), n), hex(toEbcdic(a).data(), n))
          << t << " " << fixed[p] << " seed " << seed;
      uint8_t ra[16] = {}, re[16] = {};
      ORXPCMPD(a.data(), asDesc(pa), ra, &back_dec);
      ORXPHMPD(e.data(), asDesc(pe), re, &back_dec);
      ASSERT_EQ(hex(re, 5), hex(ra, 5)) << a << " seed " << seed;
      // Pictures that show both signs read the value back.
      if (std::string(fixed[p]).find_first_of("CSDT-") != std::string::npos)
        ASSERT_EQ(hex(ra, 5), hex(pack(t, 9, 2))) << a << " " << fixed[p] << " seed " << seed;
      ORXPCMPX(a.data(), asDesc(pa), ra, &bin);
      ORXPHMPX(e.data(), asDesc(pe), re, &bin);
      ASSERT_EQ(hex(re, 4), hex(ra, 4)) << a << " seed " << seed;
      ORXPCMPF(a.data(), asDesc(pa), ra, &flt);
      ORXPHMPF(e.data(), asDesc(pe), re, &flt);
      ASSERT_EQ(hex(re, 8), hex(ra, 8)) << a << " seed " << seed;
      std::string fa(static_cast<size_t>(ORXPBPSZ(float_a.data())), '\0'), fe = fa;
      ORXPCMPP(a.data(), asDesc(pa), fa.data(), asDesc(float_a));
      ORXPHMPP(e.data(), asDesc(pe), fe.data(), asDesc(float_e));
      ASSERT_EQ(hex(fe.data(), fe.size()), hex(toEbcdic(fa).data(), fa.size()))
          << a << " seed " << seed;
      ORXPCHXP(&whole, &bin, a.data(), asDesc(pa));
      ORXPHHXP(&whole, &bin, e.data(), asDesc(pe));
      ASSERT_EQ(hex(e.data(), n), hex(toEbcdic(a).data(), n))
          << whole << " " << fixed[p] << " seed " << seed;
    }
    double x = std::ldexp(static_cast<double>(rng() % 2000000) - 1000000.0,
                          static_cast<int>(rng() % 60) - 40);
    std::string fa(static_cast<size_t>(ORXPBPSZ(float_a.data())), '\0'), fe = fa;
    ORXPCHFP(&x, &flt, fa.data(), asDesc(float_a));
    ORXPHHFP(&x, &flt, fe.data(), asDesc(float_e));
    ASSERT_EQ(hex(fe.data(), fe.size()), hex(toEbcdic(fa).data(), fa.size()))
        << x << " seed " << seed;
  }
}

} // namespace
