// SUBSTR's range check, RANDOM against Python, MPSTR, the binary search and
// SYSTEM.
#include "orxws20.h"
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <vector>

#include <string>

namespace {

using plitest::PliTestFrame;
using plitest::stringDesc;

struct SubstrCase {
  int32_t start;
  int32_t length; // -2: SUBSTR(s, i)
  // Whether STRINGRANGE is expected. The result is checked either way, as the call goes on with
  // clamped arguments after the ON-unit returns.
  bool raises;
  const char *result;
};

TEST(Substr, RangeCheckThenClampedArguments) {
  // The result is the part of the requested range that lies inside ABCDE. Start 0 with length 3
  // asks for positions 0 to 2 and gives AB; start -1 with length 4 also ends at 2. Start 6, one
  // past the end, is valid with length 0 or no length, while 7 raises. A negative length gives an
  // empty result.
  const SubstrCase cases[] = {
      {2, 3, false, "BCD"},   {0, 3, true, "AB"}, {7, 1, true, ""},    {6, 0, false, ""},
      {1, 6, true, "ABCDE"},  {3, -1, true, ""},  {-1, 4, true, "AB"}, {4, -2, false, "DE"},
      {0, -2, true, "ABCDE"}, {7, -2, true, ""},  {6, -2, false, ""},
  };
  const PLI_DESCRIPTOR d = stringDesc(PLI_FORM_CHAR, 5);
  for (const SubstrCase &c : cases) {
    PliTestFrame frame;
    int raised = 0;
    frame.on(PLI_STRINGRANGE, [&] { ++raised; });
    void *address = nullptr;
    PLI_DESCRIPTOR result{};
    frame.run([&] {
      // The marker for the form without a length is -2 because -1 is itself tested as a length.
      if (c.length == -2)
        ORXPBSUI("ABCDE", &d, c.start, &address, &result);
      else
        ORXPBSUJ("ABCDE", &d, c.start, c.length, &address, &result);
    });
    EXPECT_EQ(raised, c.raises ? 1 : 0) << c.start << "," << c.length;
    // The result is an address inside the source text with no null behind it, so the length must
    // come from the result descriptor.
    EXPECT_EQ(std::string(static_cast<char *>(address), result.str.length), c.result)
        << c.start << "," << c.length;
    EXPECT_EQ(result.str.form, PLI_FORM_CHAR);
  }
}

TEST(Substr, VaryingBitAndGraphicAddresses) {
  // VARYING: the current length from the prefix, characters after it.
  const char varying[] = "\x03\x00XYZQQ";
  const PLI_DESCRIPTOR v = stringDesc(PLI_FORM_CHAR_VARYING, 5, PLI_STR_EBCDIC);
  void *address = nullptr;
  PLI_DESCRIPTOR result{};
  ORXPBSUJ(varying, &v, 2, 2, &address, &result);
  // Two prefix bytes plus start 2 less 1 make 3. The maximum length of 5 in the descriptor plays
  // no part in the position.
  EXPECT_EQ(address, varying + 3);
  EXPECT_EQ(result.str.length, 2u);
  EXPECT_EQ(result.str.flags, PLI_STR_EBCDIC);
  // BIT with an offset of 3: bit 11 of the string is in byte 1 at offset 3.
  uint8_t bits[4] = {};
  PLI_DESCRIPTOR b = stringDesc(PLI_FORM_BIT, 20);
  b.str.bit_offset = 3;
  ORXPBSUJ(bits, &b, 9, 4, &address, &result);
  EXPECT_EQ(address, bits + 1);
  EXPECT_EQ(result.str.bit_offset, 3);
  EXPECT_EQ(result.str.form, PLI_FORM_BIT);
  uint8_t graphic[2 + 8] = {4, 0};
  const PLI_DESCRIPTOR g = stringDesc(PLI_FORM_GRAPHIC_VARYING, 4);
  ORXPBSUI(graphic, &g, 3, &address, &result);
  // Graphic characters take two bytes: the prefix of 2 plus twice (3 - 1) gives 6. Of 4
  // characters, 2 remain from the third on, and the result form is no longer varying.
  EXPECT_EQ(address, graphic + 6);
  EXPECT_EQ(result.str.length, 2u);
  EXPECT_EQ(result.str.form, PLI_FORM_GRAPHIC);
}

TEST(Random, StatesFollowPython) {
  const auto states = plitest::runOracle("random_states.py", "1 20");
  ASSERT_EQ(states.size(), 21u);
  // The call with a seed has to come first: it sets the state that the ORXPBRN0 calls below step
  // through, one oracle line per call.
  EXPECT_EQ(ORXPBRN1(1), 950706376.0L / 2147483647.0L);
  EXPECT_EQ(states[0], "950706376");
  for (size_t i = 1; i < states.size(); ++i)
    EXPECT_EQ(ORXPBRN0(), std::stold(states[i]) / 2147483647.0L) << i;
}

TEST(Random, ASeedOfZeroRaisesError2102) {
  PliTestFrame frame;
  int16_t oncode = 0;
  // The code is fetched inside the ON-unit, which then leaves by a jump, because a normal return
  // from an ERROR unit would end the program.
  frame.on(PLI_ERROR, [&] {
    oncode = ORXPEOCD();
    frame.goTo(1);
  });
  frame.run([] { ORXPBRN1(0); });
  EXPECT_EQ(oncode, 2102);
}

TEST(Mpstr, ADoubleByteCharacterIsNotSplit) {
  // Which bytes are lead bytes depends on the environment, so the test searches the table for one
  // from 0x80 up instead of fixing a value.
  const uint8_t *lead = pliDbcsEnvironment->lead_bytes;
  int lead_byte = -1;
  for (int b = 0x80; b < 256 && lead_byte < 0; ++b)
    if (lead[b] != 0)
      lead_byte = b;
  ASSERT_GE(lead_byte, 0);
  const char source[] = {'A', 'B', 'C', 'D', static_cast<char>(lead_byte), 'x', 'E'};
  const PLI_DESCRIPTOR s = stringDesc(PLI_FORM_CHAR, sizeof source);
  char target[5];
  const PLI_DESCRIPTOR t = stringDesc(PLI_FORM_CHAR, 5);
  // Five bytes would end on the lead byte and cut its pair, so the copy stops after ABCD and a
  // blank fills the last place. The VARYINGZ target below holds all 7 bytes plus the null.
  ORXPBMPS(source, &s, target, &t);
  EXPECT_EQ(std::string(target, 5), "ABCD ");
  char wide[8] = {};
  const PLI_DESCRIPTOR z = stringDesc(PLI_FORM_CHAR_VARYINGZ, 7);
  ORXPBMPS(source, &s, wide, &z);
  EXPECT_EQ(std::string(wide), std::string(source, 7));
}

TEST(BinarySearch, FoundOrTheLastMidpoint) {
  const int32_t values[] = {-5, 1, 4, 9, 20};
  EXPECT_EQ(ORXPBOIX(9, values, 5), 3);
  EXPECT_EQ(ORXPBOIX(-5, values, 5), 0);
  // For 5 the midpoints are index 2 (4, too small) and then index 3 (9, too large), so 3 is
  // returned. Searching for 9 gives 3 as well: a caller has to compare the element to know whether
  // it was found.
  EXPECT_EQ(ORXPBOIX(5, values, 5), 3);
  EXPECT_EQ(ORXPBOIX(7, values, 0), 0);
}

TEST(System, AnswersTheCommandsStatus) {
  EXPECT_EQ(ORXPBSYS("exit 3", 6), 3);
  EXPECT_EQ(ORXPBSYS("true; exit 3", 4), 0); // only LENGTH characters
  // The shell kills itself, and a death by signal is answered as 128 plus the signal number.
  EXPECT_EQ(ORXPBSYS("kill -9 $$", 10), 128 + 9);
}

void firstNew() {}
void secondNew() {}
void overriding() {}

intptr_t address(void (*f)()) { return reinterpret_cast<intptr_t>(f); }

TEST(ObjectClass, ADerivedClassExtendsTheOffsetAndMethodTables) {
  constexpr intptr_t W = sizeof(intptr_t); // the class words are native words
  intptr_t *root = _pliObjectNewClass(nullptr, nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root[0], 0);
  EXPECT_EQ(root[2], 0);      // levels
  EXPECT_EQ(root[3], 12 * W); // 48 bytes with 4-byte words
  EXPECT_EQ(root[5], 4);      // instance size
  EXPECT_EQ(root[7], 3);
  EXPECT_EQ(root[8], 9 * W); // the method table at 36
  EXPECT_EQ(root[9], reinterpret_cast<intptr_t>(&pliObjectDefaultRelease));
  EXPECT_EQ(root[10], address(&pliObjectDefaultFirst));
  EXPECT_EQ(root[11], address(&pliObjectDefaultSecond));

  void *const methods[] = {reinterpret_cast<void *>(&firstNew),
                           reinterpret_cast<void *>(&secondNew)};
  // Each entry is level, slot and function. Level 0 has slots 0 to 2, so the first entry replaces
  // pliObjectDefaultFirst and the other two must be ignored without harm to the tables.
  const PLI_CLASS_OVERRIDE overrides[] = {{0, 1, reinterpret_cast<void *>(&overriding)},
                                          {0, 3, reinterpret_cast<void *>(&overriding)},
                                          {2, 0, reinterpret_cast<void *>(&overriding)}};
  const PLI_CLASS_DEFINITION definition{2, 12, methods, 3, overrides};
  intptr_t *derived = _pliBuildClass(root, &definition, nullptr, nullptr);
  ASSERT_NE(derived, nullptr);
  const std::vector<intptr_t> words(derived, derived + 15);
  // The nine fixed words start with the parent and the level. A second offset word pushes the
  // method table to word 10: three inherited methods, then the two new ones from word 13, 15 words
  // in all. The instance size is the root's 4 plus the 12 of the definition.
  const std::vector<intptr_t> expected = {
      reinterpret_cast<intptr_t>(root),
      0,
      1,
      15 * W,
      12 * W,
      16,
      4,
      5,
      10 * W,
      13 * W, // one offset per level
      reinterpret_cast<intptr_t>(&pliObjectDefaultRelease),
      address(&overriding),
      address(&pliObjectDefaultSecond), // slot 3 of level 0 and level 2 do not exist
      address(&firstNew),
      address(&secondNew)};
  EXPECT_EQ(words, expected);
  EXPECT_EQ(root[10], address(&pliObjectDefaultFirst)); // the parent is unchanged
  void *d = derived, *r = root;
  ORXPPGDL(0, &d);
  ORXPPGDL(0, &r);
}

} // namespace
