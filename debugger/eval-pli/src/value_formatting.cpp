// Values as the debugger shows them: the PL/I character form of computational
// values, locators as the expressions that rebuild them.
#include "expression_entries.hpp"

#include "orxws20.h"
#include "orxwstb.h"
#include "pli_guarded_frame.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace plieval;

namespace {

// The snapshot whose type definitions name a handle's structure type, while
// a result is formatted.
const CURRENT_BLK *formatBlock = nullptr;

// The longest text fits a two-byte length with the top bit clear. valueText also has to hold
// quotes, suffix and the closing zero: 32765 characters in quotes just fit, and one more is
// refused.
constexpr uint32_t kMaxText = 32767;
uint8_t formatText[2 + kMaxText];
char valueText[32768];

// Stores the length low byte first, then the bytes, and cuts longer input at kMaxText.
void setText(const void *bytes, size_t length) {
  length = std::min<size_t>(length, kMaxText);
  formatText[0] = static_cast<uint8_t>(length);
  formatText[1] = static_cast<uint8_t>(length >> 8);
  std::memcpy(formatText + 2, bytes, length);
}

size_t textLength() { return formatText[0] | formatText[1] << 8; }

std::string hexOfLocator(const void *data, const PLI_DESCRIPTOR *type) {
  char digits[8];
  // A nonnative locator is shown in the order its bytes are stored; a native one goes through
  // ORXPBCHY with its type. The eight digits have no closing zero, hence the explicit length.
  if (type->arith.flags & f_nonnative) {
    ORXPBCHX(data, 4, digits, pliHexDigitPairs);
  } else {
    PLI_DESCRIPTOR native = *type;
    ORXPBCHY(data, 4, digits, pliHexDigitPairs, &native, nullptr);
  }
  return std::string(digits, 8);
}

// The text is left in formatText with its length in front, where ORXQEXPL picks it up. A value
// with no text form ends in fail, which ORXQEXPL turns into null.
void FORMAT_VALUE_TEXT(const void *data, const EXP_EXTENT *extent, const PLI_DESCRIPTOR *type) {
  const uint8_t code = type->arith.type;
  const PLI_DESCRIPTOR target_type = arithType(t_char_varying, 0, 0, 0);
  EXP_EXTENT target{};
  target.str.cls = 2;
  target.str.form = PLI_FORM_CHAR_VARYING;
  target.str.length = kMaxText;
  auto toCharVarying = [&] {
    formatText[0] = formatText[1] = 0;
    CONVERT_VALUE(false, data, type, extent, formatText, &target_type, &target);
  };
  switch (code) {
  case t_fixed_bin:
  case t_fixed_dec:
  case t_float:
    toCharVarying();
    return;
  case t_picture_fixed:
  case t_picture_float: {
    // Byte 5 is the picture's length; a complex value holds two such parts, so a length of 5 takes
    // 10 bytes.
    const size_t n = size_t{type->bytes[5]} * ((type->arith.flags & f_complex) ? 2 : 1);
    setText(data, n);
    if (type->arith.flags & f_picture_ebcdic)
      ORXPBE2A(reinterpret_cast<char *>(formatText + 2), static_cast<int32_t>(textLength()));
    return;
  }
  case t_char:
  case t_char_varying:
    if (extent == nullptr)
      fail(0);
    CHECK_VARYING_LENGTH(data, extent->str.form, extent->str.flags);
    toCharVarying();
    if (extent->str.flags & x_ebcdic)
      ORXPBE2A(reinterpret_cast<char *>(formatText + 2), static_cast<int32_t>(textLength()));
    return;
  case t_bit:
  case t_bit_varying:
    if (extent == nullptr)
      fail(0);
    CHECK_VARYING_LENGTH(data, extent->str.form, extent->str.flags);
    toCharVarying();
    return;
  case t_char_picture: {
    // The length is a two-byte number whose top bit is not part of it: bytes 05 80 give 5.
    setText(data, (type->bytes[2] | type->bytes[3] << 8) & 0x7FFF);
    if (type->arith.flags & f_picture_ebcdic)
      ORXPBE2A(reinterpret_cast<char *>(formatText + 2), static_cast<int32_t>(textLength()));
    return;
  }
  case t_graphic:
  case t_graphic_varying: {
    if (extent == nullptr)
      fail(0);
    CHECK_VARYING_LENGTH(data, extent->str.form, extent->str.flags);
    const auto *bytes = static_cast<const uint8_t *>(data);
    size_t count;
    if (extent->str.form == PLI_FORM_GRAPHIC) {
      count = extent->str.length;
    } else if (extent->str.form == PLI_FORM_GRAPHIC_VARYING) {
      count = (extent->str.flags & x_prefix_big_endian) ? (bytes[0] << 8 | bytes[1])
                                                        : (bytes[1] << 8 | bytes[0]);
      bytes += 2;
    } else {
      count = GRAPHIC_Z_LENGTH(bytes, extent->str.length);
    }
    // Graphic characters take two bytes, so the limit is 16383 of them, or 32766 bytes; cutting
    // the byte count at kMaxText could split one.
    setText(bytes, 2 * std::min<size_t>(count, 16383));
    return;
  }
  case t_offset: {
    const std::string text = "OFFSETVALUE('" + hexOfLocator(data, type) + "'xn)";
    setText(text.data(), text.size());
    return;
  }
  case t_pointer: {
    const std::string text = "PTRVALUE('" + hexOfLocator(data, type) + "'xn)";
    setText(text.data(), text.size());
    return;
  }
  case t_handle: {
    std::string name;
    // formatBlock must be set for this: without a snapshot the name is not found and the handle
    // has no text.
    if (!STRUCTURE_TYPE_NAME(word(type, 1), formatBlock, &name))
      fail(0);
    const std::string text =
        "BIND(: " + name + ", PTRVALUE('" + hexOfLocator(data, type) + "'xn) :)";
    setText(text.data(), text.size());
    return;
  }
  default:
    fail(0);
  }
}

// The text of an operand's value, or null.
const uint8_t *ORXQEXPL(const EXP_OPERAND *operand) {
  if (operand->kind == 0 || operand->kind == 2 || operand->data == nullptr ||
      operand->type == nullptr)
    return nullptr;
  const uint8_t code = operand->type->arith.type;
  // Of the codes from 32 up, offsets, pointers and handles have a text.
  if (code >= 32 && code != t_offset && code != t_pointer && code != t_handle)
    return nullptr;
  PliGuardedFrame frame("ORXQEXPL");
  if (frame.run([&] { FORMAT_VALUE_TEXT(operand->data, operand->extent, operand->type); }) != 0)
    return nullptr;
  return formatText;
}

// The bytes representation 1 shows, and their number.
size_t hexBytes(const EXP_OPERAND *operand, size_t text_length, const uint8_t **bytes) {
  const auto *data = static_cast<const uint8_t *>(operand->data);
  const bool varyingz = (operand->type->arith.flags & f_varyingz) != 0;
  size_t n;
  // Varying values show their current length, taken from the formatted text, and leave out the
  // two-byte prefix, which a VARYINGZ string does not have. Nine bits take (9 + 7) / 8 = 2 bytes.
  // Graphic text is already counted in bytes.
  switch (operand->type->arith.type) {
  case t_char_varying:
    *bytes = varyingz ? data : data + 2;
    n = text_length;
    break;
  case t_bit_varying:
    *bytes = data + 2;
    n = (text_length + 7) / 8;
    break;
  case t_graphic_varying:
    *bytes = data + 2;
    n = text_length;
    break;
  default:
    *bytes = data;
    n = OPERAND_BYTE_SIZE(operand);
    break;
  }
  return n % 16384;
}

} // namespace

