// Intel instruction set, instruction objects and length maps.
#include "cul/cul_buffer.hpp"
#include "cul/cul_list.hpp"
#include "idsl/instruction_length_map.hpp"
#include "idsl/intel_instruction_set.hpp"
#include "idsl/x86_decoder.hpp"
#include "idsl/x86_instruction.hpp"
#include "istring.hpp"
#include "length_map_property.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Owns the instructions a block decode appends.
struct Block {
  CUL_Pointer_List<Instruction_Info> list{0};
  // The list holds bare pointers, so each instruction is deleted here. A reference handed out by
  // at() ends with the block.
  ~Block() {
    for (std::uint32_t i = 0; i < list.count(); ++i)
      delete list.at(i);
  }
  // The cast is unchecked. It holds because the blocks in these tests are filled by
  // Intel_Instruction_Set and read back as X86_Instruction. The index has to be below
  // list.count().
  X86_Instruction &at(std::uint32_t i) { return *static_cast<X86_Instruction *>(list.at(i)); }
};

// The set, the buffer and the address are locals that end with this call, while the tests go on
// reading the instructions, so an instruction must not depend on them afterwards. The offset
// counts bytes into the buffer. A null previous means that no state is carried in from an earlier
// block.
void decode_block(Block &block, const Bytes &bytes, std::uint32_t start, std::uint32_t offset = 0,
                  std::uint8_t mode = 0, std::uint8_t text_mode = 0,
                  const Instruction_Info *previous = nullptr) {
  Intel_Instruction_Set set;
  CUL_Buffer code(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  Unsigned_Bits address(start);
  set.disassemble_block(block.list, code, &address, offset, mode, text_mode, previous);
}

// Takes a non-const reference because asking for the text can change the object: in text mode 0
// the listing is kept from the first request on.
std::string listing(Instruction_Info &i) {
  IString text;
  i.append_listing_text(text);
  return text.data();
}

TEST(IntelInstructionSet, NameAndMaximumLength) {
  Intel_Instruction_Set set;
  EXPECT_STREQ(set.name().data(), "Intel");
  EXPECT_EQ(set.value().low_word(), 16u);
  EXPECT_EQ(set.query_word(), 0u);
}

TEST(IntelInstructionSet, BlockBecomesConsecutiveInstructions) {
  Block block;
  // The bytes split as 55, 8B EC and C3, so each address is the one before plus its length:
  // 401000H, then 401001H, then 401003H.
  decode_block(block, {0x55, 0x8B, 0xEC, 0xC3}, 0x401000);
  ASSERT_EQ(block.list.count(), 3u);
  const std::uint32_t addresses[] = {0x401000, 0x401001, 0x401003};
  const std::uint32_t lengths[] = {1, 2, 1};
  // The mnemonic is padded to twelve columns even when no operand follows, which is why RET ends
  // in nine blanks.
  const char *texts[] = {"PUSH        EBP", "MOV         EBP,ESP", "RET         "};
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(block.at(i).address().low_word(), addresses[i]);
    EXPECT_EQ(block.at(i).length(), lengths[i]);
    EXPECT_EQ(listing(block.at(i)), texts[i]);
  }
}

TEST(IntelInstructionSet, EmptyBufferAndOffsetsAtOrPastTheEndGiveNothing) {
  // The three offsets are the exact end, one past it, and a value where adding the four bytes of
  // code in 32 bits wraps round to 3. A bounds test written as a sum would let the last one
  // through.
  for (std::uint32_t offset : {4u, 5u, 0xFFFFFFFFu}) {
    Block block;
    decode_block(block, {0x55, 0x8B, 0xEC, 0xC3}, 0x401000, offset);
    EXPECT_EQ(block.list.count(), 0u) << offset;
    Intel_Instruction_Set set;
    CUL_Buffer code(Bytes{0x55, 0x8B, 0xEC, 0xC3}.data(), 4);
    // An offset without code still has to yield a map object, one with no instructions and length
    // 0, so callers need not handle a null map for it.
    auto map = set.make_length_map(code, nullptr, offset, 0);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->count(), 0u);
    EXPECT_EQ(map->length(), 0u);
  }
  Block block;
  CUL_Buffer empty;
  Intel_Instruction_Set set;
  // With no bytes to decode, neither the start address nor the previous instruction is needed, so
  // both may be null.
  set.disassemble_block(block.list, empty, nullptr, 0, 0, 0, nullptr);
  EXPECT_EQ(block.list.count(), 0u);
}

