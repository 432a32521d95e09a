// Signed-binary second operands, codes 150 to 168.
#include "decimal_method.hpp"

#include "qtrrlib.h"

#include <cstring>

namespace cobol_data {

namespace {

constexpr int64_t kTenTo18 = 1000000000000000000ll;

class SignedSecond : public DecimalSecond {
public:
  explicit SignedSecond(int64_t value) : value_(value) {}
  const unsigned char *packed(Packed18 &work) const override {
    const void *p = _qtrcBCD_CONV_Int8_To_Pckd(value_, work.data(), 18);
    // The converter may answer with a buffer other than the work area; the copy keeps the result
    // in storage the caller owns.
    if (p != work.data())
      std::memcpy(work.data(), p, work.size());
    return work.data();
  }
  Int128 integer() const override { return value_; }
  // packed() asks for 18 digits, so 10^18 is the first magnitude that does not fit;
  // 999999999999999999 still does.
  bool beyondPacked() const override { return value_ >= kTenTo18 || value_ <= -kTenTo18; }

private:
  int64_t value_;
};

} // namespace

void compareSigned(const CompareCall &call, int scale) {
  compareSignedValue(call, readSigned(call.data2), scale, kSignedSite);
}

void compareSignedValue(const CompareCall &call, int64_t second, int scale, int site) {
  const FirstKind kind = numericFirstKind(call.code1);
  switch (kind) {
  case FirstKind::Refused:
    call.refuseFirst();
    return;
  case FirstKind::Short:
  case FirstKind::Long:
    floatingMethod(call, second, scale);
    return;
  default:
    break;
  }
  // An unsigned first operand of 2^64-1 is read as -1 here and so orders below a second operand of
  // 0. Zoned items hold digits, not a binary number, and go on to the mirrored method.
  if (scale == 0 && kind != FirstKind::Zoned) {
    // Both sides as two's-complement integers, an unsigned first operand's bits
    // too.
    answerOrdered(call, readSigned(call.data1), second);
    return;
  }
  if (scale == 0) {
    mirroredMethod(call, SignedSecond(second), true);
    return;
  }
  decimalMethod(call, SignedSecond(second), scale, site);
}

} // namespace cobol_data
