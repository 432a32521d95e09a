// What the window side's interim bodies record, for tests.
#pragma once

#include <atomic>

struct IPHInterimCounts {
  std::atomic<int> toolBarCfgs{0};
  std::atomic<int> optionMenuCfgs{0};
  std::atomic<int> projectMenuCfgs{0};
  // The project windows.
  std::atomic<int> windowsMade{0};
  std::atomic<int> windowsClosed{0};
  std::atomic<int> refreshViews{0};
  std::atomic<int> refreshViewsForced{0};
  std::atomic<int> refreshMenus{0};
};

IPHInterimCounts &iphInterimCounts();