TEST(IntelInstructionSet, SixteenBitCode) {
  Block block;
  // Mode 1 selects 16-bit code. The 66 prefix turns the first B8 into its 32-bit form with a
  // four-byte immediate, 1 + 1 + 4 = 6 bytes; the second B8 has no prefix and takes two, 1 + 2 = 3
  // bytes.
  decode_block(block, {0x66, 0xB8, 0x34, 0x12, 0x00, 0x00, 0xB8, 0x34, 0x12}, 0x1000, 0, 1, 2);
  ASSERT_EQ(block.list.count(), 2u);
  EXPECT_EQ(block.at(0).length(), 6u);
  EXPECT_EQ(listing(block.at(0)), "MOV         EAX,1234H");
  EXPECT_EQ(block.at(1).length(), 3u);
  EXPECT_EQ(listing(block.at(1)), "MOV         AX,1234H");
  EXPECT_EQ(block.at(0).mode_flags(), 6u);
}

TEST(IntelInstructionSet, MovSsFlagReachesTheNextInstructionAlsoAcrossBlocks) {
  // MOV SS,AX; MOV ESP,EBP; MOV ESP,EBP
  Block block;
  // The second and third instructions have the same bytes, so a difference in their answers can
  // come only from what precedes them. The processor holds off debug traps for one instruction
  // after a load of SS, so that SS and ESP can be changed as a pair.
  decode_block(block, {0x8E, 0xD0, 0x8B, 0xE5, 0x8B, 0xE5}, 0x401000);
  ASSERT_EQ(block.list.count(), 3u);
  EXPECT_TRUE(block.at(0).is_mov_ss());
  EXPECT_FALSE(block.at(0).is_step_boundary());
  EXPECT_TRUE(block.at(1).after_mov_ss());
  EXPECT_FALSE(block.at(1).is_step_boundary());
  EXPECT_FALSE(block.at(2).after_mov_ss());
  EXPECT_TRUE(block.at(2).is_step_boundary());

  Block first, second;
  // Both size prefixes stand before the 8E here, so is_mov_ss has to look past them. The
  // instruction is four bytes long, which puts the second block at 401004H.
  decode_block(first, {0x66, 0x67, 0x8E, 0x10}, 0x401000);
  ASSERT_EQ(first.list.count(), 1u);
  EXPECT_TRUE(first.at(0).is_mov_ss());
  // The second block does not contain the MOV SS; the flag can reach it only through the previous
  // argument, so the first block must still be alive here.
  decode_block(second, {0x8B, 0xE5}, 0x401004, 0, 0, 0, first.list.at(0));
  EXPECT_TRUE(second.at(0).after_mov_ss());
  EXPECT_FALSE(second.at(0).is_step_boundary());
}

// One row of expected answers for a single instruction. The target and memory_address values count
// only when the flag in front of them is set; otherwise the accessor must return null.
struct Classification {
  Bytes bytes;
  std::uint32_t address;
  std::uint32_t kind;
  bool falls_through, is_call, is_transfer;
  bool has_target;
  std::uint32_t target;
  bool has_memory_address;
  std::uint32_t memory_address;
};

