// Documented decoder behaviour: one table of byte strings with their complete results.
#include "idsl/x86_decoder.hpp"
#include "x86_decoder_state.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t m32 = 7;
constexpr std::uint32_t m16 = 6;
constexpr std::uint32_t here = 0x401000;
constexpr std::uint32_t none = x86_no_address;
constexpr int invalid = -1;

struct Example {
  std::uint32_t mode;
  std::uint32_t address;
  std::vector<std::uint8_t> bytes;
  const char *mnemonic; // nullptr: invalid
  const char *operands;
  int length;
  int kind;
  std::uint32_t value;
};

const Example examples[] = {
    // Decoder and prefixes.
    {m32, here, {0x90}, "NOP", "", 1, 0, 0},
    {m32, here, {0xF3, 0xA4}, "REP MOVSB", "", 2, 28, 0},
    {m32, here, {0xF3, 0xA6}, "REPZ CMPSB", "", 2, 28, 0},
    {m32, here, {0xF2, 0xAE}, "REPNZ SCASB", "", 2, 28, 0},
    {m32, here, {0xF3, 0xA5}, "REP MOVSD", "", 2, 29, 0},
    {m32, here, {0xF3, 0x90}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xF3, 0xF3, 0xA4}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xF0, 0x01, 0xC8}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xF0, 0x01, 0x08}, "LOCK ADD", "DWORD PTR [EAX],ECX", 3, 2, 0},
    {m32, here, {0xF0, 0x0F, 0xB1, 0x08}, "LOCK CMPXCHG", "DWORD PTR [EAX],ECX", 4, 2, 0},
    {m32, here, {0x2E, 0x90}, nullptr, "", invalid, 0, 0},
    {m32, here, {0x67, 0x90}, nullptr, "", invalid, 0, 0},
    {m32, here, {0x66, 0x66, 0x90}, nullptr, "", invalid, 0, 0},
    {m32, here, {0x9B, 0xDB, 0xE3}, "FINIT", "", 3, 17, 0},
    {m32, here, {0x9B, 0x90}, "WAIT", "", 1, 0, 0},
    {m32, here, {0x26, 0x9B, 0xD9, 0x00}, nullptr, "", invalid, 0, 0},
    {m32, here, {0x66, 0x9B, 0xD9, 0x00}, "WAIT", "", 2, 0, 0},
    {m32, here, {0xD6}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xF1}, nullptr, "", invalid, 0, 0},
    // Operands.
    {m32, here, {0x8B, 0x45, 0xF8}, "MOV", "EAX,DWORD PTR [EBP-8]", 3, 2, 0xFFFFFFF8},
    {m32,
     here,
     {0x8B, 0x04, 0x8D, 0x00, 0x10, 0x40, 0x00},
     "MOV",
     "EAX,DWORD PTR [ECX*4+401000H]",
     7,
     2,
     0x401000},
    {m32, here, {0x8A, 0x44, 0x88, 0x10}, "MOV", "AL,BYTE PTR [EAX+ECX*4+10H]", 4, 1, 0x10},
    {m32,
     here,
     {0xA1, 0x00, 0x10, 0x40, 0x00},
     "MOV",
     "EAX,DWORD PTR DS:[+401000H]",
     5,
     2,
     0x401000},
    {m32,
     here,
     {0x26, 0xA1, 0x00, 0x10, 0x40, 0x00},
     "MOV",
     "EAX,DWORD PTR ES:[+401000H]",
     6,
     2,
     0x401000},
    {m32, here, {0x8B, 0x04, 0x24}, "MOV", "EAX,DWORD PTR [ESP]", 3, 2, 0},
    {m32, here, {0x8B, 0x44, 0x64, 0x08}, nullptr, "", invalid, 0, 0},
    {m16, here, {0x8B, 0x46, 0xFE}, "MOV", "AX,WORD PTR [BP-2]", 3, 2, 0xFFFFFFFE},
    {m16, here, {0x8B, 0x06, 0xFE, 0xFF}, "MOV", "AX,WORD PTR DS:[-2]", 4, 2, 0xFFFFFFFE},
    {m16, here, {0x26, 0x8B, 0x00}, "MOV", "AX,WORD PTR ES:[BX+SI]", 3, 2, 0},
    {m32, here, {0x88, 0xC8}, "MOV", "AL,CL", 2, 0, 0},
    {m32, here, {0x89, 0xC8}, "MOV", "EAX,ECX", 2, 0, 0},
    {m32, here, {0x66, 0x89, 0xC8}, "MOV", "AX,CX", 3, 0, 0},
    {m32, here, {0x67, 0x8B, 0x07}, "MOV", "EAX,DWORD PTR [BX]", 3, 2, 0},
    {m32, here, {0x67, 0xA1, 0xFE, 0xFF}, "MOV", "EAX,DWORD PTR DS:[-2]", 4, 2, 0xFFFFFFFE},
    {m32, here, {0xEB, 0xFE}, "JMP", "401000H", 2, 4, 0xFFFFFFFE},
    {m32, none, {0xEB, 0xFE}, "JMP", "$+0", 2, 4, 0xFFFFFFFE},
    {m32, here, {0xEB, 0x08}, "JMP", "40100AH", 2, 4, 8},
    {m32, none, {0xEB, 0x08}, "JMP", "$+0AH", 2, 4, 8},
    {m32, none, {0xEB, 0xFB}, "JMP", "$-3", 2, 4, 0xFFFFFFFB},
    {m32, 0xFF7FFFFE, {0xEB, 0x00}, "JMP", "0FF800000H", 2, 4, 0},
    // Opcode maps and forms.
    {m32, here, {0x55}, "PUSH", "EBP", 1, 0, 0},
    {m32, here, {0x83, 0xEC, 0x0C}, "SUB", "ESP,+0CH", 3, 0, 0},
    {m32, here, {0x81, 0xE1, 0xFF, 0x00, 0x00, 0x00}, "AND", "ECX,0FFH", 6, 0, 0},
    {m32, here, {0x83, 0xC8, 0xFF}, "OR", "EAX,0FFFFFFFFH", 3, 0, 0},
    {m32, here, {0x66, 0x83, 0xC8, 0xFF}, "OR", "AX,0FFFFH", 4, 0, 0},
    {m32, here, {0x6A, 0xFF}, "PUSH", "0FFFFFFFFH", 2, 0, 0},
    {m32, here, {0xE8, 0x10, 0x00, 0x00, 0x00}, "CALL", "401015H", 5, 22, 0x10},
    {m32,
     here,
     {0xFF, 0x15, 0x30, 0x20, 0x40, 0x00},
     "CALL",
     "DWORD PTR DS:[+402030H]",
     6,
     23,
     0x402030},
    {m32, here, {0xFF, 0xD0}, "CALL", "EAX", 2, 24, 0},
    {m32, here, {0xFF, 0x20}, "JMP", "DWORD PTR [EAX]", 2, 5, 0},
    {m32, here, {0xFF, 0x60, 0x04}, "JMP", "DWORD PTR [EAX+4]", 3, 6, 4},
    {m32, here, {0xFF, 0x28}, "JMP", "FWORD PTR [EAX]", 2, 7, 0},
    {m32, here, {0xFF, 0x18}, "CALL", "FWORD PTR [EAX]", 2, 25, 0},
    {m32, here, {0xEA, 0x78, 0x56, 0x34, 0x12, 0x08, 0x00}, "JMP", "8:12345678H", 7, 8, 0x12345678},
    {m32,
     here,
     {0x9A, 0x78, 0x56, 0x34, 0x12, 0x1B, 0x00},
     "CALL",
     "1BH:12345678H",
     7,
     26,
     0x12345678},
    {m32, here, {0xC2, 0x08, 0x00}, "RET", "8", 3, 11, 8},
    {m32, here, {0xC3}, "RET", "", 1, 11, 0},
    {m32, here, {0xCA, 0x04, 0x00}, "RETF", "4", 3, 12, 4},
    {m32, here, {0xCF}, "IRET", "", 1, 13, 0},
    {m32, here, {0xCD, 0x21}, "INT", "21H", 2, 9, 0x21},
    {m32, here, {0xCC}, "INT", "3", 1, 9, 3},
    {m32, here, {0xCE}, "INTO", "", 1, 9, 4},
    {m32, here, {0xD7}, "XLATB", "", 1, 10, 0},
    {m32, here, {0x8D, 0x45, 0xF8}, "LEA", "EAX,DWORD PTR [EBP-8]", 3, 15, 0xFFFFFFF8},
    {m32, here, {0xC4, 0x00}, "LES", "EAX,DWORD PTR [EAX]", 2, 3, 0},
    {m32, here, {0x62, 0x00}, "BOUND", "EAX,QWORD PTR [EAX]", 2, 18, 0},
    {m32, here, {0x0F, 0x01, 0x10}, "LGDT", "FWORD PTR [EAX]", 3, 19, 0},
    {m32, here, {0x04, 0xFF}, "ADD", "AL,-1", 2, 21, 0},
    {m32, here, {0x0C, 0xFF}, "OR", "AL,0FFH", 2, 21, 0},
    {m32, here, {0xB0, 0x0A}, "MOV", "AL,0AH", 2, 21, 0},
    {m32, here, {0xE2, 0xFE}, "LOOP", "401000H", 2, 4, 0xFFFFFFFE},
    {m32, here, {0xE3, 0x00}, "JECXZ", "401002H", 2, 4, 0},
    {m32, here, {0x67, 0xE3, 0x00}, "JCXZ", "401003H", 3, 4, 0},
    {m32, here, {0x0F, 0x84, 0x00, 0x01, 0x00, 0x00}, "JZ", "401106H", 6, 4, 0x100},
    {m32, here, {0xC1, 0xE0, 0x04}, "SHL", "EAX,4", 3, 0, 0},
    {m32, here, {0xD1, 0xE0}, "SHL", "EAX,1", 2, 0, 0},
    {m32, here, {0xD3, 0xE0}, "SHL", "EAX,CL", 2, 0, 0},
    {m32, here, {0x0F, 0xBA, 0xE0, 0x05}, "BT", "EAX,5", 4, 0, 0},
    {m32, here, {0xC8, 0x10, 0x00, 0x00}, "ENTER", "16,0", 4, 0, 0},
    {m32, here, {0x0F, 0xB7, 0xC0}, "MOVZX", "EAX,AX", 3, 0, 0},
    {m32, here, {0x0F, 0xB6, 0x00}, "MOVZX", "EAX,BYTE PTR [EAX]", 3, 1, 0},
    {m32, here, {0x0F, 0xBF, 0x00}, "MOVSX", "EAX,WORD PTR [EAX]", 3, 2, 0},
    {m32, here, {0x0F, 0x20, 0xC0}, "MOV", "EAX,CR0", 3, 0, 0},
    {m32, here, {0x69, 0xC0, 0x10, 0x00, 0x00, 0x00}, "IMUL", "EAX,+10H", 6, 0, 0},
    {m32, here, {0x6B, 0xC1, 0xFF}, "IMUL", "EAX,ECX,-1", 3, 0, 0},
    {m32, here, {0x82, 0xC0, 0x05}, "ADD??", "AL,+5", 3, 0, 0},
    {m32, here, {0xF6, 0xC8, 0x05}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xF7, 0xC1, 0x00, 0x01, 0x00, 0x00}, "TEST", "ECX,100H", 6, 0, 0},
    {m32, here, {0xFE, 0xD0}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xFF, 0xF8}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xFF, 0xD8}, nullptr, "", invalid, 0, 0},
    {m16, here, {0x8E, 0xC8}, "MOV", "CS,AX", 2, 0, 0},
    {m16, here, {0x8E, 0xF0}, nullptr, "", invalid, 0, 0},
    {m32, here, {0x0F, 0x20, 0xC8}, nullptr, "", invalid, 0, 0},
    {m32, here, {0x0F, 0x26, 0xF0}, "MOV", "TR6,EAX", 3, 0, 0},
    {m32, here, {0x0F, 0x24, 0xF0}, nullptr, "", invalid, 0, 0},
    {m32, here, {0x66, 0x0F, 0xC8}, nullptr, "", invalid, 0, 0},
    {m32, here, {0x66, 0xC8, 0x10, 0x00, 0x00}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xD4, 0x0A}, "AAM", "", 2, 0, 0},
    {m32, here, {0xD4, 0x08}, nullptr, "", invalid, 0, 0},
    {m32, here, {0x0F, 0x71, 0xD1, 0x03}, "PSRLW", "MM1,3", 4, 0, 0},
    {m32, here, {0x0F, 0x71, 0xC1, 0x03}, nullptr, "", invalid, 0, 0},
    {m32, here, {0x0F, 0xA6, 0xC0}, nullptr, "", invalid, 0, 0},
    {m32, here, {0x0F, 0xC7, 0x08}, "CMPXCHG8B", "QWORD PTR [EAX]", 3, 2, 0},
    {m32, here, {0x0F, 0xC7, 0xC8}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xF0, 0x0F, 0xC7, 0x08}, nullptr, "", invalid, 0, 0},
    {m32, here, {0x0F, 0xFC, 0x00}, "PADDB", "MM0,QWORD PTR [EAX]", 3, 2, 0},
    {m32, here, {0x0F, 0x62, 0xC1}, "PUNPCKLDQ", "MM0,MM1", 3, 0, 0},
    {m32, here, {0x0F, 0x6E, 0xC8}, "MOVD", "MM1,EAX", 3, 0, 0},
    {m32, here, {0x0F, 0x7E, 0x08}, "MOVD", "DWORD PTR [EAX],MM1", 3, 2, 0},
    {m32, here, {0x0F, 0x7F, 0x08}, "MOVQ", "QWORD PTR [EAX],MM1", 3, 2, 0},
    {m32, here, {0x0F, 0x44, 0xC1}, "CMOVE", "EAX,ECX", 3, 0, 0},
    {m32, here, {0x0F, 0x94, 0xC0}, "SETZ", "AL", 3, 0, 0},
    // x87.
    {m32, here, {0xD9, 0xC9}, "FXCH", "ST(1)", 2, 17, 0},
    {m32, here, {0xD8, 0xC1}, "FADD", "ST,ST(1)", 2, 17, 0},
    {m32, here, {0xDC, 0xC1}, "FADD", "ST(1),ST", 2, 17, 0},
    {m32, here, {0xDE, 0xE9}, "FSUBP", "ST(1),ST", 2, 17, 0},
    {m32, here, {0xDE, 0xF9}, "FDIVP", "ST(1),ST", 2, 17, 0},
    {m32, here, {0xDB, 0xE3}, "FNINIT", "", 2, 17, 0},
    {m32, here, {0xDB, 0xE0}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xDB, 0xE4}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xDF, 0xE0}, "FNSTSW", "AX", 2, 17, 0},
    {m32, here, {0x9B, 0xDF, 0xE0}, "FSTSW", "AX", 3, 17, 0},
    {m32, here, {0xDF, 0xE1}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xD9, 0xD0}, "FNOP", "", 2, 17, 0},
    {m32, here, {0xD9, 0xD1}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xD9, 0xD8}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xD9, 0xDF}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xDF, 0xC0}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xDA, 0xE9}, "FUCOMPP", "", 2, 17, 0},
    {m32, here, {0xDE, 0xD9}, "FCOMPP", "", 2, 17, 0},
    {m32, here, {0xDA, 0xE8}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xDD, 0x7D, 0xFC}, "FNSTSW", "WORD PTR [EBP-4]", 3, 16, 0xFFFFFFFC},
    {m32, here, {0x9B, 0xDD, 0x7D, 0xFC}, "FSTSW", "WORD PTR [EBP-4]", 4, 16, 0xFFFFFFFC},
    {m32, here, {0xD9, 0x08}, nullptr, "", invalid, 0, 0},
    {m32, here, {0x66, 0xD9, 0xC0}, nullptr, "", invalid, 0, 0},
    {m32, here, {0xDD, 0x45, 0xF8}, "FLD", "QWORD PTR [EBP-8]", 3, 16, 0xFFFFFFF8},
    {m32, here, {0xD9, 0x3C, 0x24}, "FNSTCW", "WORD PTR [ESP]", 3, 16, 0},
    {m32, here, {0xD9, 0x20}, "FLDENV", "[EAX]", 2, 16, 0},
    {m32, here, {0xD9, 0xE8}, "FLD1", "", 2, 17, 0},
    // Intel instruction set, 16-bit code.
    {m16, here, {0x66, 0xB8, 0x34, 0x12, 0x00, 0x00}, "MOV", "EAX,1234H", 6, 21, 0},
    {m16, here, {0xB8, 0x34, 0x12}, "MOV", "AX,1234H", 3, 21, 0},
    {m32, here, {0x55, 0x8B, 0xEC, 0xC3}, "PUSH", "EBP", 1, 0, 0},
    {m32, here + 1, {0x8B, 0xEC, 0xC3}, "MOV", "EBP,ESP", 2, 0, 0},
};

