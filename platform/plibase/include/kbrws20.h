// The PL/I base library beneath the PL/I run time: frame registrations,
// condition signalling to the frames' handlers, resume points and the
// underflow fix-up.
#pragma once

#include <cstdint>

extern "C" {

// A module's handler descriptor as the base library reads it: signature "KBR4",
// three base-library addresses and the frame handler the library calls.
struct KBR_CONDITION_INFO;
struct KBR_REGISTRATION;
typedef void (*KBR_FRAME_HANDLER)(int32_t event, KBR_CONDITION_INFO *info, int32_t *result,
                                  KBR_REGISTRATION *registration);

struct KBR_HANDLER_DESCRIPTOR {
  char signature[4];
  const void *aceh;
  const void *cfeh;
  KBR_FRAME_HANDLER handler;
  const void *teh;
};

// One frame's registration; a thread's registrations form a chain, newest first.
struct KBR_REGISTRATION {
  KBR_REGISTRATION *next;
  const KBR_HANDLER_DESCRIPTOR *descriptor;
  void *frame_base;
  const void *block_info;
};

// What the base library hands to a frame handler for one condition.
struct KBR_CONDITION_INFO {
  uint8_t token[12];
  uintptr_t location[2]; // failing instruction, failing routine's frame
  void *frame_base;      // frame base of the failing routine's registration
  uint8_t flags;
  void *context; // a processor exception's saved machine context, else null
};

// Handler events and answers.
enum : int32_t {
  KBR_EVENT_ENABLE = 401,
  KBR_EVENT_CONDITION = 41,
  KBR_EVENT_NO_HANDLER = 403,
  KBR_EVENT_TERMINATE = 42,
  KBR_RESUME = 10,
  KBR_PERCOLATE = 20,
  KBR_PROMOTE = 33,
  KBR_ENABLED = 41,
  KBR_TERMINATED = 415,
  KBR_END_PROGRAM = 416,
};

// Frame registrations of the calling thread.
void kbrRegisterFrame(KBR_REGISTRATION *registration);
void kbrUnregisterFrame(KBR_REGISTRATION *registration);
KBR_REGISTRATION *KBRGRR();
int kbrIsPLIRegRec(const KBR_REGISTRATION *registration);
KBR_REGISTRATION *kbrGetRegRecForStackFrame(const void *frame_base);
const void *kbrGetSIBPtrFromRegRec(const KBR_REGISTRATION *registration);
void *kbrGetStackFrameFromRegRec(const KBR_REGISTRATION *registration);

// The handler used for enablement, the system action and termination when the
// thread has no PL/I frame (the run time installs its own at load).
void kbrSetDefaultHandler(const KBR_HANDLER_DESCRIPTOR *descriptor);

// Signals the condition described by the 12-byte token; returns when resumed.
int32_t KBRSGL(const void *token, int32_t, int32_t, int32_t);

// Signals a processor exception (a token of facility "JOK") that the
// instruction at failing_address raised, with its saved machine context;
// returns when it is resumed.
void kbrSignalException(const void *token, uintptr_t failing_address, void *context);

// Ends the program as the termination event does.
[[noreturn]] void kbrEndProgram();

// The i386 build: installs the signal handlers that turn the processor
// exceptions of the process (SIGFPE, SIGSEGV, SIGBUS) into conditions, on an
// alternate stack of the calling thread, and unmasks the x87 overflow and
// underflow exceptions. A compiled program's run time calls it when the main
// program starts. A thread the run time starts gets an alternate stack of its
// own (kbrInstallThreadStack) and gives it back when it ends
// (kbrRemoveThreadStack).
#if defined(__i386__) && defined(__linux__)
void kbrInstallExceptionHandlers();
void kbrInstallThreadStack();
void kbrRemoveThreadStack();
#endif

// While a processor exception is handled on the alternate stack: the stack
// pointer of the code it interrupted (the stack a traceback reads); null
// when none.
const void *kbrInterruptedStack();

// Nested handler calls of the thread.
int32_t kbrCondHandRecursionCountQuery();
void kbrCondHandRecursionCountDecrement(KBR_REGISTRATION *registration);

// Resume points. KBRSJMP sets one in its caller's frame, in a buffer of
// KBR_RESUME_WORDS words: it returns 0, and later the value a KBRLJMP aimed
// at the buffer gives, with the caller's registers and stack as they were
// (like setjmp; the frames between are dropped without running destructors,
// and their registrations leave the chain).
// kbrRunUnderResumePoint runs the body under the point named by buffer (only
// its address counts; it is neither read nor written): the result is 0 when the body returns and
// the delivered value when a jump aimed at buffer arrives; the frames between are unwound as by a
// C++ exception, and jumps aimed elsewhere pass on.
enum { KBR_RESUME_WORDS = 10 };
typedef void (*KBR_BODY)(void *context);
__attribute__((returns_twice)) intptr_t KBRSJMP(void *buffer);
intptr_t kbrRunUnderResumePoint(void *buffer, KBR_BODY body, void *context);
[[noreturn]] void KBRLJMP(void *target, intptr_t value);

// The underflow fix-up: for an underflow the processor reported (an x87
// store to memory that the unmasked exception stopped), the masked result
// (denormal or zero) is stored and the register popped as the store would
// have, in the saved context, before the program resumes. An UNDERFLOW
// raised by a call (SIGNAL, the run time's raisers, KBRSGL) has no saved
// context: its caller holds its own result, and the call does nothing.
void kbrFixupUFLonIntel(KBR_CONDITION_INFO *info);

// The handler an operating system's exception dispatcher calls with a
// processor exception in a PL/I frame. Here the signal handlers of
// kbrInstallExceptionHandlers stand in for that dispatcher, so nothing calls
// it: every condition travels the frame chain through the dispatch of KBRSGL,
// which calls each PL/I frame's handler (events 401, 41, 403 and 42) and acts
// on its answers. kbrACEH, kbrCFEH and kbrTEH only fill the handler
// descriptors.
void kbrchdlr();
void kbrACEH();
void kbrCFEH();
void kbrTEH();

// Test switch: when set, KBRSGL returns at once without calling any handler.
void kbrSetResumeAll(int on);
// Test switch: when not null, KBRSGL first hands every token to watch.
typedef void (*KBR_SIGNAL_WATCH)(const void *token);
void kbrSetSignalWatch(KBR_SIGNAL_WATCH watch);
}

#ifdef __cplusplus
#include <type_traits>
// Runs fn under the resume point named by buffer (see kbrRunUnderResumePoint).
template <class Fn> intptr_t kbrResumePoint(void *buffer, Fn &&fn) {
  using F = std::remove_reference_t<Fn>;
  return kbrRunUnderResumePoint(
      buffer, [](void *c) { (*static_cast<F *>(c))(); },
      const_cast<void *>(static_cast<const void *>(&fn)));
}
#endif
