// Numeric PICTURE to and from FIXED BINARY, FIXED DECIMAL, FLOAT and another
// numeric PICTURE.
#include "char_side.h"

#include <cstring>

using namespace pli;

namespace {

// Converts numeric picture fields to and from packed decimal, binary, floating point and other
// pictures. Each conversion goes through a PLI_DIGITS record: decode fills it from a picture,
// other sources fill it through the packed or float digit routines, and the target is built from
// it. The CharSide argument selects the ASCII or EBCDIC twin at each step, and a record must stay
// on one side because its characters are in that side's code.
constexpr PLI_DESCRIPTOR kExtendedDecimal = {{PLI_TYPE_FLOAT, 0x16, 33, 0x80}};

// The null error flag makes bad characters raise a condition instead of being reported back.
void decode(const void *s, const PLI_DESCRIPTOR *sd, PLI_DIGITS &r, const CharSide &side) {
  (side.ebcdic ? pliPictureToDigitsE : pliPictureToDigits)(s, sd, &r, nullptr);
}

// The record is passed by the address of its sign with a length of 35, one sign and 34 digits, so
// the digits must follow the sign directly in PLI_DIGITS. The routine expects an exponent, hence
// the negated scale.
void picture_to_fixed_dec(const void *s, const PLI_DESCRIPTOR *sd, void *t,
                          const PLI_DESCRIPTOR *td, const CharSide &side) {
  PLI_DIGITS r;
  decode(s, sd, r, side);
  (side.ebcdic ? pliDigitsToFixedDecE : pliDigitsToFixedDec)(&r.sign, 35, -r.scale, td, t);
}

void picture_to_fixed_bin(const void *s, const PLI_DESCRIPTOR *sd, void *t,
                          const PLI_DESCRIPTOR *td, const CharSide &side) {
  PLI_DIGITS r;
  decode(s, sd, r, side);
  PLI_DESCRIPTOR temp_desc{};
  // Copies the type, flags, precision and scale bytes of the picture, so the packed temporary has
  // the picture's own precision and scale. The type is replaced afterwards, since the copy would
  // overwrite it.
  std::memcpy(temp_desc.bytes, sd->bytes, 4);
  temp_desc.arith.type = PLI_TYPE_FIXED_DEC;
  uint8_t temp[20] = {};
  (side.ebcdic ? pliDigitsToFixedDecE : pliDigitsToFixedDec)(&r.sign, 35, -r.scale, &temp_desc,
                                                             temp);
  (side.ebcdic ? ORXPHDN : ORXPCDN)(temp, &temp_desc, t, td);
}

void picture_to_float(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td,
                      const CharSide &side) {
  PLI_DIGITS r;
  decode(s, sd, r, side);
  PLI_BCD_WORK w;
  long double x = 0;
  // store_extended fills ten bytes of this, and kExtendedDecimal describes them to the final
  // conversion, which narrows to the target's format.
  uint8_t temp[32] = {};
  if (side.ebcdic) {
    pliDigitsToBcdE(&r.sign, -r.scale, &w);
    pliBcdToFloatE(&w, &x);
    store_extended(temp, x);
    ORXPHYFF(temp, &kExtendedDecimal, t, td);
  } else {
    pliDigitsToBcd(&r.sign, -r.scale, &w);
    pliBcdToFloat(&w, &x);
    store_extended(temp, x);
    ORXPCYFF(temp, &kExtendedDecimal, t, td);
  }
}

void picture_to_picture(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td,
                        const CharSide &side) {
  PLI_DIGITS r;
  decode(s, sd, r, side);
  (side.ebcdic ? pliDigitsToPictureE : pliDigitsToPicture)(&r, t, td);
}

void fixed_dec_to_picture(const void *s, const PLI_DESCRIPTOR *sd, void *t,
                          const PLI_DESCRIPTOR *td, const CharSide &side) {
  PLI_DIGITS r;
  int32_t ps[2];
  (side.ebcdic ? pliCheckPackedDataE : pliCheckPackedData)(s, sd);
  (side.ebcdic ? pliPackedToDigitsE : pliPackedToDigits)(s, sd, &r.sign, ps);
  // The whole digit array is offered to the picture; ps[1] supplies the scale that places the
  // decimal point.
  r.count = 34;
  r.scale = ps[1];
  (side.ebcdic ? pliDigitsToPictureE : pliDigitsToPicture)(&r, t, td);
}

void float_digits_to_picture(const void *x, const PLI_DESCRIPTOR *xd, void *t,
                             const PLI_DESCRIPTOR *td, const CharSide &side) {
  PLI_DIGITS r;
  int32_t exponent = 0;
  (side.ebcdic ? pliFloatToDigitsE : pliFloatToDigits)(x, xd, &r.sign, &exponent);
  r.count = 34;
  // A scale is a negated power of ten: the digits 125 with exponent -1 get scale 1 and stand for
  // 12.5.
  r.scale = -exponent;
  (side.ebcdic ? pliDigitsToPictureE : pliDigitsToPicture)(&r, t, td);
}

void fixed_bin_to_picture(const void *s, const PLI_DESCRIPTOR *sd, void *t,
                          const PLI_DESCRIPTOR *td, const CharSide &side) {
  // The integer goes through an extended value with its scale already applied, so 12 at scale 2 is
  // edited as 3.
  uint8_t temp[32] = {};
  (side.ebcdic ? ORXPHNF : ORXPCNF)(s, sd, temp, &kExtendedDecimal);
  float_digits_to_picture(temp, &kExtendedDecimal, t, td, side);
}

void float_to_picture(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td,
                      const CharSide &side) {
  uint8_t copy[32];
  // A private copy, so that clearing the hexadecimal flag leaves the caller's descriptor alone.
  // The other flags stay, and a complex value still fits: its second part starts at offset 16 of
  // the 32-byte buffer.
  PLI_DESCRIPTOR cd = *sd;
  if (sd->arith.flags & PLI_FLAG_HEX) {
    // The width stays the same while the format changes, so a short hexadecimal value beyond the
    // IEEE short range raises overflow here.
    cd.arith.flags &= static_cast<uint8_t>(~PLI_FLAG_HEX);
    (side.ebcdic ? ORXPHYFF : ORXPCYFF)(s, sd, copy, &cd);
    s = copy;
  }
  float_digits_to_picture(s, &cd, t, td, side);
}

} // namespace