TEST(X86Instruction, ClassificationTable) {
  // Rows with this address have no known location. They expect no target and no memory address,
  // even where the bytes hold an absolute one, as in the far call 9A.
  constexpr std::uint32_t none = x86_no_address;
  // A relative target is the address plus the length plus the signed displacement, modulo 2^32. E3
  // 10 at 401000H gives 401000H + 2 + 10H = 401012H, EB FE jumps to itself because FE is -2, and
  // EB 10 at FFFFFFF0H wraps round to 2. Conditional jumps and calls also fall through; plain
  // jumps and returns do not.
  const Classification table[] = {
      {{0xE3, 0x10}, 0x401000, 4, true, false, true, true, 0x401012, false, 0},
      {{0xE2, 0xFE}, 0x401000, 4, true, false, true, true, 0x401000, false, 0},
      {{0x74, 0x05}, 0x401000, 4, true, false, true, true, 0x401007, false, 0},
      {{0x2E, 0x74, 0x05}, 0x401000, 14, true, false, false, false, 0, false, 0},
      {{0x0F, 0x85, 0x00, 0x01, 0x00, 0x00},
       0x401000,
       4,
       true,
       false,
       true,
       true,
       0x401106,
       false,
       0},
      {{0xEB, 0xFE}, 0x401000, 4, false, false, true, true, 0x401000, false, 0},
      {{0xEB, 0x10}, 0xFFFFFFF0, 4, false, false, true, true, 0x2, false, 0},
      {{0xEB, 0xFE}, none, 4, false, false, true, false, 0, false, 0},
      {{0xE9, 0x00, 0x00, 0x00, 0x80}, 0x401000, 4, false, false, true, true, 0x80401005, false, 0},
      {{0xC3}, 0x401000, 11, false, false, true, false, 0, false, 0},
      {{0xC2, 0x08, 0x00}, 0x401000, 11, false, false, true, false, 0, false, 0},
      {{0xCB}, 0x401000, 12, false, false, true, false, 0, false, 0},
      {{0xCD, 0x21}, 0x401000, 9, false, false, true, false, 0, false, 0},
      {{0xCF}, 0x401000, 13, false, false, true, false, 0, false, 0},
      {{0xE8, 0x10, 0x00, 0x00, 0x00}, 0x401000, 22, true, true, false, true, 0x401015, false, 0},
      {{0xE8, 0x10, 0x00, 0x00, 0x00}, none, 22, true, true, false, false, 0, false, 0},
      {{0xFF, 0x15, 0x30, 0x20, 0x40, 0x00},
       0x401000,
       23,
       true,
       true,
       false,
       false,
       0,
       true,
       0x402030},
      {{0xFF, 0x15, 0x30, 0x20, 0x40, 0x00}, none, 23, true, true, false, false, 0, false, 0},
      {{0xFF, 0xD0}, 0x401000, 24, true, true, false, false, 0, false, 0},
      {{0xFF, 0x1D, 0x30, 0x20, 0x40, 0x00},
       0x401000,
       25,
       true,
       true,
       false,
       false,
       0,
       true,
       0x402030},
      {{0x9A, 0x78, 0x56, 0x34, 0x12, 0x08, 0x00},
       0x401000,
       26,
       true,
       true,
       false,
       true,
       0x12345678,
       false,
       0},
      {{0xFF, 0x25, 0x30, 0x20, 0x40, 0x00},
       0x401000,
       5,
       false,
       false,
       true,
       false,
       0,
       true,
       0x402030},
      {{0xFF, 0xE0}, 0x401000, 6, false, false, true, false, 0, false, 0},
      {{0xFF, 0x2D, 0x30, 0x20, 0x40, 0x00},
       0x401000,
       7,
       false,
       false,
       true,
       false,
       0,
       true,
       0x402030},
      {{0xEA, 0x78, 0x56, 0x34, 0x12, 0x08, 0x00},
       0x401000,
       8,
       false,
       false,
       true,
       true,
       0x12345678,
       false,
       0},
      {{0x9A, 0x78, 0x56, 0x34, 0x12, 0x08, 0x00}, none, 26, true, true, false, false, 0, false, 0},
      {{0xEA, 0x78, 0x56, 0x34, 0x12, 0x08, 0x00}, none, 8, false, false, true, false, 0, false, 0},
      {{0xFF, 0x25, 0x30, 0x20, 0x40, 0x00}, none, 5, false, false, true, false, 0, false, 0},
      {{0xFF, 0x2D, 0x30, 0x20, 0x40, 0x00}, none, 7, false, false, true, false, 0, false, 0},
      {{0xFF, 0x1D, 0x30, 0x20, 0x40, 0x00}, none, 25, true, true, false, false, 0, false, 0},
      {{0x90}, 0x401000, 0, true, false, false, false, 0, false, 0},
      {{0xD6}, 0x401000, 14, true, false, false, false, 0, false, 0},
  };
  for (const auto &c : table) {
    // Many rows differ in a byte or two, so a failure message needs the bytes to show which row it
    // belongs to.
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    X86_Instruction i(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), c.address, 7,
                      false, 0);
    EXPECT_EQ(i.kind(), c.kind);
    EXPECT_EQ(i.falls_through(), c.falls_through);
    EXPECT_EQ(i.is_call(), c.is_call);
    EXPECT_EQ(i.is_transfer(), c.is_transfer);
    // Kind 14 marks an invalid instruction, and validity must follow from the kind alone. The
    // table reaches it with D6 and with a conditional jump behind a 2E prefix.
    EXPECT_EQ(i.is_valid(), c.kind != 14);
    // This has to be an ASSERT: a null target would be dereferenced just below. The same holds for
    // the memory address.
    ASSERT_EQ(i.target() != nullptr, c.has_target);
    if (c.has_target) {
      EXPECT_EQ(i.target()->low_word(), c.target);
    }
    ASSERT_EQ(i.memory_operand_address() != nullptr, c.has_memory_address);
    if (c.has_memory_address) {
      EXPECT_EQ(i.memory_operand_address()->low_word(), c.memory_address);
    }
    EXPECT_EQ(i.machine_expression(), nullptr);
  }
}

