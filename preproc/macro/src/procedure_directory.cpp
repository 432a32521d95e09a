// ZAMKUDIR: procedures by primary or secondary name.
#include "macro_procedures.h"
#include "macro_storage.h"

#include <cstring>

using namespace pp::macro;

namespace {

// Looks up the name held in the run state's current_name among the procedures, which are numbered
// from 1, and can add it to the current one. The mode comes in through the same variable that
// returns the number found, or 0. A name missing in mode 1 is registered for current_pass, yet the
// result stays 0.
uint8_t *record(int32_t pass) {
  return ZAMKUTR(currentRun()->pass_table, (pass - 1) * PT_ENTRY_SIZE);
}

bool matches(const MACRO_RUN_STATE &r, int32_t pass) {
  const uint8_t *p = record(pass);
  const int32_t length = r.current_name_length;
  if (p[PT_NAME_LENGTH] == length &&
      std::memcmp(p + PT_NAME, r.current_name, static_cast<size_t>(length)) == 0)
    return true;
  const int16_t names = load<int16_t>(p + PT_SECONDARY_NAMES);
  if (names == 0)
    return false;
  // The table is a 32-bit count followed by entries of 100 name bytes and a 16-bit length; the
  // second entry begins at 4 + SN_ENTRY_SIZE.
  const uint8_t *t = ZAMKUTR(names, 0);
  const int32_t count = load<int32_t>(t);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t *e = t + 4 + i * SN_ENTRY_SIZE;
    if (load<int16_t>(e + 100) == length &&
        std::memcmp(e, r.current_name, static_cast<size_t>(length)) == 0)
      return true;
  }
  return false;
}

void registerName(MACRO_RUN_STATE &r) {
  uint8_t *p = record(r.current_pass);
  const auto length = static_cast<size_t>(r.current_name_length);
  if (p[PT_NAME_LENGTH] == 0) {
    std::memset(p + PT_NAME, ' ', 100);
    std::memcpy(p + PT_NAME, r.current_name, length);
    p[PT_NAME_LENGTH] = static_cast<uint8_t>(length);
    return;
  }
  int16_t names = load<int16_t>(p + PT_SECONDARY_NAMES);
  if (names == 0) {
    int32_t size = SN_TABLE_SIZE;
    names = ZAMKUALB(&size, 0, KIND_STR);
    store<int32_t>(ZAMKUTR(names, 0), 0);
    // The record is addressed again after the allocation, so the write does not depend on p still
    // pointing at it.
    store<int16_t>(record(r.current_pass) + PT_SECONDARY_NAMES, names);
  }
  int32_t count = load<int32_t>(ZAMKUTR(names, 0));
  const int32_t data_size = tableEntry(names).size - BLOCK_HEADER;
  // Extends the table when less than one entry is free; the entry's address is taken afterwards.
  if (data_size - (4 + count * SN_ENTRY_SIZE) < SN_ENTRY_SIZE) {
    int32_t extension = 256;
    ZAMKUEXT(names, &extension);
  }
  uint8_t *e = ZAMKUTR(names, 4 + count * SN_ENTRY_SIZE);
  std::memset(e, ' ', 100);
  std::memcpy(e, r.current_name, length);
  store<int16_t>(e + 100, static_cast<int16_t>(length));
  store<int32_t>(ZAMKUTR(names, 0), count + 1);
}

} // namespace

extern "C" void ZAMKUDIR(int32_t *mode_result, int32_t start) {
  MACRO_RUN_STATE &r = *currentRun();
  const int32_t mode = *mode_result;
  const int32_t first = start == 0 ? 1 : start;
  const int32_t last = start == 0 ? r.pass_count : start;
  for (int32_t pass = first; pass <= last; ++pass)
    if (matches(r, pass)) {
      *mode_result = pass;
      // Leaving here keeps a name that is already known from being registered twice.
      return;
    }
  *mode_result = 0;
  if (mode == 1)
    registerName(r);
}
