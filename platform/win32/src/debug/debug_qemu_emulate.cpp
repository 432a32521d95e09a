// The forms carried out: nop, endbr32, nopl r/m; push r32, imm and r/m32;
// pop r32 (not esp); mov between r/m32 and r32, of imm32 to r/m32 and r32,
// the eax and absolute address forms, and their byte forms; lea; leave;
// add, sub and cmp of r/m32 with r32 or an immediate, flags computed as the
// processor does. No prefix but endbr32's: flat segments only, 32-bit
// operands and addresses.
#include "debug_qemu_emulate.h"

namespace win32::debug {

namespace {

// Works out what a single i386 instruction would do, without carrying it out on the debuggee.
// decode() turns the bytes into a Decoded, and emulate() applies that to a copy of the registers
// and returns the copy with at most one memory store, which the caller has to perform. Anything
// outside the known forms gives no result. faulting_access() runs the same emulation to find the
// address an instruction touches, while divisor() reads div and idiv operands on its own.
constexpr int kEsp = 4;
constexpr int kEbp = 5;

// The flags add, sub and cmp set: OF SF ZF AF PF CF.
constexpr uint32_t kArithmeticFlags = 0x8D5;

// cmp has no kind of its own: it is an Alu form with alu 7, whose result is dropped.
enum class Kind {
  Nop,
  PushReg,
  PushImm,
  PushRm,
  PopReg,
  MovRmReg, // r/m = reg
  MovRegRm, // reg = r/m
  MovRmImm,
  Lea,
  Leave,
  AluRmImm, // r/m op= imm
  AluRmReg, // r/m op= reg
  AluRegRm, // reg op= r/m
};

// A ModRM operand: a register (mod 3) or an address.
struct Operand {
  bool is_register = false;
  int reg = 0; // the register of mod 3; the ModRM reg field is Decoded::reg
  // Register numbers, or -1 for none; with both absent, disp is the whole address.
  int base = -1;
  int index = -1;
  // A shift count from 0 to 3, so the index counts 1, 2, 4 or 8 times.
  int scale = 0;
  uint32_t disp = 0;
};

// The defaults already describe a nop, so the nop forms fill in only the length.
struct Decoded {
  Kind kind = Kind::Nop;
  uint32_t length = 0;
  uint32_t width = 4; // operand bytes: 1 or 4
  int reg = 0;        // ModRM reg field or the register of an opcode+r form
  int alu = 0;        // 0 add, 5 sub, 7 cmp
  uint32_t imm = 0;
  Operand rm;
};

// Reads the bytes of CODE in order; false once it runs past the end.
class Cursor {
public:
  explicit Cursor(std::span<const uint8_t> code) : code_(code) {}
  bool take(uint8_t &byte) {
    // Stops at the longest instruction even if the span goes on, so a decoded length never exceeds
    // that.
    if (at_ >= code_.size() || at_ >= kLongestInstruction)
      return false;
    byte = code_[at_++];
    return true;
  }
  bool take32(uint32_t &value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t byte;
      if (!take(byte))
        return false;
      // Lowest byte first: 78 56 34 12 reads as 0x12345678.
      value |= uint32_t{byte} << (8 * i);
    }
    return true;
  }
  bool take8_signed(uint32_t &value) {
    uint8_t byte;
    if (!take(byte))
      return false;
    // The sign is spread over 32 bits, so 0xFC becomes 0xFFFFFFFC, and adding that wraps to
    // subtract 4.
    value = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)));
    return true;
  }
  uint32_t at() const { return static_cast<uint32_t>(at_); }

private:
  std::span<const uint8_t> code_;
  size_t at_ = 0;
};

