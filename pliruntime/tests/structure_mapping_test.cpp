// Structure mapping at run time: offsets, multipliers and lengths of aligned
// and unaligned structures, rebasing, and the slash edit of VARYING strings.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace plitest;

namespace {

// One number for each signal, packed as code * 1000000 + group * 1000 + subcode.
std::vector<int> g_raised;

// Reads the current condition record when a signal arrives; a plain function has no fixture to
// write to, hence the global list.
void watch(const void *) {
  PLI_CONDITION_RECORD *r = ORXPERNG();
  g_raised.push_back(r->code * 1000000 + r->group * 1000 + r->subcode);
}

class Mapping : public ::testing::Test {
protected:
  // The list outlives a test, so signals of an earlier one must be dropped first.
  void SetUp() override { g_raised.clear(); }
  SignalWatch signals{watch};
};

struct Bound {
  // The extent is a count, not an upper bound: {2, 2} covers the subscripts 2 and 3.
  int32_t lower, extent;
};

// A member list and its descriptor area, entry by entry.
struct Layout {
  // The list takes four bytes an entry: level, mask, length and flags. The area holds the words
  // and descriptors that the mapping fills in.
  Bytes list, area;
  // Positions in area and not pointers, because area may move as it grows; SIZE_MAX marks a part
  // that the entry lacks.
  std::vector<size_t> offset_at, array_at, descriptor_at;

  void word(int32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    area.insert(area.end(), b, b + 4);
  }
  // Appends an entry and its parts in a fixed order: offset word, array block, descriptor. The
  // flags tell which parts follow, so list and area must stay in step.
  size_t add(uint8_t level, uint8_t mask, uint8_t length, uint8_t flags,
             const std::vector<Bound> &bounds = {}, const PLI_DESCRIPTOR *d = nullptr) {
    list.insert(list.end(), {level, mask, length, flags});
    // The list already contains this entry, so a size above 4 means that it is not the first; the
    // outermost structure has no offset word.
    offset_at.push_back(list.size() > 4 ? area.size() : SIZE_MAX);
    if (list.size() > 4)
      word(-1);
    array_at.push_back(bounds.empty() ? SIZE_MAX : area.size());
    if (!bounds.empty()) {
      // The array block is a word with the bit position in byte 2 and a gap in byte 3, then
      // element length, number of dimensions and origin, then lower bound, extent and multiplier
      // for each dimension.
      word(0);
      word(0);
      word(static_cast<int32_t>(bounds.size()));
      word(-1);
      for (const Bound &b : bounds) {
        word(b.lower);
        word(b.extent);
        word(-1);
      }
      // Set here so that the caller need not pass it; the list entry was written above and must be
      // updated as well.
      flags |= 0x40;
      list.back() = flags;
    }
    descriptor_at.push_back(flags & 0x38 ? area.size() : SIZE_MAX);
    if (flags & 0x38) {
      Bytes eight(8, 0);
      // Without a descriptor the eight bytes stay zero and just reserve the space that the mapping
      // writes to.
      if (d != nullptr)
        std::memcpy(eight.data(), d, 8);
      area.insert(area.end(), eight.begin(), eight.end());
    }
    return offset_at.size() - 1;
  }
  // Has no descriptor, so recordLength and recordByte must not be called for such an entry.
  size_t member(uint8_t level, uint8_t mask, uint8_t length, const std::vector<Bound> &b = {}) {
    return add(level, mask, length, 0, b);
  }
  // The length in the list is 0 here; the descriptor carries it.
  size_t described(uint8_t level, uint8_t mask, const PLI_DESCRIPTOR &d) {
    return add(level, mask, 0, 0x08, {}, &d);
  }
  // Must come after the last member, as the closing entry of the list.
  void end() { list.insert(list.end(), {1, 0, 0, 0x80}); }

  int32_t at(size_t pos) const {
    int32_t v;
    std::memcpy(&v, area.data() + pos, 4);
    return v;
  }
  // Not for entry 0, whose position is SIZE_MAX.
  int32_t offset(size_t entry) const { return at(offset_at[entry]); }
  int32_t recordLength(size_t entry) const { return at(descriptor_at[entry] + 4); }
  uint8_t recordByte(size_t entry, int k) const { return area[descriptor_at[entry] + k]; }
  int32_t elementLength(size_t entry) const { return at(array_at[entry] + 4); }
  int32_t origin(size_t entry) const { return at(array_at[entry] + 12); }
  // k counts from 1. The first dimension begins at byte 16 with its multiplier 8 bytes in, hence
  // 24, and each further one lies 12 bytes on.
  int32_t multiplier(size_t entry, int k) const { return at(array_at[entry] + 24 + 12 * (k - 1)); }
  uint8_t arrayByte(size_t entry, int k) const { return area[array_at[entry] + k]; }

