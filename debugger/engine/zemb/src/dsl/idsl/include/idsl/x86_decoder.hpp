// Table-driven decoder for 32- and 16-bit i386 code (integer, CMOVcc, MMX, x87).
#pragma once

#include <cstdint>

// Class of a decoded instruction.
enum Instruction_Kind : std::uint8_t {
  kind_plain = 0,
  kind_memory_byte = 1,
  kind_memory_full = 2,
  kind_les_lds = 3,
  kind_relative_jump = 4,
  kind_indirect_jump_mod0 = 5,
  kind_indirect_jump = 6,
  kind_far_indirect_jump = 7,
  kind_far_direct_jump = 8,
  kind_interrupt = 9,
  kind_xlat = 10,
  kind_return = 11,
  kind_far_return = 12,
  kind_interrupt_return = 13,
  kind_invalid = 14,
  kind_load_address = 15,
  kind_x87_memory = 16,
  kind_x87_register = 17,
  kind_bound = 18,
  kind_descriptor_table = 19,
  kind_immediate = 21,
  kind_relative_call = 22,
  kind_indirect_call_mod0 = 23,
  kind_indirect_call = 24,
  kind_far_indirect_call = 25,
  kind_far_direct_call = 26,
  kind_string_byte = 28,
  kind_string_full = 29,
};

// Mode flags: bit 0 set selects 32-bit code.
constexpr std::uint32_t x86_mode_32bit = 1;

// Address meaning "no address given": relative targets are then shown as "$+n".
constexpr std::uint32_t x86_no_address = 0xFFFFFFFF;

// Longest encoding the decoder accepts, and the window the scanning entries read at most.
constexpr std::uint32_t x86_max_length = 15;
constexpr std::uint32_t x86_window = 16;

// Room the decoder uses in each text buffer, NUL included. Buffers must be at least this long.
constexpr std::uint32_t x86_mnemonic_text_size = 13;
constexpr std::uint32_t x86_operand_text_size = 61;
constexpr std::uint32_t x86_hex_text_size = 2 * x86_max_length + 1;

struct Disassembly_Request;

// Decodes one instruction described by the request (never reads past its byte count).
void decode_instruction(Disassembly_Request &request);

// Texts only. With decode false the mnemonic and hexadecimal texts are the first byte in hex.
void disassemble_bytes(const std::uint8_t *bytes, std::uint32_t count, std::uint32_t address,
                       std::uint32_t mode_flags, char *mnemonic_text, char *operand_text,
                       char *hex_text, bool decode);

// Length, kind and value of the instruction at bytes; at most `available` bytes are read.
void scan_instruction(const std::uint8_t *bytes, std::uint32_t available, std::uint32_t address,
                      std::uint32_t mode_flags, std::uint32_t *length, std::uint32_t *kind,
                      std::uint32_t *value);

// As scan_instruction, with texts (each buffer may be null).
void disassemble_instruction(const std::uint8_t *bytes, std::uint32_t available,
                             std::uint32_t address, std::uint32_t mode_flags, std::uint32_t *length,
                             std::uint32_t *kind, std::uint32_t *value, char *mnemonic_text,
                             char *operand_text, char *hex_text);