TEST(X86Instruction, StepBoundaries) {
  struct Case {
    Bytes bytes;
    bool after_mov_ss;
    bool boundary;
  };
  // Loads of SS and the A9 form of TEST are no boundaries, with or without size prefixes, while A8
  // and a load of DS are. The after_mov_ss flag alone does not decide: it turns 8B E5, a move into
  // ESP, into a non-boundary but leaves 8B C5, a move into EAX, and a NOP as they are.
  const Case cases[] = {
      {{0x17}, false, false},
      {{0x8E, 0xD0}, false, false},
      {{0x66, 0x8E, 0xD0}, false, false},
      {{0x67, 0x8E, 0x10}, false, false},
      {{0x8E, 0xD8}, false, true}, // MOV DS
      {{0xA9, 0x00, 0x00, 0x00, 0x00}, false, false},
      {{0x66, 0xA9, 0x00, 0x00}, false, false},
      {{0x66, 0x67, 0x8E, 0x10}, false, false},
      {{0x66, 0x17}, false, false},
      {{0xA8, 0x00}, false, true},
      {{0x8B, 0xE5}, true, false},
      {{0x8B, 0xE5}, false, true},
      {{0x8B, 0xC5}, true, true},
      {{0x90}, true, true},
      {{0x8E, 0xF0}, false, true}, // invalid: reg 6
      {{0xCC}, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    X86_Instruction i(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), 0x401000, 7,
                      c.after_mov_ss, 0);
    EXPECT_EQ(i.is_step_boundary(), c.boundary);
  }
  const std::uint8_t cc = 0xCC;
  EXPECT_TRUE(X86_Instruction(&cc, 1, 0x401000, 7, false, 0).is_breakpoint_instruction());
}

TEST(X86Instruction, PredicatesReadOnlyTheCopy) {
  // 8E alone with nothing after it: the copy is padded with 0 (ModRM reg 0).
  const std::uint8_t lone = 0x8E;
  // The length passed is 1, so the byte after it must not be read from the caller's memory. The
  // padding gives register field 0, which is not SS, and the predicates answer from that.
  X86_Instruction i(&lone, 1, 0x401000, 7, false, 0);
  EXPECT_FALSE(i.is_valid());
  EXPECT_EQ(i.length(), 1u);
  EXPECT_FALSE(i.is_mov_ss());
  EXPECT_TRUE(i.is_step_boundary());
  EXPECT_EQ(i.bytes()[1], 0);
  // 8E D0 cut to one byte: invalid, but the copy holds the next byte.
  const std::uint8_t mov_ss[] = {0x8E, 0xD0};
  // Both bytes are passed, so the decode is complete: D0 has 2 in its register field, which names
  // SS.
  X86_Instruction cut(mov_ss, 2, 0x401000, 7, false, 0);
  EXPECT_TRUE(cut.is_valid());
  EXPECT_TRUE(cut.is_mov_ss());
}

TEST(X86Instruction, TextsAgreeInEveryTextMode) {
  const Bytes samples[] = {
      {0x55},
      {0xF0, 0x0F, 0xB1, 0x08},
      {0x8B, 0x04, 0x8D, 0x00, 0x10, 0x40, 0x00},
      {0xD6},
      {0x26, 0x69, 0x84, 0xC8, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80}};
  for (const Bytes &b : samples) {
    SCOPED_TRACE(testing::PrintToString(b));
    std::string texts[3];
    for (std::uint8_t mode : {0, 1, 2}) {
      X86_Instruction i(b.data(), static_cast<std::uint32_t>(b.size()), 0x401000, 7, false, mode);
      // Before any text is asked for, only mode 2 already holds its listing. After the first
      // request mode 0 holds it too, while mode 1 builds the text anew each time.
      EXPECT_EQ(i.keeps_listing(), mode == 2);
      texts[mode] = listing(i);
      // The second request may be served from the kept text, so it has to equal the one that was
      // built.
      EXPECT_EQ(listing(i), texts[mode]);
      EXPECT_EQ(i.keeps_listing(), mode != 1);
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[0], texts[2]);
  }
  const Bytes push = {0x55};
  X86_Instruction p(push.data(), 1, 0x401000, 7, false, 0);
  EXPECT_EQ(listing(p), "PUSH" + std::string(8, ' ') + "EBP");
  // Longer than six bytes: still no hexadecimal text in the listing.
  const Bytes seven = {0x8B, 0x04, 0x8D, 0x00, 0x10, 0x40, 0x00};
  X86_Instruction s(seven.data(), 7, 0x401000, 7, false, 0);
  EXPECT_EQ(listing(s), "MOV" + std::string(9, ' ') + "EAX,DWORD PTR [ECX*4+401000H]");
  const Bytes lock = {0xF0, 0x0F, 0xB1, 0x08};
  X86_Instruction l(lock.data(), 4, 0x401000, 7, false, 0);
  // LOCK CMPXCHG fills the twelve columns exactly, so no blank is left before the operands. The
  // separate mnemonic and operand texts below show where the two parts meet.
  EXPECT_EQ(listing(l), "LOCK CMPXCHGDWORD PTR [EAX],ECX");
  IString hex, mnemonic, operands;
  l.append_hex_text(hex);
  l.append_mnemonic_text(mnemonic);
  l.append_operand_text(operands);
  EXPECT_STREQ(hex.data(), "F00FB108");
  EXPECT_STREQ(mnemonic.data(), "LOCK CMPXCHG");
  EXPECT_STREQ(operands.data(), "DWORD PTR [EAX],ECX");
}

