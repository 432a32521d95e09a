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

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Memory {
  uint8_t kind;
  uint8_t base;
  uint8_t index;
  uint8_t scale;
  int32_t disp;
  bool symbol;
};

std::vector<Memory> memory_forms() {
  std::vector<Memory> out;
  for (int32_t disp : {0x1000, 0x12345678})
    out.push_back({K_ABS, 0, 0, 1, disp, false});
  out.push_back({K_ABS, 0, 0, 1, 0, true});
  for (uint8_t base : {HW_EAX, HW_ESP, HW_EBP, HW_EDI}) {
    out.push_back({K_BASE, base, 0, 1, 0, false});
    for (int32_t disp : {-129, -128, 8, 127, 128})
      out.push_back({K_BASE_DISP, base, 0, 1, disp, false});
    out.push_back({K_BASE_SYM, base, 0, 1, 4, true});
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
  for (uint8_t scale : {1, 4}) {
    out.push_back({K_SCALED_DISP, 0, HW_ESI, scale, 0x40, false});
    out.push_back({K_SCALED_SYM, 0, HW_ESI, scale, 0, true});
  }
  return out;
}

// The register of `full` (1..8) at operand size `size`, or 0 when none.
uint8_t reg_at(uint8_t full, int size) {
  return hw_in_class(full, size == 1 ? 2 : size == 2 ? 1 : 0);
}

class Sweep {
public:
  Sweep() {
    static const char name[] = "glob";
    symbol_ = sym_create(name, 4, 5, 4, 6);
  }

  MachInsn &add(int16_t op, int size) {
    insns_.emplace_back();
    MachInsn &m = insns_.back();
    m.op = op;
    m.size = static_cast<uint8_t>(size);
    return m;
  }
  void set_memory(MachInsn &m, const Memory &f) {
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
    for (int size : sizes) {
      for (uint8_t a : {HW_EAX, HW_ECX, HW_EBX, HW_ESI, HW_EBP, HW_ESP})
        for (uint8_t b : {HW_EAX, HW_EDX, HW_EDI}) {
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
      for (int32_t imm : {-129, -128, 127, 128, 1000, 0x7FFFFFFF}) {
        if ((size == 1 && (imm < -128 || imm > 127)) || (size == 2 && imm > 32767))
          continue;
        for (uint8_t r : {HW_EAX, HW_ECX, HW_EDI}) {
          if (reg_at(r, size) == 0)
            continue;
          MachInsn &m = add(op, size);
          m.kind1 = K_IMM;
          m.imm = imm;
          m.kind2 = K_REG;
          m.hw2 = reg_at(r, size);
          m.dest = 1;
        }
        if (!memory_dest)
          continue;
        for (const Memory &f : {memory_forms()[0], memory_forms()[5], memory_forms()[20]}) {
          MachInsn &m = add(op, size);
          m.kind1 = K_IMM;
          m.imm = imm;
          set_memory(m, f);
          m.dest = 1;
        }
      }
    }
  }
  // One operand: registers of each size, then memory.
  void one_operand(int16_t op, std::initializer_list<int> sizes, bool registers = true) {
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

  // Hex bytes and listing text per line.
  std::string lines() const {
    std::string out;
    for (const MachInsn &m : insns_) {
      EncodedInsn e;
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
  std::deque<MachInsn> insns_;
  std::deque<MemOperand> mems_;
};

class EncoderSweep : public ::testing::Test {
protected:
  void SetUp() override { cgtest::reset_all(); }
  void TearDown() override { cgtest::reset_all(); }

  void check(const Sweep &s, const char *name) {
    std::string dir = cgtest::temp_dir() + "/sweep";
    std::filesystem::create_directories(dir);
    std::string file = dir + "/" + name + ".txt";
    std::ofstream(file) << s.lines();
    std::string script =
        (std::filesystem::path(__FILE__).parent_path() / "../../e2e/check_object.py").string();
    int status = -1;
    std::string out =
        tool_output("/usr/bin/python3 " + script + " --lines " + file + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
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
  for (int16_t op = I_SETA; op <= I_SETA + 15; ++op)
    s.one_operand(op, {1});
  s.one_operand(I_PUSH, {4});
  for (uint8_t r : {HW_EAX, HW_EBX, HW_ESI, HW_EBP}) {
    MachInsn &m = s.add(I_POP, 4);
    m.kind2 = K_REG;
    m.hw2 = r;
  }
  for (int32_t imm : {-129, -128, 127, 128}) {
    MachInsn &m = s.add(I_PUSH, 4);
    m.kind1 = K_IMM;
    m.imm = imm;
  }
  check(s, "one_operand");
}

TEST_F(EncoderSweep, ShiftsAndRotates) {
  Sweep s;
  for (int16_t first : {198, 201, 209, 212, 216, 240, 245}) {
    s.one_operand(static_cast<int16_t>(first + 1), {1, 2, 4}); // by one
    for (int size : {1, 2, 4})
      for (int32_t count : {2, 31}) {
        MachInsn &m = s.add(first, size);
        m.kind1 = K_IMM;
        m.imm = count;
        m.kind2 = K_REG;
        m.hw2 = reg_at(HW_EBX, size);
        m.dest = 1;
      }
    for (int size : {1, 2, 4}) {
      MachInsn &m = s.add(static_cast<int16_t>(first + 2), size); // by cl
      m.kind2 = K_REG;
      m.hw2 = reg_at(HW_EDX, size);
      m.dest = 1;
      m.flags_d |= MD_CL_THIRD;
    }
  }
  check(s, "shifts");
}

TEST_F(EncoderSweep, WideningMultiplyAndConditionalMoves) {
  Sweep s;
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
  for (int32_t imm : {-129, -128, 127, 128}) {
    MachInsn &m = s.add(I_IMUL, 4);
    m.kind1 = m.kind2 = K_REG;
    m.hw1 = HW_EAX;
    m.hw2 = HW_EBX;
    m.imm2 = imm;
    m.flags_a |= MA_THREE_OPERAND;
  }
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
  MachInsn &ret = s.add(I_RET, 2);
  ret.kind1 = K_IMM;
  ret.imm = 12;
  ret.flags_b |= MB_NO_SIZE_PREFIX;
  check(s, "widening");
}

} // namespace
