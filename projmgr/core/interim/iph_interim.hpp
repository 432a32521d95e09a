// What the interim project window records, for tests.
#pragma once

#include <atomic>

struct IPHInterimCounts {
  std::atomic<int> windowsMade{0};
  std::atomic<int> windowsClosed{0};
  std::atomic<int> refreshViews{0};
  std::atomic<int> refreshViewsForced{0};
  std::atomic<int> refreshMenus{0};
};

IPHInterimCounts &iphInterimCounts();
