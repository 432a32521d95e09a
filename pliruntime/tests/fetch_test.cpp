// FETCH and RELEASE of the fixture libraries, with Linux's loader as judge.
#include "orxws20.h"
#include "pli_child.h"
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using plitest::PliTestFrame;

using plitest::besideTest;

// Takes a full path but asks by file name alone, the part after the last slash. Without a slash,
// rfind gives npos, and npos + 1 wraps to 0, so the whole string is used.
bool loaded(const std::string &path) {
  return plitest::fixtureLoaded(path.substr(path.rfind('/') + 1));
}

// Looks for the path as a substring of any line of this process's memory map. This is a second
// judge beside loaded(): it sees the mapping itself, whatever the loader answers about the name.
bool mapped(const std::string &path) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(path) != std::string::npos)
      return true;
  return false;
}

// The entry must be non-null, so callers check it first. The fixture entries take no arguments and
// answer a small number that tells which one was reached.
int call(const PLI_FETCH_CONTROL &pair) { return reinterpret_cast<int (*)()>(pair.entry)(); }

struct NameCase {
  const char *name;
  int answer; // what the entry answers; 0: FETCH fails
};

TEST(Fetch, NamesThroughOrxpfrn) {
  // Blanks around either part are ignored, and an entry is given by name after a slash or by
  // number after a percent sign. An unknown name is not always a failure: FETCHLIB1/NOSUCH answers
  // 1, while FETCHLIB2/NOSUCH fails.
  const NameCase cases[] = {
      {"FETCHLIB1/ ENTRYB ", 2},
      {"FETCHLIB1%12", 2},
      {"FETCHLIB1%1", 1},
      {"FETCHLIB1%1234567890", 0},
      {"FETCHLIB1%1a", 0},
      {"FETCHLIB1%", 0},
      {"FETCHLIB1%2", 0},
      {"FETCHLIB1/NOSUCH", 1},
      {"FETCHLIB2/NOSUCH", 0},
      {"FETCHLIB2/ENTRYC", 3},
      {"fetchlib1.dll/ENTRYA", 1},
      {"NOSUCHLIB/ENTRYA", 0},
      {"   ", 0},
      {"/ENTRYA", 0},
  };
  for (const NameCase &c : cases) {
    // A zeroed control block for each name, so a null entry after a failure cannot be left over
    // from the case before.
    PLI_FETCH_CONTROL pair{};
    void *entry = ORXPFRN(&pair, c.name, static_cast<int32_t>(std::strlen(c.name)));
    if (c.answer == 0) {
      EXPECT_EQ(entry, nullptr) << c.name;
      EXPECT_EQ(pair.entry, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_EQ(call(pair), c.answer) << c.name;
    ORXPFRR(&pair);
    EXPECT_EQ(pair.entry, nullptr);
  }
  // Records left by failed lookups go with the program's end.
  ORXPFRX();
  EXPECT_EQ(pliFetchChain(), nullptr);
  EXPECT_FALSE(loaded(besideTest("FETCHLIB1.so")));
  EXPECT_FALSE(loaded(besideTest("FETCHLIB2.so")));
}

TEST(Fetch, TwoEntriesShareOneRecordAndTheLastReleaseUnloads) {
  const std::string path = besideTest("FETCHLIB1.so");
  // The library must be absent at the start, or the checks for unloading at the end would say
  // nothing about these releases.
  ASSERT_FALSE(mapped(path));
  PLI_FETCH_CONTROL a{};
  PLI_FETCH_CONTROL b{};
  // The CHAR length is exactly that of the name: 9 for FETCHLIB1, 1 for the slash and 6 for ENTRYA
  // make 16.
  const auto desc_a = plitest::stringDesc(PLI_FORM_CHAR, 16);
  ORXPFRF(&a, "FETCHLIB1/ENTRYA", &desc_a);
  const auto desc_b = plitest::stringDesc(PLI_FORM_CHAR, 16);
  ORXPFRF(&b, "FETCHLIB1/ENTRYB", &desc_b);
  ASSERT_NE(a.entry, nullptr);
  ASSERT_NE(b.entry, nullptr);
  EXPECT_EQ(a.library, b.library);
  // One record serves both control blocks and counts them; the null next pointer shows that no
  // second record was chained.
  EXPECT_EQ(a.library->use_count, 2);
  EXPECT_EQ(a.library->next, nullptr);

  ORXPFRR(&a);
  EXPECT_TRUE(loaded(path));
  EXPECT_EQ(call(b), 2);
  // If this repeated release lowered the count again, it would fall from 1 to 0 and unload the
  // library while b still points into it.
  ORXPFRR(&a); // already released: nothing
  EXPECT_TRUE(loaded(path));
  ORXPFRR(&b);
  EXPECT_FALSE(loaded(path));
  EXPECT_FALSE(mapped(path));
  EXPECT_EQ(pliFetchChain(), nullptr);
}

TEST(Fetch, NameLengthsByDescriptor) {
  // VARYING with a big-endian prefix, VARYINGZ without a NUL inside its length,
  // and an EBCDIC name.
  PLI_FETCH_CONTROL pair{};
  // The explicit length 2 keeps the leading NUL byte. The prefix 00 10 read big-endian is 16,
  // which ends the name at ENTRYC and leaves out the trailing xx; read little-endian it would be
  // 4096.
  const std::string varying = std::string("\0\x10", 2) + "FETCHLIB2/ENTRYCxx";
  const auto big = plitest::stringDesc(PLI_FORM_CHAR_VARYING, 20, PLI_STR_BIG_ENDIAN_PREFIX);
  ORXPFRF(&pair, varying.data(), &big);
  ASSERT_NE(pair.entry, nullptr);
  EXPECT_EQ(call(pair), 3);
  ORXPFRR(&pair);

  const char unterminated[] = "FETCHLIB1/ENTRYBXXXX";
  // The maximum length 16 ends the name before XXXX, although no NUL stands there.
  const auto z = plitest::stringDesc(PLI_FORM_CHAR_VARYINGZ, 16);
  PLI_FETCH_CONTROL zpair{};
  ORXPFRF(&zpair, unterminated, &z);
  ASSERT_NE(zpair.entry, nullptr);
  EXPECT_EQ(call(zpair), 2);
  ORXPFRR(&zpair);

  char ebcdic[16];
  pliAsciiToEbcdic(ebcdic, "FETCHLIB1/ENTRYA", 16);
  const auto e = plitest::stringDesc(PLI_FORM_CHAR, 16, PLI_STR_EBCDIC);
  PLI_FETCH_CONTROL epair{};
  EXPECT_NE(ORXPFRO(&epair, ebcdic, &e), nullptr);
  // A second call on a filled control block returns the entry it already holds and leaves the use
  // count at 1, so a single release is enough.
  EXPECT_EQ(ORXPFRO(&epair, ebcdic, &e), epair.entry);
  EXPECT_EQ(epair.library->use_count, 1);
  ORXPFRR(&epair);
  ORXPFRX();
}

TEST(Fetch, FailureRaisesError9250WithTheName) {
  PliTestFrame frame;
  int16_t oncode = 0;
  std::string slot;
  frame.on(PLI_ERROR, [&] {
    oncode = ORXPEOCD();
    const uint8_t index = 1;
    void *address = nullptr;
    PLI_DESCRIPTOR *descriptor = nullptr;
    ORXPEOST(&index, &address, &descriptor);
    // The text is copied while the ON-unit is still running, before goTo leaves it; the descriptor
    // supplies the length.
    slot.assign(static_cast<const char *>(address), descriptor->str.length);
    frame.goTo(5);
  });
  PLI_FETCH_CONTROL pair{};
  const auto desc = plitest::stringDesc(PLI_FORM_CHAR, 12);
  EXPECT_EQ(frame.run([&] { ORXPFRF(&pair, "NOSUCH/ENTRY", &desc); }), 5);
  EXPECT_EQ(oncode, 9250);
  EXPECT_EQ(slot, "NOSUCH/ENTRY");
  EXPECT_EQ(pair.entry, nullptr);
}

TEST(FetchDeathTest, AnUnhandledFailureWritesMessage590) {
  // An exit status keeps only its low eight bits, so 2000 is seen as 208. Should the FETCH return
  // instead of ending the program, _Exit(0) gives a status that fails the test.
  EXPECT_EXIT(
      {
        PliTestFrame frame;
        PLI_FETCH_CONTROL pair{};
        const auto desc = plitest::stringDesc(PLI_FORM_CHAR, 12);
        frame.run([&] { ORXPFRF(&pair, "NOSUCH/ENTRY", &desc); });
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(2000 & 0xFF), "ORX0590");
}

TEST(Fetch, TrimAndFind) {
  const char *start = nullptr;
  int32_t length = -1;
  // Only outer blanks go: of the eight characters, four remain, with the blank inside AB C kept.
  // An all-blank name gives length 0.
  pliTrimName("  AB C  ", 8, &start, &length);
  EXPECT_EQ(std::string(start, length), "AB C");
  pliTrimName("    ", 4, &start, &length);
  EXPECT_EQ(length, 0);
  // Positions count from 1 and the first match wins, which leaves 0 free to mean not found.
  EXPECT_EQ(pliFindCharacter("A/B/", 4, '/'), 2);
  EXPECT_EQ(pliFindCharacter("AB", 2, '/'), 0);
}

} // namespace

namespace {

// A condition raised in a fetched procedure reaches the caller's ON-unit, whose
// GO TO leaves the procedure; after RELEASE the library is gone and a later
// condition in the caller still reaches its ON-unit.
TEST(Fetch, ConditionsAcrossAFetchedProcedure) {
  const std::string path = besideTest("FETCHLIB3.so");
  PliTestFrame frame;
  std::vector<int16_t> seen;
  frame.on(PLI_ZERODIVIDE, [&] {
    seen.push_back(ORXPEOCD());
    frame.goTo(4);
  });
  PLI_FETCH_CONTROL pair{};
  const auto desc = plitest::stringDesc(PLI_FORM_CHAR, 14);
  ORXPFRF(&pair, "FETCHLIB3/PROC", &desc);
  ASSERT_NE(pair.entry, nullptr);
  // Stays false if the GO TO abandons the call, since the assignment stands after it.
  bool returned = false;
  EXPECT_EQ(frame.run([&] {
    reinterpret_cast<int (*)()>(pair.entry)();
    returned = true;
  }),
            4);
  EXPECT_FALSE(returned);
  // The procedure was left by GO TO and not by a return, yet its library must still unload on this
  // one release.
  ORXPFRR(&pair);
  EXPECT_FALSE(loaded(path));
  // Raised by the caller itself with the library already gone, so finding the ON-unit must not
  // depend on anything inside that library.
  EXPECT_EQ(frame.run([] { ORXPESGU(PLI_ZERODIVIDE); }), 4);
  EXPECT_EQ(seen, (std::vector<int16_t>{320, 320}));
}

} // namespace
