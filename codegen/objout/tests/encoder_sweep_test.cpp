// Every instruction row the code generator emits, in each operand form the
// encoder takes (registers of each class, every memory kind with esp and ebp
// among the bases, immediates around the byte boundary, sizes 1, 2 and 4),
// read back by llvm-mc as the listed instruction with the same length.
#include "cgtest/support.h"

#include "objout/encode.h"
#include "objout/listing.h"
#include "select/insn.h"
#include "symbols/symbol.h"
#include "tool_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One memory operand as data: the addressing kind with the parts it uses. Unused registers are 0
// and an unscaled form has scale 1. With symbol set, disp is an offset from the sweep's symbol.
struct Memory {
  uint8_t kind;
  uint8_t base;
  uint8_t index;
  uint8_t scale;
  int32_t disp;
  bool symbol;
};

// Builds 131 forms in a fixed order: 3 absolute, 31 for each of four bases, 4 without a base.
// Tests pick some by position, so inserting a form shifts them: [0] is absolute 0x1000, [4] and
// [5] are eax with -129 and -128, [9] is eax with the symbol + 4, and [20] is eax + ebx * 8 + 300.
std::vector<Memory> memory_forms() {
  std::vector<Memory> out;
  for (int32_t disp : {0x1000, 0x12345678})
    out.push_back({K_ABS, 0, 0, 1, disp, false});
  out.push_back({K_ABS, 0, 0, 1, 0, true});
  // esp and ebp are the irregular bases of x86: esp needs a SIB byte, and ebp without a
  // displacement has to be written with a zero one, since that ModRM pattern means a bare 32-bit
  // address.
  for (uint8_t base : {HW_EAX, HW_ESP, HW_EBP, HW_EDI}) {
    out.push_back({K_BASE, base, 0, 1, 0, false});
    // -128 and 127 are the ends of the one-byte displacement; -129 and 128 need four bytes.
    for (int32_t disp : {-129, -128, 8, 127, 128})
      out.push_back({K_BASE_DISP, base, 0, 1, disp, false});
    out.push_back({K_BASE_SYM, base, 0, 1, 4, true});
    // esp cannot be an index on x86, so it is missing here.
    for (uint8_t index : {HW_EBX, HW_EBP}) {
      out.push_back({K_BASE_INDEX, base, index, 1, 0, false});
      out.push_back({K_BASE_INDEX_DISP, base, index, 1, -8, false});
      out.push_back({K_BASE_INDEX_SYM, base, index, 1, 0, true});
      for (uint8_t scale : {2, 4, 8}) {
        out.push_back({K_BASE_SCALED, base, index, scale, 0, false});
        out.push_back({K_BASE_SCALED_DISP, base, index, scale, 300, false});
        out.push_back({K_BASE_SCALED_SYM, base, index, scale, 0, true});
      }
    }
  }
  // An index without a base needs a SIB byte and a 32-bit displacement even for a small value such
  // as 0x40.
  for (uint8_t scale : {1, 4}) {
    out.push_back({K_SCALED_DISP, 0, HW_ESI, scale, 0x40, false});
    out.push_back({K_SCALED_SYM, 0, HW_ESI, scale, 0, true});
  }
  return out;
}

// The register of `full` (1..8) at operand size `size`, or 0 when none.
uint8_t reg_at(uint8_t full, int size) {
  // Sizes 1, 2 and 4 map to register classes 2, 1 and 0. Callers test for 0, because esi for
  // example has no byte register in 32-bit code.
  return hw_in_class(full, size == 1 ? 2 : size == 2 ? 1 : 0);
}

// Collects machine instructions for one test and turns them into text at the end. Operands go into
// two slots: memory is put in the second, an immediate in the first, and dest tells which slot is
// written (0 the first, 1 the second).
class Sweep {
public:
  Sweep() {
    static const char name[] = "glob";
    // The symbol is made when a test body constructs its Sweep, which is after SetUp has reset the
    // global state. The name is static, so its characters stay valid beyond this constructor.
    symbol_ = sym_create(name, 4, 5, 4, 6);
  }