extern "C" {

// Defines two entry points that differ just in the CharSide they pass. The body must have the
// five-argument signature used above.
#define PLI_TWIN(ascii_name, ebcdic_name, body)                                                    \
  void ascii_name(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {    \
    body(s, sd, t, td, kAsciiSide);                                                                \
  }                                                                                                \
  void ebcdic_name(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {   \
    body(s, sd, t, td, kEbcdicSide);                                                               \
  }
PLI_TWIN(ORXPCMPD, ORXPHMPD, picture_to_fixed_dec)
PLI_TWIN(ORXPCMPX, ORXPHMPX, picture_to_fixed_bin)
PLI_TWIN(ORXPCMPF, ORXPHMPF, picture_to_float)
PLI_TWIN(ORXPCMPP, ORXPHMPP, picture_to_picture)
PLI_TWIN(ORXPCODP, ORXPHODP, fixed_dec_to_picture)
PLI_TWIN(ORXPCHXP, ORXPHHXP, fixed_bin_to_picture)
PLI_TWIN(ORXPCHFP, ORXPHHFP, float_to_picture)
#undef PLI_TWIN

void ORXPCCQ(const void *value, const PLI_DESCRIPTOR *picture, int32_t *error_flag) {
  // The digits are discarded; the caller learns from error_flag whether the field can be decoded.
  // A null flag would raise a condition instead.
  PLI_DIGITS r;
  pliPictureToDigits(value, picture, &r, error_flag);
}
void ORXPHCQ(const void *value, const PLI_DESCRIPTOR *picture, int32_t *error_flag) {
  PLI_DIGITS r;
  pliPictureToDigitsE(value, picture, &r, error_flag);
}

} // extern "C"
