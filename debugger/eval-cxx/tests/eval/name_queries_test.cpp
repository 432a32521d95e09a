// The engine's name queries through the evaluator's converters.
#include "eval/entry_points.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace orx::cx {
namespace {

// Checks the two name queries, which return a code and write their results through output
// pointers. DbgNameQuery relies on a converter that lasts as long as the process, so the test of
// its absence runs in a child process. Results may be null, and str turns null into text because a
// std::string cannot be built from it.
std::string str(const char *s) { return s != nullptr ? s : "(null)"; }

TEST(CxNameQueries, NoConverterUntilAQueryMayMakeIt) {
  // The threadsafe style starts the test program afresh for the child. A plain fork would inherit
  // a converter that an earlier test had made.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process: only a query with flag 0 makes the converter, which then stays.
  EXPECT_EXIT(
      {
        const char *a = "x";
        const char *b = "x";
        int bad = 0;
        bad |= DbgNameQuery(1, "f__FiPc", &a, &b) != 68;
        bad |= a != nullptr || b != nullptr;
        bad |= DbgNameQuery(0, "f__FiPc", &a, &b) != 66;
        bad |= DbgNameQuery(1, "x__1A", &a, &b) != 66;
        std::exit(bad);
      },
      testing::ExitedWithCode(0), "");
}

TEST(CxNameQueries, ConvertedOrNot) {
  const struct {
    const char *name;
    uint16_t code;
    const char *full;
    const char *bare;
  } rows[] = {
      {"f__FiPc", 66, "f(int,char*)", "f"}, {"x__1A", 66, "A::x", "x"},
      {"main", 67, nullptr, nullptr},       {"?f@@YAHH@Z", 67, nullptr, nullptr},
      {"", 67, nullptr, nullptr},           {nullptr, 67, nullptr, nullptr},
  };
  for (const auto &row : rows) {
    // The old text shows that a query which converts nothing still overwrites both outputs with
    // null.
    const char *full = "old";
    const char *bare = "old";
    EXPECT_EQ(DbgNameQuery(0, row.name, &full, &bare), row.code) << str(row.name);
    EXPECT_EQ(str(full), str(row.full)) << str(row.name);
    EXPECT_EQ(str(bare), str(row.bare)) << str(row.name);
  }
}

TEST(CxNameQueries, PartsOfADecoratedName) {
  const char *m = nullptr;
  const char *d = nullptr;
  const char *b = nullptr;
  ASSERT_EQ(DbgNamePartsQuery(1, 0, "?f@A@@QBEHXZ", &m, &d, &b), 69);
  EXPECT_STREQ(m, "f__1AFv");
  EXPECT_STREQ(d, "A::f(void) const");
  EXPECT_STREQ(b, "f");
  ASSERT_EQ(DbgNamePartsQuery(1, 0, "main", &m, &d, &b), 69);
  EXPECT_STREQ(m, "main");
  EXPECT_STREQ(b, "main");
  const uint32_t others[][2] = {{0, 0}, {1, 1}, {2, 0}, {0, 1}};
  for (const auto &sel : others)
    EXPECT_EQ(DbgNamePartsQuery(sel[0], sel[1], "?f@A@@QBEHXZ", &m, &d, &b), 70)
        << sel[0] << "," << sel[1];
  // A refused selection clears the part left over from the successful queries above.
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(DbgNamePartsQuery(1, 0, "", &m, &d, &b), 72) << "an empty first part";
  EXPECT_EQ(DbgNamePartsQuery(1, 0, nullptr, &m, &d, &b), 72);
}

} // namespace
} // namespace orx::cx
