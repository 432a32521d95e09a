// Exported entries and data of the PL/I run-time library orxws20.
#pragma once

#include "kbrws20_math.h"
#include "pli_types.h"

#include <cstdint>

extern "C" {

typedef void (*PLI_OVERFLOW_ROUTINE)();

// ---- Integer to character and packed decimal
char *ORXPCI2C(int32_t value, char *buffer14);
char *ORXPHI2C(int32_t value, char *buffer14);
void ORXPCI2D(int32_t value, void *buffer6);

// ---- Arithmetic-to-arithmetic conversions (source, descriptor, target, descriptor)
#define PLI_CONVERSION_ENTRY(name)                                                                 \
  void name(const void *source, const PLI_DESCRIPTOR *source_descriptor, void *target,             \
            const PLI_DESCRIPTOR *target_descriptor)
PLI_CONVERSION_ENTRY(ORXPCYXX);
PLI_CONVERSION_ENTRY(ORXPHYXX);
PLI_CONVERSION_ENTRY(ORXPCNF);
PLI_CONVERSION_ENTRY(ORXPHNF);
PLI_CONVERSION_ENTRY(ORXPCEFX);
PLI_CONVERSION_ENTRY(ORXPHEFX);
PLI_CONVERSION_ENTRY(ORXPCKDD);
PLI_CONVERSION_ENTRY(ORXPHKDD);
PLI_CONVERSION_ENTRY(ORXPCDN);
PLI_CONVERSION_ENTRY(ORXPHDN);
PLI_CONVERSION_ENTRY(ORXPCEDF);
PLI_CONVERSION_ENTRY(ORXPHEDF);
PLI_CONVERSION_ENTRY(ORXPCND);
PLI_CONVERSION_ENTRY(ORXPHND);
PLI_CONVERSION_ENTRY(ORXPCHFD);
PLI_CONVERSION_ENTRY(ORXPHHFD);
PLI_CONVERSION_ENTRY(ORXPCYFF);
PLI_CONVERSION_ENTRY(ORXPHYFF);
#undef PLI_CONVERSION_ENTRY

int32_t ORXPCDNQ(const void *packed, int32_t precision);
int32_t ORXPHDNQ(const void *packed, int32_t precision);
int32_t ORXPCDN4(const void *packed, int32_t precision);
int32_t ORXPHDN4(const void *packed, int32_t precision);
int32_t ORXPCDVN(const void *packed, int32_t length);

// ---- Packed decimal core
void ORXPXDZ0(const void *source, int32_t source_precision, void *target, int32_t target_precision,
              PLI_OVERFLOW_ROUTINE overflow);
void ORXPXDZA(const void *source, int32_t source_precision, void *target, int32_t target_precision,
              int32_t shift, PLI_OVERFLOW_ROUTINE overflow);
void ORXPXDRT(const void *source, int32_t source_precision, void *target, int32_t target_precision,
              int32_t n);
void ORXPXDRR(const void *source, int32_t source_precision, void *target, int32_t target_precision,
              int32_t n);
void ORXPXDRF(const void *source, int32_t source_precision, void *target, int32_t target_precision,
              int32_t n);
void ORXPXDRC(const void *source, int32_t source_precision, void *target, int32_t target_precision,
              int32_t n);
void ORXPXDLT(const void *source, int32_t source_precision, void *target, int32_t target_precision,
              int32_t n);

// ---- Packed decimal arithmetic
#define PLI_PACKED_OP(name)                                                                        \
  void name(const void *a, int32_t precision_a, const void *b, int32_t precision_b, void *result,  \
            int32_t result_precision)
#define PLI_PACKED_INT_OP(name)                                                                    \
  void name(const void *a, int32_t precision_a, int32_t m, void *result, int32_t result_precision)
PLI_PACKED_OP(ORXPXDAD);
PLI_PACKED_OP(ORXPXDSD);
PLI_PACKED_OP(ORXPXDMD);
PLI_PACKED_OP(ORXPXDDD);
PLI_PACKED_OP(ORXPXDFD);
PLI_PACKED_OP(ORXPXDED);
PLI_PACKED_INT_OP(ORXPXDMN);
PLI_PACKED_INT_OP(ORXPXDDN); // the result precision is not read
PLI_PACKED_INT_OP(ORXPXDFN);
PLI_PACKED_INT_OP(ORXPXDEN);
#undef PLI_PACKED_OP
#undef PLI_PACKED_INT_OP

// ---- FIXED DECIMAL SIGN, MIN, MAX and block copies
int32_t ORXPMPSI(const void *x, int32_t precision);
void ORXPMPMN(const void *x, const void *y, void *result, int32_t precision);
void ORXPMPMX(const void *x, const void *y, void *result, int32_t precision);
void pliBlockCopy(void *target, const void *source, int32_t count);
void pliBlockMove(void *target, const void *source, int32_t count);
void pliSelectCopyRoutines();

// ---- Decimal digit strings, work values and FLOAT
void pliDigitsToFixedDec(const char *digits, int32_t length, int32_t exponent,
                         const PLI_DESCRIPTOR *target_descriptor, void *target);
void pliDigitsToFixedDecE(const char *digits, int32_t length, int32_t exponent,
                          const PLI_DESCRIPTOR *target_descriptor, void *target);
void pliDigitsToBcd(const char *sign_and_digits, int32_t exponent, PLI_BCD_WORK *work);
void pliDigitsToBcdE(const char *sign_and_digits, int32_t exponent, PLI_BCD_WORK *work);
int32_t pliBcdToFloat(const PLI_BCD_WORK *work, long double *result);
int32_t pliBcdToFloatE(const PLI_BCD_WORK *work, long double *result);
void pliFloatToBcd(const long double *value, PLI_BCD_WORK *work);
void pliFloatToBcdE(const long double *value, PLI_BCD_WORK *work);
void pliBcdToFixedDec(const PLI_BCD_WORK *work, void *target,
                      const PLI_DESCRIPTOR *target_descriptor);
void pliBcdToFixedDecE(const PLI_BCD_WORK *work, void *target,
                       const PLI_DESCRIPTOR *target_descriptor);
long double pliPowerOfTen(int32_t n);
long double pliPowerOfTenE(int32_t n);
void pliFloatToDigits(const void *value, const PLI_DESCRIPTOR *descriptor, char *sign_and_digits,
                      int32_t *exponent);
void pliFloatToDigitsE(const void *value, const PLI_DESCRIPTOR *descriptor, char *sign_and_digits,
                       int32_t *exponent);
void pliPackedToDigits(const void *value, const PLI_DESCRIPTOR *descriptor, char *sign_and_digits,
                       int32_t *precision_and_scale);
void pliPackedToDigitsE(const void *value, const PLI_DESCRIPTOR *descriptor, char *sign_and_digits,
                        int32_t *precision_and_scale);
void pliCheckPackedData(const void *value, const PLI_DESCRIPTOR *descriptor);
void pliCheckPackedDataE(const void *value, const PLI_DESCRIPTOR *descriptor);
int32_t pliUnpackBcd(const void *work, char *target);
int32_t pliUnpackBcdE(const void *work, char *target);

// ---- Argument lists of the string conversions
#define PLI_STRING_TO_STRING(name)                                                                 \
  void name(const void *source, const PLI_KIND_RECORD *source_kind,                                \
            const PLI_DESCRIPTOR *source_descriptor, void *target,                                 \
            const PLI_KIND_RECORD *target_kind, const PLI_DESCRIPTOR *target_descriptor)
#define PLI_STRING_TO_ARITH(name)                                                                  \
  void name(const void *source, const PLI_KIND_RECORD *source_kind,                                \
            const PLI_DESCRIPTOR *source_descriptor, void *target,                                 \
            const PLI_DESCRIPTOR *target_descriptor)
#define PLI_ARITH_TO_STRING(name)                                                                  \
  void name(const void *source, const PLI_DESCRIPTOR *source_descriptor, void *target,             \
            const PLI_KIND_RECORD *target_kind, const PLI_DESCRIPTOR *target_descriptor)

// ---- String assignment
PLI_STRING_TO_STRING(ORXPCCCA);
PLI_STRING_TO_STRING(ORXPHCCA);
PLI_STRING_TO_STRING(ORXPCBBA);
PLI_STRING_TO_STRING(ORXPHBBA);
PLI_STRING_TO_STRING(ORXPCGGA);
PLI_STRING_TO_STRING(ORXPHGGA);
PLI_STRING_TO_STRING(ORXPCCQA); // the target descriptor is not read
PLI_STRING_TO_STRING(ORXPHCQA);

// ---- Numeric constants in character strings
void pliScanDecimalConstant(const void *source, const PLI_KIND_RECORD *source_kind,
                            const PLI_DESCRIPTOR *source_descriptor, char *digits, int32_t *length,
                            int32_t *exponent, int32_t max_digits);
void pliScanDecimalConstantE(const void *source, const PLI_KIND_RECORD *source_kind,
                             const PLI_DESCRIPTOR *source_descriptor, char *digits, int32_t *length,
                             int32_t *exponent, int32_t max_digits);
void pliScannedToBcd(const char *digits, int32_t length, int32_t exponent, PLI_BCD_WORK *work);
void pliScannedToBcdE(const char *digits, int32_t length, int32_t exponent, PLI_BCD_WORK *work);
PLI_STRING_TO_ARITH(pliCharToFloat);
PLI_STRING_TO_ARITH(pliCharToFloatE);
int32_t pliDigitsValue(const void *digits, int32_t count);
int32_t pliFirstNonDigit(const void *characters, int32_t count);
int32_t pliConversionDetail(const PLI_KIND_RECORD *kind);

// ---- CHARACTER to arithmetic
PLI_STRING_TO_ARITH(ORXPCCAA);
PLI_STRING_TO_ARITH(ORXPHCAA);
PLI_STRING_TO_ARITH(ORXPCCN);
PLI_STRING_TO_ARITH(ORXPHCN);
PLI_STRING_TO_ARITH(ORXPCCD);
PLI_STRING_TO_ARITH(ORXPHCD);
PLI_STRING_TO_ARITH(ORXPCTHF);
PLI_STRING_TO_ARITH(ORXPHTHF);
PLI_STRING_TO_ARITH(pliCharToFixedBin);
PLI_STRING_TO_ARITH(pliCharToFixedBinE);
PLI_STRING_TO_ARITH(pliBinaryCharToDecimal);
PLI_STRING_TO_ARITH(pliBinaryCharToDecimalE);
void pliCharPartToArith(const void *first, const void *last, void *target,
                        const PLI_DESCRIPTOR *target_descriptor);
void pliCharPartToArithE(const void *first, const void *last, void *target,
                         const PLI_DESCRIPTOR *target_descriptor);
void pliClearArithTarget(void *value, const PLI_DESCRIPTOR *descriptor, void **imaginary,
                         int32_t mode);
void ORXPCCP(const void *string, const void *picture_record, int32_t *result,
             const uint8_t *letter_table);
void ORXPHCP(const void *string, const void *picture_record, int32_t *result,
             const uint8_t *letter_table);

// ---- Arithmetic to CHARACTER and the character layouts
PLI_ARITH_TO_STRING(ORXPCACA);
PLI_ARITH_TO_STRING(ORXPHACA);
PLI_ARITH_TO_STRING(ORXPCNC);
PLI_ARITH_TO_STRING(ORXPHNC);
PLI_ARITH_TO_STRING(ORXPCDC);
PLI_ARITH_TO_STRING(ORXPHDC);
PLI_ARITH_TO_STRING(ORXPCFC);
PLI_ARITH_TO_STRING(ORXPHFC);
char *pliUnsignedToDigits(uint32_t value, char *buffer14);
char *pliUnsigned64ToDigits(uint64_t value, char *buffer24);
char *pliSigned64ToDigits(int64_t value, char *buffer24);
// record: sign character, 34 digits; precision_and_scale: P, Q.
void pliFormatFixed(const char *record, int32_t exponent, const int32_t *precision_and_scale,
                    void *target, const PLI_KIND_RECORD *target_kind,
                    const PLI_DESCRIPTOR *target_descriptor);
void pliFormatFixedE(const char *record, int32_t exponent, const int32_t *precision_and_scale,
                     void *target, const PLI_KIND_RECORD *target_kind,
                     const PLI_DESCRIPTOR *target_descriptor);
// scale[1] is minus the record's exponent.
void pliFormatFloat(const char *record, const int32_t *scale, void *output,
                    const PLI_KIND_RECORD *item, const PLI_DESCRIPTOR *target_descriptor);
void pliFormatFloatE(const char *record, const int32_t *scale, void *output,
                     const PLI_KIND_RECORD *item, const PLI_DESCRIPTOR *target_descriptor);
void pliFormatExponentField(void *field, int32_t exponent, int32_t width);
void pliFormatExponentFieldE(void *field, int32_t exponent, int32_t width);

// ---- Conversions among BIT, CHARACTER, GRAPHIC and character PICTURE
extern const PLI_DBCS_ENVIRONMENT pliAsciiDbcsEnvironment;
extern const PLI_DBCS_ENVIRONMENT pliEbcdicDbcsEnvironment;
extern const PLI_DBCS_ENVIRONMENT *pliDbcsEnvironment; // the current environment
extern const uint8_t *pliDoubleToSingle;               // 32768 entries from code 0x8000
const uint8_t *ORXPCGAT();
PLI_STRING_TO_STRING(ORXPCBCA);
PLI_STRING_TO_STRING(ORXPHBCA);
PLI_STRING_TO_STRING(ORXPCCBA);
PLI_STRING_TO_STRING(ORXPHCBA);
PLI_STRING_TO_STRING(ORXPCCGA);
PLI_STRING_TO_STRING(ORXPHCGA);
PLI_STRING_TO_STRING(ORXPCGCA);
PLI_STRING_TO_STRING(ORXPHGCA);
PLI_STRING_TO_STRING(ORXPCBGA);
PLI_STRING_TO_STRING(ORXPHBGA);
PLI_STRING_TO_STRING(ORXPCGBA);
PLI_STRING_TO_STRING(ORXPHGBA);
PLI_STRING_TO_STRING(ORXPCBQA);
PLI_STRING_TO_STRING(ORXPHBQA);
PLI_STRING_TO_STRING(ORXPCGQA); // the target descriptor is not read
PLI_STRING_TO_STRING(ORXPHGQA);
PLI_STRING_TO_STRING(ORXPCGCM);
PLI_STRING_TO_STRING(ORXPHGCM);
PLI_ARITH_TO_STRING(ORXPCAGA);
PLI_ARITH_TO_STRING(ORXPHAGA);
PLI_STRING_TO_ARITH(ORXPCGAA);
PLI_STRING_TO_ARITH(ORXPHGAA);

// ---- BIT to and from arithmetic
uint32_t ORXPCPB4(const void *data, int32_t bits, int32_t bit_offset);
uint32_t ORXPHPB4(const void *data, int32_t bits, int32_t bit_offset);
long double ORXPCPBQ(const void *data, int32_t bits, int32_t bit_offset);
long double ORXPHPBQ(const void *data, int32_t bits, int32_t bit_offset);
PLI_STRING_TO_ARITH(ORXPCPBX);
PLI_STRING_TO_ARITH(ORXPHPBX);
PLI_STRING_TO_ARITH(ORXPCPBD);
PLI_STRING_TO_ARITH(ORXPHPBD);
PLI_STRING_TO_ARITH(ORXPCPBF);
PLI_STRING_TO_ARITH(ORXPHPBF);
PLI_ARITH_TO_STRING(ORXPCRXB);
PLI_ARITH_TO_STRING(ORXPHRXB);
PLI_ARITH_TO_STRING(ORXPCRFB);
PLI_ARITH_TO_STRING(ORXPHRFB);
PLI_ARITH_TO_STRING(ORXPCEDB);
PLI_ARITH_TO_STRING(ORXPHEDB);

// ---- Numeric PICTURE values (descriptor: see PLI_DIGITS in pli_types.h)
void pliPictureToDigits(const void *value, const PLI_DESCRIPTOR *picture, PLI_DIGITS *digits,
                        int32_t *error_flag);
void pliPictureToDigitsE(const void *value, const PLI_DESCRIPTOR *picture, PLI_DIGITS *digits,
                         int32_t *error_flag);
void pliDigitsToPicture(const PLI_DIGITS *digits, void *target, const PLI_DESCRIPTOR *picture);
void pliDigitsToPictureE(const PLI_DIGITS *digits, void *target, const PLI_DESCRIPTOR *picture);
#define PLI_PICTURE_CONVERSION(name)                                                               \
  void name(const void *source, const PLI_DESCRIPTOR *source_descriptor, void *target,             \
            const PLI_DESCRIPTOR *target_descriptor)
PLI_PICTURE_CONVERSION(ORXPCMPD);
PLI_PICTURE_CONVERSION(ORXPHMPD);
PLI_PICTURE_CONVERSION(ORXPCMPX);
PLI_PICTURE_CONVERSION(ORXPHMPX);
PLI_PICTURE_CONVERSION(ORXPCMPF);
PLI_PICTURE_CONVERSION(ORXPHMPF);
PLI_PICTURE_CONVERSION(ORXPCMPP);
PLI_PICTURE_CONVERSION(ORXPHMPP);
PLI_PICTURE_CONVERSION(ORXPCODP);
PLI_PICTURE_CONVERSION(ORXPHODP);
PLI_PICTURE_CONVERSION(ORXPCHXP);
PLI_PICTURE_CONVERSION(ORXPHHXP);
PLI_PICTURE_CONVERSION(ORXPCHFP);
PLI_PICTURE_CONVERSION(ORXPHHFP);
#undef PLI_PICTURE_CONVERSION
PLI_STRING_TO_ARITH(pliCharToPicture);
PLI_STRING_TO_ARITH(pliCharToPictureE);
PLI_STRING_TO_ARITH(pliBinaryCharToPicture);
PLI_STRING_TO_ARITH(pliBinaryCharToPictureE);
void ORXPCCQ(const void *value, const PLI_DESCRIPTOR *picture, int32_t *error_flag);
void ORXPHCQ(const void *value, const PLI_DESCRIPTOR *picture, int32_t *error_flag);
PLI_STRING_TO_ARITH(ORXPCPBP);
PLI_STRING_TO_ARITH(ORXPHPBP);
PLI_ARITH_TO_STRING(ORXPCMPB);
PLI_ARITH_TO_STRING(ORXPHMPB);

// ---- Conversion matrices: word 16 x source kind + target kind; a null word
// means no conversion. Each routine is called with the argument list of its
// two operand classes (see PLI_STRING_TO_ARITH and the others).
typedef void (*PLI_CONVERSION_ROUTINE)();
extern const PLI_CONVERSION_ROUTINE ORXPCRUX[256];
extern const PLI_CONVERSION_ROUTINE ORXPHRUX[256];

// ---- Comparison, concatenation and repetition of strings
int32_t ORXPBCCA(const void *a, int32_t a_length, const void *b, int32_t b_length);
int32_t ORXPBCCE(const void *a, int32_t a_length, const void *b, int32_t b_length);
int32_t ORXPBBCM(const void *a, int32_t a_bits, int32_t a_offset, const void *b, int32_t b_bits,
                 int32_t b_offset);
int32_t ORXPBGCM(const void *a, int32_t a_length, int8_t a_varying, const void *b, int32_t b_length,
                 int8_t b_varying);
void ORXPBCCM();
void ORXPBBCC(const void *a, int32_t a_bits, int32_t a_offset, const void *b, int32_t b_bits,
              int32_t b_offset, void *target, int32_t target_bits, int32_t target_offset);
void ORXPBGCC(const void *a, int32_t a_length, int8_t a_varying, const void *b, int32_t b_length,
              int8_t b_varying, void *target, int32_t result_length);
int32_t ORXPBGCL(const void *address);
void ORXPBBCY(const void *source, int32_t bits, int32_t offset, int32_t count, void *target,
              int32_t target_bits, int32_t target_offset);
void ORXPBCCY(const void *source, int32_t length, int8_t varying, int32_t count, void *target,
              int32_t unused, int8_t target_varying);
void ORXPBGCY(const void *source, int32_t length, int8_t varying, int32_t count, void *target,
              int32_t unused, int8_t target_varying);

// ---- Bit operations, BOOL and the any-one-bit test
void ORXPBBB1(const void *x, int32_t x_bits, int32_t x_offset, const void *y, int32_t y_bits,
              int32_t y_offset, void *target, int32_t result_bits);
void ORXPBBB7(const void *x, int32_t x_bits, int32_t x_offset, const void *y, int32_t y_bits,
              int32_t y_offset, void *target, int32_t result_bits);
void ORXPBBB6(const void *x, int32_t x_bits, int32_t x_offset, const void *y, int32_t y_bits,
              int32_t y_offset, void *target, int32_t result_bits);
void ORXPBBBC(const void *x, int32_t x_bits, int32_t x_offset, void *target, int32_t result_bits);
void ORXPBBBO(const void *x, int32_t x_bits, int32_t x_offset, const void *y, int32_t y_bits,
              int32_t y_offset, void *target, int32_t result_bits, int32_t unused, const void *z,
              int32_t z_bits, int32_t z_offset);
// ---- Picture compiler (text, length, descriptor, maximum precision[, currency character])
void ORXPBPIC(const char *text, int32_t length, void *descriptor, int32_t max_precision);
void ORXPBPEC(const char *text, int32_t length, void *descriptor, int32_t max_precision);
void ORXPBPHC(const char *text, int32_t length, void *descriptor, int32_t max_precision);
void ORXPBPID(const char *text, int32_t length, void *descriptor, int32_t max_precision, char c);
void ORXPBPED(const char *text, int32_t length, void *descriptor, int32_t max_precision, char c);
void ORXPBPHD(const char *text, int32_t length, void *descriptor, int32_t max_precision, char c);
int32_t ORXPBPSZ(const void *descriptor);

int32_t ORXPBBSO(const void *address, int32_t bits, int32_t bit_offset);

// ---- INDEX and TALLY
int32_t ORXPBCIN(const void *s, int32_t s_length, const void *t, int32_t t_length, int32_t start);
int32_t ORXPBBIN(const void *s, int32_t s_bits, int32_t s_offset, const void *t, int32_t t_bits,
                 int32_t t_offset, int32_t start);
int32_t ORXPBGIN(const void *s, int32_t s_length, const void *t, int32_t t_length, int32_t start);
int32_t ORXPBBI1(const void *s, int32_t s_bits, int32_t s_offset, uint8_t bit_value);
int32_t ORXPBCTY(const void *s, int32_t s_length, const void *t, int32_t t_length);
int32_t ORXPBBTY(const void *s, int32_t s_bits, int32_t s_offset, const void *t, int32_t t_bits,
                 int32_t t_offset);
int32_t ORXPBGTY(const void *s, int32_t s_length, const void *t, int32_t t_length);
void ORXPBCIX();
void ORXPBBIX();
void ORXPBGIX();

// ---- VERIFY, SEARCH and TRIM (mode 1 VERIFY, 2 SEARCH; negative: backward)
void ORXPBCVB(const void *set, int32_t length, int8_t varying, int8_t mode, uint8_t *table);
int32_t ORXPBCVE(const void *s, int32_t length, const uint8_t *table, int32_t start,
                 int8_t direction);
int32_t ORXPBBVE(const void *s, int32_t bits, int32_t offset, const void *set, int32_t set_bits,
                 int32_t set_offset, int32_t start, int8_t mode);
int32_t ORXPBGVE(const void *s, int32_t length, const void *set, int32_t set_length, int32_t start,
                 int8_t mode);
void ORXPBCTM(const void *s, int32_t length, int8_t varying, const uint8_t *leading,
              const uint8_t *trailing, int32_t *result_length, const void **result_address);
void ORXPBCVR();
void ORXPBBVR();
void ORXPBGVR();

// ---- TRANSLATE, REVERSE, LEFT, RIGHT, CENTER and GETENV
void ORXPBCTD(const void *replacement, int32_t r_length, const void *positions, int32_t p_length,
              uint8_t *table, uint8_t pad);
// target_length: the target's maximum length; the translation stops there.
void ORXPBCTR(const void *s, int32_t length, int8_t varying, void *target, int32_t target_length,
              int8_t target_varying, const uint8_t *table);
void ORXPBCTB();
void ORXPBCRV(const void *s, int32_t length, int8_t varying, void *target, int32_t target_length,
              int8_t target_varying);
void ORXPBGRV(const void *s, int32_t length, int8_t varying, void *target, int32_t target_length,
              int8_t target_varying);
void ORXPBBRV(const void *s, int32_t bits, int32_t bit_offset, void *target);
// code: -2 left, 2 right, otherwise centred (1: an odd position goes left).
void ORXPBCCR(const void *s, int32_t length, int8_t varying, void *target, int32_t target_length,
              int8_t target_varying, const uint8_t *pad, int32_t code);
const char *ORXPBGTE(const char *name);

// ---- HEX built-ins: table holds the two digit characters of each byte value
extern const char *const pliHexDigitPairs; // upper-case ASCII pairs
void ORXPBCHX(const void *data, int32_t n, char *target, const char *table);
void ORXPBCHZ(const void *data, int32_t n, char *target, const char *table, const char *separator);
void ORXPBCHY(const void *value, int32_t n, char *target, const char *table,
              const PLI_DESCRIPTOR *descriptor, const char *separator);

// ---- Derived attributes of arithmetic operations (descriptor heads)
void ORXPZDDI(int32_t n_dec, int32_t n_bin, int32_t n_fdec, int32_t n_fbin);
// operation: 3 multiply, 4 divide, other add or subtract.
void ORXPZDDR(PLI_DESCRIPTOR *result, const PLI_DESCRIPTOR *a, uint8_t operation,
              const PLI_DESCRIPTOR *b);
void ORXPZDDC(PLI_DESCRIPTOR *target_a, PLI_DESCRIPTOR *target_b, const PLI_DESCRIPTOR *a,
              const PLI_DESCRIPTOR *b);
void ORXPZDDF(PLI_DESCRIPTOR *result, const PLI_DESCRIPTOR *operand);

// ---- FLOAT operations of the expression evaluator (operation 1 add, 2
// subtract, 3 multiply, 5 power, any other divide)
int32_t ORXPZFPC(const void *a, const PLI_DESCRIPTOR *da, const void *b, const PLI_DESCRIPTOR *db);
void ORXPZFPP(void *result, const PLI_DESCRIPTOR *d, const void *operand);
void ORXPZFPI(void *result, const PLI_DESCRIPTOR *dr, const void *a, const PLI_DESCRIPTOR *da,
              int32_t operation, const void *b, const PLI_DESCRIPTOR *db);

// ---- FIXED BINARY operations of the expression evaluator (operation 1 add,
// 2 subtract, 3 multiply, 5 power, any other divide). selector 0 reports an
// overflow of the result as FIXEDOVERFLOW, any other value as SIZE.
int32_t ORXPZXBC(const void *a, const PLI_DESCRIPTOR *da, const void *b, const PLI_DESCRIPTOR *db);
void ORXPZXBP(void *result, const PLI_DESCRIPTOR *d, const void *operand);
void ORXPZXBI(void *result, const PLI_DESCRIPTOR *dr, const void *a, const PLI_DESCRIPTOR *da,
              int32_t operation, const void *b, const PLI_DESCRIPTOR *db, int32_t selector);

// ---- COMPLEX FIXED BINARY multiply, divide (complex or real by complex),
// power and ABS
#define PLI_COMPLEX_BINARY_OP(name)                                                                \
  void name(const void *x, const PLI_DESCRIPTOR *dx, const void *y, const PLI_DESCRIPTOR *dy,      \
            void *result, const PLI_DESCRIPTOR *dr)
PLI_COMPLEX_BINARY_OP(ORXPMVUA);
PLI_COMPLEX_BINARY_OP(ORXPMVUB);
PLI_COMPLEX_BINARY_OP(ORXPMVUC);
#undef PLI_COMPLEX_BINARY_OP
void ORXPMVUD(const void *x, const PLI_DESCRIPTOR *dx, int32_t n, void *result,
              const PLI_DESCRIPTOR *dr);
int32_t ORXPMRUA(int32_t a, int32_t b);

// ---- FIXED DECIMAL operations of the expression evaluator; the right
// operand of a power is a signed 32-bit integer.
int32_t ORXPZXDC(const void *a, const PLI_DESCRIPTOR *da, const void *b, const PLI_DESCRIPTOR *db);
void ORXPZXDP(void *result, const PLI_DESCRIPTOR *d, const void *operand);
void ORXPZXDI(void *result, const PLI_DESCRIPTOR *dr, const void *left, const PLI_DESCRIPTOR *dl,
              int32_t operation, const void *right, const PLI_DESCRIPTOR *drr, int32_t selector);

// ---- COMPLEX FIXED DECIMAL multiply, divide (complex or real by complex)
// and power
#define PLI_COMPLEX_DECIMAL_OP(name)                                                               \
  void name(const void *x, const PLI_DESCRIPTOR *dx, const void *y, const PLI_DESCRIPTOR *dy,      \
            void *result, const PLI_DESCRIPTOR *dr)
PLI_COMPLEX_DECIMAL_OP(ORXPMVVA);
PLI_COMPLEX_DECIMAL_OP(ORXPMVVB);
PLI_COMPLEX_DECIMAL_OP(ORXPMVVC);
#undef PLI_COMPLEX_DECIMAL_OP
void ORXPMVVD(const void *x, const PLI_DESCRIPTOR *dx, int32_t n, void *result,
              const PLI_DESCRIPTOR *dr);
// ABS of a COMPLEX FIXED DECIMAL value, at the scale of x.
void ORXPMRVA(const void *x, const PLI_DESCRIPTOR *dx, void *result, const PLI_DESCRIPTOR *dr);

// ---- Callable math services: each checks its operands, then calls the base
// library entry named without the first letter (kbrws20_math.h).
#define PLI_DECLARE_REAL1(code)                                                                    \
  float JOKTS##code(float x);                                                                      \
  double JOKTD##code(double x);                                                                    \
  long double JOKTQ##code(long double x);
#define PLI_DECLARE_REAL2(code)                                                                    \
  float JOKTS##code(float x, float y);                                                             \
  double JOKTD##code(double x, double y);                                                          \
  long double JOKTQ##code(long double x, long double y);
#define PLI_DECLARE_COMPLEX(code)                                                                  \
  KBR_COMPLEX_S JOKTT##code(float a, float b);                                                     \
  KBR_COMPLEX_D JOKTE##code(double a, double b);                                                   \
  KBR_COMPLEX_Q JOKTR##code(long double a, long double b);
KBR_REAL1_CODES(PLI_DECLARE_REAL1)
KBR_REAL2_CODES(PLI_DECLARE_REAL2)
KBR_COMPLEX_CODES(PLI_DECLARE_COMPLEX)
KBR_COMPLEX_WIDE_CODES(PLI_DECLARE_COMPLEX)
#undef PLI_DECLARE_REAL1
#undef PLI_DECLARE_REAL2
#undef PLI_DECLARE_COMPLEX
float JOKTTABS(float a, float b);
double JOKTEABS(double a, double b);
long double JOKTRABS(long double a, long double b);
float JOKTSXPI(float x, int32_t n);
double JOKTDXPI(double x, int32_t n);
long double JOKTQXPI(long double x, int32_t n);
float JOKTSXPS(float x, float y);
double JOKTDXPD(double x, double y);
long double JOKTQXPQ(long double x, long double y);
KBR_COMPLEX_S JOKTTXPI(float a, float b, int32_t n);
KBR_COMPLEX_D JOKTEXPI(double a, double b, int32_t n);
KBR_COMPLEX_Q JOKTRXPI(long double a, long double b, int32_t n);
KBR_COMPLEX_S JOKTTXPT(float a, float b, float c, float d);
KBR_COMPLEX_D JOKTEXPE(double a, double b, double c, double d);
KBR_COMPLEX_Q JOKTRXPR(long double a, long double b, long double c, long double d);
float JOK2SCEL(float x);
double JOK2DCEL(double x);
long double JOK2QCEL(long double x);
float JOK2SFLR(float x);
double JOK2DFLR(double x);
long double JOK2QFLR(long double x);
float JOK2SLXP(float x, int32_t n);
double JOK2DLXP(double x, int32_t n);
long double JOK2QLXP(long double x, int32_t n);

// ---- Floating-point built-ins by format (S, D, Q; complex T, E, R). An array
// is its first element's address, the element count and the byte stride.
#define PLI_DECLARE_FLOAT_BUILTINS(L, T)                                                           \
  int32_t ORXPM##L##SI(T x);                                                                       \
  T ORXPM##L##MN(T x, T y);                                                                        \
  T ORXPM##L##MX(T x, T y);                                                                        \
  int32_t ORXPM##L##EX(T x);                                                                       \
  T ORXPM##L##MD(T x, T y);                                                                        \
  T ORXPM##L##RR(T x, int32_t n);                                                                  \
  T ORXPM##L##SR(T x);                                                                             \
  T ORXPM##L##PR(T x);                                                                             \
  T ORXPM##L##SB(T x, int32_t n);                                                                  \
  T ORXPM##L##AP(const void *array, int32_t count, int32_t stride);                                \
  T ORXPM##L##AS(const void *array, int32_t count, int32_t stride);
PLI_DECLARE_FLOAT_BUILTINS(S, float)
PLI_DECLARE_FLOAT_BUILTINS(D, double)
PLI_DECLARE_FLOAT_BUILTINS(Q, long double)
#undef PLI_DECLARE_FLOAT_BUILTINS
KBR_COMPLEX_S ORXPMTAP(const void *array, int32_t count, int32_t stride);
KBR_COMPLEX_D ORXPMEAP(const void *array, int32_t count, int32_t stride);
KBR_COMPLEX_Q ORXPMRAP(const void *array, int32_t count, int32_t stride);
KBR_COMPLEX_S ORXPMTAS(const void *array, int32_t count, int32_t stride);
KBR_COMPLEX_D ORXPMEAS(const void *array, int32_t count, int32_t stride);
KBR_COMPLEX_Q ORXPMRAS(const void *array, int32_t count, int32_t stride);

// ---- ASCII and EBCDIC
void pliAsciiToEbcdic(void *target, const void *source, int32_t count);
void pliEbcdicToAscii(void *target, const void *source, int32_t count);

// ---- Default heap
void ORXPPGDI();
void *ORXPPGDA(uint32_t size);
void ORXPPGDL(int32_t unused, void **block);
void ORXPPGDB(int32_t heap, void **block);
// Program heap of the current level; STORAGE 451 when it has no room.
void *ORXPPGDC(uint32_t size);
// End of a level: clears the registered anchors and releases the program heap.
void ORXPPGDX();
void ORXPPGDU();
void *ORXPPGDT();
// Test seam: the default and program heaps find no room while set.
void orxTestFailHeaps(int32_t fail);
// The sizes of the blocks the program heaps obtained from the system, newest
// first (at most max of them); answers how many there are.
int32_t orxTestSystemBlocks(uint32_t *sizes, int32_t max);
// Heap switch (answers the current heap), a heap made on given memory with
// growth and release routines (made current), and its destruction.
void *ORXPPGDF(void *heap);
void *ORXPPGDD(void *memory, uint32_t size, int32_t clean, void *grow, void *release);
void ORXPPGDE(void *heap);

// ---- Tracked blocks
void *ORXPPGDM(uint32_t size);
// ERROR 1102 for an address that is not a tracked block.
void ORXPPGDN(int32_t unused, void **block);
// 0 when ADDRESS is a tracked block, 1 otherwise.
int32_t ORXPPGDZ(const void *address);
uint32_t ORXPPGDS(const void *address);
// 1 when the block's guard bytes are intact (null: all blocks); 0 when not,
// or when the address is not a tracked block.
int32_t ORXPPGDP(const void *address);
void ORXPPGDO();

// ---- CONTROLLED generations: ALLOCATE in the program heap, a tracked block,
// the default heap or thread storage; FREE from the heaps, a tracked block or
// thread storage.
void ORXPPAFC(void **anchor, int32_t size);
void ORXPPAFM(void **anchor, int32_t size);
void ORXPPAFA(void **anchor, int32_t size);
void ORXPPAFT(void **anchor, int32_t size);
void ORXPPAFB(void **anchor, int32_t size);
void ORXPPAFN(void **anchor, int32_t size);
void ORXPPAFU(void **anchor, int32_t size);
// ALLOCATION: the number of generations from the anchor's value.
int32_t ORXPBALC(const void *generation);
void pliClearAnchors();
// Clears and unregisters the anchors registered at the current level or deeper.
void pliFreeLevelStorage();
// 1 when the anchor is registered, 0 otherwise.
int32_t pliAnchorRegistered(void *const *anchor);

// ---- AREA: ALLOCATE, FREE, AVAILABLEAREA and assignment; the second of each
// pair is for an area whose words are big-endian.
void ORXPPAMA(void *area, const PLI_DESCRIPTOR *descriptor, int32_t *offset, int32_t size,
              int32_t *again);
void ORXPPAMN(void *area, const PLI_DESCRIPTOR *descriptor, int32_t *offset, int32_t size,
              int32_t *again);
void ORXPPAMB(void *area, int32_t unused, void **element, int32_t size);
void ORXPPAMO(void *area, int32_t unused, void **element, int32_t size);
int32_t ORXPPAMF(void *area, const PLI_DESCRIPTOR *descriptor);
int32_t ORXPPAMS(void *area, const PLI_DESCRIPTOR *descriptor);
void ORXPPAMC(const void *source, const PLI_DESCRIPTOR *source_descriptor, void *target,
              const PLI_DESCRIPTOR *target_descriptor);
void ORXPPAMP(const void *source, const PLI_DESCRIPTOR *source_descriptor, void *target,
              const PLI_DESCRIPTOR *target_descriptor);
void pliAreaInsertFree(void *area, uint32_t offset, uint32_t size);
void pliAreaInsertFreeReversed(void *area, uint32_t offset, uint32_t size);

// ---- DISPLAY, REPLY, DELAY and the event handlers
// Writes the message (at most 126 bytes) where "ORX.DISPLAY" says ("STD" or
// unset: standard output; another three letters: the console); with a reply
// target, reads at most 72 characters into it.
void ORXPJDSA(const void *message, const PLI_DESCRIPTOR *descriptor, void *reply,
              const PLI_DESCRIPTOR *reply_descriptor);
// DISPLAY through the host's handler of event 3 (or 4 with a reply).
void ORXPEDSA(const void *message, const PLI_DESCRIPTOR *descriptor, void *reply,
              const PLI_DESCRIPTOR *reply_descriptor, int32_t *status);
// DELAY: at most 23 hours 59 minutes; nothing for 0 or less.
void ORXPJDLY(int32_t milliseconds);
// Stores a handler in slots 1-8 and 16-19; others are left alone.
void ORXPEVHR(int32_t slot, void *handler);
// The slot's handler (its event's name until one is stored); null outside 0-31.
void *ORXPEVHQ(int32_t slot, void **handler);
// Calls the handler of the block's event when one is stored.
void ORXPEVHC(PLI_EVENT_BLOCK *block, void *argument);

// ---- SUBSTR with its range check, RANDOM, the binary search, MPSTR, SYSTEM
void pliSubstringAddress(const void *string, const PLI_DESCRIPTOR *descriptor, int32_t start,
                         int32_t length, void **address, PLI_DESCRIPTOR *result);
// SUBSTR(s, i, j) and SUBSTR(s, i): STRINGRANGE for arguments outside the
// string; when its ON-unit returns, the arguments are clamped.
void ORXPBSUJ(const void *string, const PLI_DESCRIPTOR *descriptor, int32_t start, int32_t length,
              void **address, PLI_DESCRIPTOR *result);
void ORXPBSUI(const void *string, const PLI_DESCRIPTOR *descriptor, int32_t start, void **address,
              PLI_DESCRIPTOR *result);
// RANDOM(seed) (ERROR 2102 for a seed of 0 or less) and RANDOM().
long double ORXPBRN1(int32_t seed);
long double ORXPBRN0();
// The index of VALUE in an ascending array, or the last midpoint examined.
int32_t ORXPBOIX(int32_t value, const int32_t *array, int32_t count);
// MPSTR: whole single- and double-byte characters into the target.
void ORXPBMPS(const void *string, const PLI_DESCRIPTOR *descriptor, void *target,
              const PLI_DESCRIPTOR *target_descriptor);
// SYSTEM: the command's exit status.
int32_t ORXPBSYS(const char *command, int32_t length);

// ---- Program manager
// A new level: the first sets ORXPPTCA bit 0; a nested one starts with an
// empty program heap.
void _ORX_PPM_INIT(void *host_word);
// Ends the level: a nested one frees its storage; the outermost also releases
// the fetched libraries.
void _ORX_PPM_TERM();
void _ORX_PPM_CANCEL();
// GO TO the finish target that JOK2RFIN stored in the current level.
void _ORX_PPM_EXIT();
// Back to the ORXMCPPN driver's resumption point (its termination step).
void _ORX_PPM_BACK();
void _ORX_PPM_ABND();
// JOK2RFIN keeps (value, label, frame) as the level's finish target; JOK2GFIN
// goes there. Both clear the outside flag.
void JOK2RFIN(const uintptr_t *target);
void JOK2GFIN();
// Runs one main program under a program manager: the user exit "JOKFXITA"
// is fetched and called with function 1 before and 2 after it.
typedef void (*PLI_PM_MAIN)(void *first, void *second);
typedef void (*PLI_PM_ABEND)(PLI_PM_EXIT_BLOCK *exit_block, int32_t *work_word);
void ORXMCPPN(void *first, void *second, PLI_PM_MAIN main_entry, PLI_PM_ABEND abend,
              void *host_word);
void ORXMCUSR(void *first, void *second, PLI_PM_MAIN main_entry);
PLI_PM_BLOCK *pliProgramManagerBlock();
int32_t pliProgramManagerNesting();
void JOK2MEND(const uintptr_t *block);
void JOK2OPTX(PLI_OPTION_REQUEST *request);

// ---- FETCH and RELEASE
// Fetches the entry a FETCH name gives ("library/entry", "library%ordinal" or
// one name for both); the entry, or null on any failure.
void *ORXPFRN(PLI_FETCH_CONTROL *control, const char *name, int32_t length);
// The FETCH statement: ERROR 9250 when the entry cannot be fetched.
void ORXPFRF(PLI_FETCH_CONTROL *control, const void *name, const PLI_DESCRIPTOR *descriptor);
// The entry, fetched first when the pair holds none.
void *ORXPFRO(PLI_FETCH_CONTROL *control, const void *name, const PLI_DESCRIPTOR *descriptor);
// RELEASE: the library is unloaded with its last fetched entry.
void ORXPFRR(PLI_FETCH_CONTROL *control);
// Releases every fetched library.
void ORXPFRX();
// The fetched libraries, newest first (tests walk it).
PLI_FETCH_LIBRARY *pliFetchChain();
// Skips blanks at both ends; an all-blank text gives length 0.
void pliTrimName(const char *text, int32_t length, const char **start, int32_t *trimmed);
// 1-based position of the first CHARACTER in the text, 0 when absent.
int32_t pliFindCharacter(const char *text, int32_t length, char character);

// ---- Default operations of a PL/I object class, in the order a new class
// stores them: release the object's storage block, then two that do nothing.
void pliObjectDefaultRelease(void **object);
void pliObjectDefaultFirst();
void pliObjectDefaultSecond();

// ---- Class objects of the object extension, in native words (W bytes):
// parent class, a word not set, level count, the class object's size, the
// parent's size, the instance size, the parent's instance size, the method
// count, then one method-table offset per level and the method tables.
struct PLI_CLASS_OVERRIDE {
  int32_t level;
  int32_t slot;
  void *method;
};
struct PLI_CLASS_DEFINITION {
  int32_t method_count;
  int32_t data_size;
  void *const *methods;
  int32_t override_count;
  const PLI_CLASS_OVERRIDE *overrides;
};
// The root class: the three default operations.
intptr_t *_pliObjectNewClass(void *, void *);
// A class derived from parent with the definition's new methods and overrides.
intptr_t *_pliBuildClass(const intptr_t *parent, const PLI_CLASS_DEFINITION *definition, void *,
                         void *);

// ---- Condition records and raising
struct PLI_TIA {
  PLI_CONDITION_RECORD *current;
  void *getenv_buffer;
};
extern PLI_TIA ORX_TIA;
// The calling thread's condition anchor: ORX_TIA in the single-thread library,
// the thread's anchor in the multithread one.
PLI_TIA *pliThreadTia();
extern uint8_t ORXPPTCA[644];
extern PLI_OPTIONS_BLOCK JOKOPTCB;
extern uint8_t JOK2EXSB[8];

PLI_CONDITION_RECORD *ORXPERNG();
PLI_CONDITION_RECORD *ORXPERNS(PLI_CONDITION_RECORD *record);
void ORXPPOCA(PLI_CONDITION_RECORD *bottom, PLI_CONDITION_RECORD *current);
void pliPushConditionRecord(PLI_CONDITION_RECORD *record);
void pliPopConditionRecord();
PLI_CONDITION_RECORD *pliPopAndResetRecord();
void pliCallOnUnit(const PLI_ONUNIT_ENTRY *unit);

int32_t ORXPERRC(int32_t code, int32_t group, int32_t subcode);
int32_t ORXPERRF(int32_t code, int32_t group, int32_t subcode, const PLI_FILE_DCL *file);
int32_t ORXPERRE(int32_t code, int32_t group, int32_t subcode, const PLI_FILE_DCL *file);
int32_t ORXPERRK(int32_t code, int32_t group, int32_t subcode, const PLI_FILE_DCL *file,
                 const void *key, int32_t key_length, int32_t count, int32_t extra_slot_flags);
int32_t ORXPERRN(const PLI_FILE_DCL *file, const void *data, int32_t length);
int32_t ORXPERRA(int32_t detail, const void *source, int32_t length, const void *bad_character);
int32_t ORXPERRH(int32_t detail, const void *source, int32_t length, const void *bad_character);
int32_t ORXPERRG(int32_t detail, const void *source, int32_t length);
int32_t ORXPERZD();
int32_t ORXPERFO();
int32_t ORXPERSI();
int32_t ORXPERSZ();
int32_t ORXPERMZ();
int32_t ORXPERSR();
int32_t ORXPERSU();
int32_t ORXPEFSH();
int32_t ORXPERNP(const char *procedure_name = nullptr, int32_t length = 0);
int32_t ORXPERNO();
int32_t ORXPERNL();
int32_t ORXPERNE();
int32_t ORXPERNF();
int32_t ORXPESE();
void ORXPEFWT();
int32_t ORXPESGU(int32_t code);
int32_t ORXPESGN(int32_t code, void *qualifier);
int32_t ORXPESGF(int32_t code, const PLI_FILE_DCL *file);
int32_t ORXPESGC(int32_t code);

// ---- Condition built-ins
int16_t ORXPEOCD();
char *ORXPEOCA();
char *ORXPEOCE();
void ORXPEOST(const uint8_t *index, void **address, PLI_DESCRIPTOR **descriptor);
void ORXPEONL(void **address, PLI_DESCRIPTOR **descriptor);
int32_t ORXPEOCT();
int32_t ORXPEOSC();
int32_t ORXPERNI();
void ORXPERNC(const char **address, int16_t *length);
void ORXPEOUS();
void ORXPEOUC();
void ORXPEOUG();

// ---- STRING over arrays (base, array descriptor) and structures (base, member
// map at the first record's descriptor, level list); results in characters,
// graphic characters or bits: written by the built-in, left over by the
// pseudovariable.
int32_t ORXPANCA(const void *base, const void *descriptor, void *target, int32_t max_length);
int32_t ORXPANCC(void *base, const void *descriptor, const void *source, int32_t source_length,
                 uint8_t pad);
int32_t ORXPANGA(const void *base, const void *descriptor, void *target, int32_t max_length);
int32_t ORXPANGC(void *base, const void *descriptor, const void *source, int32_t source_length,
                 uint16_t pad);
int32_t ORXPANBA(const void *base, const void *descriptor, void *target, int32_t target_bit_offset,
                 int32_t max_bits);
int32_t ORXPANBE(const void *base, const void *descriptor, void *target, int32_t target_bit_offset,
                 int32_t max_bits);
int32_t ORXPANBC(void *base, const void *descriptor, const void *source, int32_t source_bits,
                 int32_t source_bit_offset);
int32_t ORXPANBF(void *base, const void *descriptor, const void *source, int32_t source_bits,
                 int32_t source_bit_offset);
int32_t ORXPANCB(const void *base, const void *member_map, const void *level_list, void *target,
                 int32_t max_length);
int32_t ORXPANCD(void *base, const void *member_map, const void *level_list, const void *source,
                 int32_t source_length, uint8_t pad);
int32_t ORXPANGB(const void *base, const void *member_map, const void *level_list, void *target,
                 int32_t max_length);
int32_t ORXPANGD(void *base, const void *member_map, const void *level_list, const void *source,
                 int32_t source_length, uint16_t pad);
int32_t ORXPANBB(const void *base, const void *member_map, const void *level_list, void *target,
                 int32_t target_bit_offset, int32_t max_bits);
int32_t ORXPANBD(void *base, const void *member_map, const void *level_list, const void *source,
                 int32_t source_bits, int32_t source_bit_offset);

// ---- SUM and PROD of integer arrays, BOOL reductions, subscript stepping
int32_t ORXPAI4S(const void *first, int32_t count, int32_t stride);
int32_t ORXPAI2S(const void *first, int32_t count, int32_t stride);
int32_t ORXPAI1S(const void *first, int32_t count, int32_t stride);
int32_t ORXPAI4P(const void *first, int32_t count, int32_t stride);
int32_t ORXPAI2P(const void *first, int32_t count, int32_t stride);
int32_t ORXPAI1P(const void *first, int32_t count, int32_t stride);
void ORXPAAHA(const void *base, const void *descriptor, const void *operation, void *target,
              PLI_DESCRIPTOR *target_descriptor, const uint8_t *non_contiguous);
void ORXPAAHB(const void *base, const void *descriptor, const void *operation, int32_t unused,
              void *target, const PLI_DESCRIPTOR *target_descriptor, const uint8_t *non_contiguous);
void ORXPAIDA(const void *descriptor, int32_t *subscripts, int32_t *offset);

// ---- Structure mapping at run time (member list: level, alignment mask,
// length, flags per entry; the descriptor area is read and written)
void ORXPADMA(int32_t *length, int32_t *offset, void *area, const void *member_list);
void ORXPADMU(int32_t *length, int32_t *offset, void *area, const void *member_list);
void ORXPADSA(void *array_descriptor, int32_t alignment_mask);
void ORXPADRA(int32_t delta, void *area, const void *member_list);
void ORXPADRU(int32_t delta, void *area, const void *member_list, uint8_t bit_offset);
// Removes the characters of a VARYING string up to and including its first
// slash (the whole text when there is none).
void ORXPADRX(void *varying, int32_t native, int32_t ascii);

// ---- Condition handler and non-local exits
void ORXBEBOP(int32_t event, KBR_CONDITION_INFO *info, int32_t *result,
              KBR_REGISTRATION *registration);
extern const PLI_HANDLER_DESCRIPTOR ORX_HANDLER_DESCRIPTOR;
// GO TO: target is the PLI_FRAME_RECORD of the target block; the label is
// delivered at that frame's resume point.
[[noreturn]] void ORXPEJMP(PLI_FRAME_RECORD *target_frame, intptr_t label);
void ORXPERSL(); // returns only when no ON-unit is running

// ---- Messages
int32_t ORXPMGET(const void *token, int32_t unused, const char *const *inserts, char *buffer,
                 int32_t *buffer_size, int32_t *length);
void ORXPMPUT(int32_t length, const char *text);

// ---- Start-up, return code and termination
int32_t ORXINIT(int32_t mode, void **parameter, int32_t *length);
int32_t ORXINITX();
int32_t ORXINIG(int32_t mode, void **instance, void **previous, char **command_line, int32_t *show);
void ORXINITP(const uint16_t *tab_table);
extern const uint16_t *pliTabTable;
void ORXPBRCS(int32_t code);
int32_t ORXPBRCG();
void pliSaveReturnCode();
int32_t ORXPEXIT();
int32_t ORXPESTP();
[[noreturn]] void ORXTERM();
void ORXPSTER();

// ---- Date patterns and the calendar (Lilian day 1 is 15 October 1582)
#define PLI_DATE_PATTERN_COUNT 37
// The date patterns, numbered from 1 in table order, in ASCII and in EBCDIC.
struct PLI_DATE_PATTERN {
  uint16_t length;
  char text[17];
};
struct PLI_DATE_PATTERN_E {
  uint16_t length;
  char text[20];
};
struct PLI_DATE_PATTERN_TABLE {
  PLI_DATE_PATTERN entry[PLI_DATE_PATTERN_COUNT];
};
struct PLI_DATE_PATTERN_TABLE_E {
  PLI_DATE_PATTERN_E entry[PLI_DATE_PATTERN_COUNT];
};
extern const PLI_DATE_PATTERN_TABLE PLI_DATE_PATTERNS;
extern const PLI_DATE_PATTERN_TABLE_E PLI_DATE_PATTERNS_E;
struct PLI_DATE {
  int32_t year, month, day, day_of_year;
};
// A date or pattern string argument measured by its descriptor.
struct PLI_DATE_TEXT {
  const char *data;
  int32_t length;
  bool ebcdic;
};
PLI_DATE_TEXT pliDateString(const void *data, const PLI_DESCRIPTOR *descriptor);
// The last n characters of a date string in ASCII: -1 when the string is
// shorter, else 1 when it was EBCDIC and 0 when it was ASCII.
int32_t pliDateTail(const void *date, const PLI_DESCRIPTOR *descriptor, int32_t n, char *out);
const char *pliDatePatternText(int32_t number);
// n digits (blanks read as 0 when blanks is set); -1 when one is not a digit.
int32_t pliReadDateDigits(const char *s, int32_t n, int32_t blanks);
int32_t pliIsLeapYear(int32_t year);
int32_t pliDayOfYear(int32_t year, int32_t month, int32_t day);
int32_t pliCurrentYear();
void pliRaiseDateError(int32_t detail);
void pliPutDigits(char *out, int64_t value, int32_t n);
// The window is the first year of the century window, already resolved.
int32_t pliParseDate(const char *date, int32_t pattern, int32_t window, PLI_DATE *out);
int32_t pliCheckDate(int32_t year, int32_t month, int32_t day);
int32_t pliDateToDays(int32_t year, int32_t month, int32_t day);
PLI_DATE pliDaysToDate(int32_t days);
int32_t pliPatternToDays(const char *date, int32_t pattern, int32_t window);
void pliFormatDate(int32_t days, int32_t pattern, char *out);
// Copies the ASCII text of a pattern (at most the target's length) to a
// target, in EBCDIC when its descriptor says so.
void pliPutDateText(const char *text, int32_t pattern, void *target,
                    const PLI_DESCRIPTOR *target_descriptor);

int32_t ORXPBDVP(const void *pattern, const PLI_DESCRIPTOR *descriptor);
int32_t ORXPBDV1(const void *date, const PLI_DESCRIPTOR *descriptor);
int32_t ORXPBDV2(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                 const PLI_DESCRIPTOR *pattern_descriptor);
int32_t ORXPBDV3(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                 const PLI_DESCRIPTOR *pattern_descriptor, int32_t window);
int32_t ORXPBDD1(const void *date, const PLI_DESCRIPTOR *descriptor);
int32_t ORXPBDD2(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                 const PLI_DESCRIPTOR *pattern_descriptor);
int32_t ORXPBDD3(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                 const PLI_DESCRIPTOR *pattern_descriptor, int32_t window);
void ORXPBDC1(int32_t days, char *target17);
void ORXPBDC2(int32_t days, const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor,
              void *target, const PLI_DESCRIPTOR *target_descriptor);
void ORXPBDC3(int32_t days, const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor,
              int32_t window, void *target, const PLI_DESCRIPTOR *target_descriptor);
int32_t ORXPBDW1(int32_t days);
int32_t ORXPBDD0();
int32_t ORXPBDW0();
double ORXPBDS0();
double ORXPBDS1(const void *date, const PLI_DESCRIPTOR *descriptor);
double ORXPBDS2(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                const PLI_DESCRIPTOR *pattern_descriptor);
double ORXPBDS3(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                const PLI_DESCRIPTOR *pattern_descriptor, int32_t window);
void ORXPBDR1(double seconds, char *target17);
void ORXPBDR2(double seconds, const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor,
              void *target, const PLI_DESCRIPTOR *target_descriptor);
void ORXPBDR3(double seconds, const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor,
              int32_t window, void *target, const PLI_DESCRIPTOR *target_descriptor);
void ORXPBD4D(const void *date, const PLI_DESCRIPTOR *descriptor, int32_t window, char *target8);
void ORXPBD4J(const void *date, const PLI_DESCRIPTOR *descriptor, int32_t window, char *target7);
void ORXPBD4Y(const void *year, const PLI_DESCRIPTOR *descriptor, int32_t window, char *target4);
void ORXPBDE0(char *target17);
void ORXPBDE1(const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor, void *target,
              const PLI_DESCRIPTOR *target_descriptor);
void ORXPBDDA(char *target6);
void ORXPBDTI(char *target9);

} // extern "C"
