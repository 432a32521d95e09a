// Conversions of operands through the run time's matrices, numeric constants
// and the operand entries that hold computed values.
#include "evaluation.hpp"

#include "orxws20.h"
#include "pli_guarded_frame.h"

#include <cstring>

namespace plieval {

namespace {

// Converts operand values between PL/I types through two 16 by 16 tables of run-time routines, one
// for EBCDIC data and one for the rest. callMatrix picks the routine, CONVERT_OPERAND adds the
// checks and the imaginary half, and the integer and string accessors fall back on it when the
// operand does not already have the wanted form. The string accessors return a pointer and a
// length into the operand or into the caller's work buffer, so both must outlive the result.
// Constants are built from their source text, and results go into operand entries of kind 3, which
// hold their own type, extent and short data.
constexpr PLI_DESCRIPTOR kFixedBin31 = {{t_fixed_bin, f_long, 31, 128}};
constexpr int32_t kZero = 0;

// Precision and scale are dropped: a string side is described by its code and flags here and by
// its extent, passed separately.
PLI_KIND_RECORD kindOf(const PLI_DESCRIPTOR *type) {
  return PLI_KIND_RECORD{type->arith.type, type->arith.flags, 0, 0, 0};
}

// One matrix call; string sides pass their kind record and extent.
void callMatrix(bool ebcdic, const void *source, const PLI_DESCRIPTOR *source_type,
                const EXP_EXTENT *source_extent, void *target, const PLI_DESCRIPTOR *target_type,
                const EXP_EXTENT *target_extent) {
  // The codes form the table index, for example from 9 to 2 gives cell 16 * 9 + 2 = 146, so both
  // must be below 16 before the lookup.
  const uint8_t from = source_type->arith.type, to = target_type->arith.type;
  if (from >= 16 || to >= 16) {
    ORXPERNP("CONVERT_OPERAND", 15);
    return;
  }
  const PLI_CONVERSION_ROUTINE routine = (ebcdic ? ORXPHRUX : ORXPCRUX)[16 * from + to];
  // An empty cell means the pair has no conversion; it is reported like a code out of range, and
  // the target stays unwritten.
  if (routine == nullptr) {
    ORXPERNP("CONVERT_OPERAND", 15);
    return;
  }
  // Codes from 8 upwards take the string calling shape, those below it the arithmetic one.
  const bool source_string = from >= 8, target_string = to >= 8;
  const PLI_KIND_RECORD source_kind = kindOf(source_type), target_kind = kindOf(target_type);
  // The tables hold one generic pointer type, so each cast must restore the routine's real
  // signature: four arguments without strings, five with one string side, six with two. An extent
  // follows its kind record directly.
  if (!source_string && !target_string) {
    reinterpret_cast<void (*)(const void *, const PLI_DESCRIPTOR *, void *,
                              const PLI_DESCRIPTOR *)>(routine)(source, source_type, target,
                                                                target_type);
  } else if (source_string && !target_string) {
    reinterpret_cast<void (*)(const void *, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *, void *,
                              const PLI_DESCRIPTOR *)>(routine)(source, &source_kind, source_extent,
                                                                target, target_type);
  } else if (!source_string) {
    reinterpret_cast<void (*)(const void *, const PLI_DESCRIPTOR *, void *, const PLI_KIND_RECORD *,
                              const PLI_DESCRIPTOR *)>(routine)(source, source_type, target,
                                                                &target_kind, target_extent);
  } else {
    reinterpret_cast<void (*)(const void *, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *, void *,
                              const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *)>(routine)(
        source, &source_kind, source_extent, target, &target_kind, target_extent);
  }
}

// Null-terminated strings share these codes and differ only by f_varyingz, so they count here too.
bool isVaryingClass(uint8_t code) {
  return code == t_char_varying || code == t_bit_varying || code == t_graphic_varying;
}

// The source must hold a value.
const void *valueOf(const EXP_OPERAND *operand) {
  // Number 0 reports no message, and fail does not return, so callers can use the pointer without
  // a test.
  if (operand->data == nullptr)
    fail(0);
  return operand->data;
}

// The bytes 00 05 give 5 when the extent is flagged big-endian and 0x0500 = 1280 when it is not.
uint16_t prefixOf(const uint8_t *data, const EXP_EXTENT *extent) {
  const uint16_t prefix = (extent->str.flags & x_prefix_big_endian)
                              ? static_cast<uint16_t>(data[0] << 8 | data[1])
                              : static_cast<uint16_t>(data[1] << 8 | data[0]);
  // The prefix is a signed 16-bit number, so a set top bit means a negative length; valid lengths
  // run from 0 to 32767.
  if (prefix & 0x8000)
    raiseNegativeLength();
  return prefix;
}

// A conversion to a VARYING string of one kind in work: its data and length.
void toVarying(const EXP_OPERAND *operand, uint8_t *work, uint8_t code, uint8_t form, uint32_t max,
               const uint8_t **data, uint32_t *length) {
  // The work buffer must have room for the two prefix bytes and max elements of the target kind.
  const PLI_DESCRIPTOR type = arithType(code, 0, 0, 0);
  EXP_EXTENT extent{};
  extent.str.cls = 2;
  extent.str.form = form;
  extent.str.length = max;
  // Clearing the prefix makes the length read as 0 if the conversion stores nothing.
  std::memset(work, 0, 2);
  CONVERT_OPERAND(operand, work, &type, &extent);
  *length = static_cast<uint32_t>(work[0] | work[1] << 8);
  *data = work + 2;
}

} // namespace

// Converts through the matrix and then fills the imaginary half if the target is complex; such a
// target needs room for two elements.
void CONVERT_OPERAND(const EXP_OPERAND *operand, void *target, const PLI_DESCRIPTOR *target_type,
                     const EXP_EXTENT *target_extent) {
  const void *source = valueOf(operand);
  const PLI_DESCRIPTOR *type = operand->type;
  const uint8_t code = type->arith.type;
  bool ebcdic = false;
  // A numeric picture states its encoding in its own flags, while character data follows the
  // evaluator's option.
  if (code == t_picture_fixed || code == t_picture_float)
    ebcdic = (type->arith.flags & f_picture_ebcdic) != 0;
  else if (code == t_char || code == t_char_varying || code == t_char_picture)
    ebcdic = evalOptions().ebcdic;
  // A negative prefix has to be caught here, before a conversion routine takes it as a length.
  if (isVaryingClass(code) && operand->extent != nullptr)
    CHECK_VARYING_LENGTH(source, operand->extent->str.form, operand->extent->str.flags);
  callMatrix(ebcdic, source, type, operand->extent, target, target_type, target_extent);
  // Complex values are two elements side by side, real part first, and the second one needs its
  // own matrix call.
  const bool target_complex =
      isArithmetic(target_type->arith.type) && (target_type->arith.flags & f_complex);
  if (!target_complex)
    return;
  // ELEMENT_SIZE counts one half, so with 8-byte elements the imaginary part starts at byte 8.
  void *imaginary = static_cast<uint8_t *>(target) + ELEMENT_SIZE(target_type);
  // With the complex flag cleared, the second element is converted as an ordinary real number.
  PLI_DESCRIPTOR real_target = *target_type;
  real_target.arith.flags &= static_cast<uint8_t>(~f_complex);
  if (isArithmetic(code) && (type->arith.flags & f_complex)) {
    PLI_DESCRIPTOR real_source = *type;
    real_source.arith.flags &= static_cast<uint8_t>(~f_complex);
    callMatrix(ebcdic, static_cast<const uint8_t *>(source) + ELEMENT_SIZE(type), &real_source,
               nullptr, imaginary, &real_target, nullptr);
  } else {
    // A source that is not complex arithmetic gives an imaginary part of zero. It is converted
    // rather than cleared, because zero is not all zero bytes in every type: packed decimal has a
    // sign nibble.
    callMatrix(false, &kZero, &kFixedBin31, nullptr, imaginary, &real_target, nullptr);
  }
}

// For data without an operand entry: the caller names the encoding, and there is no null test, no
// prefix check and no imaginary half.
void CONVERT_VALUE(bool ebcdic, const void *data, const PLI_DESCRIPTOR *type,
                   const EXP_EXTENT *extent, void *target, const PLI_DESCRIPTOR *target_type,
                   const EXP_EXTENT *target_extent) {
  callMatrix(ebcdic, data, type, extent, target, target_type, target_extent);
}

int32_t OPERAND_INTEGER(const EXP_OPERAND *operand) {
  // Starting from 0 gives a defined result if the matrix call returns without storing.
  int32_t value = 0;
  CONVERT_OPERAND(operand, &value, &kFixedBin31);
  return value;
}

// Points straight at the operand's bytes when it is a character string; work is written only when
// another type has to be converted.
void CHAR_OPERAND(const EXP_OPERAND *operand, uint8_t *work, const uint8_t **data,
                  uint32_t *length) {
  const uint8_t code = operand->type->arith.type;
  // A character picture has its length in the type, not in an extent, hence the call with a null
  // extent.
  if (code == t_char || code == t_char_picture) {
    *data = static_cast<const uint8_t *>(valueOf(operand));
    *length =
        code == t_char ? operand->extent->str.length : TYPE_STORAGE_SIZE(operand->type, nullptr);
    return;
  }
  if (code == t_char_varying) {
    const auto *bytes = static_cast<const uint8_t *>(valueOf(operand));
    // This test must come before prefixOf, because a null-terminated string has no prefix. The
    // scan stops at the declared length, so a missing terminator does not carry it further.
    if (operand->type->arith.flags & f_varyingz) {
      *data = bytes;
      *length = static_cast<uint32_t>(
          strnlen(reinterpret_cast<const char *>(bytes), operand->extent->str.length));
      return;
    }
    *length = prefixOf(bytes, operand->extent);
    *data = bytes + 2;
    return;
  }
  // 32767 is the largest length a signed 16-bit prefix can hold.
  toVarying(operand, work, t_char_varying, PLI_FORM_CHAR_VARYING, 32767, data, length);
}

// The length is in bits, and the data returned starts on a byte boundary.
void BIT_OPERAND(const EXP_OPERAND *operand, uint8_t *work, const uint8_t **data,
                 uint32_t *length) {
  const uint8_t code = operand->type->arith.type;
  if (code == t_bit) {
    const auto *bytes = static_cast<const uint8_t *>(valueOf(operand));
    *length = operand->extent->str.length;
    // An aligned value is used in place. Otherwise it is moved into work, after a check that it
    // fits there and, when data_size is known (not 0), that offset and length stay within the
    // value.
    if (operand->extent->str.bit_offset == 0) {
      *data = bytes;
      return;
    }
    // Realigned to the start of the work buffer, never past it nor past the value.
    if (*length > 8 * uint64_t{kWorkBuffer - 2} ||
        (operand->data_size != 0 &&
         (uint64_t{operand->extent->str.bit_offset} + *length + 7) / 8 > operand->data_size))
      fail(0);
    // Source and target differ only in bit offset. With offset 3 and length 10 the source spans (3
    // + 10 + 7) / 8 = 2 bytes, and the copy fills (10 + 7) / 8 = 2 bytes from the first bit of
    // work.
    const PLI_KIND_RECORD kind = kindOf(operand->type);
    EXP_EXTENT target = *operand->extent;
    target.str.bit_offset = 0;
    // Bits of the last byte beyond the length read as zero unless the copy sets them.
    std::memset(work, 0, (*length + 7) / 8);
    ORXPCBBA(bytes, &kind, operand->extent, work, &kind, &target);
    *data = work;
    return;
  }
  if (code == t_bit_varying) {
    const auto *bytes = static_cast<const uint8_t *>(valueOf(operand));
    *length = prefixOf(bytes, operand->extent);
    *data = bytes + 2;
    return;
  }
  toVarying(operand, work, t_bit_varying, PLI_FORM_BIT_VARYING, 32767, data, length);
}

// The length counts graphics of two bytes each, not bytes.
void GRAPHIC_OPERAND(const EXP_OPERAND *operand, uint8_t *work, const uint8_t **data,
                     uint32_t *length) {
  const uint8_t code = operand->type->arith.type;
  if (code == t_graphic) {
    *data = static_cast<const uint8_t *>(valueOf(operand));
    *length = operand->extent->str.length;
    return;
  }
  if (code == t_graphic_varying) {
    const auto *bytes = static_cast<const uint8_t *>(valueOf(operand));
    if (operand->type->arith.flags & f_varyingz) {
      *data = bytes;
      *length = static_cast<uint32_t>(GRAPHIC_Z_LENGTH(bytes, operand->extent->str.length));
      return;
    }
    *length = prefixOf(bytes, operand->extent);
    *data = bytes + 2;
    return;
  }
  // 16383 graphics take 32766 bytes, the most whole graphics that stay within 32767 bytes.
  toVarying(operand, work, t_graphic_varying, PLI_FORM_GRAPHIC_VARYING, 16383, data, length);
}

// The type supplies the scale, so a point in the text is skipped: 101B gives 5, and 1.1B gives the
// stored integer 3.
void BINARY_CONSTANT(const uint8_t *text, void *target, const PLI_DESCRIPTOR *type) {
  const bool complex = (type->arith.flags & f_complex) != 0;
  const size_t length = textLength(text);
  const char *chars = textChars(text);
  // Drops the closing letter, or two of them for a complex constant; a text too short for that has
  // no digits and gives 0 instead of a wrapped length.
  const size_t n = length >= (complex ? 2u : 1u) ? length - (complex ? 2 : 1) : 0;
  uint32_t value = 0;
  for (size_t i = 0; i < n; ++i) {
    if (chars[i] == '.')
      continue;
    // The low four bits of a digit character are its value in ASCII and in EBCDIC alike.
    value = value * 2 + static_cast<uint32_t>(chars[i] & 0x0F);
  }
  const auto stored = static_cast<int32_t>(value);
  PLI_DESCRIPTOR real = *type;
  real.arith.flags &= static_cast<uint8_t>(~f_complex);
  auto *bytes = static_cast<uint8_t *>(target);
  const uint32_t element = ELEMENT_SIZE(type);
  // An imaginary constant has a real part of zero, and its number goes into the second element.
  if (complex) {
    std::memset(bytes, 0, element);
    bytes += element;
  }
  // The copy reads from a four-byte integer, so the element must not be larger than that. With two
  // bytes, 101B is stored as 05 00.
  std::memcpy(bytes, &stored, element); // little-endian: the low bytes
}

void DECIMAL_CONSTANT(const uint8_t *text, void *target, const PLI_DESCRIPTOR *type) {
  const bool complex = (type->arith.flags & f_complex) != 0;
  const uint32_t element = ELEMENT_SIZE(type);
  auto *bytes = static_cast<uint8_t *>(target);
  if (complex) {
    std::memset(bytes, 0, element);
    // A packed zero still needs its plus sign, C, in the last nibble.
    bytes[element - 1] = 0x0C;
    bytes += element;
  }
  const char *chars = textChars(text);
  size_t length = textLength(text);
  if (complex && length > 0)
    --length; // the I
  char digits[64];
  size_t count = 0;
  // Only digits are collected, so the point is dropped; its place is given by the type's scale.
  for (size_t i = 0; i < length && count < sizeof digits; ++i)
    if (chars[i] >= '0' && chars[i] <= '9')
      digits[count++] = chars[i];
  // Packed: the digits right-aligned in the element, the sign nibble last.
  std::memset(bytes, 0, element);
  // Nibbles are numbered from the left and filled from the right. For 12.5 in two bytes the sign
  // goes to nibble 3 and the digits 5, 2 and 1 to nibbles 2, 1 and 0, which gives 12 5C. The loop
  // ends at nibble 0, so nothing is written in front of the element.
  size_t nibble = element * 2 - 1; // the sign nibble
  bytes[element - 1] = 0x0C;
  for (size_t i = count; i > 0 && nibble > 0; --i) {
    --nibble;
    const auto digit = static_cast<uint8_t>(digits[i - 1] - '0');
    bytes[nibble / 2] |= nibble % 2 == 0 ? static_cast<uint8_t>(digit << 4) : digit;
  }
}

// Converts the constant's text, prefix included, as a VARYING character string under a guard,
// since the conversion may raise conditions.
void ORXQPSF(const uint8_t *text, void *target, const PLI_DESCRIPTOR *type) {
  // The handler has no access to this function's locals except through the context pointer, so it
  // leaves the condition code here.
  struct Seen {
    uint8_t code = 0;
  } seen;
  PLI_DESCRIPTOR extent{};
  extent.str.cls = 2;
  extent.str.form = PLI_FORM_CHAR_VARYING;
  extent.str.length = static_cast<uint32_t>(textLength(text));
  const PLI_KIND_RECORD kind{t_char_varying, 0, 0, 0, 0};
  PliGuardedFrame frame(
      "ORXQPSF",
      [](void *context) {
        const PLI_CONDITION_RECORD *handled = ORXPERNG()->next;
        static_cast<Seen *>(context)->code =
            handled != nullptr ? handled->code : uint8_t{PLI_ERROR};
      },
      &seen);
  // An UNDERFLOW leaves the run time's result.
  frame.passOver(PLI_UNDERFLOW);
  // A result of 0 means the body ran to its end and the target is complete.
  if (frame.run([&] { ORXPCCAA(text, &kind, &extent, target, type); }) == 0)
    return;
  auto *bytes = static_cast<uint8_t *>(target);
  const uint32_t element = ELEMENT_SIZE(type);
  const bool complex = (type->arith.flags & f_complex) != 0;
  // An overflowing constant becomes the largest finite number of the element's format instead of
  // an error.
  if (seen.code == PLI_OVERFLOW) {
    uint8_t huge[16] = {};
    // The bytes are stored low end first: 0x7F7FFFFF is the largest finite single, and the 8-byte
    // and extended cases follow the same pattern.
    if (element == 4) {
      const uint8_t h[4] = {0xFF, 0xFF, 0x7F, 0x7F};
      std::memcpy(huge, h, 4);
    } else if (element == 8) {
      const uint8_t h[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0x7F};
      std::memcpy(huge, h, 8);
    } else {
      std::memset(huge, 0xFF, 8);
      huge[8] = 0xFE;
      huge[9] = 0x7F;
    }
    // As with the other constants, a complex one gets a zero real part and its number in the
    // second element.
    if (complex) {
      std::memset(bytes, 0, element);
      std::memcpy(bytes + element, huge, element);
    } else {
      std::memcpy(bytes, huge, element);
    }
    return;
  }
  // A condition other than overflow leaves no usable value, so the evaluation ends.
  fail(0);
}

// Replaces the operand's value by its conversion to type, held within the entry itself.
void CONVERT_OPERAND_INLINE(EXP_OPERAND *operand, const PLI_DESCRIPTOR &type) {
  const uint32_t size = ELEMENT_SIZE(&type) * ((type.arith.flags & f_complex) ? 2 : 1);
  // A separate buffer is needed because the source may be operand->value itself, which must stay
  // intact until the conversion is done.
  alignas(16) uint8_t converted[sizeof operand->value] = {};
  if (size > sizeof converted)
    fail(0);
  CONVERT_OPERAND(operand, converted, &type);
  // Must come after the conversion, which still reads the old data, type and extent.
  RELEASE_OPERAND(operand);
  operand->kind = 3;
  operand->inline_type = type;
  operand->type = &operand->inline_type;
  // Zero sizes tell releaseReference that type, descriptor and data are not pool blocks to give
  // back.
  operand->type_size = 0;
  operand->extent = nullptr;
  operand->array_descriptor = nullptr;
  operand->descriptor = nullptr;
  operand->descriptor_size = 0;
  std::memcpy(operand->value, converted, sizeof converted);
  operand->data = operand->value;
  operand->data_size = 0;
}

// At most sizeof operand->value bytes are taken; null data leaves the value as PUSH_OPERAND made
// it.
EXP_OPERAND *PUSH_INLINE_VALUE(const PLI_DESCRIPTOR &type, const void *data, size_t size) {
  EXP_OPERAND *operand = PUSH_OPERAND();
  operand->kind = 3;
  operand->inline_type = type;
  operand->type = &operand->inline_type;
  if (size > sizeof operand->value)
    size = sizeof operand->value;
  if (data != nullptr && size != 0)
    std::memcpy(operand->value, data, size);
  operand->data = operand->value;
  return operand;
}

// The length counts characters, bits or graphics according to code.
EXP_OPERAND *PUSH_STRING_VALUE(uint8_t code, uint8_t flags, const void *data, uint32_t length) {
  EXP_OPERAND *operand = PUSH_OPERAND();
  operand->kind = 3;
  operand->inline_type = arithType(code, flags, 0, 0);
  // Strings have no scale, so the field is zeroed whatever arithType put there.
  operand->inline_type.arith.scale = 0;
  operand->type = &operand->inline_type;
  operand->inline_extent.str.cls = 2;
  operand->inline_extent.str.form = code == t_bit       ? PLI_FORM_BIT
                                    : code == t_graphic ? PLI_FORM_GRAPHIC
                                                        : PLI_FORM_CHAR;
  if (code == t_char && evalOptions().ebcdic)
    operand->inline_extent.str.flags = x_ebcdic;
  operand->inline_extent.str.length = length;
  operand->extent = &operand->inline_extent;
  // Ten bits take 2 bytes, ten graphics 20, ten characters 10.
  const size_t size = code == t_bit       ? (size_t{length} + 7) / 8
                      : code == t_graphic ? 2 * size_t{length}
                                          : length;
  operand->data = operand->value; // an empty string has a value too
  // Data already points at the value field, so valueOf accepts an empty string.
  if (size == 0)
    return operand;
  // A string too long for the entry is interned; + 2 skips the length prefix of the stored text.
  // Interned texts are shared, so nothing may write through this pointer.
  if (size > sizeof operand->value) {
    operand->data = const_cast<uint8_t *>(TXT_INTERN(data, size) + 2);
  } else {
    std::memcpy(operand->value, data, size);
    operand->data = operand->value;
  }
  return operand;
}

// For t_bit the storage size is in bits and is rounded up: 12 bits give 2 bytes.
uint32_t OPERAND_BYTE_SIZE(const EXP_OPERAND *operand) {
  const uint32_t size = TYPE_STORAGE_SIZE(operand->type, operand->extent);
  return operand->type->arith.type == t_bit ? (size + 7) / 8 : size;
}

} // namespace plieval