// The ModRM byte and what follows it: the reg field into REG.
bool take_modrm(Cursor &cursor, int &reg, Operand &operand) {
  uint8_t modrm;
  if (!cursor.take(modrm))
    return false;
  // In 8B 45 FC the ModRM byte 0x45 splits into mod 1, reg 0 and rm 5: eax and the address ebp -
  // 4.
  int mod = modrm >> 6;
  reg = (modrm >> 3) & 7;
  int rm = modrm & 7;
  if (mod == 3) {
    operand.is_register = true;
    operand.reg = rm;
    return true;
  }
  operand.base = rm;
  // rm 4 stands for a following SIB byte, not for esp. In 8B 44 24 08 the SIB byte 0x24 has index
  // 4, meaning none, and base 4, so the address is esp + 8.
  if (rm == 4) {
    uint8_t sib;
    if (!cursor.take(sib))
      return false;
    operand.scale = sib >> 6;
    operand.index = (sib >> 3) & 7;
    if (operand.index == 4)
      operand.index = -1;
    operand.base = sib & 7;
    if (operand.base == 5 && mod == 0)
      operand.base = -1; // disp32 alone
  } else if (rm == 5 && mod == 0) {
    // With mod 0, rm 5 is an absolute address; ebp as a base needs mod 1 or 2.
    operand.base = -1;
  }
  if (mod == 1)
    return cursor.take8_signed(operand.disp);
  // base is -1 only under mod 0, so this covers both forms that have a disp32 and no base.
  if (mod == 2 || operand.base == -1)
    return cursor.take32(operand.disp);
  return true;
}

std::optional<Decoded> decode(std::span<const uint8_t> code) {
  Cursor cursor(code);
  Decoded d;
  uint8_t op;
  if (!cursor.take(op))
    return std::nullopt;
  // To be called after the last operand byte has been taken, because the cursor position becomes
  // the length by which eip advances.
  auto done = [&]() -> std::optional<Decoded> {
    d.length = cursor.at();
    return d;
  };
  auto modrm = [&] { return take_modrm(cursor, d.reg, d.rm); };
  if (op == 0x90)
    return done();
  if (op == 0xF3) { // endbr32 alone
    uint8_t rest[3];
    for (uint8_t &byte : rest)
      if (!cursor.take(byte))
        return std::nullopt;
    if (rest[0] != 0x0F || rest[1] != 0x1E || rest[2] != 0xFB)
      return std::nullopt;
    return done();
  }
  if (op == 0x0F) {
    uint8_t second;
    // The order of the conditions is the order of the bytes; only reg field 0 is accepted.
    if (!cursor.take(second) || second != 0x1F || !modrm() || d.reg != 0)
      return std::nullopt;
    return done(); // nopl r/m: no access
  }
  if (op >= 0x50 && op <= 0x57) {
    d.kind = Kind::PushReg;
    d.reg = op - 0x50;
    return done();
  }
  // pop esp is left out and ends as undecodable in the switch below.
  if (op >= 0x58 && op <= 0x5F && op - 0x58 != kEsp) {
    d.kind = Kind::PopReg;
    d.reg = op - 0x58;
    return done();
  }
  if (op >= 0xB8 && op <= 0xBF) { // mov $imm32, r32
    d.kind = Kind::MovRmImm;
    d.rm.is_register = true;
    d.rm.reg = op - 0xB8;
    return cursor.take32(d.imm) ? done() : std::nullopt;
  }
  if (op >= 0xB0 && op <= 0xB7) { // mov $imm8, r8
    uint8_t imm;
    if (!cursor.take(imm))
      return std::nullopt;
    d.kind = Kind::MovRmImm;
    d.width = 1;
    d.rm.is_register = true;
    d.rm.reg = op - 0xB0;
    // No sign extension is needed, as only the low byte is written.
    d.imm = imm;
    return done();
  }
  switch (op) {
  case 0x68:
    d.kind = Kind::PushImm;
    return cursor.take32(d.imm) ? done() : std::nullopt;
  case 0x6A:
    d.kind = Kind::PushImm;
    return cursor.take8_signed(d.imm) ? done() : std::nullopt;
  case 0xFF:
    // Only /6 is a push; the other FF forms, such as inc, call and jmp, are refused.
    if (!modrm() || d.reg != 6)
      return std::nullopt;
    d.kind = Kind::PushRm;
    return done();
  case 0x88:
  case 0x89:
  case 0x8A:
  case 0x8B:
    if (!modrm())
      return std::nullopt;
    // Bit 1 of the opcode is the direction and bit 0 the width: 0x8B loads four bytes into a
    // register, 0x88 stores one byte from it.
    d.kind = op & 2 ? Kind::MovRegRm : Kind::MovRmReg;
    d.width = op & 1 ? 4 : 1;
    return done();
  case 0xA0:
  case 0xA1:
  case 0xA2:
  case 0xA3: // eax and an absolute address
    // The direction bit works the other way round than in 0x88 to 0x8B: 0xA1 loads eax and 0xA3
    // stores it. With width 1, register 0 is al.
    d.kind = op & 2 ? Kind::MovRmReg : Kind::MovRegRm;
    d.width = op & 1 ? 4 : 1;
    d.reg = 0;
    return cursor.take32(d.rm.disp) ? done() : std::nullopt;
  case 0xC6:
  case 0xC7:
    if (!modrm() || d.reg != 0)
      return std::nullopt;
    d.kind = Kind::MovRmImm;
    if (op == 0xC7)
      return cursor.take32(d.imm) ? done() : std::nullopt;
    {
      uint8_t imm;
      if (!cursor.take(imm))
        return std::nullopt;
      d.width = 1;
      d.imm = imm;
    }
    return done();
  case 0x8D:
    // lea of a register does not exist, since there is no address to compute.
    if (!modrm() || d.rm.is_register)
      return std::nullopt;
    d.kind = Kind::Lea;
    return done();
  case 0xC9:
    d.kind = Kind::Leave;
    return done();
  case 0x81:
  case 0x83:
    // The reg field picks the operation; the others, such as or and and, are refused. 83 EC 10 has
    // reg 5 and register 4, so it is sub $16, esp.
    if (!modrm() || (d.reg != 0 && d.reg != 5 && d.reg != 7))
      return std::nullopt;
    d.kind = Kind::AluRmImm;
    d.alu = d.reg;
    if (op == 0x81)
      return cursor.take32(d.imm) ? done() : std::nullopt;
    return cursor.take8_signed(d.imm) ? done() : std::nullopt;
  case 0x01:
  case 0x29:
  case 0x39:
  case 0x03:
  case 0x2B:
  case 0x3B:
    if (!modrm())
      return std::nullopt;
    d.kind = op & 2 ? Kind::AluRegRm : Kind::AluRmReg;
    // The opcode holds the operation in bits 3 to 5: 0x01 gives 0, 0x2B gives 5, 0x39 gives 7, the
    // same numbers as the reg field of 0x81.
    d.alu = op >> 3;
    return done();
  case 0x05:
  case 0x2D:
  case 0x3D: // eax op= imm32
    d.kind = Kind::AluRmImm;
    d.alu = op >> 3;
    d.rm.is_register = true;
    d.rm.reg = 0;
    return cursor.take32(d.imm) ? done() : std::nullopt;
  default:
    return std::nullopt;
  }
}

