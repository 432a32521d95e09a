// The initialization question leaves the declaration statement's flags as they were.
#include "../src/declarations/fe_init_hook.h"
#include "fe/fe_src_pos.h"

#include <gtest/gtest.h>

namespace orx::fe {
namespace {

TEST(InitHook, NoInitializationIsHandledAndNoFlagIsTouched) {
  for (bool start : {false, true}) {
    bool constructed = start;
    bool cleanup = !start;
    EXPECT_FALSE(
        feInitHandledHook(nullptr, nullptr, nullptr, nullptr, FeSrcPos{}, &constructed, &cleanup));
    EXPECT_EQ(constructed, start);
    EXPECT_EQ(cleanup, !start);
  }
}

} // namespace
} // namespace orx::fe
