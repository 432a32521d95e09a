// A pair of addresses, start and end, kept as given.
#pragma once

#include "cul/unsigned_bits.hpp"

#include <istring.hpp>

class Address_Range {
public:
  Address_Range(const Unsigned_Bits &start, const Unsigned_Bits &end);

  // "START:END", each in hexadecimal with two digits per byte of its width.
  IString &to_text(IString &text) const;

  const Unsigned_Bits &start() const { return start_; }
  const Unsigned_Bits &end() const { return end_; }

private:
  Unsigned_Bits start_;
  Unsigned_Bits end_;
};
