// The engine types, their representations and the defaults.
#include "eval_fixture.hpp"

#include <vector>

namespace {

class Types : public EvalFixture {};

TEST_F(Types, List) {
  uint32_t count = 0;
  const uint32_t *types = nullptr;
  EXPECT_EQ(DBGQUERYTYPES(&count, &types, 0), 50);
  EXPECT_EQ(std::vector<uint32_t>(types, types + count), (std::vector<uint32_t>{1, 2, 11, 9, 4}));
}

TEST_F(Types, Representations) {
  // A type with representations answers 52; the others answer 53 with an empty list, whether they
  // lie between valid types (3) or outside them (0, 12).
  const struct {
    uint32_t type;
    uint16_t code;
    std::vector<uint32_t> reps;
  } cases[] = {{1, 52, {6, 1}},  {2, 52, {8, 1}}, {4, 52, {9}}, {9, 52, {2, 1}},
               {11, 52, {4, 1}}, {3, 53, {}},     {0, 53, {}},  {12, 53, {}}};
  for (const auto &c : cases) {
    // Starts at 99 so that a call that answers 53 without setting the count is noticed.
    uint32_t count = 99;
    const uint32_t *list = nullptr;
    EXPECT_EQ(DBGQUERYTYPEREPRESENTATIONS(c.type, &count, &list), c.code) << c.type;
    EXPECT_EQ(list, REPS) << c.type;
    EXPECT_EQ(std::vector<uint32_t>(list, list + count), c.reps) << c.type;
  }
}

TEST_F(Types, SetDefault) {
  const struct {
    // The cases run in order on the same table. A refused pair (55) leaves the default as it was:
    // type 4 stays at 9 and type 1 at 6.
    uint16_t type, rep, code, after;
  } cases[] = {{9, 1, 54, 1}, {9, 2, 54, 2}, {4, 1, 55, 9},
               {4, 9, 54, 9}, {1, 8, 55, 6}, {11, 1, 54, 1}};
  for (const auto &c : cases) {
    EXPECT_EQ(DBGSETDEFAULTREP(c.type, c.rep), c.code) << c.type << "/" << c.rep;
    EXPECT_EQ(CRT_TYPEDEFAULTS[c.type - 1], c.after) << c.type << "/" << c.rep;
  }
  EXPECT_EQ(DBGSETDEFAULTREP(3, 1), 55);
  EXPECT_EQ(CRT_TYPEDEFAULTS[3 - 1], 0);
  // Type 0 would index the entry before the table and 60000 one far behind it, so both have to be
  // refused.
  EXPECT_EQ(DBGSETDEFAULTREP(0, 1), 55);
  EXPECT_EQ(DBGSETDEFAULTREP(60000, 1), 55);
}

} // namespace
