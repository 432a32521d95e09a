// ZAMKUDEB: the logical-table dump.
#include "macro_storage.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

using namespace pp::macro;

namespace {

void line(int16_t carriage_control, std::string_view text) { printText(carriage_control, text); }

// Puts text at a 1-based column of the line buffer.
void at(char *buffer, int column, std::string_view text) {
  // Writes neither a terminator nor padding and checks no bounds: column and text together must
  // stay within the 209-character buffer.
  std::memcpy(buffer + column - 1, text.data(), text.size());
}

void decimalAt(char *buffer, int column, int64_t value, int width) {
  decimalField(value, buffer + column - 1, width);
}

// Formats to the width with leading blanks, then keeps the last positions. With width 8 and keep
// 6, 0x1A2B gives two blanks and 1A2B, and 0x12345678 gives 345678.
void hexAt(char *buffer, int column, uint32_t value, int width, int keep) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%*X", width, value);
  at(buffer, column, std::string_view(digits + width - keep, static_cast<size_t>(keep)));
}

} // namespace

extern "C" void ZAMKUDEB(const char module[8]) {
  MACRO_RUN_STATE &r = *currentRun();
  // Eight characters are taken from the name, so it needs no terminator but must be blank-padded
  // if shorter.
  line(1, std::string("           CALLING MODULE: ") + std::string(module, 8));
  if (!r.table_dump)
    return;
  char buffer[209];
  line(3, "                    LOGICAL  TABLE  INFORMATION");
  std::memset(buffer, ' ', sizeof buffer);
  at(buffer, 1, "     TOTAL NUMBER OF ENTRIES = ");
  decimalAt(buffer, 32, r.table_count, 6);
  // The printed length is the last column used: a field of 6 at column 32 ends in 37.
  line(2, std::string_view(buffer, 37));
  std::memset(buffer, ' ', sizeof buffer);
  at(buffer, 1, "     FIRST FREE ENTRY IS ");
  decimalAt(buffer, 26, r.first_free_hint, 6);
  line(2, std::string_view(buffer, 31));
  line(2, "   ID      SIZE     ADDRESS  IN CORE  IN TRANSIT  SWAPPABLE  "
          "PERMANENT  DISK ADDRESS");
  // The counter is wider than the 16-bit table number, so the loop also ends when the count is
  // 32767.
  for (int32_t n = 1; n <= r.table_count; ++n) {
    const LOGICAL_TABLE_ENTRY entry = tableEntry(static_cast<int16_t>(n));
    std::memset(buffer, ' ', sizeof buffer);
    // Only the low 32 bits of the address are shown.
    const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entry.block));
    // A size of zero marks a free entry, whether newly made or given back by ZAMKUFLB.
    if (entry.size == 0) {
      at(buffer, 1, "        FREE ENTRY   NEXT FREE ENTRY IS ");
      decimalAt(buffer, 2, n, 6);
      decimalAt(buffer, 41, address & 0xFFFF, 6);
      line(1, std::string_view(buffer, 46));
      continue;
    }
    decimalAt(buffer, 2, n, 6);
    decimalAt(buffer, 10, entry.size, 6);
    hexAt(buffer, 20, address, 8, 8);
    // Indexed by the outcome of each flag test; both words have three characters, so the columns
    // line up.
    const char *yes_no[] = {"NO ", "YES"};
    at(buffer, 32, yes_no[(entry.flags & LT_IN_CORE) != 0]);
    at(buffer, 43, yes_no[(entry.flags & LT_IN_TRANSIT) != 0]);
    at(buffer, 54, yes_no[(entry.flags & LT_SWAPPABLE) != 0]);
    at(buffer, 65, yes_no[(entry.flags & LT_PERMANENT) != 0]);
    hexAt(buffer, 76, static_cast<uint32_t>(entry.disk_address), 8, 6);
    line(1, std::string_view(buffer, 81));
  }
}
