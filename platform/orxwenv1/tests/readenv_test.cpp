#include <gtest/gtest.h>

#include "orxwenv.h"

#include <cstdlib>
#include <string>

TEST(ReadEnv, ValuesOfEverySectionComeFromTheEnvironment) {
  ::setenv("SOLUTION_LANG_SUPPORT", "x;DEU", 1);
  ::setenv("ORX_EMPTY_VALUE", "", 1);
  ::unsetenv("ORX_NOT_SET_AT_ALL");
  const char *v = readenv("SOLUTION_LANG_SUPPORT", "Plexhall");
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "x;DEU");
  v = readenv("SOLUTION_LANG_SUPPORT", nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "x;DEU");
  v = readenv("ORX_EMPTY_VALUE", "Plexhall");
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "");
  EXPECT_EQ(readenv("ORX_NOT_SET_AT_ALL", "Plexhall"), nullptr);
  EXPECT_EQ(readenv("", nullptr), nullptr);
  EXPECT_EQ(readenv(nullptr, nullptr), nullptr);
}
