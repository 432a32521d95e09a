// Processor exceptions of an i386 program as PL/I conditions, under the
// signal handlers a main program's start installs: divides whose quotient
// overflows, in each operand form, and the overflow interrupt resume after
// their ON-unit for FIXEDOVERFLOW; a divide by zero and an invalid address
// end the program after their messages.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

using plitest::PliTestFrame;

namespace {

int32_t g_divisors[4] = {7, 7, -1, 7};
volatile int32_t g_zero = 0;

// Each form divides the smallest value of its width by -1, then sets the
// marker: 1 when the program went on after the instruction.
__attribute__((noinline)) int32_t quotient_overflow(int form) {
  int32_t marker = 0;
  switch (form) {
  case 0: // idiv ecx
    __asm__ volatile("movl $0x80000000, %%eax; cltd; movl $-1, %%ecx; idivl %%ecx; movl $1, %0"
                     : "=m"(marker)::"eax", "ecx", "edx");
    break;
  case 1: // idiv dword [esp]
    __asm__ volatile("movl $0x80000000, %%eax; cltd; pushl $-1; idivl (%%esp); addl $4, %%esp; "
                     "movl $1, %0"
                     : "=m"(marker)::"eax", "edx");
    break;
  case 2: // idiv dword [ebx + ecx*4 + 8]
    __asm__ volatile("movl $0x80000000, %%eax; cltd; xorl %%ecx, %%ecx; idivl 8(%%ebx,%%ecx,4); "
                     "movl $1, %0"
                     : "=m"(marker)
                     : "b"(g_divisors)
                     : "eax", "ecx", "edx");
    break;
  case 3: // idiv of the variable as the compiler addresses it, with a ds prefix
    __asm__ volatile("movl $0x80000000, %%eax; cltd; ds; idivl %1; movl $1, %0"
                     : "=m"(marker)
                     : "m"(g_divisors[2])
                     : "eax", "edx");
    break;
  case 4: // idiv cx (operand-size prefix)
    __asm__ volatile("movw $0x8000, %%ax; cwtd; movl $-1, %%ecx; idivw %%cx; movl $1, %0"
                     : "=m"(marker)::"eax", "ecx", "edx");
    break;
  case 5: // idiv ch, with cl zero
    __asm__ volatile("movw $-128, %%ax; movl $0xff00, %%ecx; idivb %%ch; movl $1, %0"
                     : "=m"(marker)::"eax", "ecx");
    break;
  case 6: // into after an overflowing add
    __asm__ volatile("movl $0x7fffffff, %%eax; addl $1, %%eax; into; movl $1, %0"
                     : "=m"(marker)::"eax", "cc");
    break;
  case 7: // int 4
    __asm__ volatile("int $4; movl $1, %0" : "=m"(marker));
    break;
  }
  return marker;
}

TEST(ProcessorExceptions, FixedOverflowResumesAfterTheFailingInstruction) {
  kbrInstallExceptionHandlers();
  PliTestFrame frame("OVERFLOWS");
  std::vector<int> oncodes;
  frame.on(PLI_FIXEDOVERFLOW, [&] { oncodes.push_back(ORXPEOCD()); });
  for (int form = 0; form < 8; ++form) {
    SCOPED_TRACE(form);
    oncodes.clear();
    int32_t marker = -1;
    EXPECT_EQ(frame.run([&] { marker = quotient_overflow(form); }), 0);
    EXPECT_EQ(marker, 1);
    EXPECT_EQ(oncodes, std::vector<int>{310});
  }
}

void divide_by_zero(bool handled) {
  kbrInstallExceptionHandlers();
  PliTestFrame frame("DIVIDES");
  if (handled)
    frame.on(PLI_ZERODIVIDE, [] { std::fprintf(stderr, "ON-UNIT %d\n", ORXPEOCD()); });
  frame.run([] {
    __asm__ volatile("movl $1, %%eax; xorl %%edx, %%edx; divl %0" ::"m"(g_zero) : "eax", "edx");
  });
  std::exit(0);
}

void load_from(uintptr_t address) {
  kbrInstallExceptionHandlers();
  PliTestFrame frame("LOADS");
  frame.run([address] { std::exit(*reinterpret_cast<volatile int32_t *>(address)); });
  std::exit(0);
}

// The ON-unit's normal return is not allowed: ZERODIVIDE's message, then ERROR
// and FINISH end the program with return code 2000.
TEST(ProcessorExceptionsDeathTest, DivideByZeroRunsItsOnUnitThenEndsTheProgram) {
  EXPECT_EXIT(divide_by_zero(true), ::testing::ExitedWithCode(2000 % 256),
              "ON-UNIT 320\nORX0301I The ZERODIVIDE condition was raised. ONCODE=0320");
  EXPECT_EXIT(divide_by_zero(false), ::testing::ExitedWithCode(2000 % 256),
              "ORX0301I The ZERODIVIDE condition was raised. ONCODE=0320");
}

TEST(ProcessorExceptionsDeathTest, InvalidAddressRaisesError) {
  EXPECT_EXIT(load_from(16), ::testing::ExitedWithCode(2000 % 256),
              "ORX0113I An unrecognised condition was raised. ONCODE=9999");
}

// The floating-point exceptions the processor reports (here sent as the
// kernel sends them, since the run time leaves them masked): none allows a
// normal return, so each ends the program after its message.
void floating_exception(int code) {
  kbrInstallExceptionHandlers();
  PliTestFrame frame("FLOATS");
  frame.run([code] {
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    info.si_signo = SIGFPE;
    info.si_code = code;
    syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), SIGFPE, &info);
  });
  std::exit(0);
}

TEST(ProcessorExceptionsDeathTest, FloatingExceptionsRaiseTheirConditions) {
  const struct {
    int code;
    const char *message;
  } cases[] = {
      {FPE_FLTOVF, "ORX0461I A floating-point result is too large. ONCODE=0300"},
      {FPE_FLTDIV, "ORX0301I The ZERODIVIDE condition was raised. ONCODE=0320"},
      {FPE_FLTINV, "ORX0291I An invalid floating-point operation was attempted. ONCODE=0290"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EXIT(floating_exception(c.code), ::testing::ExitedWithCode(2000 % 256), c.message);
  }
}

} // namespace