// Sums wrap at 32 bits, as on the processor, which makes negative displacements work. Callers pass
// the registers as they were before the instruction.
uint32_t address_of(const Operand &operand, const EmulatedRegisters &regs) {
  uint32_t address = operand.disp;
  if (operand.base >= 0)
    address += regs.r[operand.base];
  if (operand.index >= 0)
    address += regs.r[operand.index] << operand.scale;
  return address;
}

// Byte register N: al cl dl bl, then ah ch dh bh.
uint32_t byte_register(const EmulatedRegisters &regs, int n) {
  // Number 5 is ch, bits 8 to 15 of register 1, not part of ebp.
  return n < 4 ? regs.r[n] & 0xFF : (regs.r[n - 4] >> 8) & 0xFF;
}

// The other 24 bits stay: writing 0x12 to ah turns 0xAABBCCDD into 0xAABB12DD.
void set_byte_register(EmulatedRegisters &regs, int n, uint32_t value) {
  if (n < 4)
    regs.r[n] = (regs.r[n] & ~0xFFu) | (value & 0xFF);
  else
    regs.r[n - 4] = (regs.r[n - 4] & ~0xFF00u) | ((value & 0xFF) << 8);
}

uint32_t register_value(const EmulatedRegisters &regs, int n, uint32_t width) {
  return width == 1 ? byte_register(regs, n) : regs.r[n];
}

void set_register(EmulatedRegisters &regs, int n, uint32_t width, uint32_t value) {
  if (width == 1)
    set_byte_register(regs, n, value);
  else
    regs.r[n] = value;
}

