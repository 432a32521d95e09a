// Unsigned-binary second operands, codes 100 to 118.
#include "decimal_method.hpp"

#include "qtrrlib.h"

#include <cstring>

namespace cobol_data {

namespace {

constexpr uint64_t kTenTo18 = 1000000000000000000ull;

class UnsignedSecond : public DecimalSecond {
public:
  explicit UnsignedSecond(uint64_t value) : value_(value) {}
  const unsigned char *packed(Packed18 &work) const override {
    const void *p = _qtrcBCD_CONV_Uns8_To_Pckd(value_, work.data(), 18);
    // The digits may come back in another buffer, while the caller expects them in the work area.
    if (p != work.data())
      std::memcpy(work.data(), p, work.size());
    return work.data();
  }
  // The wider signed type keeps values from 2^63 up positive: 2^64-1 stays 18446744073709551615.
  Int128 integer() const override { return static_cast<Int128>(value_); }
  // There is no negative side, so one bound is enough. 2^64-1 has 20 digits and is beyond the 18
  // that packed() asks for.
  bool beyondPacked() const override { return value_ >= kTenTo18; }

private:
  uint64_t value_;
};

} // namespace

void compareUnsigned(const CompareCall &call, int scale) {
  compareUnsignedValue(call, readUnsigned(call.data2), scale, kUnsignedSite);
}

void compareUnsignedValue(const CompareCall &call, uint64_t second, int scale, int site) {
  const FirstKind kind = numericFirstKind(call.code1);
  switch (kind) {
  case FirstKind::Refused:
    call.refuseFirst();
    return;
  case FirstKind::Short:
  case FirstKind::Long:
    floatingMethod(call, false, second, scale);
    return;
  default:
    break;
  }
  // Both sides use the full 64 bits, so a first operand of 2^64-1 orders above a second operand of
  // 1.
  if (scale == 0 && kind == FirstKind::Unsigned) {
    answerOrdered(call, readUnsigned(call.data1), second);
    return;
  }
  // A second operand of 2^64-1 therefore counts as -1, and a first operand of 0 is answered as
  // greater.
  if (scale == 0 && kind == FirstKind::Signed) {
    // The second operand's bits are read as a signed number.
    answerOrdered(call, readSigned(call.data1), static_cast<int64_t>(second));
    return;
  }
  if (scale == 0) {
    mirroredMethod(call, UnsignedSecond(second), true);
    return;
  }
  decimalMethod(call, UnsignedSecond(second), scale, site);
}

} // namespace cobol_data
