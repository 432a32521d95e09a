// VERIFY, SEARCH, TRIM, TRANSLATE, REVERSE, placing and GETENV.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace plitest;

namespace {

// Builds a 256-byte table from the set, then scans with it. The sign of mode gives the direction,
// 1 finds the first character outside the set and 2 the first inside it; the scan itself needs
// just the direction.
int32_t verify(const std::string &s, const std::string &set, int mode, int start) {
  uint8_t table[256];
  ORXPBCVB(set.data(), static_cast<int32_t>(set.size()), 0, static_cast<int8_t>(mode), table);
  return ORXPBCVE(s.data(), static_cast<int32_t>(s.size()), table, start,
                  static_cast<int8_t>(mode > 0 ? 1 : -1));
}

TEST(VerifySearchTrim, CharacterTable) {
  EXPECT_EQ(verify("AAB", "A", 1, 1), 3);
  EXPECT_EQ(verify("AAB", "B", 2, 1), 3);
  EXPECT_EQ(verify("AAA", "A", 1, 1), 0);
  // A scan to the left from position 3 passes two Bs and stops at the A in position 1.
  EXPECT_EQ(verify("ABB", "B", -1, 3), 1);
  // A start outside the string gives 0 in either direction, even where a match exists.
  EXPECT_EQ(verify("ABC", "A", 1, 4), 0);
  EXPECT_EQ(verify("ABC", "Z", -1, 0), 0);
  uint8_t blanks[256];
  // Mode 1 makes the table stop at the first nonblank, which is what trimming needs at either end.
  ORXPBCVB(" ", 1, 0, 1, blanks);
  int32_t length = -1;
  const void *address = nullptr;
  const char *text = "  AB  ";
  // The result is a length and an address inside the source; no text is copied.
  ORXPBCTM(text, 6, 0, blanks, blanks, &length, &address);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(address, text + 2);
  const char *empty = "    ";
  // With nothing but blanks the length is 0 and the address is the start of the source.
  ORXPBCTM(empty, 4, 0, blanks, blanks, &length, &address);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(address, empty);
}

TEST(VerifySearchTrim, BitAndGraphicTable) {
  uint8_t s = 0x10, zero = 0x00, both = 0x40, mixed = 0x30;
  // The set '0' is passed in 0001, and the first bit outside it is the fourth.
  EXPECT_EQ(ORXPBBVE(&s, 4, 0, &zero, 1, 0, 1, 1), 4);
  EXPECT_EQ(ORXPBBVE(&s, 4, 0, &both, 2, 0, 1, 2), 1);
  // A set that holds both bit values leaves nothing outside it, so the answer is 0.
  EXPECT_EQ(ORXPBBVE(&s, 4, 0, &mixed, 4, 0, 1, 1), 0);
  uint8_t one = 0x80;
  EXPECT_EQ(ORXPBBVE(&s, 4, 0, &zero, 1, 0, 1, 2), 1);
  EXPECT_EQ(ORXPBBVE(&s, 4, 0, &one, 1, 0, 1, 2), 4);
  // Going left from bit 4, the 1 belongs to the set and the 0 at bit 3 does not.
  EXPECT_EQ(ORXPBBVE(&s, 4, 0, &one, 1, 0, 4, -1), 3);
  const uint8_t g[] = {0x82, 0x60, 0x82, 0x61};
  // Against an empty set the character at the start position itself is the answer.
  EXPECT_EQ(ORXPBGVE(g, 2, g, 0, 2, 1), 2);
  EXPECT_EQ(ORXPBGVE(g, 2, g, 1, 1, 1), 2);
  EXPECT_EQ(ORXPBGVE(g, 2, g + 2, 1, 1, 2), 2);
  EXPECT_EQ(ORXPBGVE(g, 2, g + 2, 1, 2, -2), 2);
}

// Seeded cases through VERIFY and SEARCH; the Python model in
// oracle/string_cases.py gives the expected position of each.
TEST(VerifySearchTrim, SeededCharacterCasesAgainstAModel) {
  unsigned seed = testSeed(6617u);
  std::mt19937 rng(seed);
  auto text = [&](int max) {
    std::string r(rng() % (max + 1), 'A');
    for (char &c : r)
      c = "ABC "[rng() % 4];
    return r;
  };
  std::string input;
  std::vector<std::string> got, shown;
  for (int k = 0; k < 5000; ++k) {
    std::string str = text(10), set = text(3);
    // Runs from -1 to 11 with texts of at most 10 characters, so both ends are overrun.
    int start = static_cast<int>(rng() % 13) - 1;
    int mode = std::array<int, 4>{1, -1, 2, -2}[rng() % 4];
    input += "V x" + hexText(str) + " x" + hexText(set) + " " + std::to_string(mode) + " " +
             std::to_string(start) + "\n";
    got.push_back(std::to_string(verify(str, set, mode, start)));
    // Kept in readable form for the failure message, as the model's input is hexadecimal.
    shown.push_back("[" + str + "] [" + set + "] " + std::to_string(mode) + " " +
                    std::to_string(start));
  }
  std::vector<std::string> want = runOracle("string_cases.py", input);
  ASSERT_EQ(want.size(), got.size()) << "seed " << seed;
  int failures = 0;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i] && ++failures <= 5)
      ADD_FAILURE() << shown[i] << " gives " << got[i] << ", want " << want[i] << ", seed " << seed;
  EXPECT_EQ(failures, 0) << "seed " << seed;
}

