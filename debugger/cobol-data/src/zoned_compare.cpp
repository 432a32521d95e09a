// Zoned-decimal second operands, codes 50 to 68.
#include "decimal_method.hpp"

#include "qtrrlib.h"

#include <cstring>

namespace cobol_data {

namespace {

// Holds a pointer to the zoned digits, so the item must stay in place while a method runs. Each
// call of packed() converts again into the work area it is given.
class ZonedSecond : public DecimalSecond {
public:
  explicit ZonedSecond(const void *data) : data_(data) {}
  const unsigned char *packed(Packed18 &work) const override {
    const void *p = _qtrcBCD_CONV_ZndTO_To_Pckd(data_, work.data(), 18, 18);
    if (p != work.data())
      std::memcpy(work.data(), p, work.size());
    return work.data();
  }
  Int128 integer() const override { return zonedInteger(data_); }

private:
  const void *data_;
};

} // namespace

void compareZoned(const CompareCall &call, int scale) {
  compareZonedValue(call, call.data2, scale, kZonedSite);
}

void compareZonedValue(const CompareCall &call, const void *zoned, int scale, int site) {
  switch (numericFirstKind(call.code1)) {
  case FirstKind::Refused:
    call.refuseFirst();
    return;
  case FirstKind::Short:
  case FirstKind::Long:
    floatingMethod(call, zonedInteger(zoned), scale);
    return;
  default:
    // Unlike the packed and binary second operands, scale 0 has no branch of its own here: a first
    // operand that is neither refused nor floating takes the decimal method at every scale.
    decimalMethod(call, ZonedSecond(zoned), scale, site);
    return;
  }
}

} // namespace cobol_data
