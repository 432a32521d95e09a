// The stock: a map of shared items, counted and summed by lambdas and
// range-for loops, and searched with an exception for what is missing.
#include "shop.h"

#include <algorithm>
#include <ostream>

namespace shop {

// The name is copied before the pointer is moved into the map, and item must not be null. Adding a
// name again replaces the item in the map, but order_ then holds the name twice.
void Inventory::add(std::shared_ptr<Item> item) {
  const std::string key = item->name_;
  order_.push_back(key);
  items_[key] = std::move(item);
}

int Inventory::count(Kind kind) const {
  int seen = 0;
  // The parameter repeats the map's own pair type, const key included, so no pair is converted and
  // copied per call. Holding seen by reference lets copies of the lambda made by count_if share
  // one counter.
  auto matches = [kind, &seen](const std::pair<const std::string, std::shared_ptr<Item>> &entry) {
    ++seen;
    bool same = entry.second->kind() == kind;
    return same;
  };
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), matches));
}

// Adds each item's taxed price, then a hundredth per letter of every name in order_, repeated
// names included.
double Inventory::total() const {
  double sum = 0;
  for (const auto &[key, item] : items_) {
    double price = item->with_tax();
    sum += price;
  }
  for (const std::string &name : order_) {
    std::size_t length = name.size();
    sum += static_cast<double>(length) / 100;
  }
  return sum;
}

// Counts failed lookups too, which is why lookups_ is mutable; Missing carries that running count
// as its id_. The returned reference lasts only while something still owns the item.
const Item &Inventory::find(const std::string &name) const {
  ++lookups_;
  auto found = items_.find(name);
  if (found == items_.end())
    throw Missing{lookups_, name};
  return *found->second;
}

// Writes one line per item in the map's name order, not the order of adding. The sink must not be
// null.
int Inventory::report(Sink *out) const {
  int lines = 0;
  auto line = [out, &lines, this](const Item &item) {
    *out << item.describe() << " of " << items_.size() << "\n";
    return ++lines;
  };
  for (const auto &entry : items_)
    line(*entry.second);
  return lines;
}

} // namespace shop