  // The reference stays valid while further instructions are added, so a caller may go on filling
  // in m after later calls.
  MachInsn &add(int16_t op, int size) {
    insns_.emplace_back();
    MachInsn &m = insns_.back();
    m.op = op;
    m.size = static_cast<uint8_t>(size);
    return m;
  }
  void set_memory(MachInsn &m, const Memory &f) {
    // The operand is stored in mems_ and the instruction points at it; a form without a symbol
    // gets a null symbol pointer and a plain displacement.
    mems_.push_back({f.symbol ? symbol_ : nullptr, f.disp, nullptr});
    m.kind2 = f.kind;
    m.mem = &mems_.back();
    m.hw2 = f.base;
    m.hw_index = f.index;
    m.scale = f.scale;
  }
  // Register-register, register-memory both ways, immediates to both.
  void two_operand(int16_t op, std::initializer_list<int> sizes, bool memory_dest = true,
                   bool immediates = true) {
    // Runs three groups per size: register pairs, register with memory, and immediates.
    // memory_dest = false drops dest 1 and the immediates into memory; immediates = false drops
    // the last group.
    for (int size : sizes) {
      for (uint8_t a : {HW_EAX, HW_ECX, HW_EBX, HW_ESI, HW_EBP, HW_ESP})
        for (uint8_t b : {HW_EAX, HW_EDX, HW_EDI}) {
          // Not all registers exist at size 1, so pairs with a missing one are left out.
          if (reg_at(a, size) == 0 || reg_at(b, size) == 0)
            continue;
          for (uint8_t dest : {0, 1}) {
            if (dest == 1 && !memory_dest)
              continue; // the row writes only its register operand
            MachInsn &m = add(op, size);
            m.kind1 = m.kind2 = K_REG;
            m.hw1 = reg_at(a, size);
            m.hw2 = reg_at(b, size);
            m.dest = dest;
          }
        }
      for (const Memory &f : memory_forms())
        for (uint8_t dest : {0, 1}) {
          if (dest == 1 && !memory_dest)
            continue;
          MachInsn &m = add(op, size);
          m.kind1 = K_REG;
          m.hw1 = reg_at(HW_EDX, size);
          set_memory(m, f);
          m.dest = dest;
        }
      if (!immediates)
        continue;
      // Values around -128 and 127 separate the sign-extended byte form from the full immediate.
      // Size 1 keeps only -128 and 127, size 2 drops 0x7FFFFFFF, and size 4 takes all six.
      for (int32_t imm : {-129, -128, 127, 128, 1000, 0x7FFFFFFF}) {
        if ((size == 1 && (imm < -128 || imm > 127)) || (size == 2 && imm > 32767))
          continue;
        // eax is among them because x86 has shorter accumulator encodings for several operations
        // with an immediate.
        for (uint8_t r : {HW_EAX, HW_ECX, HW_EDI}) {
          if (reg_at(r, size) == 0)
            continue;
          imm_reg(op, size, imm, reg_at(r, size));
        }
        if (!memory_dest)
          continue;
        // Three memory forms stand for the rest here: absolute 0x1000, eax - 128, and eax + ebx *
        // 8 + 300. They bring an immediate together with no base, a short displacement and a SIB
        // byte.
        for (const Memory &f : {memory_forms()[0], memory_forms()[5], memory_forms()[20]})
          imm_mem(op, size, imm, f);
      }
    }
  }
  // One operand: registers of each size, then memory.
  void one_operand(int16_t op, std::initializer_list<int> sizes, bool registers = true) {
    // The single operand goes into the second slot, as the written one. Rows that exist only for
    // memory pass registers = false.
    for (int size : sizes) {
      if (registers)
        for (uint8_t r : {HW_EAX, HW_EBX, HW_ECX, HW_EDX, HW_ESI, HW_EDI, HW_EBP}) {
          if (reg_at(r, size) == 0)
            continue;
          MachInsn &m = add(op, size);
          m.kind2 = K_REG;
          m.hw2 = reg_at(r, size);
          m.dest = 1;
        }
      for (const Memory &f : memory_forms()) {
        MachInsn &m = add(op, size);
        set_memory(m, f);
        m.dest = 1;
      }
    }
  }
  void bare(int16_t op) { add(op, 0); }
  // An immediate into a register or memory.
  void imm_reg(int16_t op, int size, int32_t imm, uint8_t reg) {
    MachInsn &m = add(op, size);
    m.kind1 = K_IMM;
    m.imm = imm;
    m.kind2 = K_REG;
    m.hw2 = reg;
    m.dest = 1;
  }
  void imm_mem(int16_t op, int size, int32_t imm, const Memory &f) {
    MachInsn &m = add(op, size);
    m.kind1 = K_IMM;
    m.imm = imm;
    set_memory(m, f);
    m.dest = 1;
  }
  // Register A with register B or memory B, B written first when dest is 1.
  MachInsn &reg_reg(int16_t op, int size, uint8_t a, uint8_t b, uint8_t dest) {
    MachInsn &m = add(op, size);
    m.kind1 = m.kind2 = K_REG;
    m.hw1 = a;
    m.hw2 = b;
    m.dest = dest;
    return m;
  }
  // The reference is returned so that a caller can add a prefix, a segment or a count to the
  // finished instruction.
  MachInsn &reg_mem(int16_t op, int size, uint8_t a, const Memory &f, uint8_t dest) {
    MachInsn &m = add(op, size);
    m.kind1 = K_REG;
    m.hw1 = a;
    set_memory(m, f);
    m.dest = dest;
    return m;
  }

