// The titles of the performance counters and objects, by title index.
#pragma once

#include "win32/base.h"

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

class Counter_Titles {
public:
  // Reads the titles from the registry (the perflib key under MACHINE_KEY, and
  // PERFORMANCE_KEY's "Counter 009" when perflib has a "Version"); false on any
  // failure. Keys it opens are closed again; PERFORMANCE_KEY is not.
  bool read(HKEY machine_key, HKEY performance_key);

  // The lowest title index whose name equals NAME without regard to case; -1
  // when there is none.
  long index_of(const char *name) const;

private:
  bool read_text(HKEY key, const char *value);
  void index_text();

  std::vector<char> text_;
  // Title index → name in text_; only indexes up to the last one are kept.
  std::map<uint32_t, const char *> names_;
  uint32_t last_index_ = 0;
};