TEST(TranslateAndPlace, Table) {
  uint8_t table[256];
  std::string out(3, '#');
  // A occurs twice in the list of characters to replace; the first pair counts, so A becomes x and
  // not y.
  ORXPBCTD("xy", 2, "AA", 2, table, ' ');
  ORXPBCTR("ABC", 3, 0, out.data(), 3, 0, table);
  EXPECT_EQ(out, "xBC");
  // The replacement list is shorter, so B has no partner and becomes the fill character.
  ORXPBCTD("x", 1, "AB", 2, table, ' ');
  ORXPBCTR("ABC", 3, 0, out.data(), 3, 0, table);
  EXPECT_EQ(out, "x C");
  // Two empty lists give a table that leaves characters unchanged; the VARYING case below relies
  // on it.
  ORXPBCTD("", 0, "", 0, table, ' ');
  ORXPBCTR("ABC", 3, 0, out.data(), 3, 0, table);
  EXPECT_EQ(out, "ABC");
  // A VARYING target shorter than the source gets only its maximum length.
  Bytes v(6, '#');
  ORXPBCTR("ABCDEF", 6, 0, v.data(), 2, 1, table);
  EXPECT_EQ(hex(v), "02 00 41 42 23 23");

  std::string r(3, '#');
  ORXPBCRV("ABC", 3, 0, r.data(), 3, 0);
  EXPECT_EQ(r, "CBA");
  uint8_t bits = 0xD0, rb = 0xFF;
  // The bits 1101 become 1011, and the rest of the target byte is set to zero.
  ORXPBBRV(&bits, 4, 0, &rb);
  EXPECT_EQ(rb, 0xB0);
  const uint8_t g[] = {0x82, 0x60, 0x82, 0x61};
  Bytes gr(6, 0);
  // Whole characters change places while the two bytes of each keep their order.
  ORXPBGRV(g, 2, 0, gr.data(), 2, 1);
  EXPECT_EQ(hex(gr), "02 00 82 61 82 60");

  // Code -2 places left, 2 right, and 1 and 0 in the centre. An odd remainder goes left for 1 and
  // right for 0: three stars split as 2 and 1 or as 1 and 2. Cutting follows the same split, so
  // ABCDE in two places gives CD for 1 and BC for 0.
  struct {
    const char *s;
    int t, code;
    const char *want;
  } placing[] = {{"ABC", 6, -2, "ABC***"}, {"ABC", 6, 2, "***ABC"}, {"ABC", 6, 1, "**ABC*"},
                 {"ABC", 6, 0, "*ABC**"},  {"ABCDE", 2, -2, "AB"},  {"ABCDE", 2, 2, "DE"},
                 {"ABCDE", 2, 1, "CD"},    {"ABCDE", 2, 0, "BC"},   {"", 3, 0, "***"}};
  uint8_t star = '*';
  for (const auto &c : placing) {
    std::string t(c.t, '#');
    ORXPBCCR(c.s, static_cast<int32_t>(std::strlen(c.s)), 0, t.data(), c.t, 0, &star, c.code);
    EXPECT_EQ(t, c.want) << c.s << " " << c.code;
  }
}

TEST(TranslateAndPlace, GetenvKeepsOrReplacesItsBlock) {
  // With the closing null these values take 80 and 81 bytes, the two capacities checked below.
  setenv("PLI_GETENV_79", std::string(79, 'a').c_str(), 1);
  setenv("PLI_GETENV_80", std::string(80, 'b').c_str(), 1);
  unsetenv("PLI_GETENV_UNSET");
  const char *first = ORXPBGTE("PLI_GETENV_79");
  EXPECT_EQ(std::string(first), std::string(79, 'a'));
  uint32_t capacity;
  // The four bytes before the returned text hold the size of its block.
  std::memcpy(&capacity, first - 4, 4);
  EXPECT_GE(capacity, 80u);
  // A value that fits is put into the same block, so the address must not change.
  const char *again = ORXPBGTE("PLI_GETENV_79");
  EXPECT_EQ(again, first);
  // A larger value may replace the block; from here on the test no longer reads through first.
  const char *bigger = ORXPBGTE("PLI_GETENV_80");
  EXPECT_EQ(std::string(bigger), std::string(80, 'b'));
  std::memcpy(&capacity, bigger - 4, 4);
  EXPECT_GE(capacity, 81u);
  // An unset variable yields an empty string and not a null pointer.
  EXPECT_EQ(std::string(ORXPBGTE("PLI_GETENV_UNSET")), "");
}

} // namespace
