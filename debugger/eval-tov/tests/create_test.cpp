// The export "create" and the object's life, through the library as the
// engine loads it.
#include "tov_test_support.hpp"
#include "tovdbg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(Create, CountsUsesAndDestroysAtZero) {
  Tov_Create_Entry create = tovtest::library_create();
  ASSERT_NE(create, nullptr);
  TovEvaluator *first = nullptr;
  TovEvaluator *second = nullptr;
  EXPECT_EQ(create(0, nullptr, &first), 1);
  EXPECT_EQ(create(0, nullptr, &second), 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_NE(TOVPeek, nullptr) << "the hook is stored at construction";

  TovEvaluator *out = first;
  EXPECT_EQ(create(5, nullptr, &out), 0);
  EXPECT_EQ(out, first) << "an unknown operation leaves out alone";

  EXPECT_EQ(create(1, nullptr, &out), 1);
  EXPECT_EQ(out, nullptr);
  // Still alive at count 1: it answers.
  EXPECT_EQ(first->setActive(1), 1);
  EXPECT_EQ(create(1, nullptr, &out), 1);
  TovEvaluator *third = first;
  EXPECT_EQ(create(1, nullptr, &third), 1);
  EXPECT_EQ(third, nullptr);
  EXPECT_EQ(create(1, nullptr, nullptr), 1);

  // After destruction the hook reads nothing.
  tovtest::World world("class A { long a; }");
  uint32_t object = world.fixture.new_object("A");
  uint8_t bytes[8] = {};
  ASSERT_NE(TOVPeek, nullptr);
  EXPECT_EQ(TOVPeek(object, 8, bytes), 0u);
  EXPECT_EQ(TOVPeek(0x1000, 4, bytes), 0u);

  // A new object after that is a new life.
  TovEvaluator *again = nullptr;
  EXPECT_EQ(create(0, nullptr, &again), 1);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(create(1, nullptr, &again), 1);
}

// The library exports "create" and nothing that makes it a program.
TEST(Create, ExportsCreateAlone) {
  std::string command =
      std::string("nm -D --defined-only ") + std::getenv("ORX_BIN_DIR") + "/ORXDXSM1.so";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr)
    listing += line;
  ASSERT_EQ(pclose(pipe), 0) << listing;
  EXPECT_NE(listing.find(" T create\n"), std::string::npos) << listing;
  EXPECT_EQ(listing.find(" main\n"), std::string::npos) << listing;
}

} // namespace
