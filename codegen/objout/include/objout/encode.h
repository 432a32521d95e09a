// Instruction encoding: the bytes of one machine instruction.
#pragma once

#include <cstdint>

struct MachInsn;
struct IlSymbol;

struct EncodedFixup {
  uint8_t position; // offset of the field in the instruction
  uint8_t width;    // bytes of the field: 4, or 2 for a selector
  uint8_t type;     // 1 absolute address, 6 self-relative, 7 the flat data selector
  IlSymbol *target;
};

struct EncodedInsn {
  uint8_t bytes[16];
  uint8_t length = 0;
  EncodedFixup fixups[2];
  uint8_t fixup_count = 0;
  IlSymbol *label = nullptr; // a jump's target label (displacement already filled)
};

// The offset of a label of the procedure being encoded, or -1 when unknown.
using LabelOffset = int64_t (*)(const IlSymbol *label);

// Encodes `insn` placed at `offset`; jumps to labels use `label_offset`, and
// use their short form when the instruction carries MB_SHORT. A form the
// encoder does not know ends the run with message 17.
void encode_insn(const MachInsn *insn, uint32_t offset, LabelOffset label_offset, EncodedInsn &out);
// True when the condition-code jump/setcc/cmovcc row has condition `cc`.
uint8_t insn_condition(int16_t op);
// Padding bytes that align `offset` to `alignment`: multi-byte forms of nop
// when `multi_byte` (processor code 2 and up), else 0x90 bytes.
int encode_padding(uint32_t offset, uint32_t alignment, bool multi_byte, uint8_t *out);