extern "C" uint16_t DBGFORMATTREEVALUE(TreeNodeInfo handle, uint16_t representation,
                                       EvalResultInfo result_handle, const char **value) {
  *value = nullptr;
  return guarded("DBGFORMATTREEVALUE", uint16_t{41}, [&]() -> uint16_t {
    EXPR_RESULT *result = resultOf(result_handle);
    EXP_OPERAND *operand = result != nullptr ? result->operand : nullptr;
    if (operand == nullptr)
      return 41;
    // For another kind the handle is not used: the result's operand is formatted with the bytes it
    // holds.
    if (operand->kind == 2) {
      // An element or member node: its value is read again.
      operand = nodeOf(handle);
      if (operand == nullptr || operand->data == nullptr || operand->data_size == 0)
        return 41;
      POPERANDCONTEXT = operand->context;
      if (!readDebuggee(operand->address, operand->data_size, operand->data))
        return 41;
    }
    formatBlock = result->snapshot;
    POPERANDCONTEXT = result->context;
    // formatBlock is set just for this call. ORXQEXPL returns null instead of passing a failure
    // on, so the reset is reached in that case too.
    const uint8_t *text = ORXQEXPL(operand);
    formatBlock = nullptr;
    if (text == nullptr)
      return 41;
    std::string out(reinterpret_cast<const char *>(text + 2), text[0] | text[1] << 8);
    if (representation == 1) {
      // The hexadecimal form reads the operand's bytes, not the text, so EBCDIC data shows its
      // stored codes; the text is still needed for its length.
      const uint8_t *bytes = nullptr;
      const size_t n = hexBytes(operand, out.size(), &bytes);
      std::string hex(2 * n, '0');
      if (n != 0)
        ORXPBCHX(bytes, static_cast<int32_t>(n), hex.data(), pliHexDigitPairs);
      out = hex;
    }
    const uint8_t code = operand->type->arith.type;
    const bool hex = representation == 1;
    // CHAR 'abc' comes out as 'abc' or '616263'X; numbers and locators go without quotes.
    if (code == t_char || code == t_char_varying || code == t_char_picture)
      out = "'" + out + "'" + (hex ? "X" : "");
    else if (code == t_bit || code == t_bit_varying)
      out = "'" + out + "'" + (hex ? "BX" : "B");
    else if (code == t_graphic || code == t_graphic_varying)
      out = "'" + out + "'" + (hex ? "GX" : "G");
    // A text that would not fit the buffer is not given.
    if (out.size() + 1 > sizeof valueText)
      return 41;
    std::memcpy(valueText, out.c_str(), out.size() + 1);
    *value = valueText;
    return 38;
  });
}
