// String assignment: CHARACTER, BIT and GRAPHIC targets of every form, and
// CHARACTER into character PICTURE targets.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using namespace plitest;

namespace {

using Assign = void (*)(const void *, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *, void *,
                        const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *);
// The bit and graphic tests pass this same record too, so there the form and length come from the
// descriptors alone.
const PLI_KIND_RECORD kChar{8, 0, 0, 0, 0};

TEST(StringAssign, CharacterTargetsOfEveryForm) {
  const char *src = "ABCDEFGHIJ";
  PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, 10);
  // Both entry points get the same source bytes and must copy them untranslated. They differ only
  // in the pad: an ASCII space or the EBCDIC blank 0x40.
  for (auto [fn, blank] : {std::pair<Assign, char>{ORXPCCCA, ' '}, {ORXPHCCA, '\x40'}}) {
    // The '#' fill acts as a guard: the byte just past the target must still be '#' after each
    // assignment.
    Bytes t(16, '#');
    PLI_DESCRIPTOR td = stringDesc(PLI_FORM_CHAR, 4);
    fn(src, &kChar, &sd, t.data(), &kChar, &td);
    EXPECT_EQ(std::string(t.begin(), t.begin() + 5), "ABCD#");
    td = stringDesc(PLI_FORM_CHAR, 12);
    fn(src, &kChar, &sd, t.data(), &kChar, &td);
    EXPECT_EQ(std::string(t.begin(), t.begin() + 13),
              std::string("ABCDEFGHIJ") + blank + blank + "#");
    Bytes v(16, '#');
    td = stringDesc(PLI_FORM_CHAR_VARYING, 20);
    fn(src, &kChar, &sd, v.data(), &kChar, &td);
    // The two-byte length prefix is little-endian by default and holds the current length, 10, not
    // the maximum of 20. A varying target is not padded, so byte 12 keeps its '#'.
    EXPECT_EQ(hex(v.data(), 2), "0A 00");
    EXPECT_EQ(std::string(v.begin() + 2, v.begin() + 12), "ABCDEFGHIJ");
    EXPECT_EQ(v[12], '#');
    // Ten characters are cut to the maximum of 6, and the flag puts the high byte of the prefix
    // first.
    td = stringDesc(PLI_FORM_CHAR_VARYING, 6, PLI_STR_BIG_ENDIAN_PREFIX);
    fn(src, &kChar, &sd, v.data(), &kChar, &td);
    EXPECT_EQ(hex(v.data(), 2), "00 06");
    Bytes z(16, '#');
    td = stringDesc(PLI_FORM_CHAR_VARYINGZ, 5);
    fn(src, &kChar, &sd, z.data(), &kChar, &td);
    // Building the string relies on the assignment having stored a zero after the fifth character,
    // since the rest of the buffer is '#'.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(z.data())), "ABCDE");
    // A VARYINGZ source ends at its zero byte; a VARYING one at its prefix.
    PLI_DESCRIPTOR zd = stringDesc(PLI_FORM_CHAR_VARYINGZ, 99);
    // The source's declared maximum of 99 exceeds its 16-byte buffer, so only the zero byte can
    // stop the copy at five characters.
    td = stringDesc(PLI_FORM_CHAR, 7);
    fn(z.data(), &kChar, &zd, t.data(), &kChar, &td);
    EXPECT_EQ(std::string(t.begin(), t.begin() + 7), std::string("ABCDE") + blank + blank);
    Bytes empty(1, 0);
    fn(empty.data(), &kChar, &zd, t.data(), &kChar, &td);
    EXPECT_EQ(std::string(t.begin(), t.begin() + 7), std::string(7, blank));
  }
}

// Writes the most significant bit of each byte first, so string index n matches bit offset n from
// the start of the storage. 0xB5 gives 10110101.
std::string bits_of(const Bytes &b) {
  std::string s;
  for (uint8_t x : b)
    for (int i = 7; i >= 0; --i)
      s += ((x >> i) & 1) ? '1' : '0';
  return s;
}

