// QTRGCOBF: the display text of one item in one of the COBFMT_* forms.
#include "cobol_data.h"
#include "decimal_method.hpp"
#include "program_frame.hpp"

#include <cstring>
#include <vector>

namespace cobol_data {

namespace {

constexpr int32_t kDisplayFloat = 1;
constexpr int32_t kDisplayText = 2;
constexpr int32_t kDisplayBinary = 3;

// The object is built on the first call and kept, so format() sets the return code on the same
// program that the entry point runs.
CobProgram &formatProgram() {
  static CobProgram program({"QTRGCOBF", TextSet::Ebcdic, false});
  return program;
}

// LENGTH is the item's size in bytes and DIGITS is counted apart from it: a single goes in as 4
// bytes with 8 digits, a double as 8 bytes with 17.
void show(const unsigned char *control, const void *address, int32_t length, int32_t digits,
          int32_t kind) {
  const CobDisplayItem item{address, length, digits, kind};
  _qtrcDisplay(control, &item);
}

void showPacked(const void *item) {
  unsigned char result[19];
  const void *converted = _qtrcBCD_CONV_Pckd_To_ZndLS(item, result, 18, 18);
  unsigned char zoned[19];
  // The text is taken from the address the conversion returns, which need not be assumed to be
  // RESULT.
  std::memcpy(zoned, converted, sizeof zoned);
  show(DISPLAY_CTL_PLAIN, zoned, 19, 18, kDisplayText);
}

void showHostShort(const void *item) {
  // The value is narrowed to a float because the display item below declares 4 bytes of storage.
  const auto single =
      static_cast<float>(_qtrcConvHex4toIEEE(static_cast<uint32_t>(readBigEndian(item, 4))));
  show(DISPLAY_CTL_FLOAT, &single, 4, 8, kDisplayFloat);
}

void showHostLong(const void *item) {
  const uint64_t host = readBigEndian(item, 8);
  const double value = _qtrcConvHex8toIEEE(&host);
  show(DISPLAY_CTL_FLOAT, &value, 8, 17, kDisplayFloat);
}

// The whole item, however long: no fixed text area.
void showHostText(const uint32_t *length, const void *item) {
  // The cap keeps the count positive once it is signed: a length of 0x80000000 becomes 0x7FFFFFFF
  // instead of a negative number.
  const uint32_t capped = *length < 0x7FFFFFFFu ? *length : 0x7FFFFFFFu;
  const auto bytes = static_cast<int32_t>(capped);
  // The extra byte gives an empty item a real buffer address, and the vector starts out filled
  // with zeros.
  std::vector<unsigned char> text(static_cast<size_t>(bytes) + 1);
  int32_t cell = bytes;
  if (_qtrConvToASCII(item, bytes, text.data(), &cell) != 0)
    writeConversionFailure(1, "STR-HOST", "QTRGCOBF", 145);
  show(DISPLAY_CTL_PLAIN, text.data(), bytes, bytes, kDisplayText);
}

// LENGTH is read for host text and passed on for DBCS; the other forms have fixed sizes and ignore
// it.
void format(const uint16_t *format, const uint32_t *length, const void *item) {
  switch (*format) {
  case COBFMT_BINARY_UNSIGNED:
  case COBFMT_BINARY_SIGNED:
    show(DISPLAY_CTL_PLAIN, item, 8, 18, kDisplayBinary);
    return;
  case COBFMT_PACKED:
    showPacked(item);
    return;
  case COBFMT_FLOAT_SHORT:
    show(DISPLAY_CTL_FLOAT, item, 4, 8, kDisplayFloat);
    return;
  case COBFMT_FLOAT_LONG:
    show(DISPLAY_CTL_FLOAT, item, 8, 17, kDisplayFloat);
    return;
  case COBFMT_HOST_FLOAT_SHORT:
    showHostShort(item);
    return;
  case COBFMT_HOST_FLOAT_LONG:
    showHostLong(item);
    return;
  case COBFMT_HOST_TEXT:
    showHostText(length, item);
    return;
  case COBFMT_HOST_DBCS:
    // The DBCS routine does its own display, and its return code becomes the one of this program.
    formatProgram().returnCode() = QTRGDBCF(format, length, item);
    return;
  default:
    // An unknown form displays nothing and answers 1.
    formatProgram().returnCode() = 1;
    return;
  }
}

} // namespace

} // namespace cobol_data

extern "C" uint16_t QTRGCOBF(const uint16_t *format, const uint32_t *length, const void *item) {
  using namespace cobol_data;
  // The qualified name is needed because the parameter format hides the function of the same name.
  return formatProgram().run([&] { cobol_data::format(format, length, item); });
}
