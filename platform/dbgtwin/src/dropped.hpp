// What the DWARF says that the twin's debug data cannot carry, counted by
// kind, so that each kind is reported once.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dbgtwin {

class Dropped {
public:
  // KIND is a plural noun phrase: "inlined subroutines".
  void note(std::string_view kind) {
    if (auto found = counts_.find(kind); found != counts_.end())
      ++found->second;
    else
      counts_.emplace(kind, 1);
  }
  // Adds the counts of OTHER, of a unit translated on its own.
  void add(const Dropped &other) {
    for (const auto &[kind, count] : other.counts_)
      counts_[kind] += count;
  }
  // One line a kind: "KIND are not carried (N)".
  std::vector<std::string> lines() const;

private:
  std::map<std::string, uint64_t, std::less<>> counts_;
};

} // namespace dbgtwin