TEST(StringAssign, BitsAtAnyOffsetAgainstAModel) {
  // The default seed is replaced by a fixed one, so a failing round number can be reproduced.
  std::mt19937 rng(6611);
  for (int round = 0; round < 3000; ++round) {
    // Eight bytes are enough: the largest offset, 7, plus the largest length, 49, reaches 56 of
    // the 64 bits.
    Bytes src(8), dst(8);
    for (auto &b : src)
      b = static_cast<uint8_t>(rng());
    for (auto &b : dst)
      b = static_cast<uint8_t>(rng());
    int os = rng() % 8, ot = rng() % 8;
    int sl = rng() % 50, tl = rng() % 50;
    PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_BIT, sl), td = stringDesc(PLI_FORM_BIT, tl);
    sd.str.bit_offset = static_cast<uint8_t>(os);
    td.str.bit_offset = static_cast<uint8_t>(ot);
    std::string s = bits_of(src), t = bits_of(dst);
    // The model starts from the whole old target, so bits outside the assigned range must survive.
    // With ot 3, tl 5 and sl 2, bits 3 and 4 come from the source and bits 5 to 7 become zero.
    std::string expect = t;
    for (int i = 0; i < tl; ++i)
      expect[ot + i] = i < sl ? s[os + i] : '0';
    Assign fn = round % 2 ? ORXPCBBA : ORXPHBBA;
    fn(src.data(), &kChar, &sd, dst.data(), &kChar, &td);
    ASSERT_EQ(bits_of(dst), expect) << "round " << round;
  }
}

TEST(StringAssign, OverlappingBitsAndVaryingBits) {
  // Same storage, target one bit further on: the source bits shifted by one.
  Bytes b = {0xB5, 0x00};
  PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_BIT, 8), td = stringDesc(PLI_FORM_BIT, 8);
  td.str.bit_offset = 1;
  // Bit 0 stays 1 and 10110101 lands in bits 1 to 8. A plain left-to-right bit copy would reread
  // bits it had just written and spread the first 1 through the target.
  ORXPCBBA(b.data(), &kChar, &sd, b.data(), &kChar, &td);
  EXPECT_EQ(bits_of(b), "1101101010000000");
  // BIT(3) at offset 5 changes only the low three bits.
  Bytes one = {0xA0}, target = {0xFF};
  PLI_DESCRIPTOR s3 = stringDesc(PLI_FORM_BIT, 3), t3 = stringDesc(PLI_FORM_BIT, 3);
  t3.str.bit_offset = 5;
  ORXPCBBA(one.data(), &kChar, &s3, target.data(), &kChar, &t3);
  EXPECT_EQ(hex(target), "FD");
  Bytes v(6, 0xFF);
  PLI_DESCRIPTOR vd = stringDesc(PLI_FORM_BIT_VARYING, 32);
  // The prefix counts bits, not bytes: 3 gives 03 00. The data 101 goes in the top of the next
  // byte, whose other five bits stay 1, hence BF.
  ORXPCBBA(one.data(), &kChar, &s3, v.data(), &kChar, &vd);
  EXPECT_EQ(hex(v.data(), 3), "03 00 BF");
}

