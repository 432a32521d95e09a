/*
 * Turns each kind's count into one report line, in the map's sorted order.
 */
#include "dropped.hpp"

namespace dbgtwin {

std::vector<std::string> Dropped::lines() const {
  std::vector<std::string> out;
  for (const auto &[kind, count] : counts_)
    out.push_back(kind + " are not carried (" + std::to_string(count) + ")");
  return out;
}

} // namespace dbgtwin
