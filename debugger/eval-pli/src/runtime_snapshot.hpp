// The copies of the debuggee's _SFI record and run-time blocks that an
// expression is built and evaluated with. Each copy keeps the debuggee's
// words as read; the local copies of the tables they point at are held in
// native fields beside them.
#pragma once

#include "pli_eval.hpp"

#include <cstdint>

extern "C" {

struct SFI_RECORD {
  uint8_t raw[24]; // word 3 the frame base, word 5 SFI_BLOCK_1
};

struct SFI_BLOCK_1 {
  uint8_t raw[52]; // word 3 translation table, 4 a debuggee address, 5 SFI_BLOCK_2,
                   // 11 word count, 12 word table
  const uint8_t *translation_table; // local copy (256 bytes) or null
  const uint32_t *word_table;       // local copy or null
  uint32_t word_table_count;        // the count it was copied with
};

struct SFI_BLOCK_2 {
  uint8_t raw[36];            // word 1 class table, 7 byte-area length, 8 byte area
  const uint8_t *class_table; // local copy (256 bytes) or null
  const uint8_t *byte_area;   // local copy
  uint32_t byte_area_length;  // the length it was copied with
};

struct CURRENT_BLK {
  SFI_BLOCK_2 *block2;
  SFI_BLOCK_1 *block1;
  uint32_t frame_base;   // SFI record word 3
  uint32_t block1_word4; // SFI_BLOCK_1 word 4
  SFI_RECORD *sfi;
  // The enclosing blocks' snapshots, made when a name is first looked for
  // there and kept with this one; chains of an earlier SFI record are retired
  // here until this snapshot goes.
  CURRENT_BLK *enclosing;
  CURRENT_BLK *retired;
};
}

namespace plieval {

// The most a single copy of debuggee data may take.
constexpr uint32_t kMaxDebuggeeCopy = 16u << 20;
// The failure of a record whose frame-base word is not the frame base.
constexpr uint16_t kSfiWrongFrame = 1000;

// A new snapshot for sfi (which it then owns), or null when a block could not
// be copied (every copy made is freed again).
CURRENT_BLK *BUILD_CURRENT_BLK(SFI_RECORD *sfi);
// Replaces the snapshot's SFI record by sfi and renews SFI_BLOCK_1 from it.
void REFRESH_CURRENT_BLK(CURRENT_BLK *block, SFI_RECORD *sfi);

} // namespace plieval