TEST(StringAssign, GraphicTargets) {
  const uint8_t src[] = {0x82, 0x60, 0x82, 0x61, 0x00, 0x00, 0x82, 0x62};
  // Graphic lengths count two-byte characters, so only the first four source bytes belong to this
  // string.
  PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_GRAPHIC, 2);
  for (Assign fn : {ORXPCGGA, ORXPHGGA}) {
    Bytes t(12, 0xEE);
    PLI_DESCRIPTOR td = stringDesc(PLI_FORM_GRAPHIC, 4);
    fn(src, &kChar, &sd, t.data(), &kChar, &td);
    EXPECT_EQ(hex(t), "82 60 82 61 81 40 81 40 EE EE EE EE");
    PLI_DESCRIPTOR empty = stringDesc(PLI_FORM_GRAPHIC, 0);
    // An empty source turns a fixed target wholly into 81 40 pads, but for a varying target it
    // just sets the prefix to zero.
    fn(src, &kChar, &empty, t.data(), &kChar, &td);
    EXPECT_EQ(hex(t.data(), 8), "81 40 81 40 81 40 81 40");
    PLI_DESCRIPTOR vd = stringDesc(PLI_FORM_GRAPHIC_VARYING, 4);
    fn(src, &kChar, &empty, t.data(), &kChar, &vd);
    EXPECT_EQ(hex(t.data(), 2), "00 00");
    // A VARYINGZ source ends at two zero bytes on a character boundary.
    const uint8_t z[] = {0x82, 0x00, 0x00, 0x60, 0x00, 0x00};
    // The zeros at bytes 1 and 2 straddle the pairs 82 00 and 00 60, so they do not end the
    // string. The pair at bytes 4 and 5 does, giving a length of 2.
    PLI_DESCRIPTOR zd = stringDesc(PLI_FORM_GRAPHIC_VARYINGZ, 9);
    fn(z, &kChar, &zd, t.data(), &kChar, &vd);
    EXPECT_EQ(hex(t.data(), 6), "02 00 82 00 00 60");
    PLI_DESCRIPTOR tz = stringDesc(PLI_FORM_GRAPHIC_VARYINGZ, 9);
    // Byte 5 still holds 60 from the previous call, so the expected 00 00 shows that a two-byte
    // terminator was written.
    fn(src, &kChar, &sd, t.data(), &kChar, &tz);
    EXPECT_EQ(hex(t.data(), 6), "82 60 82 61 00 00");
  }
}

TEST(StringAssign, CharacterPictureTargetsCheckEachPosition) {
  // Picture A9X9X: codes 0, 4, 8, 4, 8 in a kind-12 record.
  uint8_t record[11] = {12, 0, 5, 0, 5, 0, 0, 4, 8, 4, 8};
  PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, 3);
  Bytes t(6, '#');
  // With no target descriptor, the length of 5 comes from the picture record. The pad blanks are
  // accepted even in the fourth position, which otherwise takes a digit.
  ORXPCCQA("B1?", &kChar, &sd, t.data(), reinterpret_cast<PLI_KIND_RECORD *>(record), nullptr);
  EXPECT_EQ(std::string(t.begin(), t.end()), "B1?  #");
  PliTestFrame frame;
  char source[] = "QZ1";
  int oncode = 0;
  // Z fails the digit position and raises CONVERSION. The handler saves the code and overwrites
  // the offending character with 7, and the assignment then completes as Q71 plus two blanks.
  frame.on(PLI_CONVERSION, [&] {
    oncode = ORXPEOCD();
    *ORXPEOCA() = '7';
    ORXPEOUC();
  });
  PLI_DESCRIPTOR d4 = stringDesc(PLI_FORM_CHAR, 3);
  Bytes e(6, '#');
  std::string ebcdic_source(3, '\0');
  frame.run([&] {
    ORXPCCQA(source, &kChar, &d4, t.data(), reinterpret_cast<PLI_KIND_RECORD *>(record), nullptr);
  });
  EXPECT_EQ(oncode, 618);
  EXPECT_EQ(std::string(t.begin(), t.begin() + 5), "Q71  ");
  pliAsciiToEbcdic(ebcdic_source.data(), "C2x", 3);
  // Here the digit check must work on EBCDIC codes, where 2 is F2. The pads are 40, and the
  // untouched guard is still the ASCII '#', 23.
  ORXPHCQA(ebcdic_source.data(), &kChar, &d4, e.data(), reinterpret_cast<PLI_KIND_RECORD *>(record),
           nullptr);
  EXPECT_EQ(hex(e), "C3 F2 A7 40 40 23");
}

} // namespace
