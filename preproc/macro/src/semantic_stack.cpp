// The semantic stack: variable-length entries packed in one logical table, each with its kind,
// its length and the length of the entry below.
#include "macro_run.h"
#include "macro_statement.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pp::macro {

// Keeps the entries back to back in a table and hands them out as byte offsets, which entryAt
// turns into addresses. A push saves the previous top's length in SE_BELOW and a pop reads it
// back, so the stack unwinds without an index. A range is taken out of the middle by popping down
// to its start and pushing the entries above it again. All of this works on the statement state of
// the current run.
int32_t pushEntry(int16_t kind, int32_t length) {
  STMT_COMPILER_STATE &s = currentRun()->statement;
  if (s.stack_top + length > s.stack_size) {
    int32_t extension = 256;
    ZAMKUEXT(s.stack_table, &extension);
    s.stack_size += extension;
  }
  const int32_t offset = s.stack_top;
  uint8_t *e = ZAMKUTR(s.stack_table, offset);
  std::memset(e, 0, static_cast<size_t>(length));
  store<int16_t>(e + SE_KIND, kind);
  store<int16_t>(e + SE_LENGTH, static_cast<int16_t>(length));
  store<int16_t>(e + SE_BELOW, s.stack_top_length);
  s.stack_top += length;
  s.stack_top_length = static_cast<int16_t>(length);
  s.stack_pointer = ZAMKUTR(s.stack_table, s.stack_top);
  return offset;
}

int32_t topEntry() {
  const STMT_COMPILER_STATE &s = currentRun()->statement;
  // A zero stack_top_length means an empty stack. With entries of 8 and 20 bytes, stack_top is 28
  // and the top entry starts at 28 - 20 = 8.
  return s.stack_top_length > 0 ? s.stack_top - s.stack_top_length : -1;
}

void popEntry() {
  STMT_COMPILER_STATE &s = currentRun()->statement;
  const int32_t top = topEntry();
  if (top < 0)
    return;
  // The bottom entry was pushed with 0 in SE_BELOW, so popping it makes topEntry answer -1.
  s.stack_top_length = load<int16_t>(ZAMKUTR(s.stack_table, top) + SE_BELOW);
  s.stack_top = top;
  s.stack_pointer = ZAMKUTR(s.stack_table, s.stack_top);
}

uint8_t *entryAt(int32_t offset) { return ZAMKUTR(currentRun()->statement.stack_table, offset); }

// Kind 0 for a negative offset lets the result of topEntry be passed in even when the stack is
// empty.
int16_t entryKind(int32_t offset) { return offset < 0 ? 0 : load<int16_t>(entryAt(offset)); }

int32_t pushValueEntry(uint8_t kind, int32_t value) {
  const int32_t at = pushEntry(SE_VALUE, SV_SIZE);
  uint8_t *e = entryAt(at);
  e[SV_KIND] = kind;
  store<int32_t>(e + SV_VALUE, value);
  return at;
}

int32_t pushNameEntry(int16_t kind, std::string_view name) {
  const int32_t at = pushEntry(kind, SN_SIZE);
  uint8_t *e = entryAt(at);
  const size_t length = std::min<size_t>(name.size(), 100);
  store<int16_t>(e + SN_LENGTH, static_cast<int16_t>(length));
  std::memset(e + SN_TEXT, ' ', 100);
  std::memcpy(e + SN_TEXT, name.data(), length);
  return at;
}

// Both bounds must be entry boundaries, since whole entries are popped. With from 8, end 28 and
// stack_top 40, the 12 bytes above move down to offset 8 and the answer is 20, the amount by which
// offsets above the range shrink.
int32_t removeEntries(int32_t from, int32_t end) {
  STMT_COMPILER_STATE &s = currentRun()->statement;
  if (from < 0 || end <= from || end > s.stack_top)
    return 0;
  // The entries above the range, kept aside while the range goes.
  const std::vector<uint8_t> above(entryAt(end), entryAt(end) + (s.stack_top - end));
  while (s.stack_top > from && topEntry() >= 0)
    popEntry();
  for (size_t at = 0; at < above.size();) {
    const uint8_t *e = above.data() + at;
    const int16_t length = load<int16_t>(e + SE_LENGTH);
    if (length <= 0)
      break;
    const int32_t to = pushEntry(load<int16_t>(e + SE_KIND), length);
    // Only the part after the header is copied: pushEntry has just written an SE_BELOW that fits
    // the new neighbour, while the old one may give the length of a removed entry.
    std::memcpy(entryAt(to) + SE_HEADER, e + SE_HEADER, static_cast<size_t>(length - SE_HEADER));
    at += static_cast<size_t>(length);
  }
  return end - from;
}

// An entry too short for a name holds none: its fields are read no further than it goes.
std::string entryName(int32_t offset) {
  const uint8_t *e = entryAt(offset);
  const int32_t room = load<int16_t>(e + SE_LENGTH) - SN_TEXT;
  if (room < 0)
    return std::string();
  const int32_t length = std::clamp<int32_t>(load<int16_t>(e + SN_LENGTH), 0, 100);
  return std::string(reinterpret_cast<const char *>(e + SN_TEXT),
                     static_cast<size_t>(std::min(length, room)));
}

} // namespace pp::macro
