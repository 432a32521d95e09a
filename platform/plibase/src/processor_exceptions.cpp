// Processor exceptions of a compiled i386 program as conditions of facility
// "JOK": signal handlers stand in for the operating system's exception
// dispatcher, the signal context for the exception record and context. They
// run on an alternate stack, so that a stack overflow is one condition more.
#include "kbrws20.h"

#if defined(__i386__) && defined(__linux__)

#include <cmath>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// Room for the handler, the condition handler and an ON-unit with the calls
// it makes, below a guard page.
constexpr size_t kAlternateStack = 1u << 20;

// The program's x87 control word, with overflow and underflow unmasked once
// the handlers are installed; a handler starts with the processor's initial
// state and takes it again.
uint16_t g_control = 0x037F;
bool g_float_traps = false;

// Where the code that a processor exception interrupted had its stack, for
// the tracebacks written on the alternate stack.
thread_local uintptr_t t_interrupted_stack = 0;
// The alternate stack this library gave the thread.
thread_local void *t_alternate_area = nullptr;

uint16_t control_word() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

void set_control_word(uint16_t cw) { __asm__ volatile("fldcw %0" ::"m"(cw)); }

bool on_alternate_stack(uintptr_t sp) {
  stack_t ss;
  if (sigaltstack(nullptr, &ss) != 0 || (ss.ss_flags & SS_DISABLE))
    return false;
  auto base = reinterpret_cast<uintptr_t>(ss.ss_sp);
  return sp >= base && sp - base < ss.ss_size;
}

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
      // The trap comes at the next floating-point instruction, which has not
      // run: it runs once the exception is cleared (and the result fixed up).
      return {kFloatUnderflow, Resume::AtPointer};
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

// The x87 exceptions the program unmasked, in the saved status word: clear,
// so that the instruction that reported them does not report them again.
void clear_float_exceptions(ucontext_t *context) {
  fpregset_t fp = context->uc_mcontext.fpregs;
  if (fp == nullptr)
    return;
  uint32_t unmasked = ~fp->cw & 0x3F;
  fp->sw &= ~(unmasked | 0x8080u); // the flags, the summary and the busy bit
}

void on_exception(int signal, siginfo_t *info, void *raw) {
  auto *context = static_cast<ucontext_t *>(raw);
  if (g_float_traps)
    set_control_word(g_control);
  Exception e = classify(signal, info, context);
  uint8_t token[12] = {};
  std::memcpy(token + 2, &e.number, 2);
  token[4] = 0x41;
  std::memcpy(token + 5, "JOK", 3);
  greg_t &eip = context->uc_mcontext.gregs[REG_EIP];
  uintptr_t interrupted = t_interrupted_stack;
  auto sp = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_ESP]);
  if (!on_alternate_stack(sp))
    t_interrupted_stack = sp;
  kbrSignalException(token, static_cast<uintptr_t>(eip), context);
  // Resumed.
  t_interrupted_stack = interrupted;
  if (signal == SIGFPE)
    clear_float_exceptions(context);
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

// A store of the x87 top register to memory (fst or fstp of 4 or 8 bytes)
// whose result underflowed: with the exception unmasked the processor wrote
// nothing and popped nothing. The masked result (denormal or zero) is
// written, and the register popped for fstp, as if the store had completed.
void fix_up_underflowed_store(ucontext_t *context) {
  fpregset_t fp = context->uc_mcontext.fpregs;
  if (fp == nullptr || !(fp->sw & 0x10) || (fp->cw & 0x10))
    return;
  // The instruction, where the processor's last instruction pointer says (a
  // 64-bit kernel keeps no opcode in the saved context).
  const auto *code = reinterpret_cast<const uint8_t *>(static_cast<uintptr_t>(fp->ipoff));
  if (code == nullptr)
    return;
  for (int n = 0; n < 4 && (code[0] == 0x26 || code[0] == 0x2E || code[0] == 0x36 ||
                            code[0] == 0x3E || code[0] == 0x64 || code[0] == 0x65);
       ++n)
    ++code;
  uint32_t first = code[0], modrm = code[1];
  unsigned reg = (modrm >> 3) & 7;
  if ((modrm >> 6) == 3 || (first != 0xD9 && first != 0xDD) || (reg != 2 && reg != 3))
    return;
  // The top register as the processor holds it: 64-bit significand, then
  // sign and exponent.
  unsigned top = (fp->sw >> 11) & 7;
  long double value;
  std::memcpy(&value, &fp->_st[0], 10);
  void *target = reinterpret_cast<void *>(static_cast<uintptr_t>(fp->dataoff));
  // The conversion runs with the exceptions masked, as the processor's
  // masked response does.
  uint16_t cw = control_word();
  set_control_word(cw | 0x3F);
  if (first == 0xD9) {
    volatile float f = static_cast<float>(value);
    std::memcpy(target, const_cast<float *>(&f), 4);
  } else {
    volatile double d = static_cast<double>(value);
    std::memcpy(target, const_cast<double *>(&d), 8);
  }
  set_control_word(cw);
  fp->sw &= ~0x10u;
  fp->sw |= 0x20; // the result is inexact
  if (reg == 3) {
    // Pop: the physical register of the old top becomes empty (tag 11) and
    // the registers as numbered from the top move up by one.
    fp->tag |= 3u << (2 * top);
    fp->sw = (fp->sw & ~0x3800u) | (((top + 1) & 7) << 11);
    std::memmove(&fp->_st[0], &fp->_st[1], 7 * sizeof fp->_st[0]);
    std::memset(&fp->_st[7], 0, sizeof fp->_st[7]);
  }
}

} // namespace

namespace kbr {

void fix_up_underflow(void *context) {
  if (context != nullptr)
    fix_up_underflowed_store(static_cast<ucontext_t *>(context));
}

const void *interrupted_stack() { return reinterpret_cast<const void *>(t_interrupted_stack); }

} // namespace kbr

extern "C" {

void kbrInstallThreadStack() {
  stack_t current;
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
    return;
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void *area = mmap(nullptr, kAlternateStack + page, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED)
    return;
  mprotect(area, page, PROT_NONE); // an overflow of this stack faults
  stack_t ss;
  std::memset(&ss, 0, sizeof ss);
  ss.ss_sp = static_cast<char *>(area) + page;
  ss.ss_size = kAlternateStack;
  if (sigaltstack(&ss, nullptr) != 0) {
    munmap(area, kAlternateStack + page);
    return;
  }
  t_alternate_area = area;
}

void kbrRemoveThreadStack() {
  if (t_alternate_area == nullptr)
    return;
  stack_t ss;
  std::memset(&ss, 0, sizeof ss);
  ss.ss_flags = SS_DISABLE;
  sigaltstack(&ss, nullptr);
  munmap(t_alternate_area, kAlternateStack + static_cast<size_t>(sysconf(_SC_PAGESIZE)));
  t_alternate_area = nullptr;
}

void kbrInstallExceptionHandlers() {
  kbrInstallThreadStack();
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = on_exception;
  // An ON-unit runs inside the handler and may raise the next exception.
  action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGFPE, SIGSEGV, SIGBUS})
    sigaction(signal, &action, nullptr);
  // The processor reports floating overflow and underflow from here on
  // (where it does: an emulator may not).
  g_control = static_cast<uint16_t>(control_word() & ~0x18u);
  set_control_word(g_control);
  g_float_traps = true;
}

} // extern "C"

#else

namespace kbr {
void fix_up_underflow(void *) {}
const void *interrupted_stack() { return nullptr; }
} // namespace kbr

#endif
