// QTRGDBCF: a host DBCS item through the display service.
#include "cobol_data.h"
#include "dbcs_program.hpp"

#include <vector>

namespace cobol_data {

namespace {

constexpr int32_t kDisplayDbcs = 4;

void display(const uint32_t *length, const void *item) {
  // The cap is the largest even 32-bit signed value, so the narrowing below cannot turn negative.
  // Halving and doubling then drops an odd last byte: 7 becomes 6.
  const uint32_t capped = *length < 0x7FFFFFFEu ? *length : 0x7FFFFFFEu;
  const auto bytes = static_cast<int32_t>(capped / 2 * 2);
  std::vector<unsigned char> tstr(static_cast<size_t>(bytes) + 1);
  int32_t cell = bytes;
  if (_qtrConvToASCII(item, -bytes, tstr.data(), &cell) != 0)
    writeConversionFailure(1, "TSTR", kDbcsProgramName, 323);
  // Shown even after a failed conversion, with the work area as it stands.
  const CobDisplayItem shown{tstr.data(), bytes, bytes, kDisplayDbcs};
  _qtrcDisplay(DISPLAY_CTL_PLAIN, &shown);
}

} // namespace

} // namespace cobol_data

// The format argument is not read.
extern "C" uint16_t QTRGDBCF(const uint16_t *, const uint32_t *length, const void *item) {
  using namespace cobol_data;
  return dbcsProgram().run([&] { display(length, item); });
}
