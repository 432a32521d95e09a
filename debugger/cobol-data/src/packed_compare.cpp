// Packed-decimal second operands, codes 200 to 218: compared in place.
#include "decimal_method.hpp"

namespace cobol_data {

namespace {

// Keeps only a pointer to the operand's own bytes, which must outlive the object. packed() hands
// those bytes back and leaves the work area untouched, so no conversion runs.
class PackedSecond : public DecimalSecond {
public:
  explicit PackedSecond(const void *data) : data_(static_cast<const unsigned char *>(data)) {}
  const unsigned char *packed(Packed18 &) const override { return data_; }
  Int128 integer() const override { return packedInteger(data_); }

private:
  const unsigned char *data_;
};

} // namespace

void comparePacked(const CompareCall &call, int scale) {
  switch (numericFirstKind(call.code1)) {
  case FirstKind::Refused:
    call.refuseFirst();
    return;
  case FirstKind::Short:
  case FirstKind::Long:
    floatingMethod(call, packedInteger(call.data2), scale);
    return;
  default:
    break;
  }
  // At scale 0 the digits are the value itself. At any other scale they travel unscaled beside the
  // scale: 12345 at scale 2 stands for 123.45.
  if (scale == 0) {
    mirroredMethod(call, PackedSecond(call.data2), true);
    return;
  }
  decimalMethod(call, PackedSecond(call.data2), scale, kPackedSite);
}

} // namespace cobol_data