std::optional<uint32_t> load(const EmulatedMemory &memory, uint32_t address, uint32_t width) {
  auto bytes = memory(address, width);
  // A short read counts as a failed one, so no value is built from part of its bytes.
  if (!bytes || bytes->size() != width)
    return std::nullopt;
  uint32_t value = 0;
  for (uint32_t i = 0; i < width; ++i)
    value |= uint32_t{(*bytes)[i]} << (8 * i);
  return value;
}

void set_store(EmulatedEffect &effect, uint32_t address, uint32_t width, uint32_t value) {
  effect.store_address = address;
  // The size of store is also the sign that there is one: it stays empty for instructions that
  // write no memory.
  effect.store.resize(width);
  for (uint32_t i = 0; i < width; ++i)
    effect.store[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The processor looks at the low byte only: 0x103 has two bits set there, so the parity is even.
bool even_parity(uint32_t value) { return (__builtin_popcount(value & 0xFF) & 1) == 0; }

// A op B in 32 bits (add, or sub for cmp too), with the flags it sets.
uint32_t arithmetic(int alu, uint32_t a, uint32_t b, uint32_t &eflags) {
  bool add = alu == 0;
  uint32_t r = add ? a + b : a - b;
  // An addition that wraps ends up below its operand: 0xFFFFFFFF + 1 gives 0 and a carry. A
  // subtraction borrows if a is the smaller, unsigned.
  bool carry = add ? r < a : a < b;
  // Signed overflow shows in bit 31. An addition overflows if the result's sign differs from both
  // operands, as in 0x7FFFFFFF + 1; a subtraction if the operands' signs differ and the result's
  // differs from a's.
  bool overflow = add ? ((a ^ r) & (b ^ r)) >> 31 : ((a ^ b) & (a ^ r)) >> 31;
  uint32_t flags = 0;
  flags |= carry ? 0x001 : 0;
  flags |= even_parity(r) ? 0x004 : 0;
  flags |= (a ^ b ^ r) & 0x10; // AF: the carry out of bit 3
  flags |= r == 0 ? 0x040 : 0;
  flags |= r & 0x80000000u ? 0x080 : 0;
  flags |= overflow ? 0x800 : 0;
  // Other bits, such as the trap and direction flags, pass through unchanged.
  eflags = (eflags & ~kArithmeticFlags) | flags;
  return r;
}

} // namespace

// Operands are read from registers and results go to regs, so writing one result cannot disturb an
// operand read later. No result means that the form is unknown or a read was refused; in neither
// case has anything been changed.
std::optional<EmulatedEffect> emulate(std::span<const uint8_t> code,
                                      const EmulatedRegisters &registers,
                                      const EmulatedMemory &memory) {
  auto decoded = decode(code);
  if (!decoded)
    return std::nullopt;
  const Decoded &d = *decoded;
  EmulatedEffect effect;
  EmulatedRegisters &regs = effect.registers;
  regs = registers;
  regs.eip = registers.eip + d.length;
  // The r/m operand read, and written back.
  auto read_rm = [&](uint32_t width) -> std::optional<uint32_t> {
    if (d.rm.is_register)
      return register_value(registers, d.rm.reg, width);
    return load(memory, address_of(d.rm, registers), width);
  };
  auto write_rm = [&](uint32_t width, uint32_t value) {
    if (d.rm.is_register)
      set_register(regs, d.rm.reg, width, value);
    else
      set_store(effect, address_of(d.rm, registers), width, value);
  };
  auto push = [&](uint32_t value) {
    // With esp at 0x1000, the value goes to 0xFFC and esp becomes 0xFFC.
    regs.r[kEsp] = registers.r[kEsp] - 4;
    set_store(effect, regs.r[kEsp], 4, value);
  };
  switch (d.kind) {
  case Kind::Nop:
    return effect;
  case Kind::PushReg:
    push(registers.r[d.reg]); // push esp pushes its value before
    return effect;
  case Kind::PushImm:
    push(d.imm);
    return effect;
  case Kind::PushRm: {
    // The operand's address is taken before esp moves.
    auto value = read_rm(4);
    if (!value)
      return std::nullopt;
    push(*value);
    return effect;
  }
  case Kind::PopReg: {
    auto value = load(memory, registers.r[kEsp], 4);
    if (!value)
      return std::nullopt;
    // decode() refuses pop esp, so these two assignments never hit the same register.
    regs.r[kEsp] = registers.r[kEsp] + 4;
    regs.r[d.reg] = *value;
    return effect;
  }
  case Kind::MovRmReg:
    write_rm(d.width, register_value(registers, d.reg, d.width));
    return effect;
  case Kind::MovRegRm: {
    auto value = read_rm(d.width);
    if (!value)
      return std::nullopt;
    set_register(regs, d.reg, d.width, *value);
    return effect;
  }
  case Kind::MovRmImm:
    write_rm(d.width, d.imm);
    return effect;
  case Kind::Lea:
    regs.r[d.reg] = address_of(d.rm, registers);
    return effect;
  case Kind::Leave: {
    auto value = load(memory, registers.r[kEbp], 4);
    if (!value)
      return std::nullopt;
    // Both new values come from the old ebp: the saved ebp is read from there, and esp ends just
    // above it.
    regs.r[kEsp] = registers.r[kEbp] + 4;
    regs.r[kEbp] = *value;
    return effect;
  }
  case Kind::AluRmImm:
  case Kind::AluRmReg: {
    auto a = read_rm(4);
    if (!a)
      return std::nullopt;
    uint32_t b = d.kind == Kind::AluRmImm ? d.imm : registers.r[d.reg];
    uint32_t r = arithmetic(d.alu, *a, b, regs.eflags);
    // cmp keeps only the flags. For a memory operand, the result goes back to the address it was
    // read from.
    if (d.alu != 7)
      write_rm(4, r);
    return effect;
  }
  case Kind::AluRegRm: {
    auto b = read_rm(4);
    if (!b)
      return std::nullopt;
    uint32_t r = arithmetic(d.alu, registers.r[d.reg], *b, regs.eflags);
    if (d.alu != 7)
      regs.r[d.reg] = r;
    return effect;
  }
  }
  return std::nullopt;
}

// Tells where an instruction accesses memory and whether it writes there, for one that is known to
// have faulted. A refused read comes first, so add to an unreadable address is reported as a read;
// otherwise the store is the only candidate left. No result if the form is unknown with no read
// refused, or if nothing is stored.
std::optional<FaultingAccess> faulting_access(std::span<const uint8_t> code,
                                              const EmulatedRegisters &registers,
                                              const EmulatedMemory &memory) {
  std::optional<FaultingAccess> refused;
  auto recording = [&](uint32_t address, uint32_t size) -> std::optional<std::vector<uint8_t>> {
    auto bytes = memory(address, size);
    // Keeps the first refusal, the access at which the processor would have stopped.
    if (!bytes && !refused)
      refused = FaultingAccess{address, false};
    return bytes;
  };
  auto effect = emulate(code, registers, recording);
  if (refused)
    return refused;
  if (effect && !effect->store.empty())
    return FaultingAccess{effect->store_address, true};
  return std::nullopt;
}

// Reads the operand that div or idiv divides by, zero-extended from its width. No result for other
// instructions or unreadable memory.
std::optional<uint32_t> divisor(std::span<const uint8_t> code, const EmulatedRegisters &registers,
                                const EmulatedMemory &memory) {
  Cursor cursor(code);
  uint8_t op;
  uint32_t width = 4;
  if (!cursor.take(op))
    return std::nullopt;
  // The operand size prefix makes the operand 16 bits wide; the byte form 0xF6 below overrides it.
  if (op == 0x66) {
    width = 2;
    if (!cursor.take(op))
      return std::nullopt;
  }
  if (op != 0xF6 && op != 0xF7)
    return std::nullopt;
  if (op == 0xF6)
    width = 1;
  int reg = 0;
  Operand rm;
  // Reg field 6 is div and 7 is idiv; other values are different instructions, such as not and
  // neg.
  if (!take_modrm(cursor, reg, rm) || (reg != 6 && reg != 7))
    return std::nullopt;
  if (rm.is_register)
    return width == 1 ? byte_register(registers, rm.reg)
                      : registers.r[rm.reg] & (width == 2 ? 0xFFFFu : 0xFFFFFFFFu);
  return load(memory, address_of(rm, registers), width);
}

} // namespace win32::debug
