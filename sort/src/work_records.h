// Keyed records as work files hold them. A record whose data are a text line that its key
// already holds (a sort on the whole line, say) is written without its data, and made
// whole again when it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vlqn {

// The data-length word's flags of a record written without its data: its line ends in
// LF, or in CR LF.
constexpr uint32_t kLineInKey = 0x80000000u;
constexpr uint32_t kLineInKeyCrLf = 0x40000000u;

// The flags under which RECORD may be written without its data, 0 when it may not. Such a
// record at most doubles when it is made whole.
uint32_t lineInKey(const uint8_t *record);

// Appends RECORD's work-file form to OUT; answers its size.
size_t packRecord(const uint8_t *record, std::vector<uint8_t> &out);

// The bytes of the whole work-file records at the start of PACKED (LENGTH bytes); when
// that is 0 and the first record's size is known, *NEEDED is set to it.
size_t wholeRecords(const uint8_t *packed, size_t length, size_t *needed);

// Makes the work-file records of PACKED (LENGTH bytes, whole records) whole at OUT and
// answers the bytes made, at most 2 * LENGTH. PACKED may lie in OUT's buffer, at OUT +
// LENGTH: the records are then made whole in place.
size_t unpackRecords(const uint8_t *packed, size_t length, uint8_t *out);

} // namespace vlqn
