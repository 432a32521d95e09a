// Keyed records whose data are a text line that their key already holds (a sort on the whole
// line, say) are kept without their data from the sort area on: in work files and through
// the merge. Their line is made again from the key when it is written out.
#pragma once

#include "engine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vlqn {

// The flags under which a record of header and key (KEYED) and DATA (LENGTH bytes) may be
// kept without its data, 0 when it may not.
uint32_t lineInKey(const uint8_t *keyed, const uint8_t *data, uint32_t length);
// The same for a whole keyed record; 0 for one already kept without its data.
uint32_t lineInKey(const uint8_t *record);

// Appends RECORD's work-file form to OUT; answers its size.
size_t packRecord(const uint8_t *record, std::vector<uint8_t> &out);

// The bytes of the whole work-file records at the start of PACKED (LENGTH bytes); when
// that is 0 and the first record's size is known, *NEEDED is set to it.
size_t wholeRecords(const uint8_t *packed, size_t length, size_t *needed);

// Writes the dataLength(RECORD) bytes of a record kept without its data to OUT, which has
// room for 3 bytes more (the line is made a word at a time).
void lineFromKey(const uint8_t *record, uint8_t *out);

// RECORD's data: in place, or made from its key in SCRATCH.
inline const uint8_t *recordBytes(const uint8_t *record, std::vector<uint8_t> &scratch) {
  if (!lineInKeyOnly(record))
    return recordData(record);
  if (scratch.size() < dataLength(record) + 3)
    scratch.resize(dataLength(record) + 3);
  lineFromKey(record, scratch.data());
  return scratch.data();
}

} // namespace vlqn
