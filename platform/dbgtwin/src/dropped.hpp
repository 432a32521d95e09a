// What the DWARF says that the twin's debug data cannot carry, counted by
// kind, so that each kind is reported once.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dbgtwin {

class Dropped {
public:
  // KIND is a plural noun phrase: "inlined subroutines".
  void note(const std::string &kind) { ++counts_[kind]; }
  // One line a kind: "KIND are not carried (N)".
  std::vector<std::string> lines() const;

private:
  std::map<std::string, uint64_t> counts_;
};

} // namespace dbgtwin