std::string hex_of(const std::vector<std::uint8_t> &bytes, std::size_t n) {
  std::string out;
  char two[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    out += two;
  }
  return out;
}

std::string describe(const Example &e) {
  return (e.mode == m32 ? "32-bit " : "16-bit ") + hex_of(e.bytes, e.bytes.size());
}

TEST(X86DecoderExamples, EachGivesItsStatedResult) {
  for (const Example &e : examples) {
    SCOPED_TRACE(describe(e));
    // The bytes in a zero-padded window, and alone (the decoder must not need more).
    for (bool exact : {false, true}) {
      std::uint8_t window[16] = {};
      std::memcpy(window, e.bytes.data(), e.bytes.size());
      std::uint32_t avail = exact ? static_cast<std::uint32_t>(e.bytes.size()) : 16;
      char mnemonic[x86_mnemonic_text_size] = "garbage";
      char operands[x86_operand_text_size] = "garbage";
      char hex[x86_hex_text_size] = "garbage";
      std::uint32_t length = 99, kind = 99, value = 99;
      disassemble_instruction(window, avail, e.address, e.mode, &length, &kind, &value, mnemonic,
                              operands, hex);
      if (!e.mnemonic) {
        char expect[8];
        std::snprintf(expect, sizeof expect, "0x%02X", e.bytes[0]);
        EXPECT_STREQ(mnemonic, expect);
        EXPECT_STREQ(operands, "");
        EXPECT_EQ(hex, hex_of(e.bytes, 1));
        EXPECT_EQ(length, 1u);
        EXPECT_EQ(kind, 14u);
        EXPECT_EQ(value, 0u);
        continue;
      }
      EXPECT_STREQ(mnemonic, e.mnemonic);
      EXPECT_STREQ(operands, e.operands);
      EXPECT_EQ(length, static_cast<std::uint32_t>(e.length));
      EXPECT_EQ(hex, hex_of(e.bytes, e.length));
      EXPECT_EQ(kind, static_cast<std::uint32_t>(e.kind));
      EXPECT_EQ(value, e.value);

      // Scanning gives the same length, kind and value.
      std::uint32_t l2 = 0, k2 = 0, v2 = 0;
      scan_instruction(window, avail, e.address, e.mode, &l2, &k2, &v2);
      EXPECT_EQ(l2, length);
      EXPECT_EQ(k2, kind);
      EXPECT_EQ(v2, value);
    }
  }
}