  // Hex bytes and listing text per line.
  std::string lines() const {
    // Writes one line per instruction: the bytes as hex pairs, a tab and the listing text. Bytes
    // 8B C3 come out as 8bc3, high digit first.
    std::string out;
    for (const MachInsn &m : insns_) {
      EncodedInsn e;
      // Every instruction is encoded as if it stood at 0x100, so its position in the sweep does
      // not affect its bytes.
      encode_insn(&m, 0x100, nullptr, e);
      static const char digits[] = "0123456789abcdef";
      for (int i = 0; i < e.length; ++i) {
        out += digits[e.bytes[i] >> 4];
        out += digits[e.bytes[i] & 15];
      }
      out += "\t" + lst_instruction_text(&m) + "\n";
    }
    return out;
  }
  size_t size() const { return insns_.size(); }

private:
  IlSymbol *symbol_;
  // Deques, not vectors: growth at the end leaves existing elements where they are. add hands out
  // references and instructions hold pointers into mems_, and a reallocating container would leave
  // both dangling.
  std::deque<MachInsn> insns_;
  std::deque<MemOperand> mems_;
};

// Resets the global state around each test, and check passes a sweep's text to the script that
// compares it with llvm-mc.
class EncoderSweep : public ::testing::Test {
protected:
  void SetUp() override { cgtest::reset_all(); }
  void TearDown() override { cgtest::reset_all(); }

