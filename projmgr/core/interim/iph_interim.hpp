// What the window side's interim bodies record, for tests.
#pragma once

#include <atomic>

struct IPHInterimCounts {
  std::atomic<int> toolBarCfgs{0};
  std::atomic<int> optionMenuCfgs{0};
  std::atomic<int> projectMenuCfgs{0};
};

IPHInterimCounts &iphInterimCounts();