TEST(X86DecoderExamples, ShortWindowIsInvalidWhenTheInstructionDoesNotFit) {
  const std::uint8_t call3[] = {0xE8, 0x00, 0x00};
  std::uint32_t length = 0, kind = 0, value = 7;
  scan_instruction(call3, 3, here, m32, &length, &kind, &value);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(kind, 14u);
  EXPECT_EQ(value, 0u);

  const std::uint8_t call5[] = {0xE8, 0x05, 0x00, 0x00, 0x00};
  scan_instruction(call5, 5, here, m32, &length, &kind, &value);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(kind, 22u);
  EXPECT_EQ(value, 5u);
  scan_instruction(call5, 4, here, m32, &length, &kind, &value);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(kind, 14u);

  char mnemonic[x86_mnemonic_text_size], operands[x86_operand_text_size];
  disassemble_instruction(call5, 4, here, m32, &length, &kind, &value, mnemonic, operands, nullptr);
  EXPECT_STREQ(mnemonic, "0xE8");
  EXPECT_STREQ(operands, "");
}

TEST(X86DecoderExamples, WaitAtTheEndOfTheBytesStandsAlone) {
  const std::uint8_t wait_escape[] = {0x9B, 0xDB, 0xE3};
  std::uint32_t length = 0, kind = 0, value = 0;
  scan_instruction(wait_escape, 1, here, m32, &length, &kind, &value);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(kind, 0u);
  scan_instruction(wait_escape, 2, here, m32, &length, &kind, &value);
  EXPECT_EQ(length, 1u) << "9B DB cut short: the escape does not fit, WAIT alone does";
}

