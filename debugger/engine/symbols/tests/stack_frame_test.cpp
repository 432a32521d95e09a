// Stack frames and memory blocks: what makes two equal, and the frame's
// debug module and function entry, looked up at most once.
#include "idsl/address_location.hpp"
#include "idsl/memory_block.hpp"
#include "program/stack_frame.hpp"
#include "program_debuggee_fakes.hpp"
#include "readers/debug_records.hpp"
#include "symbol_fakes.hpp"

#include <gtest/gtest.h>

namespace {

class Stack_Frame_Test : public ::testing::Test {
protected:
  void fill(Stack_Frame &frame, uint32_t first, uint32_t code, uint32_t location, uint32_t base,
            uint32_t frame_word, uint32_t word1) {
    frame.set(process_.address_space(), Unsigned_Bits(first), Unsigned_Bits(code),
              Unsigned_Bits(location), Unsigned_Bits(base), frame_word, word1);
  }
  Scripted_Process process_{"3"};
};

TEST_F(Stack_Frame_Test, EqualityIgnoresTheCodeAddress) {
  Stack_Frame a;
  fill(a, 1, 0x401000, 3, 4, 5, 1);
  struct Case {
    const char *name;
    uint32_t first, code, location, base, frame_word, word1;
    bool equal;
  } cases[] = {
      {"only the code address differs", 1, 0x401234, 3, 4, 5, 1, true},
      {"first address", 9, 0x401000, 3, 4, 5, 1, false},
      {"location address", 1, 0x401000, 9, 4, 5, 1, false},
      {"frame base", 1, 0x401000, 3, 9, 5, 1, false},
      {"frame word", 1, 0x401000, 3, 4, 9, 1, false},
      {"second word", 1, 0x401000, 3, 4, 5, 0, false},
  };
  for (const Case &c : cases) {
    Stack_Frame b;
    fill(b, c.first, c.code, c.location, c.base, c.frame_word, c.word1);
    EXPECT_EQ(a == b, c.equal) << c.name;
    EXPECT_EQ(a != b, !c.equal) << c.name;
  }
  Stack_Frame empty;
  EXPECT_TRUE(empty == Stack_Frame());
  EXPECT_FALSE(empty == a);
}

TEST_F(Stack_Frame_Test, GivenEntryAndModuleAreNeverLookedUp) {
  Scripted_Image image;
  Scripted_Module unit(&image);
  Entry_Record entry;
  Stack_Frame frame;
  frame.fill(process_.address_space(), Unsigned_Bits(1u), Unsigned_Bits(0x401000u),
             Unsigned_Bits(3u), Unsigned_Bits(4u), 0, 1, &unit, &entry);
  EXPECT_EQ(frame.function_entry(), &entry);
  EXPECT_EQ(frame.debug_module(), &unit);

  // Copies keep what was found.
  Stack_Frame copy;
  copy = frame;
  EXPECT_EQ(copy.function_entry(), &entry);
  EXPECT_EQ(copy.debug_module(), &unit);
}

TEST_F(Stack_Frame_Test, CodeOutsideEveryModuleHasNeitherModuleNorEntry) {
  Stack_Frame frame;
  fill(frame, 1, 0x7000, 3, 4, 0, 1);
  EXPECT_EQ(frame.function_entry(), nullptr);
  EXPECT_EQ(frame.debug_module(), nullptr);
  // A module appearing later changes nothing: the answer is kept.
  process_.load("late.exe", {{1, 0x7000, 0x100}});
  EXPECT_EQ(frame.debug_module(), nullptr);
  EXPECT_EQ(Stack_Frame().function_entry(), nullptr) << "no code address at all";
}

TEST(Memory_Block_Test, BlocksDifferByRangeOrBytes) {
  Scripted_Process process("4");
  Address_Space *space = process.address_space();
  auto range = [&](uint32_t start, uint32_t length) {
    return Location_Range(Address_Location(space, Unsigned_Bits(start)), Unsigned_Bits(length));
  };
  const uint8_t bytes[] = {1, 2, 3, 4};
  Memory_Block block(range(0x1000, 4), CUL_Buffer(bytes, 4), 1);
  EXPECT_FALSE(block != block);
  struct Case {
    const char *name;
    uint32_t start, length, byte_count;
    uint8_t last;
    bool differs;
  } cases[] = {
      {"same range and bytes", 0x1000, 4, 4, 4, false}, {"shorter bytes", 0x1000, 4, 3, 4, true},
      {"other last byte", 0x1000, 4, 4, 9, true},       {"other start", 0x1004, 4, 4, 4, true},
      {"other length", 0x1000, 8, 4, 4, true},
  };
  for (const Case &c : cases) {
    uint8_t other_bytes[] = {1, 2, 3, c.last};
    Memory_Block other(range(c.start, c.length), CUL_Buffer(other_bytes, c.byte_count), 0);
    EXPECT_EQ(block != other, c.differs) << c.name;
  }
}

} // namespace