// ---- length maps ----

using idsl_test::check_length_map_against_block;

TEST(InstructionLengthMap, SeventyOneByteInstructions) {
  Bytes nops(70, 0x90);
  CUL_Buffer code(nops.data(), 70);
  Unsigned_Bits start(0x1000u);
  Instruction_Length_Map map(code, 0, &start, 0);
  EXPECT_EQ(map.count(), 70u);
  // The checkpoint and word counts pin down the packed layout of the map, so a change of its
  // encoding shows here even if the answers stay right.
  EXPECT_EQ(map.checkpoint_count(), 2u);
  EXPECT_EQ(map.word_count(), 9u);
  // Starts at a value the calls below must replace with 0, so a status that is never written is
  // noticed.
  std::uint32_t status = 9;
  EXPECT_EQ(map.index_of(Unsigned_Bits(0x1000u + 69), status), 69u);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(map.address_at(69, status).low_word(), 0x1000u + 69);
  check_length_map_against_block(nops, 0x1000, 0);
}

TEST(InstructionLengthMap, AppendOffsets) {
  // PUSH EBP; MOV EBP,ESP; SUB ESP,0C; RET
  Bytes code_bytes = {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x0C, 0xC3};
  CUL_Buffer code(code_bytes.data(), 7);
  Unsigned_Bits start(0x401000u);
  Instruction_Length_Map map(code, 0, &start, 0);
  ASSERT_EQ(map.count(), 4u);
  CUL_U32_List list;
  // The instructions start at offsets 0, 1, 3 and 6. Both ends of the range are included, so 1 to
  // 3 gives three offsets.
  map.append_offsets(list, 1, 3);
  ASSERT_EQ(list.count(), 3u);
  EXPECT_EQ(list.at(0), 1u);
  EXPECT_EQ(list.at(1), 3u);
  EXPECT_EQ(list.at(2), 6u);
  CUL_U32_List equal;
  // Equal ends give an empty list, not the one offset an inclusive range would suggest.
  map.append_offsets(equal, 2, 2);
  EXPECT_EQ(equal.count(), 0u);
  CUL_U32_List clipped;
  // An end past the last instruction is cut back to it, leaving the offsets 3 and 6. A start at or
  // past the count, as in the next call, gives nothing.
  map.append_offsets(clipped, 2, 100);
  ASSERT_EQ(clipped.count(), 2u);
  EXPECT_EQ(clipped.at(1), 6u);
  CUL_U32_List past;
  map.append_offsets(past, 4, 8);
  EXPECT_EQ(past.count(), 0u);
}

TEST(InstructionLengthMap, AgreesWithBlocksOnRandomBytes) {
  // The fixed seed makes each run use the same bytes, so a failure can be repeated.
  std::mt19937 rng(6);
  for (int round = 0; round < 40; ++round) {
    // Adding 1 keeps the buffer from being empty; sizes run from 1 to 3000.
    Bytes bytes(1 + rng() % 3000);
    for (auto &b : bytes)
      b = static_cast<std::uint8_t>(rng());
    std::uint8_t mode = static_cast<std::uint8_t>(round % 3);
    check_length_map_against_block(bytes, 0x400000 + static_cast<std::uint32_t>(rng() % 0x1000),
                                   mode);
  }
}

TEST(InstructionLengthMap, RangeEndingAtTheTopOfTheAddressSpace) {
  Bytes bytes(200, 0x90);
  bytes[50] = 0xE8; // a 5-byte call in the middle
  // The range starts at FFFFFF38H and its last byte lies at FFFFFFFFH, so the address after it
  // wraps to 0. The map must still place all 196 instructions and reject address 0 as outside.
  check_length_map_against_block(bytes, 0xFFFFFFFFu - 199, 0);
}

} // namespace
