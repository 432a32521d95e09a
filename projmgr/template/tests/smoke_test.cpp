/*
 * Checks that plain text survives parse and emit, gaining a final line feed.
 */
#include "ttemplate.hpp"
#include <gtest/gtest.h>
TEST(Smoke, Plain) {
  TTemplate t;
  t.parse("hello");
  t.emit();
  EXPECT_EQ(t.getOutput().str(), "hello\n");
}
