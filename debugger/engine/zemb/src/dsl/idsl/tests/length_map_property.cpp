/*
 * Decodes the same bytes twice, once into a length map and once into a list of instructions, and
 * requires the map and its clone to agree with the list. The list is the reference: its addresses
 * and lengths drive the queries by index, by byte address and by range. Counts are compared first
 * because later loops index both sides. A failed ASSERT leaves only this check, so the calling
 * test goes on.
 */
#include "length_map_property.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/cul_list.hpp"
#include "idsl/instruction_info.hpp"
#include "idsl/intel_instruction_set.hpp"

#include <gtest/gtest.h>

namespace idsl_test {

namespace {

// Owns the instructions a block decode appends.
struct Owned_Block {
  CUL_Pointer_List<Instruction_Info> list{0};
  ~Owned_Block() {
    for (std::uint32_t i = 0; i < list.count(); ++i)
      delete list.at(i);
  }
};

} // namespace

void check_length_map_against_block(const std::vector<std::uint8_t> &bytes, std::uint32_t start,
                                    std::uint8_t address_mode) {
  Intel_Instruction_Set set;
  CUL_Buffer code(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  Unsigned_Bits start_bits(start);
  auto map = set.make_length_map(code, &start_bits, 0, address_mode);
  Owned_Block block;
  set.disassemble_block(block.list, code, &start_bits, 0, address_mode, 1, nullptr);
  ASSERT_EQ(map->count(), block.list.count());
  ASSERT_EQ(map->length(), code.length());
  auto copy = map->clone();
  ASSERT_EQ(copy->count(), map->count());
  // An impossible status makes a call that forgets to write it fail the comparison.
  std::uint32_t status = 99;
  for (std::uint32_t i = 0; i < block.list.count(); ++i) {
    const Instruction_Info &insn = *block.list.at(i);
    std::uint32_t a = insn.address().low_word();
    ASSERT_EQ(map->address_at(i, status).low_word(), a) << "instruction " << i;
    ASSERT_EQ(status, 0u);
    ASSERT_EQ(copy->address_at(i, status).low_word(), a);
    ASSERT_EQ(status, 0u);
    // An address inside an instruction must give the same index as its first byte.
    for (std::uint32_t k = 0; k < insn.length(); ++k) {
      ASSERT_EQ(map->index_of(Unsigned_Bits(a + k), status), i) << "byte " << a + k;
      ASSERT_EQ(status, 0u);
      ASSERT_EQ(copy->index_of(Unsigned_Bits(a + k), status), i);
      ASSERT_EQ(status, 0u);
    }
  }
  // Wraps to 0 when the code ends at the top of the address space.
  std::uint32_t end = start + code.length();
  for (const Code_Range_Map *m : {map.get(), copy.get()}) {
    status = 99;
    EXPECT_EQ(m->address_at(m->count(), status).low_word(), 0u);
    EXPECT_EQ(status, 1u);
    status = 99;
    EXPECT_EQ(m->index_of(Unsigned_Bits(end), status), 0u);
    EXPECT_EQ(status, 6u);
    if (start > 0) {
      status = 99;
      EXPECT_EQ(m->index_of(Unsigned_Bits(start - 1), status), 0u);
      EXPECT_EQ(status, 6u);
    }
  }
  // A range from 0 to 0 gives an empty list, so a single instruction cannot be checked this way.
  if (map->count() < 2)
    return;
  // The whole range, and a window in the middle.
  CUL_U32_List all;
  map->append_offsets(all, 0, map->count() - 1);
  ASSERT_EQ(all.count(), map->count());
  for (std::uint32_t i = 0; i < all.count(); ++i)
    ASSERT_EQ(all.at(i), block.list.at(i)->address().low_word() - start);
  // With ten instructions the window runs from 3 to 6, four offsets.
  std::uint32_t first = map->count() / 3, last = first + (map->count() - first) / 2;
  if (last > first) {
    CUL_U32_List part;
    copy->append_offsets(part, first, last);
    ASSERT_EQ(part.count(), last - first + 1);
    for (std::uint32_t i = 0; i < part.count(); ++i)
      ASSERT_EQ(part.at(i), all.at(first + i));
  }
}

} // namespace idsl_test
