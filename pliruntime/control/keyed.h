// Private interfaces of the ISAM and Btrieve access methods: what tells the
// two keyed record managers apart, and where their files keep their work.
#pragma once

#include "pli_files.h"
#include "pli_keyed.h"

#include <cstdint>
#include <initializer_list>

namespace pli {

struct KeyedManager {
  const char *library;
  uint8_t access_method;
  // Operations.
  uint16_t open, status, create, insert, get_last, close, get_first;
  uint16_t read_equal, read_greater_equal, read_next, read_previous, update, erase;
  // The file specification's layout.
  int record_length_at, record_length_size, page_size_at, key_count_at, flags_at;
  int key_position_at, key_length_at, key_flags_at, key_type_at;
  // Subcode values of the opener's failures.
  int32_t not_loaded, input_missing, test_failed, create_failed, position_failed, open_failed;
  int16_t not_available;
  int16_t open_key_number;
  bool variable_length_is_key_end;
  // Statuses of the status step.
  int16_t no_space;
  std::initializer_list<int16_t> outside;
  std::initializer_list<int16_t> transmission;
  // Where the generated CONSECUTIVE key counter starts in an empty file.
  uint8_t counter_start[4];
  int consecutive_onkey_length;
};

extern const KeyedManager kIsam;
extern const KeyedManager kBtrieve;

const KeyedManager &keyed_manager(const PLI_FCB *fcb);
// The manager's entry, fetched once per process; null when it cannot be.
PLI_KEYED_ENTRY keyed_entry(const KeyedManager &manager);

// The file's work areas (set by the opener).
inline char *position_block(const PLI_FCB *fcb) {
  return reinterpret_cast<char *>(fcb->position_word1);
}
inline char *key_buffer(const PLI_FCB *fcb) {
  return reinterpret_cast<char *>(fcb->position_word2);
}
inline char *last_key(const PLI_FCB *fcb) { return static_cast<char *>(fcb->record_cell); }
// The stored key before the program's record (0 for INDEXED files).
inline int32_t key_prefix(const PLI_FCB *fcb) {
  return fcb->organization == 64 ? 0 : fcb->key_length;
}

extern const PLI_TRANSMIT_STEP kKeyedSteps[24];
// Repositions a SEQUENTIAL INDEXED file after KEY (not found); the code of
// a further condition, or 0.
uint8_t reposition_keyed(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node);

} // namespace pli
