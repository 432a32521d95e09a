// Processor exceptions of a compiled i386 program as conditions of facility
// "JOK": signal handlers stand in for the operating system's exception
// dispatcher, the signal context for the exception record and context.
#include "kbrws20.h"

#if defined(__i386__) && defined(__linux__)

#include <csignal>
#include <cstring>
#include <optional>
#include <ucontext.h>

namespace {

// The base library's message numbers of processor exceptions.
enum : uint16_t {
  kProtection = 3204,
  kFixedOverflow = 3208,
  kFixedDivide = 3209,
  kFloatInvalid = 3211,
  kFloatOverflow = 3212,
  kFloatUnderflow = 3213,
  kFloatInexact = 3214,
  kFloatDivide = 3215,
  kFloatSubscript = 3216,
};

// Where a resumed exception goes on: at the saved instruction pointer (a
// trap has already passed its instruction), after the faulting instruction,
// or nowhere (the instruction would fault again).
enum class Resume { AtPointer, AfterInstruction, Never };

struct Exception {
  uint16_t number;
  Resume resume;
  uint32_t length = 0; // of the faulting instruction, for AfterInstruction
};

// The registers of the saved context in the order of the ModRM encoding.
constexpr int kRegisterSlots[8] = {REG_EAX, REG_ECX, REG_EDX, REG_EBX,
                                   REG_ESP, REG_EBP, REG_ESI, REG_EDI};

uint32_t reg32(const greg_t *regs, unsigned n) {
  return static_cast<uint32_t>(regs[kRegisterSlots[n & 7]]);
}

// A DIV or IDIV instruction: its length and whether its divisor is zero.
struct Divide {
  uint32_t length;
  bool zero_divisor;
};

// Decodes the divide at code (32-bit addressing; an operand addressed through
// fs or gs or with 16-bit addressing is not decoded).
std::optional<Divide> decode_divide(const uint8_t *code, const greg_t *regs) {
  uint32_t n = 0;
  bool operand16 = false;
  for (;; ++n) {
    if (n >= 14)
      return std::nullopt;
    uint8_t b = code[n];
    if (b == 0x66)
      operand16 = true;
    else if (b == 0x67 || b == 0x64 || b == 0x65)
      return std::nullopt;
    else if (b != 0x26 && b != 0x2E && b != 0x36 && b != 0x3E && b != 0xF0 && b != 0xF2 &&
             b != 0xF3)
      break;
  }
  uint8_t opcode = code[n++];
  if (opcode != 0xF6 && opcode != 0xF7)
    return std::nullopt;
  uint8_t modrm = code[n++];
  unsigned mod = modrm >> 6, reg = (modrm >> 3) & 7, rm = modrm & 7;
  if (reg != 6 && reg != 7)
    return std::nullopt;
  uint32_t size = opcode == 0xF6 ? 1 : operand16 ? 2 : 4;
  auto disp32 = [&] {
    uint32_t v;
    std::memcpy(&v, code + n, 4);
    n += 4;
    return v;
  };
  uint32_t divisor;
  if (mod == 3) {
    if (size == 1)
      divisor = (reg32(regs, rm & 3) >> (rm >= 4 ? 8 : 0)) & 0xFF;
    else
      divisor = size == 2 ? reg32(regs, rm) & 0xFFFF : reg32(regs, rm);
  } else {
    uint32_t address = 0;
    if (rm == 4) {
      uint8_t sib = code[n++];
      unsigned scale = sib >> 6, index = (sib >> 3) & 7, base = sib & 7;
      if (index != 4)
        address += reg32(regs, index) << scale;
      address += base == 5 && mod == 0 ? disp32() : reg32(regs, base);
    } else {
      address += rm == 5 && mod == 0 ? disp32() : reg32(regs, rm);
    }
    if (mod == 1)
      address += static_cast<uint32_t>(static_cast<int8_t>(code[n++]));
    else if (mod == 2)
      address += disp32();
    // The operand was read before the divide faulted, so it can be read here.
    divisor = 0;
    std::memcpy(&divisor, reinterpret_cast<const void *>(static_cast<uintptr_t>(address)), size);
  }
  return Divide{n, divisor == 0};
}

// The overflow interrupt (into, or int 4) is a trap: the saved pointer is
// past it. The kernel names its vector; an emulator that does not leaves
// the instruction before the pointer to tell it from a protection fault.
bool overflow_trap(const greg_t *regs) {
  greg_t trap = regs[REG_TRAPNO];
  if (trap == 4)
    return true;
  if (trap > 0)
    return false;
  const auto *after = reinterpret_cast<const uint8_t *>(regs[REG_EIP]);
  return after[-1] == 0xCE || (after[-2] == 0xCD && after[-1] == 0x04);
}

Exception classify(int signal, const siginfo_t *info, const ucontext_t *context) {
  const greg_t *regs = context->uc_mcontext.gregs;
  if (signal == SIGFPE) {
    switch (info->si_code) {
    case FPE_INTDIV: {
      // A quotient too large for its register faults as a divide by zero does.
      auto divide = decode_divide(reinterpret_cast<const uint8_t *>(regs[REG_EIP]), regs);
      if (!divide)
        return {kFixedDivide, Resume::Never};
      return {divide->zero_divisor ? kFixedDivide : kFixedOverflow, Resume::AfterInstruction,
              divide->length};
    }
    case FPE_INTOVF:
      return {kFixedOverflow, Resume::AtPointer};
    case FPE_FLTDIV:
      return {kFloatDivide, Resume::Never};
    case FPE_FLTOVF:
      return {kFloatOverflow, Resume::Never};
    case FPE_FLTUND:
      return {kFloatUnderflow, Resume::Never};
    case FPE_FLTRES:
      return {kFloatInexact, Resume::Never};
    case FPE_FLTSUB:
      return {kFloatSubscript, Resume::Never};
    default:
      return {kFloatInvalid, Resume::Never};
    }
  }
  if (signal == SIGSEGV && info->si_code == SI_KERNEL && overflow_trap(regs))
    return {kFixedOverflow, Resume::AtPointer};
  return {kProtection, Resume::Never};
}

void on_exception(int signal, siginfo_t *info, void *raw) {
  auto *context = static_cast<ucontext_t *>(raw);
  Exception e = classify(signal, info, context);
  uint8_t token[12] = {};
  std::memcpy(token + 2, &e.number, 2);
  token[4] = 0x41;
  std::memcpy(token + 5, "JOK", 3);
  greg_t &eip = context->uc_mcontext.gregs[REG_EIP];
  kbrSignalException(token, static_cast<uintptr_t>(eip), context);
  // Resumed.
  switch (e.resume) {
  case Resume::AtPointer:
    return;
  case Resume::AfterInstruction:
    eip += static_cast<greg_t>(e.length);
    return;
  case Resume::Never:
    kbrEndProgram();
  }
}

} // namespace

extern "C" void kbrInstallExceptionHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = on_exception;
  // An ON-unit runs inside the handler and may raise the next exception.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGFPE, SIGSEGV, SIGBUS})
    sigaction(signal, &action, nullptr);
}

#endif
