// Resume points and non-local jumps. A point that KBRSJMP sets keeps the
// caller's registers and stack pointer, so a jump to it passes frames that
// have no unwind tables (compiled code's); it runs no destructors of the
// frames it drops. A point that kbrRunUnderResumePoint sets is a C++ catch,
// so the frames between it and the jump are unwound.
#include "kbrws20.h"
#include "state.h"

#include <cstdio>
#include <cstdlib>

using kbr::g_thread;

namespace {

struct Jump {
  void *target;
  intptr_t value;
};

// Word 0 of a KBRSJMP buffer: its own address under this mark, so that a
// buffer that holds something else is not taken for one.
constexpr uintptr_t kSetMark = static_cast<uintptr_t>(0x4B42524A5053ULL);

#if defined(__i386__)
constexpr int kStackWord = 5;
#else
constexpr int kStackWord = 7;
#endif

uintptr_t mark_of(const void *buffer) { return reinterpret_cast<uintptr_t>(buffer) ^ kSetMark; }

} // namespace

extern "C" {

// Restores the registers KBRSJMP kept in buffer and returns value from it.
[[noreturn]] void kbrResumeAt(const void *buffer, intptr_t value);

#if defined(__i386__)
asm(R"(
  .text
  .globl KBRSJMP
  .type KBRSJMP, @function
KBRSJMP:
  movl 4(%esp), %eax
  movl %ebx, 4(%eax)
  movl %esi, 8(%eax)
  movl %edi, 12(%eax)
  movl %ebp, 16(%eax)
  leal 4(%esp), %ecx
  movl %ecx, 20(%eax)
  movl (%esp), %ecx
  movl %ecx, 24(%eax)
  movl %eax, %ecx
  xorl $0x524A5053, %ecx
  movl %ecx, (%eax)
  xorl %eax, %eax
  ret
  .size KBRSJMP, .-KBRSJMP
  .globl kbrResumeAt
  .hidden kbrResumeAt
  .type kbrResumeAt, @function
kbrResumeAt:
  movl 4(%esp), %edx
  movl 8(%esp), %eax
  movl 4(%edx), %ebx
  movl 8(%edx), %esi
  movl 12(%edx), %edi
  movl 16(%edx), %ebp
  movl 20(%edx), %esp
  jmp *24(%edx)
  .size kbrResumeAt, .-kbrResumeAt
)");
#elif defined(__x86_64__)
asm(R"(
  .text
  .globl KBRSJMP
  .type KBRSJMP, @function
KBRSJMP:
  movq %rbx, 8(%rdi)
  movq %rbp, 16(%rdi)
  movq %r12, 24(%rdi)
  movq %r13, 32(%rdi)
  movq %r14, 40(%rdi)
  movq %r15, 48(%rdi)
  leaq 8(%rsp), %rax
  movq %rax, 56(%rdi)
  movq (%rsp), %rax
  movq %rax, 64(%rdi)
  movabsq $0x4B42524A5053, %rax
  xorq %rdi, %rax
  movq %rax, (%rdi)
  xorl %eax, %eax
  ret
  .size KBRSJMP, .-KBRSJMP
  .globl kbrResumeAt
  .hidden kbrResumeAt
  .type kbrResumeAt, @function
kbrResumeAt:
  movq %rsi, %rax
  movq 8(%rdi), %rbx
  movq 16(%rdi), %rbp
  movq 24(%rdi), %r12
  movq 32(%rdi), %r13
  movq 40(%rdi), %r14
  movq 48(%rdi), %r15
  movq 56(%rdi), %rsp
  jmp *64(%rdi)
  .size kbrResumeAt, .-kbrResumeAt
)");
#else
#error "KBRSJMP is written for i386 and x86-64"
#endif

intptr_t kbrRunUnderResumePoint(void *buffer, KBR_BODY body, void *context) {
  // While the body runs, a jump aimed at buffer is caught here, whatever the
  // buffer holds (a buffer may carry other data, or a KBRSJMP point's mark).
  kbr::CatchPoint point{buffer, g_thread.catch_points};
  g_thread.catch_points = &point;
  struct Leave {
    kbr::CatchPoint *point;
    ~Leave() {
      for (kbr::CatchPoint **link = &g_thread.catch_points; *link != nullptr;
           link = &(*link)->next)
        if (*link == point) {
          *link = point->next;
          break;
        }
    }
  } leave{&point};
  try {
    body(context);
    return 0;
  } catch (const Jump &jump) {
    if (jump.target != buffer)
      throw;
    return jump.value;
  }
}

void KBRLJMP(void *target, intptr_t value) {
  for (const kbr::CatchPoint *p = g_thread.catch_points; p != nullptr; p = p->next)
    if (p->buffer == target)
      throw Jump{target, value};
  const auto *words = static_cast<const uintptr_t *>(target);
  if (target == nullptr || words[0] != mark_of(target))
    throw Jump{target, value};
  // The frames the jump drops lie between here and the point's stack
  // pointer; their registrations and catch points leave with them.
  char here;
  const uintptr_t low = reinterpret_cast<uintptr_t>(&here);
  const uintptr_t high = words[kStackWord];
  if (high <= low) {
    std::fputs("KBRLJMP: the frame of the resumption point has ended\n", stderr);
    std::abort();
  }
  KBR_REGISTRATION **link = &g_thread.newest;
  while (*link != nullptr) {
    const auto base = reinterpret_cast<uintptr_t>((*link)->frame_base);
    if (base >= low && base < high)
      *link = (*link)->next;
    else
      link = &(*link)->next;
  }
  kbr::CatchPoint **point = &g_thread.catch_points;
  while (*point != nullptr) {
    const auto at = reinterpret_cast<uintptr_t>(*point);
    if (at >= low && at < high)
      *point = (*point)->next;
    else
      point = &(*point)->next;
  }
  kbrResumeAt(target, value);
}

} // extern "C"