TEST(X86DecoderExamples, DisassembleBytesWithoutDecodeShowsTheFirstByte) {
  const std::uint8_t ret[] = {0xC3};
  char mnemonic[x86_mnemonic_text_size] = "x", operands[x86_operand_text_size] = "x",
       hex[x86_hex_text_size] = "x";
  disassemble_bytes(ret, 1, here, m32, mnemonic, operands, hex, false);
  EXPECT_STREQ(mnemonic, "C3");
  EXPECT_STREQ(operands, "");
  EXPECT_STREQ(hex, "C3");

  const std::uint8_t mov[] = {0x8B, 0x45, 0xF8};
  disassemble_bytes(mov, 3, here, m32, mnemonic, operands, hex, true);
  EXPECT_STREQ(mnemonic, "MOV");
  EXPECT_STREQ(operands, "EAX,DWORD PTR [EBP-8]");
  EXPECT_STREQ(hex, "8B45F8");
  disassemble_bytes(mov, 2, here, m32, mnemonic, operands, hex, true);
  EXPECT_STREQ(mnemonic, "0x8B") << "a read past the count makes the instruction invalid";
}

TEST(X86DecoderExamples, DecodeInstructionAdvancesTheBytePointer) {
  const std::uint8_t code[] = {0x8B, 0x45, 0xF8, 0xC3};
  char mnemonic[x86_mnemonic_text_size];
  Disassembly_Request rq;
  rq.bytes = code;
  rq.available = sizeof code;
  rq.address = here;
  rq.mode_flags = m32;
  rq.mnemonic_text = mnemonic;
  decode_instruction(rq);
  EXPECT_EQ(rq.bytes, code + 3);
  EXPECT_EQ(rq.length, 3);
  EXPECT_STREQ(mnemonic, "MOV");
}

