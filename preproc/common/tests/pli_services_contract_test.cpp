// The PL/I service contract, against the fake and against the orxws20 binding.
#include "fake_pli_services.hpp"
#include "pp_runtime_services.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using pp::PliServices;
using pp::test::FakePliServices;

// One implementation to run the contract against. An empty pointer from make means that the
// fixture's own fake is the subject.
struct Binding {
  const char *name;
  std::function<std::unique_ptr<PliServices>(FakePliServices &)> make;
};

class PliContract : public ::testing::TestWithParam<Binding> {
protected:
  void SetUp() override { binding_ = GetParam().make(fake_); }
  // Tests must go through this accessor; using fake_ directly would leave the orxws20 binding
  // untested.
  PliServices &services() { return binding_ ? *binding_ : fake_; }
  FakePliServices fake_;
  std::unique_ptr<PliServices> binding_;
};

TEST_P(PliContract, CompareCharacterPadsWithBlanks) {
  // Expected results are exact: -1, 0 or 1, not just a sign. The pair of "" and two blanks covers
  // an empty operand that compares equal through padding alone.
  struct Case {
    const char *a, *b;
    int32_t expected;
  } cases[] = {{"A", "A  ", 0}, {"A", "B", -1}, {"B ", "A", 1},
               {"", "  ", 0},   {"AB", "A", 1}, {"A", "AB", -1}};
  for (const auto &c : cases)
    EXPECT_EQ(services().ORXPBCCA(c.a, std::strlen(c.a), c.b, std::strlen(c.b)), c.expected)
        << "'" << c.a << "' vs '" << c.b << "'";
}

TEST_P(PliContract, StringSearchesAndTranslation) {
  PliServices &p = services();
  // Positions count from 1, and 0 means not found. "CA" is at 3; a search for "BC" from 3 passes
  // over the match at 2 and finds the one at 5.
  EXPECT_EQ(p.ORXPBCIN("ABCABC", 6, "CA", 2, 1), 3);
  EXPECT_EQ(p.ORXPBCIN("ABCABC", 6, "BC", 2, 3), 5);
  EXPECT_EQ(p.ORXPBCIN("ABC", 3, "D", 1, 1), 0);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i)
    table[i] = 1;
  // A nonzero entry stops the search, so with only 'A' at zero the call finds the first character
  // that is not an A: position 3 in "AAB", none in "AAA".
  table['A'] = 0;
  EXPECT_EQ(p.ORXPBCVE("AAB", 3, 1, 1, table), 3);
  EXPECT_EQ(p.ORXPBCVE("AAA", 3, 1, 1, table), 0);
  // TRANSLATE('ABCA', 'xy', 'AAC'): the first A of the from-string decides, C pads to a blank.
  p.ORXPBCTD(0, "AAC", 3, "xy", 2, table, ' ');
  char text[] = "ABCA";
  p.ORXPBCTM(text, 4, table);
  // B does not occur in the from-string and stays itself. C is third there while "xy" has two
  // characters, so it becomes the pad.
  EXPECT_STREQ(text, "xB x");
}

