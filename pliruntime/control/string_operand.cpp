// The bytes of a string operand as its descriptor gives them.
#include "control.h"

#include <cstring>

namespace pli {

uint32_t string_operand_length(const void *text, const PLI_DESCRIPTOR *descriptor) {
  const auto *bytes = static_cast<const uint8_t *>(text);
  const uint32_t declared = descriptor->str.length;
  switch (descriptor->str.form) {
  case PLI_FORM_CHAR_VARYINGZ:
    // Never past the declared length: a missing NUL must not run on.
    return static_cast<uint32_t>(strnlen(static_cast<const char *>(text), declared));
  case PLI_FORM_GRAPHIC_VARYINGZ: {
    uint32_t units = 0;
    while (units < declared && (bytes[2 * units] != 0 || bytes[2 * units + 1] != 0))
      ++units;
    return units * 2;
  }
  case PLI_FORM_CHAR_VARYING:
  case PLI_FORM_GRAPHIC_VARYING: {
    const uint32_t prefix = varying_prefix(text, descriptor);
    return descriptor->str.form == PLI_FORM_GRAPHIC_VARYING ? prefix * 2 : prefix;
  }
  case PLI_FORM_GRAPHIC:
    return declared * 2;
  default:
    return declared;
  }
}

uint32_t varying_prefix(const void *text, const PLI_DESCRIPTOR *descriptor) {
  const auto *bytes = static_cast<const uint8_t *>(text);
  return (descriptor->str.flags & PLI_STR_BIG_ENDIAN_PREFIX) ? (uint32_t{bytes[0]} << 8) | bytes[1]
                                                             : (uint32_t{bytes[1]} << 8) | bytes[0];
}

void store_varying_prefix(void *text, uint32_t length, const PLI_DESCRIPTOR *descriptor) {
  auto *bytes = static_cast<uint8_t *>(text);
  const bool big = (descriptor->str.flags & PLI_STR_BIG_ENDIAN_PREFIX) != 0;
  bytes[big ? 0 : 1] = static_cast<uint8_t>(length >> 8);
  bytes[big ? 1 : 0] = static_cast<uint8_t>(length);
}

const uint8_t *string_operand_text(const void *text, const PLI_DESCRIPTOR *descriptor) {
  const auto *bytes = static_cast<const uint8_t *>(text);
  const uint8_t form = descriptor->str.form;
  return form == PLI_FORM_CHAR_VARYING || form == PLI_FORM_GRAPHIC_VARYING ? bytes + 2 : bytes;
}

PLI_DESCRIPTOR character_descriptor(uint32_t length) {
  PLI_DESCRIPTOR d{};
  d.str.cls = 2;
  d.str.form = PLI_FORM_CHAR;
  d.str.length = length;
  return d;
}

std::string operand_ascii(const void *text, const PLI_DESCRIPTOR *descriptor) {
  if (text == nullptr || descriptor == nullptr)
    return {};
  std::string out(reinterpret_cast<const char *>(string_operand_text(text, descriptor)),
                  string_operand_length(text, descriptor));
  if ((descriptor->str.flags & PLI_STR_EBCDIC) && !out.empty())
    pliEbcdicToAscii(out.data(), out.data(), static_cast<int32_t>(out.size()));
  return out;
}

} // namespace pli
