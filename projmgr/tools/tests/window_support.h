// Helpers of the tests: a namespace of named objects for the running test,
// and the ids of a menu level.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// Named objects of this test are apart from those of every other test.
inline void isolateNamedObjects(const char *prefix) {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  ::setenv("ORX_OBJECT_NAMESPACE",
           (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + info->name()).c_str(),
           1);
}

// The ids of this level of MENU: pulldowns by their own ids, separators by
// the ids they were given.
inline std::vector<UINT> menuIds(HMENU menu) {
  std::vector<UINT> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    HMENU sub = GetSubMenu(menu, i);
    out.push_back(sub != nullptr ? OrxGetMenuId(sub) : GetMenuItemID(menu, i));
  }
  return out;
}
