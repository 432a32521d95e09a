// RANDOM, the binary search of compiled code, MPSTR and SYSTEM.
#include "control.h"

#include "crtsys.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr uint64_t kMultiplier = 950706376;
constexpr uint64_t kModulus = 2147483647;

uint32_t g_random_state = 1;

long double random_result() {
  return static_cast<long double>(g_random_state) / static_cast<long double>(kModulus);
}

} // namespace

extern "C" {

long double ORXPBRN1(int32_t seed) {
  if (seed <= 0) {
    ORXPERRC(PLI_ERROR, 195, 2);
    return random_result();
  }
  g_random_state =
      static_cast<uint32_t>(uint64_t{static_cast<uint32_t>(seed)} * kMultiplier % kModulus);
  return random_result();
}

long double ORXPBRN0() {
  g_random_state = static_cast<uint32_t>(uint64_t{g_random_state} * kMultiplier % kModulus);
  return random_result();
}

int32_t ORXPBOIX(int32_t value, const int32_t *array, int32_t count) {
  int32_t low = 0;
  int32_t high = count - 1;
  int32_t middle = 0;
  while (low <= high) {
    middle = low + (high - low) / 2;
    if (array[middle] == value)
      return middle;
    if (array[middle] < value)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return middle;
}

void ORXPBMPS(const void *string, const PLI_DESCRIPTOR *descriptor, void *target,
              const PLI_DESCRIPTOR *target_descriptor) {
  const uint32_t length = pli::string_operand_length(string, descriptor);
  const uint8_t *source = pli::string_operand_text(string, descriptor);
  const uint32_t capacity = target_descriptor->str.length;
  const uint8_t *lead = pliDbcsEnvironment->lead_bytes;
  // Whole characters only: a lead byte and its second byte go together.
  uint32_t copied = 0;
  while (copied < length) {
    const uint32_t width = lead[source[copied]] != 0 ? 2 : 1;
    if (copied + width > capacity || copied + width > length)
      break;
    copied += width;
  }
  auto *bytes = static_cast<uint8_t *>(target);
  switch (target_descriptor->str.form) {
  case PLI_FORM_CHAR_VARYINGZ:
    std::memmove(bytes, source, copied);
    bytes[copied] = 0;
    return;
  case PLI_FORM_CHAR_VARYING:
    std::memmove(bytes + 2, source, copied);
    pli::store_varying_prefix(bytes, copied, target_descriptor);
    return;
  default:
    std::memmove(bytes, source, copied);
    std::memset(bytes + copied, (target_descriptor->str.flags & PLI_STR_EBCDIC) ? 0x40 : ' ',
                capacity - copied);
  }
}

int32_t ORXPBSYS(const char *command, int32_t length) {
  const std::string line(command, static_cast<size_t>(std::max(length, 0)));
  return _SysRunCommand(line.c_str());
}

} // extern "C"