TEST_P(PliContract, IntegerToCharacterRightAligned) {
  // The smallest value is written as -2147483647 - 1 because 2147483648 by itself does not fit a
  // 32-bit int.
  struct Case {
    int32_t value;
    const char *text;
  } cases[] = {
      {0, "0"}, {7, "7"}, {-7, "-7"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
  for (const auto &c : cases) {
    char buffer[15];
    // A marker just behind the 14 bytes, checked below to show that the conversion writes no
    // terminator or other byte there.
    buffer[14] = '#';
    char *first = services().ORXPCI2C(c.value, buffer);
    const std::string field(buffer, 14);
    const auto len = std::strlen(c.text);
    EXPECT_EQ(field, std::string(14 - len, ' ') + c.text);
    // The result points at the first character of the number, not at the buffer: -7 has two
    // characters, so it is buffer + 12.
    EXPECT_EQ(first, buffer + 14 - len);
    EXPECT_EQ(buffer[14], '#');
  }
}

TEST_P(PliContract, CharacterToArithmeticOnDigitFields) {
  int32_t value = -1;
  services().ORXPCCAA("       123", 10, value);
  EXPECT_EQ(value, 123);
  services().ORXPCCAA("2147483647", 10, value);
  EXPECT_EQ(value, 2147483647);
}

TEST_P(PliContract, ConversionConditionReachesCaller) {
  // The 5 must still be there at the end: a conversion that fails may not store anything in its
  // target.
  int32_t value = 5;
  try {
    services().ORXPCCAA("  12X4    ", 10, value);
    FAIL() << "no condition";
  } catch (const pp::PliCondition &condition) {
    EXPECT_EQ(condition.code(), pp::PLI_CONVERSION);
    // ONSOURCE is the whole field with its blanks, not the trimmed digits.
    EXPECT_EQ(condition.onsource(), "  12X4    ");
    EXPECT_EQ(condition.oncode(), services().ORXPEOCD());
    EXPECT_EQ(services().ORXPEOST(3), "  12X4    ");
  }
  EXPECT_EQ(value, 5);
}

// SIGNAL and the raising entries: each condition arrives with its code and
// ONCODE, and the condition built-ins answer for it afterwards.
TEST_P(PliContract, SignalledConditionsReachCaller) {
  struct Case {
    const char *what;
    std::function<void(PliServices &)> raise;
    int16_t code;
    int16_t oncode;
  } cases[] = {
      {"SIGNAL ZERODIVIDE", [](PliServices &s) { s.ORXPESGU(pp::PLI_ZERODIVIDE); },
       pp::PLI_ZERODIVIDE, 320},
      {"SIGNAL SIZE", [](PliServices &s) { s.ORXPESGU(pp::PLI_SIZE); }, pp::PLI_SIZE, 340},
      {"SIGNAL ERROR", [](PliServices &s) { s.ORXPESGU(pp::PLI_ERROR); }, pp::PLI_ERROR, 9},
      {"SIGNAL CONVERSION", [](PliServices &s) { s.ORXPESGU(pp::PLI_CONVERSION); },
       pp::PLI_CONVERSION, 600},
      {"STRINGRANGE", [](PliServices &s) { s.ORXPERSR(); }, pp::PLI_STRINGRANGE, 350},
  };
  for (const auto &c : cases) {
    try {
      c.raise(services());
      // ADD_FAILURE records the problem and lets the loop go on to the remaining cases, where FAIL
      // would leave the test.
      ADD_FAILURE() << c.what << ": no condition";
    } catch (const pp::PliCondition &condition) {
      EXPECT_EQ(condition.code(), c.code) << c.what;
      EXPECT_EQ(condition.oncode(), c.oncode) << c.what;
      EXPECT_EQ(services().ORXPEOCD(), c.oncode) << c.what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, PliContract,
    ::testing::Values(Binding{"fake",
                              [](FakePliServices &) { return std::unique_ptr<PliServices>(); }},
                      Binding{"orxws20",
                              [](FakePliServices &fake) {
                                // The binding keeps a reference to the fixture's fake. binding_ is
                                // declared after fake_ and so is destroyed before it.
                                return std::unique_ptr<PliServices>(
                                    std::make_unique<pp::RuntimePliServices>(fake));
                              }}),
    [](const auto &info) { return std::string(info.param.name); });

// A block exit three frames down reaches its resume point; everything on the
// way is destroyed.
struct Counted {
  // Counts live objects through a reference to the test's counter; a final value of 0 proves that
  // every destructor on the way out ran.
  explicit Counted(int &live) : live_(live) { ++live_; }
  ~Counted() { --live_; }
  int &live_;
};

void frame3(const pp::ResumePoint &target, int &live) {
  Counted c(live);
  // Owns heap memory at the moment of the jump, so a leak checker would notice an exit that
  // skipped destructors.
  auto held = std::make_unique<std::string>(100, 'x');
  target.jump(42);
}
void frame2(const pp::ResumePoint &target, int &live) {
  Counted c(live);
  frame3(target, live);
}
void frame1(const pp::ResumePoint &target, int &live) {
  Counted c(live);
  std::vector<int> held(50);
  pp::ResumePoint inner;
  // An exit aimed at an outer point passes through an inner one.
  const auto value = inner.run([&] { frame2(target, live); });
  // Reached only if the inner point stopped an exit that was aimed at the outer one.
  ADD_FAILURE() << "inner resume point caught " << value;
}

TEST(BlockExit, ReachesResumePointThreeFramesDown) {
  int live = 0;
  pp::ResumePoint point;
  bool after = false;
  const intptr_t value = point.run([&] {
    frame1(point, live);
    after = true;
  });
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(after);
  EXPECT_EQ(live, 0);
  // A body that ends normally gives 0, and the same point can be run again after a jump has
  // reached it.
  EXPECT_EQ(point.run([] {}), 0);
}

int fetchedEntry() { return 7; }

TEST(Fetch, BindsReleasesAndRejectsUnknownTitle) {
  FakePliServices fake;
  fake.registerTitle("MYLIB/MYENTRY", reinterpret_cast<void *>(&fetchedEntry));
  // Two controls for one title share its use count: 2 after both fetches, 1 after the first
  // release, 0 after the second. Each release clears only the control it was given.
  pp::FetchControl first, second;
  fake.ORXPFRF("MYLIB/MYENTRY", first);
  fake.ORXPFRF("MYLIB/MYENTRY", second);
  ASSERT_EQ(first.entry, reinterpret_cast<void *>(&fetchedEntry));
  EXPECT_EQ(reinterpret_cast<int (*)()>(first.entry)(), 7);
  EXPECT_EQ(fake.useCount("MYLIB/MYENTRY"), 2);
  fake.ORXPFRR(first);
  EXPECT_EQ(first.entry, nullptr);
  EXPECT_EQ(fake.useCount("MYLIB/MYENTRY"), 1);
  fake.ORXPFRR(second);
  EXPECT_EQ(second.entry, nullptr);
  EXPECT_EQ(second.module, nullptr);
  EXPECT_EQ(fake.useCount("MYLIB/MYENTRY"), 0);

  pp::FetchControl unknown;
  try {
    fake.ORXPFRF("NOSUCH", unknown);
    FAIL() << "no condition";
  } catch (const pp::PliCondition &condition) {
    EXPECT_EQ(condition.code(), pp::PLI_ERROR);
    EXPECT_EQ(condition.oncode(), 9250);
    EXPECT_EQ(fake.ORXPEOCD(), 9250);
  }
  // The failed fetch must leave the control empty, so the caller cannot mistake it for a bound
  // entry.
  EXPECT_EQ(unknown.entry, nullptr);
}

TEST(Display, RecordsEachLine) {
  FakePliServices fake;
  fake.ORXPJDSA("HELLO");
  fake.ORXPJDSA("");
  // An empty text still counts as a line, so two calls give two entries.
  EXPECT_EQ(fake.displayed(), (std::vector<std::string>{"HELLO", ""}));
}

TEST(Missing, EntryWithoutBindingIsAClearError) {
  FakePliServices fake;
  char target[4];
  EXPECT_THROW(fake.ORXPBCHX("AB", 2, target), std::logic_error);
}

} // namespace
