#include "idsl/address_range.hpp"

Address_Range::Address_Range(const Unsigned_Bits &start, const Unsigned_Bits &end)
    : start_(start), end_(end) {}

IString &Address_Range::to_text(IString &text) const {
  text = start_.to_hex_string();
  text += ":";
  text += end_.to_hex_string();
  return text;
}
