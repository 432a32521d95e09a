// Builds the debuggee storage a compiled PL/I program shows the debugger: the
// _SFI record in a procedure's frame and the run-time blocks it leads to
// (SFI_BLOCK_1 with its word table and translation table, SFI_BLOCK_2 with its
// character-class table and byte area), as segments at i386 addresses. Words
// are little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace plisym {

using Bytes = std::vector<uint8_t>;
using Table = std::array<uint8_t, 256>;

struct Segment {
  uint32_t address;
  Bytes bytes;
};

struct RuntimeImage {
  uint32_t frame_base = 0x00120000; // the procedure's frame
  uint32_t frame_size = 0x100;
  uint32_t sfi_offset = 0x40;   // _SFI's offset in the frame
  uint32_t blocks = 0x00400000; // where the blocks are placed
  uint32_t block1_word4 = 0x00401000;
  std::vector<uint32_t> word_table;
  Bytes byte_area = Bytes(16, 0);
  std::optional<Table> translation; // absent: address 0
  std::optional<Table> classes;     // absent: address 0
  uint32_t block2_word0 = 0;
  uint8_t option8 = 0, option10 = 0; // bytes 8 and 10 of SFI_BLOCK_2
  uint32_t enclosing_sfi = 0;        // the enclosing block's _SFI record
  uint32_t type_table = 0;           // SFI_BLOCK_1 word 6: the type definitions
  // Overrides, for corrupt images: the SFI record's word 3, and the counts the
  // blocks claim (the data laid out stays as given).
  std::optional<uint32_t> sfi_frame_word;
  std::optional<uint32_t> claimed_word_count;
  std::optional<uint32_t> claimed_byte_length;
};

// Where layout() put each record (0 for an absent one).
struct Placement {
  uint32_t sfi = 0, block1 = 0, block2 = 0, word_table = 0, byte_area = 0, translation = 0,
           classes = 0;
};

std::vector<Segment> layout(const RuntimeImage &image, Placement *placement = nullptr);

// The identity translation table.
Table identityTable();
// The class table a program compiled here carries, which the debugger's lexer
// adds to its own: the or-symbol | (class 1) and the not-symbols ^, ~ and
// the Latin-1 not sign 0xAC (class 2), to which its own table gives no class.
Table programClasses();

uint32_t readWord(const Bytes &bytes, size_t offset);
void writeWord(Bytes &bytes, size_t offset, uint32_t value);

} // namespace plisym
