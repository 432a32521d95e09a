/*
 * Pairs representations with their kinds by position, and keeps the distinct kinds and a default
 * position.
 */
#include "eval/result_type.hpp"

#include <algorithm>

Result_Type::Result_Type() : representations_{0}, kinds_{0}, count_(1), type_name_("0") {}

Result_Type::Result_Type(const std::vector<uint8_t> &representations,
                         const std::vector<uint8_t> &kinds, int32_t default_index,
                         const IString &type_name)
    : representations_(representations), kinds_(kinds),
      count_(static_cast<uint32_t>(representations.size())), type_name_(type_name) {
  // Both lists are read at every position below count.
  kinds_.resize(count_, 0);
  // The lists get a placeholder, but count_ stays 0, so kind_of() still finds nothing.
  if (count_ == 0) {
    representations_.push_back(0);
    kinds_.push_back(0);
  }
  // A negative or too large index is ignored.
  if (default_index >= 0 && static_cast<uint32_t>(default_index) < count_)
    default_index_ = static_cast<uint32_t>(default_index);
  // Kinds 2, 5, 2 add 2 and 5, in order of first appearance.
  for (uint32_t i = 0; i < count_; ++i)
    if (std::find(distinct_kinds_.rbegin(), distinct_kinds_.rend(), kinds_[i]) ==
        distinct_kinds_.rend())
      distinct_kinds_.push_back(kinds_[i]);
}

uint8_t Result_Type::kind_of(uint8_t representation) const {
  for (uint32_t i = 0; i < count_; ++i)
    if (representations_[i] == representation)
      return kinds_[i];
  return no_kind;
}
