#include "idsl/unsigned_bits_holder.hpp"

Unsigned_Bits_Holder::Unsigned_Bits_Holder(const char *name, const Unsigned_Bits &value)
    : value_(value), name_(name) {
  (void)word_;
}

Unsigned_Bits_Holder::~Unsigned_Bits_Holder() = default;
