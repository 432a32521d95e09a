// The items: their constants, names and labels.
#include "shop.h"

#include <sstream>

namespace shop {

int Counted::made = 0;

namespace {
// Building this object takes a serial number like any other item, so the first item main makes
// does not get number 1.
const Item nothing("nothing", Kind::part, 0.0, Item::kNoShelf);
} // namespace

const Item &Item::none = nothing;

// As the most derived class, Item constructs the shared Counted base once, before Named and
// Priced, so one item uses one serial. The tag keeps only the low four bits of the name's length:
// a 17-letter name gives 1.
Item::Item(const std::string &name, Kind kind, double price, unsigned shelf)
    : Named(name), Priced(price), kind_(kind), fragile_(kind == Kind::food), labels_(0) {
  place_.tag = static_cast<unsigned>(name.size()) & 0xF;
  place_.live = true;
  place_.shelf = shelf;
  place_.delta = -3;
  marks_[0] = kChecked;
  marks_[1] = false;
  marks_[2] = fragile_;
}

double Priced::with_tax() const {
  double taxed = price_ * 1.25;
  return taxed;
}

std::string Item::describe() const {
  std::ostringstream text;
  text << name_ << " #" << serial_;
  if (fragile_)
    text << " (fragile)";
  return text.str();
}

// Adds up to more labels, stops at kMaxLabels and returns the new total, not the number added.
// After label(3), label(2) adds only 1 and returns 4. marks_[1] tells whether this latest call was
// cut short.
int Item::label(int more) {
  bool full = labels_ + more > kMaxLabels;
  if (full)
    more = kMaxLabels - labels_;
  labels_ = static_cast<short>(labels_ + more);
  marks_[1] = full;
  place_.delta = place_.delta + more;
  return labels_;
}

// Appends to into without clearing it and returns only the numbers read by this call. Reading
// stops at the first word that is no int, so "3 x 5" gives 1.
int parse_counts(const std::string &text, std::vector<int> &into) {
  std::istringstream in(text);
  int value = 0;
  int read = 0;
  while (in >> value) {
    into.push_back(value);
    ++read;
  }
  return read;
}

} // namespace shop