TEST(X86DecoderExamples, LongestOperandTextFitsItsBuffer) {
  // Segment override, base, scaled index and a negative 32-bit displacement, then an imm32.
  const std::uint8_t code[] = {0x26, 0x69, 0x84, 0xC8, 0x00, 0x00,
                               0x00, 0x80, 0x00, 0x00, 0x00, 0x80};
  char operands[x86_operand_text_size + 8];
  std::memset(operands, '#', sizeof operands);
  std::uint32_t length = 0, kind = 0, value = 0;
  disassemble_instruction(code, sizeof code, here, m32, &length, &kind, &value, nullptr, operands,
                          nullptr);
  EXPECT_STREQ(operands, "EAX,DWORD PTR ES:[EAX+ECX*8-80000000H],-80000000H");
  EXPECT_EQ(length, 12u);
  EXPECT_EQ(operands[x86_operand_text_size], '#');
}

} // namespace

namespace {

// No instruction's operands come near the room, so the text's move into the decoder's own
// buffer is driven through the writer directly.
TEST(X86DecoderExamples, OperandTextPastTheRoomIsCutAsTheBufferWouldCutIt) {
  const std::uint8_t nop[] = {0x90};
  char operands[x86_operand_text_size + 8];
  std::memset(operands, '#', sizeof operands);
  Disassembly_Request rq;
  rq.bytes = nop;
  rq.available = sizeof nop;
  rq.operand_text = operands;
  x86::Decoder d(rq);
  std::string expected;
  for (int i = 0; i < 12; ++i) {
    d.text("ab,");
    d.format_hex(0xFFFF0000u + static_cast<std::uint32_t>(i));
    char piece[16];
    std::snprintf(piece, sizeof piece, "ab,0FFFF%04XH", i);
    expected += piece;
  }
  d.end_operand_text();
  EXPECT_EQ(std::string(operands), expected.substr(0, x86_operand_text_size - 1));
  for (std::size_t i = x86_operand_text_size; i < sizeof operands; ++i)
    EXPECT_EQ(operands[i], '#') << "written past the room at " << i;

  // Without a caller's buffer any length of text is taken and dropped.
  Disassembly_Request none;
  none.bytes = nop;
  none.available = sizeof nop;
  x86::Decoder quiet(none);
  for (int i = 0; i < 1000; ++i)
    quiet.text("0123456789");
  quiet.end_operand_text();
  EXPECT_LE(quiet.out - quiet.text_start, 200);
}

} // namespace