  void check(const Sweep &s, const char *name) {
    std::string dir = cgtest::temp_dir() + "/sweep";
    std::filesystem::create_directories(dir);
    std::string file = dir + "/" + name + ".txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // script opens it.
    std::ofstream(file) << s.lines();
    // The source tree as ctest gives it; else this file's own place.
    const char *source = std::getenv("ORX_SOURCE_DIR");
    std::string script =
        source != nullptr
            ? std::string(source) + "/codegen/e2e/check_object.py"
            : (std::filesystem::path(__FILE__).parent_path() / "../../e2e/check_object.py").string();
    // Starts as a failure, so a status that is never filled in does not pass for success.
    int status = -1;
    std::string out =
        tool_output("/usr/bin/python3 " + script + " --lines " + file + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // A zero exit status alone would not show that lines were skipped; the reported count has to
    // equal the number of instructions collected.
    EXPECT_NE(out.find(std::to_string(s.size()) + " instructions checked"), std::string::npos)
        << out;
  }
};

TEST_F(EncoderSweep, ArithmeticAndMoves) {
  Sweep s;
  for (int16_t op : {I_ADD, I_OR, I_ADC, I_SBB, I_AND, I_SUB, I_XOR, I_CMP, I_MOV})
    s.two_operand(op, {1, 2, 4});
  s.two_operand(I_TEST, {1, 2, 4});
  check(s, "arithmetic");
}

TEST_F(EncoderSweep, OneOperandRows) {
  Sweep s;
  for (int16_t op : {I_INC, I_DEC, I_NEG, I_NOT})
    s.one_operand(op, {1, 2, 4});
  // The setcc rows are sixteen consecutive numbers, one per x86 condition, and write a single
  // byte.
  for (int16_t op = I_SETA; op <= I_SETA + 15; ++op)
    s.one_operand(op, {1});
  s.one_operand(I_PUSH, {4});
  for (uint8_t r : {HW_EAX, HW_EBX, HW_ESI, HW_EBP}) {
    MachInsn &m = s.add(I_POP, 4);
    m.kind2 = K_REG;
    m.hw2 = r;
  }
  // -128 and 127 fit the byte form of push; their neighbours need the 32-bit one.
  for (int32_t imm : {-129, -128, 127, 128}) {
    MachInsn &m = s.add(I_PUSH, 4);
    m.kind1 = K_IMM;
    m.imm = imm;
  }
  check(s, "one_operand");
}

TEST_F(EncoderSweep, ShiftsAndRotates) {
  Sweep s;
  // Each number starts a group of three rows: by an immediate count, by one, and by cl. For 198
  // these are 198, 199 and 200.
  for (int16_t first : {198, 201, 209, 212, 216, 240, 245}) {
    s.one_operand(static_cast<int16_t>(first + 1), {1, 2, 4}); // by one
    // A count of 1 has a row of its own, so the immediate row is tried with 2 and with 31, the
    // largest count a 32-bit shift uses.
    for (int size : {1, 2, 4})
      for (int32_t count : {2, 31})
        s.imm_reg(first, size, count, reg_at(HW_EBX, size));
    for (int size : {1, 2, 4}) {
      MachInsn &m = s.add(static_cast<int16_t>(first + 2), size); // by cl
      m.kind2 = K_REG;
      m.hw2 = reg_at(HW_EDX, size);
      m.dest = 1;
      // The count in cl is marked by a flag; it takes neither of the two operand slots.
      m.flags_d |= MD_CL_THIRD;
    }
  }
  check(s, "shifts");
}

TEST_F(EncoderSweep, WideningMultiplyAndConditionalMoves) {
  Sweep s;
  // The size is that of the source. The destination in the first slot is a full 32-bit register
  // either way, and the source in the second is narrowed by reg_at.
  for (int16_t op : {I_MOVSX, I_MOVZX})
    for (int size : {1, 2}) {
      for (uint8_t r : {HW_EAX, HW_EBX, HW_EDX}) {
        MachInsn &m = s.add(op, size);
        m.kind1 = m.kind2 = K_REG;
        m.hw1 = HW_ESI;
        m.hw2 = reg_at(r, size);
      }
      for (const Memory &f : memory_forms()) {
        MachInsn &m = s.add(op, size);
        m.kind1 = K_REG;
        m.hw1 = HW_ECX;
        s.set_memory(m, f);
      }
    }
  s.two_operand(I_IMUL, {2, 4}, false, false);
  // Both slots hold registers, so the immediate of three-operand imul travels in imm2 and the flag
  // tells the encoder to use it. The values straddle the limits of the byte form.
  for (int32_t imm : {-129, -128, 127, 128}) {
    MachInsn &m = s.add(I_IMUL, 4);
    m.kind1 = m.kind2 = K_REG;
    m.hw1 = HW_EAX;
    m.hw2 = HW_EBX;
    m.imm2 = imm;
    m.flags_a |= MA_THREE_OPERAND;
  }
  // The sixteen conditional moves. x86 has them for 16 and 32 bits only, and only with a register
  // as destination.
  for (int16_t op = 18; op <= 33; ++op)
    s.two_operand(op, {2, 4}, false, false);
  for (const Memory &f : memory_forms()) {
    MachInsn &m = s.add(I_LEA, 4);
    m.kind1 = K_REG;
    m.hw1 = HW_EDI;
    s.set_memory(m, f);
  }
  for (int16_t op : {I_CDQ, I_LEAVE, I_NOP, I_INTO, I_RET})
    s.bare(op);
  // The operand of ret is a 16-bit byte count. Size 2 describes that immediate, and the flag keeps
  // the size from adding an operand-size prefix.
  MachInsn &ret = s.add(I_RET, 2);
  ret.kind1 = K_IMM;
  ret.imm = 12;
  ret.flags_b |= MB_NO_SIZE_PREFIX;
  check(s, "widening");
}

TEST_F(EncoderSweep, MultiplyDivideBitsAndExchange) {
  Sweep s;
  for (int16_t op : {I_MUL, I_DIV, I_IDIV, I_IMUL1, I_IMUL2})
    s.one_operand(op, {1, 2, 4});
  s.two_operand(I_XCHG, {1, 2, 4}, true, false);
  for (int16_t op : {I_BSF, I_BSR})
    s.two_operand(op, {2, 4}, false, false);
  // These have no byte form, so the sizes start at 2.
  for (int16_t op : {int16_t(7), int16_t(8)}) { // btr, bts: the bit base first
    for (int size : {2, 4}) {
      for (uint8_t a : {HW_EAX, HW_ECX, HW_EBP})
        for (uint8_t b : {HW_EDX, HW_EDI})
          s.reg_reg(op, size, reg_at(a, size), reg_at(b, size), 1);
      for (const Memory &f : memory_forms())
        s.reg_mem(op, size, reg_at(HW_EBX, size), f, 1);
      for (int32_t bit : {0, 5, 31})
        s.imm_reg(op, size, bit, reg_at(HW_ESI, size));
      s.imm_mem(op, size, 7, memory_forms()[20]);
    }
  }
  // A lock prefix is valid only with a memory destination, so there are no register forms. 0x08 is
  // the value of the prefix field, not the prefix byte itself, which is F0 on x86.
  for (int16_t op : {int16_t(38), int16_t(264)}) { // cmpxchg, xadd
    for (int size : {1, 2, 4})
      for (const Memory &f : memory_forms())
        s.reg_mem(op, size, reg_at(HW_EBX, size), f, 1).prefix = 0x08; // lock
  }
  // Compares and exchanges eight bytes, in memory only.
  s.one_operand(39, {8}, false); // cmpxchg8b
  for (uint8_t r : {HW_EAX, HW_EBX, HW_ESP, HW_EBP, HW_EDI}) {
    MachInsn &m = s.add(6, 4); // bswap
    m.kind2 = K_REG;
    m.hw2 = r;
  }
  // Rows 244 and 249 take their count from cl, 243 and 248 from imm2, as both slots already hold
  // operands.
  for (int16_t op : {int16_t(243), int16_t(244), int16_t(248), int16_t(249)})
    for (int size : {2, 4}) {
      for (uint8_t dst : {HW_EAX, HW_EDI}) {
        MachInsn &m = s.reg_reg(op, size, reg_at(HW_EBX, size), reg_at(dst, size), 1);
        if (op == 244 || op == 249)
          m.flags_d |= MD_CL_THIRD;
        else
          m.imm2 = 13;
      }
      MachInsn &m = s.reg_mem(op, size, reg_at(HW_EDX, size), memory_forms()[9], 1);
      if (op == 244 || op == 249)
        m.flags_d |= MD_CL_THIRD;
      else
        m.imm2 = 1;
    }
  check(s, "multiply_bits");
}

TEST_F(EncoderSweep, StringPortSystemAndTransferRows) {
  Sweep s;
  for (int16_t op : {11,  13,  14,  15,  16,  17,  40,  41,  42,  131, 143, 146, 193,
                     194, 196, 197, 204, 205, 206, 215, 252, 253, 254, 262, 263})
    s.bare(op);
  // Each of these rows is listed bare and with two prefix values, in the same field that carries
  // lock elsewhere.
  for (int16_t op : {35,  36,  37,  139, 140, 141, 169, 170, 171, 177, 178,
                     179, 189, 190, 191, 220, 221, 222, 255, 256, 257})
    for (uint8_t prefix : {0x00, 0x01, 0x04}) {
      MachInsn &m = s.add(op, 0);
      m.prefix = prefix;
    }
  for (int16_t op : {int16_t(137), int16_t(138), int16_t(187), int16_t(188)})
    for (uint8_t acc : {uint8_t(HW_AL), uint8_t(HW_AX), uint8_t(HW_EAX)}) {
      // The accumulator is always in the second slot: in writes it (dest 1), out reads it (dest
      // 0).
      bool in = op < 187;
      MachInsn &by_dx = s.add(op, 0);
      by_dx.kind1 = K_REG;
      by_dx.hw1 = HW_AX + 3; // dx
      by_dx.kind2 = K_REG;
      by_dx.hw2 = acc;
      by_dx.dest = in ? 1 : 0;
      // The port number is an immediate byte, hence size 1. The width of the transfer comes from
      // the accumulator register in both variants.
      MachInsn &port = s.add(op, 1);
      port.kind1 = K_IMM;
      port.imm = 0x60;
      port.kind2 = K_REG;
      port.hw2 = acc;
      port.dest = in ? 1 : 0;
    }
  for (int32_t n : {3, 0x21, 0x80}) {
    MachInsn &m = s.add(142, 1);
    m.kind1 = K_IMM;
    m.imm = n;
  }
  s.bare(208);
  MachInsn &retf = s.add(208, 2);
  retf.kind1 = K_IMM;
  retf.imm = 8;
  retf.flags_b |= MB_NO_SIZE_PREFIX;
  for (int16_t op : {I_CALL, I_JMP_PROC})
    s.one_operand(op, {4});
  // A far pointer in memory is six bytes: a 32-bit offset and a 16-bit selector.
  s.one_operand(I_CALL_FAR, {6}, false);
  for (int16_t op : {int16_t(239), int16_t(250), int16_t(166), int16_t(167), int16_t(145)})
    s.one_operand(op, {0}, false);
  // The memory form is a 16-bit word, while the register form has size 0 and uses eax for two of
  // the rows and ax for the others.
  for (int16_t op : {int16_t(251), int16_t(258), int16_t(168), int16_t(173)}) {
    s.one_operand(op, {2}, false);
    MachInsn &m = s.add(op, 0);
    m.kind2 = K_REG;
    m.hw2 = op == 251 || op == 258 ? uint8_t(HW_EAX) : uint8_t(HW_AX);
  }
  for (const Memory &f : memory_forms())
    s.reg_mem(172, 0, HW_ESI, f, 0); // lss
  // Control and debug registers both ways.
  for (int16_t op : {int16_t(175), int16_t(176)})
    for (int i : {0, 2, 3, 4, 6, 7}) {
      // For control registers this leaves 0, 2, 3 and 4; the debug registers take the whole list.
      if (op == 175 && (i == 1 || i > 4))
        continue;
      // Relies on the control and debug registers being numbered consecutively from HW_CR0 and
      // HW_DR0.
      uint8_t special = uint8_t((op == 175 ? HW_CR0 : HW_DR0) + i);
      for (uint8_t general : {HW_EAX, HW_EDI}) {
        s.reg_reg(op, 4, special, general, 0);
        s.reg_reg(op, 4, general, special, 0);
      }
    }
  // Segment overrides before a memory operand.
  for (uint8_t seg : {0x08, 0x40, 0x80})
    s.reg_mem(I_MOV, 4, HW_EAX, memory_forms()[4], 0).segment = seg;
  check(s, "string_system");
}

TEST_F(EncoderSweep, X87Rows) {
  Sweep s;
  // Relies on st(0) to st(7) having consecutive register numbers.
  auto st = [](int i) { return uint8_t(HW_ST0 + i); };
  for (int16_t op : {45, 50, 61,  64,  65,  74,  79,  87,  88,  89,  90,  91,  92,  93,  96,  97,
                     98, 99, 100, 101, 102, 105, 106, 107, 108, 119, 122, 125, 127, 128, 129, 130})
    s.bare(op);
  // The form that stores the status word in ax; the memory form of this operation is swept with
  // the control words below.
  MachInsn &sw = s.add(114, 0); // fnstsw ax
  sw.kind2 = K_REG;
  sw.hw2 = HW_AX;
  // Two-register rows with st(0) on either side, and memory forms.
  for (int16_t op : {46, 94, 115, 117, 66, 68}) {
    for (int i : {1, 3, 7}) {
      for (uint8_t dest : {0, 1}) {
        // The loop variable only chooses the side on which st(0) stands. The field m.dest stays 0
        // in both cases, so the first slot is the destination.
        MachInsn &m = s.add(op, 0);
        m.kind1 = m.kind2 = K_REG;
        m.hw1 = dest == 0 ? st(0) : st(i);
        m.hw2 = dest == 0 ? st(i) : st(0);
        m.dest = 0;
      }
    }
    s.one_operand(op, {4, 8}, false);
  }
  for (int16_t op : {59, 60}) { // fcom, fcomp
    for (int i : {1, 5}) {
      MachInsn &m = s.add(op, 0);
      // Only st(i) is given, because st(0) is the implied other side of the comparison.
      m.kind2 = K_REG;
      m.hw2 = st(i);
    }
    s.one_operand(op, {4, 8}, false);
  }
  // The popping forms write st(i) and take st(0) as source, so the order is fixed and there is no
  // memory form.
  for (int16_t op : {47, 95, 116, 118, 67, 69}) // st(i), st
    for (int i : {1, 2, 7}) {
      MachInsn &m = s.add(op, 0);
      m.kind1 = m.kind2 = K_REG;
      m.hw1 = st(i);
      m.hw2 = st(0);
    }
  // Arithmetic with an integer in memory, which x87 reads as 16 or 32 bits.
  for (int16_t op : {71, 78, 72, 73, 82, 83, 75, 76})
    s.one_operand(op, {2, 4}, false);
  for (int16_t op : {70, 126, 120, 121, 84, 109, 110})
    for (int i : {0, 1, 6}) {
      MachInsn &m = s.add(op, 0);
      m.kind2 = K_REG;
      m.hw2 = st(i);
    }
  for (int16_t op : {62, 63, 123, 124, 51, 52, 53, 54, 55, 56, 57, 58}) // st, st(i)
    for (int i : {1, 4, 7}) {
      MachInsn &m = s.add(op, 0);
      m.kind1 = m.kind2 = K_REG;
      m.hw1 = st(0);
      m.hw2 = st(i);
    }
  s.one_operand(84, {4, 8, 10}, false);  // fld
  // x87 can load an 80-bit value, and store one when it pops, but has no 80-bit store without the
  // pop, so size 10 is missing here.
  s.one_operand(109, {4, 8}, false);     // fst
  s.one_operand(110, {4, 8, 10}, false); // fstp
  s.one_operand(77, {2, 4, 8}, false);   // fild
  // The same holds for integers: 64 bits only with fild and fistp.
  s.one_operand(80, {2, 4}, false);      // fist
  s.one_operand(81, {2, 4, 8}, false);   // fistp
  for (int16_t op : {48, 49})            // fbld, fbstp
    s.one_operand(op, {10}, false);
  for (int16_t op : {85, 111, 113}) // fldcw, fstcw, fnstsw
    s.one_operand(op, {2}, false);
  // These save or load whole blocks of state, so the operand has no size.
  for (int16_t op : {86, 112, 103, 104}) // fldenv, fstenv, frstor, fnsave
    s.one_operand(op, {0}, false);
  check(s, "x87");
}

} // namespace
