// The conversion matrices: named cells, empty rows and columns, and every
// filled cell converting the value 1 from each kind to each kind, read back
// through the matrix.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

using namespace plitest;

namespace {

// The matrices store routines of four different signatures under one pointer type. The cast gives
// them a common type for comparing addresses; before a cell is called it must be cast back to its
// real signature, which `call` does.
template <class F> PLI_CONVERSION_ROUTINE as_cell(F *f) {
  return reinterpret_cast<PLI_CONVERSION_ROUTINE>(f);
}

using ArithToArith = void (*)(const void *, const PLI_DESCRIPTOR *, void *, const PLI_DESCRIPTOR *);
using StringToArith = void (*)(const void *, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *,
                               void *, const PLI_DESCRIPTOR *);
using ArithToString = void (*)(const void *, const PLI_DESCRIPTOR *, void *,
                               const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *);
using StringToString = void (*)(const void *, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *,
                                void *, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *);

// A cell's index is 16 times the source kind plus the target kind, so 16 * 8 + 0 = 128 converts
// kind 8 to kind 0.
TEST(ConversionMatrices, NamedCellsAndEmptyRows) {
  EXPECT_EQ(ORXPCRUX[16 * 8 + 0], as_cell(ORXPCCAA));
  EXPECT_EQ(ORXPHRUX[16 * 8 + 0], as_cell(ORXPHCAA));
  // Bit to kind 2 involves no character data, and both matrices hold the same routine here.
  EXPECT_EQ(ORXPCRUX[16 * 9 + 2], as_cell(ORXPCPBF));
  EXPECT_EQ(ORXPHRUX[16 * 9 + 2], as_cell(ORXPCPBF));
  EXPECT_EQ(ORXPHRUX[16 * 11 + 9], as_cell(ORXPCBBA));
  EXPECT_EQ(ORXPHRUX[16 * 11 + 12], as_cell(ORXPHBQA));
  EXPECT_EQ(ORXPHRUX[16 * 9 + 8], as_cell(ORXPHBCA));
  for (int empty : {3, 4, 6, 14})
    for (int k = 0; k < 16; ++k) {
      EXPECT_EQ(ORXPCRUX[16 * empty + k], nullptr);
      EXPECT_EQ(ORXPCRUX[16 * k + empty], nullptr);
      EXPECT_EQ(ORXPHRUX[16 * empty + k], nullptr);
      EXPECT_EQ(ORXPHRUX[16 * k + empty], nullptr);
    }
  // Four of the sixteen kinds are empty, which leaves 12 * 12 = 144 cells. Together with the null
  // checks above, this count proves that no cell between two used kinds is missing from ORXPCRUX.
  int filled = 0;
  for (int i = 0; i < 256; ++i)
    filled += ORXPCRUX[i] != nullptr;
  EXPECT_EQ(filled, 144);
}

// Decides the call signature: kinds up to 7, pictures included, are described by a descriptor
// alone, while higher kinds also need a kind record.
bool arithmetic(int kind) { return kind <= 7; }

// An operand of one kind: value storage, descriptor bytes and kind record bytes.
struct Operand {
  Bytes value;
  Bytes desc;
  // Left empty for arithmetic kinds; `call` passes it only for string kinds.
  Bytes kind;
  // The pointer looks into the vector, so it goes stale once `desc` is reassigned.
  const PLI_DESCRIPTOR *d() const { return reinterpret_cast<const PLI_DESCRIPTOR *>(desc.data()); }
  const PLI_KIND_RECORD *k() const {
    return reinterpret_cast<const PLI_KIND_RECORD *>(kind.data());
  }
};

Bytes bytes_of(const PLI_DESCRIPTOR &d) { return Bytes(d.bytes, d.bytes + 8); }

// Builds eight header bytes, the codes, then a closing '$': 12 bytes for the fixed picture and 15
// for the floating one. Byte 4 must equal the number of codes, and byte 5 equals the length of the
// text that source_one pairs with it, 3 or 5.
Bytes picture_desc(bool floating, bool ebcdic) {
  Bytes codes = floating ? Bytes{0, 0x10, 2, 0x44, 0, 0} : Bytes{0, 0, 0};
  Bytes d(8 + codes.size() + 1, 0);
  d[0] = floating ? 7 : 5;
  d[1] = ebcdic ? 0x24 : 0x04;
  d[2] = floating ? 1 : 3;
  d[3] = 0x80;
  d[4] = static_cast<uint8_t>(codes.size());
  d[5] = floating ? 5 : 3;
  std::copy(codes.begin(), codes.end(), d.begin() + 8);
  d.back() = '$';
  return d;
}

std::string side_text(const std::string &a, bool ebcdic) {
  std::string e(a.size(), '\0');
  if (ebcdic)
    pliAsciiToEbcdic(e.data(), a.data(), static_cast<int32_t>(a.size()));
  else
    e = a;
  return e;
}

// `size` must be at least the length of `a`, since the whole text is copied; bytes beyond it stay
// zero.
Bytes text(const std::string &a, bool ebcdic, size_t size) {
  std::string s = side_text(a, ebcdic);
  Bytes b(size, 0);
  std::memcpy(b.data(), s.data(), s.size());
  return b;
}

// The value 1 held in a source of the kind.
Operand source_one(int kind, bool ebcdic) {
  uint8_t kflag = ebcdic ? 0x20 : 0;
  switch (kind) {
  case 0: {
    int16_t v = 1;
    return {Bytes(reinterpret_cast<uint8_t *>(&v), reinterpret_cast<uint8_t *>(&v) + 2),
            bytes_of(fixedBin(15)),
            {}};
  }
  case 1:
    return {pack("1", 5), bytes_of(fixedDec(5)), {}};
  case 2: {
    double v = 1;
    return {Bytes(reinterpret_cast<uint8_t *>(&v), reinterpret_cast<uint8_t *>(&v) + 8),
            bytes_of(floatDesc(FloatFormat::Long)),
            {}};
  }
  case 5:
    return {text("001", ebcdic, 3), picture_desc(false, ebcdic), {}};
  case 7:
    return {text("1E+00", ebcdic, 5), picture_desc(true, ebcdic), {}};
  case 8:
    return {text("1", ebcdic, 1), bytes_of(stringDesc(PLI_FORM_CHAR, 1)), {8}};
  case 9:
    // Bit strings fill a byte from its high end, so a single 1 bit is 0x80.
    return {{0x80}, bytes_of(stringDesc(PLI_FORM_BIT, 1)), {9}};
  case 10:
    // Varying strings start with a two-byte length, low byte first. The character is given
    // directly in its ASCII or EBCDIC form.
    return {{1, 0, static_cast<uint8_t>(ebcdic ? 0xF1 : '1')},
            bytes_of(stringDesc(PLI_FORM_CHAR_VARYING, 8)),
            {10}};
  case 11:
    return {{1, 0, 0x80}, bytes_of(stringDesc(PLI_FORM_BIT_VARYING, 8)), {11}};
  case 12:
    // The record for kind 12 has six header bytes, with the length 1 in two places, and then one
    // byte for each character. target_of builds the same shape for 24 characters.
    return {
        text("1", ebcdic, 1), bytes_of(stringDesc(PLI_FORM_CHAR, 1)), {12, kflag, 1, 0, 1, 0, 8}};
  case 13:
    // The graphic bytes do not depend on `ebcdic`, so both matrices get identical input for kinds
    // 13 and 15.
    return {{0x82, 0x50}, bytes_of(stringDesc(PLI_FORM_GRAPHIC, 1)), {13}};
  default:
    return {{1, 0, 0x82, 0x50}, bytes_of(stringDesc(PLI_FORM_GRAPHIC_VARYING, 8)), {15}};
  }
}

// A target of the kind, and the descriptor under which it is read back.
Operand target_of(int kind, bool ebcdic) {
  // Arithmetic kinds keep the source descriptor, as it already suits a result of 1. The string
  // kinds below replace theirs with a wider one.
  Operand o = source_one(kind, ebcdic);
  // The largest target, 24 varying graphics, needs 2 + 48 = 50 bytes. The zero fill also makes
  // unwritten bytes equal when two targets are compared.
  o.value.assign(64, 0);
  switch (kind) {
  case 8:
    o.desc = bytes_of(stringDesc(PLI_FORM_CHAR, 24));
    break;
  // Kind 9 also gets a varying descriptor, so the result keeps its own length. Zero bits added on
  // the right of a fixed string would change its number: '1'B widened to two bits is '10'B, which
  // reads as 2.
  case 9:
  case 11:
    o.desc = bytes_of(stringDesc(PLI_FORM_BIT_VARYING, 64));
    break;
  case 10:
    o.desc = bytes_of(stringDesc(PLI_FORM_CHAR_VARYING, 24));
    break;
  case 12:
    o.desc = bytes_of(stringDesc(PLI_FORM_CHAR, 24));
    o.kind = {12, static_cast<uint8_t>(ebcdic ? 0x20 : 0), 24, 0, 24, 0};
    o.kind.resize(6 + 24, 8);
    break;
  case 13:
    o.desc = bytes_of(stringDesc(PLI_FORM_GRAPHIC, 24));
    break;
  case 15:
    o.desc = bytes_of(stringDesc(PLI_FORM_GRAPHIC_VARYING, 24));
    break;
  default:
    break;
  }
  return o;
}

// Restores the signature that the matrix type hides. The branches must agree with the routine
// stored for the pair: kind 8 to kind 1 passes a source kind record but no target one, five
// arguments in all.
void call(PLI_CONVERSION_ROUTINE f, int from, int to, const Operand &s, Operand &t) {
  if (arithmetic(from) && arithmetic(to))
    reinterpret_cast<ArithToArith>(f)(s.value.data(), s.d(), t.value.data(), t.d());
  else if (!arithmetic(from) && arithmetic(to))
    reinterpret_cast<StringToArith>(f)(s.value.data(), s.k(), s.d(), t.value.data(), t.d());
  else if (arithmetic(from))
    reinterpret_cast<ArithToString>(f)(s.value.data(), s.d(), t.value.data(), t.k(), t.d());
  else
    reinterpret_cast<StringToString>(f)(s.value.data(), s.k(), s.d(), t.value.data(), t.k(), t.d());
}

void round_trip(const PLI_CONVERSION_ROUTINE *matrix, bool ebcdic) {
  const int kinds[] = {0, 1, 2, 5, 7, 8, 9, 10, 11, 12, 13, 15};
  for (int from : kinds)
    for (int to : kinds) {
      PLI_CONVERSION_ROUTINE f = matrix[16 * from + to];
      // ASSERT leaves round_trip at once, because the next step would call through a null pointer.
      ASSERT_NE(f, nullptr) << from << " " << to;
      Operand s = source_one(from, ebcdic);
      Operand t = target_of(to, ebcdic);
      call(f, from, to, s, t);
      Operand back = target_of(2, ebcdic);
      // Starting from -9 makes a read-back that stores nothing fail the comparison with 1.
      double *x = reinterpret_cast<double *>(back.value.data());
      *x = -9;
      t.kind = source_one(to, ebcdic).kind; // read the target back as a source
      // source_one describes a single character here, but the target just filled is 24 long, so
      // the record has to say 24.
      if (to == 12)
        t.kind = {12, 0, 24, 0, 24, 0};
      call(matrix[16 * to + 2], to, 2, t, back);
      EXPECT_EQ(*x, 1.0) << (ebcdic ? "EBCDIC " : "ASCII ") << "kind " << from << " to kind " << to;
    }
}

TEST(ConversionMatrices, EveryCellConvertsOneAndReadsBack) {
  round_trip(ORXPCRUX, false);
  round_trip(ORXPHRUX, true);
}

// The EBCDIC matrix on EBCDIC operands gives the EBCDIC form of the ASCII
// matrix's result: character and picture text translated, other bytes equal.
TEST(ConversionMatrices, EbcdicCellsTwinTheAsciiCells) {
  const int kinds[] = {0, 1, 2, 5, 7, 8, 9, 10, 11, 12, 13, 15};
  for (int from : kinds)
    for (int to : kinds) {
      Operand as = source_one(from, false), es = source_one(from, true);
      Operand at = target_of(to, false), et = target_of(to, true);
      call(ORXPCRUX[16 * from + to], from, to, as, at);
      call(ORXPHRUX[16 * from + to], from, to, es, et);
      Bytes want = at.value;
      // Kind 10 begins with a binary length that is the same on both sides; only the characters
      // after it are translated.
      size_t first = to == 10 ? 2 : 0;
      // Pictures use just 3 or 5 of the 24 bytes. The rest are zero, so the comparison relies on
      // zero translating to zero.
      if (to == 5 || to == 7 || to == 8 || to == 10 || to == 12)
        pliAsciiToEbcdic(want.data() + first, at.value.data() + first, 24);
      EXPECT_EQ(hex(et.value), hex(want)) << "kind " << from << " to kind " << to;
    }
}

// Seeded decimal texts through CHARACTER -> FIXED DECIMAL, FLOAT and back to
// CHARACTER in both matrices: the EBCDIC results twin the ASCII ones.
TEST(ConversionMatrices, SeededTextsTwinAcrossCharacterSets) {
  // The seed appears in each failure message so that a failing run can be repeated.
  unsigned seed = testSeed(6614u);
  std::mt19937 rng(seed);
  const int targets[] = {1, 2};
  for (int k = 0; k < 2000; ++k) {
    std::string t = rng() & 1 ? "-" : "";
    for (int n = 1 + static_cast<int>(rng() % 7); n > 0; --n)
      t += static_cast<char>('0' + rng() % 10);
    t += '.';
    t += static_cast<char>('0' + rng() % 10);
    t += static_cast<char>('0' + rng() % 10);
    for (int to : targets) {
      Operand as{text(t, false, t.size()),
                 bytes_of(stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(t.size()))),
                 {8}};
      // The descriptor is shared because translation keeps the length and a CHARACTER descriptor
      // is built the same way for both sides.
      Operand es{text(t, true, t.size()), as.desc, {8}};
      Operand at = target_of(to, false), et = target_of(to, true);
      // The texts have up to seven digits before the point and two after, so nine digits with
      // scale 2 hold them all; target_of's five digits would not.
      if (to == 1)
        at.desc = et.desc = bytes_of(fixedDec(9, 2));
      call(ORXPCRUX[16 * 8 + to], 8, to, as, at);
      call(ORXPHRUX[16 * 8 + to], 8, to, es, et);
      ASSERT_EQ(hex(et.value), hex(at.value)) << t << " to kind " << to << ", seed " << seed;
      // The numeric results now act as sources, under the descriptors they were stored with.
      Operand ac = target_of(8, false), ec = target_of(8, true);
      call(ORXPCRUX[16 * to + 8], to, 8, at, ac);
      call(ORXPHRUX[16 * to + 8], to, 8, et, ec);
      Bytes want = ac.value;
      pliAsciiToEbcdic(want.data(), ac.value.data(), 24);
      ASSERT_EQ(hex(ec.value), hex(want)) << t << " from kind " << to << ", seed " << seed;
    }
  }
}

} // namespace