  void mapAligned(int32_t &length, int32_t &offset) {
    ORXPADMA(&length, &offset, area.data(), list.data());
  }
};

TEST_F(Mapping, MembersNeedAsLittlePaddingAsPossible) {
  struct Case {
    // A mask is the alignment less one: 3 asks for a multiple of 4.
    uint8_t lengths[3], masks[3];
    int32_t offsets[3], length, offset;
  } cases[] = {{{2, 4, 1}, {1, 3, 0}, {0, 2, 6}, 7, 2}, {{4, 2, 1}, {3, 1, 0}, {0, 4, 6}, 7, 0}};
  // In the first case the structure starts 2 bytes past a word boundary, which puts the 4-byte
  // member at 2 + 2 = 4 with no gap. In the second the largest comes first and the start is 0.
  for (const Case &c : cases) {
    Layout s;
    size_t top = s.add(1, 0, 0, 0x20);
    size_t m[3];
    for (int k = 0; k < 3; ++k)
      m[k] = s.member(2, c.masks[k], c.lengths[k]);
    s.end();
    int32_t length = -1, offset = -1;
    s.mapAligned(length, offset);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(s.offset(m[k]), c.offsets[k]) << k;
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(s.recordLength(top), c.length);
  }
  EXPECT_TRUE(g_raised.empty());
}

TEST_F(Mapping, UnionMembersOverlay) {
  Layout s;
  s.add(1, 0, 0, 0x10);
  // Both members start at 0, and the union is as long as the larger one.
  size_t a = s.member(2, 1, 2), b = s.member(2, 7, 8);
  s.end();
  int32_t length = 0, offset = -1;
  s.mapAligned(length, offset);
  EXPECT_EQ(s.offset(a), 0);
  EXPECT_EQ(s.offset(b), 0);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(offset, 0);
}

TEST_F(Mapping, Arrays) {
  Layout s;
  s.add(1, 0, 0, 0x20);
  // Elements of 6 bytes on a multiple of 4 lie 8 apart with a gap of 2. The origin is lower bound
  // times multiplier, 8, and the length 2 * 8 + 6 = 22 has no gap after the last element.
  size_t a = s.member(2, 3, 6, {{1, 3}});
  s.end();
  int32_t length = 0, offset = 0;
  s.mapAligned(length, offset);
  EXPECT_EQ(s.elementLength(a), 6);
  EXPECT_EQ(s.multiplier(a, 1), 8);
  EXPECT_EQ(s.arrayByte(a, 3), 2);
  EXPECT_EQ(s.origin(a), 8);
  EXPECT_EQ(length, 22);

  Layout t;
  t.add(1, 0, 0, 0x20);
  // The last dimension varies fastest: 4 bytes, then 4 * 4 = 16. The origin is 2 * 16 + 1 * 4 =
  // 36.
  size_t g = t.member(2, 3, 4, {{2, 2}, {1, 4}});
  t.end();
  t.mapAligned(length, offset);
  EXPECT_EQ(t.multiplier(g, 1), 16);
  EXPECT_EQ(t.multiplier(g, 2), 4);
  EXPECT_EQ(t.origin(g), 36);
  EXPECT_EQ(length, 32);

  Layout z;
  z.add(1, 0, 0, 0x20);
  // The extent 0 makes the first multiplier 0 * 12 = 0 and the array takes no space, so the next
  // member also starts at 0.
  size_t e = z.member(2, 3, 4, {{1, 2}, {1, 0}, {1, 3}});
  size_t after = z.member(2, 0, 1);
  z.end();
  z.mapAligned(length, offset);
  EXPECT_EQ(z.multiplier(e, 3), 4);
  EXPECT_EQ(z.multiplier(e, 2), 12);
  EXPECT_EQ(z.multiplier(e, 1), 0);
  EXPECT_EQ(z.offset(after), 0);
  EXPECT_EQ(length, 1);
  EXPECT_TRUE(g_raised.empty());

  // A single array completed on its own.
  Bytes one(28, 0);
  // From byte 4 on: element length 6, one dimension, origin, lower bound 1, extent 3 and
  // multiplier; the two zeros are to be filled in.
  int32_t fields[] = {6, 1, 0, 1, 3, 0};
  std::memcpy(one.data() + 4, fields, sizeof fields);
  ORXPADSA(one.data(), 3);
  int32_t multiplier, origin;
  std::memcpy(&multiplier, one.data() + 24, 4);
  std::memcpy(&origin, one.data() + 12, 4);
  EXPECT_EQ(multiplier, 8);
  EXPECT_EQ(origin, 8);
  EXPECT_EQ(one[3], 2);
}

TEST_F(Mapping, NestedOffsetsCountFromTheOutermostStart) {
  Layout s;
  s.add(1, 0, 0, 0x20);
  size_t a = s.member(2, 0, 1);
  // The substructure starts at 1, directly after a; its members count from the outermost start as
  // well, so b is at 1 and not at 0.
  size_t sub = s.add(2, 0, 0, 0x20);
  size_t b = s.member(3, 3, 4), c = s.member(3, 1, 2);
  size_t d = s.member(2, 1, 2);
  s.end();
  int32_t length = 0, offset = 0;
  s.mapAligned(length, offset);
  EXPECT_EQ(s.offset(a), 0);
  EXPECT_EQ(s.offset(sub), 1);
  EXPECT_EQ(s.offset(b), 1);
  EXPECT_EQ(s.offset(c), 5);
  EXPECT_EQ(s.offset(d), 7);
  EXPECT_EQ(s.recordLength(sub), 6);
  EXPECT_EQ(length, 9);
  EXPECT_EQ(offset, 3);
  // Every member lands on its boundary when the start is 3 past one.
  EXPECT_EQ((offset + s.offset(b)) % 4, 0);
  EXPECT_EQ((offset + s.offset(c)) % 2, 0);
  EXPECT_EQ((offset + s.offset(d)) % 2, 0);

  // Rebasing the substructure by 1 moves its members only.
  Bytes area = s.area;
  // The call gets the substructure's own descriptor and list entry, four bytes an entry, and stops
  // at the next member of the same level.
  ORXPADRA(1, area.data() + s.descriptor_at[sub], s.list.data() + 4 * sub);
  auto word = [&area](size_t pos) {
    int32_t v;
    std::memcpy(&v, area.data() + pos, 4);
    return v;
  };
  EXPECT_EQ(word(s.offset_at[b]), 0);
  EXPECT_EQ(word(s.offset_at[c]), 4);
  EXPECT_EQ(word(s.offset_at[d]), 7);
  EXPECT_EQ(word(s.offset_at[sub]), 1);
}

TEST_F(Mapping, TooLargeRaisesErrorAndGoesOn) {
  Layout s;
  s.add(1, 0, 0, 0x20);
  // The second dimension takes 4000 bytes, and a million of those exceed a 32-bit length.
  size_t a = s.member(2, 3, 4, {{1, 1000000}, {1, 1000}});
  s.end();
  int32_t length = 0, offset = 0;
  s.mapAligned(length, offset);
  // A single signal is expected, and the mapping still completes: both multipliers are stored and
  // the length is that of one row.
  EXPECT_EQ(g_raised, std::vector<int>{PLI_ERROR * 1000000 + 249 * 1000 + 9});
  EXPECT_EQ(s.multiplier(a, 2), 4);
  EXPECT_EQ(s.multiplier(a, 1), 4000);
  EXPECT_EQ(length, 4000);
}

TEST_F(Mapping, UnalignedBits) {
  // BIT(3), CHARACTER(1) on a byte, BIT(2) and an array of 4 BIT(3); every
  // entry carries an 8-byte descriptor, as rebasing by bits needs.
  Layout u;
  PLI_DESCRIPTOR b3 = stringDesc(PLI_FORM_BIT, 3), b2 = stringDesc(PLI_FORM_BIT, 2),
                 c1 = stringDesc(PLI_FORM_CHAR, 1);
  // The members take 3 + 8 + 2 + 12 = 25 bits without a gap; the byte boundary of the character
  // fixes the start at bit 5.
  size_t top = u.add(1, 7, 0, 0x20);
  size_t x = u.described(2, 0, b3);
  size_t ch = u.described(2, 7, c1);
  size_t y = u.described(2, 0, b2);
  size_t arr = u.add(2, 0, 0, 0x08, {{1, 4}}, &b3);
  u.end();
  int32_t length = 0, offset = 0;
  ORXPADMU(&length, &offset, u.area.data(), u.list.data());
  EXPECT_TRUE(g_raised.empty());
  // The structure starts 5 bits into a byte: x fills bits 5-7, the character
  // takes byte 1, y bits 0-1 of byte 2, the array 12 bits from bit 2.
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(u.offset(x), 0);
  EXPECT_EQ(u.recordByte(x, 2), 5);
  EXPECT_EQ(u.offset(ch), 1);
  EXPECT_EQ(u.recordByte(ch, 2), 0);
  EXPECT_EQ(u.offset(y), 2);
  EXPECT_EQ(u.recordByte(y, 2), 0);
  EXPECT_EQ(u.offset(arr), 2);
  EXPECT_EQ(u.arrayByte(arr, 2), 2);
  EXPECT_EQ(u.arrayByte(arr, 3), (2 + 12) % 8);
  // In a bit array the multiplier and the element length count bits.
  EXPECT_EQ(u.multiplier(arr, 1), 3);
  EXPECT_EQ(u.elementLength(arr), 3);
  EXPECT_EQ(u.recordByte(top, 2), 5);
  // Byte 3 holds the bit position just past the end, 30 modulo 8 = 6; the 30 bits counted from the
  // byte boundary take 4 bytes.
  EXPECT_EQ(u.recordByte(top, 3), (5 + 25) % 8);
  EXPECT_EQ(u.recordLength(top), (5 + 25 + 7) / 8);

  // Moving the structure to bit 1 moves every bit offset by -4 modulo 8.
  Bytes area = u.area;
  // The last argument is the new bit position of the start, and the byte shift is 0.
  ORXPADRU(0, area.data() + u.descriptor_at[top], u.list.data(), 1);
  // Byte 2 holds the bit position both in a descriptor and in an array block.
  auto bit = [&](size_t pos) { return area[pos + 2]; };
  EXPECT_EQ(bit(u.descriptor_at[top]), 1);
  EXPECT_EQ(bit(u.descriptor_at[x]), 1);
  EXPECT_EQ(bit(u.descriptor_at[ch]), 4);
  EXPECT_EQ(bit(u.descriptor_at[y]), 4);
  EXPECT_EQ(bit(u.array_at[arr]), 6);
  EXPECT_EQ(bit(u.descriptor_at[arr]), 6);
  // The byte offset word of x stays as mapped; just its bit position changes.
  EXPECT_EQ(std::memcmp(area.data() + u.offset_at[x], u.area.data() + u.offset_at[x], 4), 0);
}

// Builds a VARYING string, has it edited in place and reads the new length back in the same byte
// order. native selects the machine's order, otherwise the high byte comes first; ascii selects
// the code of the slash.
std::string slashEdit(const std::string &text, bool native, bool ascii) {
  Bytes b(2 + text.size());
  auto n = static_cast<uint16_t>(text.size());
  if (native)
    std::memcpy(b.data(), &n, 2);
  else {
    b[0] = static_cast<uint8_t>(n >> 8);
    b[1] = static_cast<uint8_t>(n);
  }
  std::memcpy(b.data() + 2, text.data(), text.size());
  ORXPADRX(b.data(), native, ascii);
  uint16_t m;
  if (native)
    std::memcpy(&m, b.data(), 2);
  else
    m = static_cast<uint16_t>(b[0] << 8 | b[1]);
  // Takes m characters, since the buffer keeps its old size after the text has become shorter.
  return std::string(reinterpret_cast<const char *>(b.data()) + 2, m);
}

TEST(SlashEdit, KeepsWhatFollowsTheFirstSlash) {
  struct Case {
    const char *text;
    bool native, ascii;
    const char *result;
  } cases[] = {
      {"abc/xy", true, true, "xy"}, {"abc/xy", false, true, "xy"}, {"abc", true, true, ""},
      {"/", true, true, ""},        {"a/b/c", true, true, "b/c"},  {"", true, true, ""},
      {"x/abc", true, false, "bc"}, // the EBCDIC slash is 0x61, an ASCII a
  };
  // A text without a slash gives an empty result, not the text itself, and a second slash is kept
  // as data.
  for (const Case &c : cases)
    EXPECT_EQ(slashEdit(c.text, c.native, c.ascii), c.result) << c.text;
  std::string e(5, '\0');
  pliAsciiToEbcdic(e.data(), "ab/cd", 5);
  std::string want(2, '\0');
  pliAsciiToEbcdic(want.data(), "cd", 2);
  EXPECT_EQ(slashEdit(e, false, false), want);
}

} // namespace