namespace {

// The hexadecimal text of instructions of every length up to a long one: the first eight bytes
// at once, then those after them.
TEST(X86DecoderExamples, HexTextHoldsEveryByteTaken) {
  // lock add dword ptr es:[eax+ecx*8+12345678h], 12345678h: 13 bytes.
  const std::uint8_t code[] = {0xF0, 0x26, 0x81, 0x84, 0xC8, 0x78, 0x56,
                               0x34, 0x12, 0x78, 0x56, 0x34, 0x12};
  char hex[x86_hex_text_size + 4];
  std::memset(hex, '#', sizeof hex);
  std::uint32_t length = 0, kind = 0, value = 0;
  disassemble_instruction(code, sizeof code, here, m32, &length, &kind, &value, nullptr, nullptr,
                          hex);
  EXPECT_EQ(length, 13u);
  EXPECT_STREQ(hex, "F0268184C87856341278563412");
  for (std::size_t i = x86_hex_text_size; i < sizeof hex; ++i)
    EXPECT_EQ(hex[i], '#') << "written past the room at " << i;
  // Five bytes: fewer than the first eight.
  const std::uint8_t push_imm[] = {0x68, 0x78, 0x56, 0x34, 0x12}; // push 12345678h
  disassemble_instruction(push_imm, sizeof push_imm, here, m32, &length, &kind, &value, nullptr,
                          nullptr, hex);
  EXPECT_EQ(length, 5u);
  EXPECT_STREQ(hex, "6878563412");
  // Nine bytes, in a window of sixteen: one byte past the first eight.
  const std::uint8_t cmp_es[16] = {0x26, 0x83, 0xBC, 0x24, 0x94, 0x00, 0x00,
                                   0x00, 0x06, 0xAB, 0xCD, 0xEF}; // cmp dword ptr es:[esp+94h], 6
  disassemble_instruction(cmp_es, sizeof cmp_es, here, m32, &length, &kind, &value, nullptr,
                          nullptr, hex);
  EXPECT_EQ(length, 9u);
  EXPECT_STREQ(hex, "2683BC249400000006");
}

} // namespace
