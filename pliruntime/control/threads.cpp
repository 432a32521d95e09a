// Started threads of the multithread library: attach, the thread bodies,
// detach, wait and the thread identifier.
#ifdef PLI_MULTITHREAD
#include "internal.h"
#include "pli_threads.h"

#include "crtsys.h"
#include "win32/process.h"
#include "win32/sync.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using NoArgument = void (*)();
using OneArgument = void (*)(intptr_t);

const char kGl1Name[] = "\x08\x00ORXPTGL1";
const char kGluName[] = "\x08\x00ORXPTGLU";

// The thread body's frame: registered with the run time's handler so that
// tracebacks name the body.
class BodyFrame {
public:
  explicit BodyFrame(const char *name) {
    block_.name = name;
    block_.frame_offset = static_cast<int32_t>(reinterpret_cast<uint8_t *>(&record_) -
                                               reinterpret_cast<uint8_t *>(this));
    registration_.descriptor = &ORX_HANDLER_DESCRIPTOR;
    registration_.frame_base = this;
    registration_.block_info = &block_;
    kbrRegisterFrame(&registration_);
  }
  ~BodyFrame() { kbrUnregisterFrame(&registration_); }
  BodyFrame(const BodyFrame &) = delete;
  BodyFrame &operator=(const BodyFrame &) = delete;

private:
  KBR_REGISTRATION registration_{};
  PLI_BLOCK_INFO block_{};
  PLI_FRAME_RECORD record_{};
};

struct Body {
  PLI_THREAD_START start;
  bool generic;
};

void call_entry(void *raw) {
  const Body &body = *static_cast<const Body *>(raw);
  void *entry = body.start.entry;
  if (body.generic) {
    // The argument area has length 0: the entry gets no arguments.
    reinterpret_cast<NoArgument>(entry)();
    return;
  }
  const uint32_t selector = static_cast<uint32_t>(body.start.linkage);
  const uint32_t linkage = selector & 0xFFFF;
  if (linkage > 3) {
    ORXPERNP();
    return;
  }
  // Every linkage passes its argument the same way here.
  if ((selector >> 16) == 0)
    reinterpret_cast<NoArgument>(entry)();
  else
    reinterpret_cast<OneArgument>(entry)(body.start.argument);
}

// The thread's own alternate stack for its processor exceptions (a stack
// overflow among them), given back when the thread ends.
#if defined(__i386__) && defined(__linux__)
struct ExceptionStack {
  ExceptionStack() { kbrInstallThreadStack(); }
  ~ExceptionStack() { kbrRemoveThreadStack(); }
  ExceptionStack(const ExceptionStack &) = delete;
  ExceptionStack &operator=(const ExceptionStack &) = delete;
};
#else
struct ExceptionStack {};
#endif

void run_body(void *raw, bool generic, const char *name) {
  [[maybe_unused]] ExceptionStack exception_stack;
  PLI_THREAD_EXIT exit_label{1, nullptr};
  exit_label.buffer = &exit_label;
  Body body{*static_cast<const PLI_THREAD_START *>(raw), generic};
  intptr_t value = 0;
  {
    BodyFrame frame(name);
    pliGetThreadAnchor();
    // The thread signals its own copy of the end event: ORXPTDET closes the
    // task variable's handle while the thread runs on, and a handle closed
    // there may name a newer object by the time the thread ends.
    if (body.start.end_event != nullptr) {
      HANDLE own = nullptr;
      if (DuplicateHandle(GetCurrentProcess(), body.start.end_event, GetCurrentProcess(), &own, 0,
                          FALSE, DUPLICATE_SAME_ACCESS))
        body.start.end_event = own;
    }
    SetEvent(body.start.start_event); // the creator's start block is gone from here on
    PLI_CONDITION_RECORD records[2]{};
    records[1].next = &records[0];
    ORXPERNS(&records[1]);
    ORXPPOCA(&records[0], &records[1]);
    records[0].exit_point = reinterpret_cast<uintptr_t>(&exit_label);
    value = kbrRunUnderResumePoint(exit_label.buffer, call_entry, &body);
  }
  // The records died with the frame; nothing else refers to the anchor.
  pliDropThreadAnchor();
  if (value == -2) {
    if (body.start.end_event != nullptr)
      CloseHandle(body.start.end_event);
    return;
  }
  if (body.start.end_event != nullptr) {
    SetEvent(body.start.end_event);
    CloseHandle(body.start.end_event);
  }
}

void *make_event() {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (event == nullptr)
    ORXPERRC(PLI_ERROR, 213, 2);
  return event;
}

int32_t attach(PLI_THREAD_START &start, PLI_TASK *task, int32_t stack_size, void (*body)(void *)) {
  start.start_event = make_event();
  start.end_event = task != nullptr ? make_event() : nullptr;
  const unsigned stack = stack_size > 0 ? static_cast<unsigned>(stack_size) : kPliThreadStack;
  start.thread = _beginthread(body, stack, &start);
  if (start.thread == -1) {
    if (start.start_event != nullptr)
      CloseHandle(start.start_event);
    if (start.end_event != nullptr)
      CloseHandle(start.end_event);
    return ORXPESGU(PLI_ERROR);
  }
  if (task != nullptr) {
    task->thread = start.thread;
    task->end_event = start.end_event;
  }
  if (start.start_event == nullptr || WaitForSingleObject(start.start_event, INFINITE) != 0)
    ORXPERRC(PLI_ERROR, 213, 2);
  if (start.start_event != nullptr && !CloseHandle(start.start_event))
    return ORXPERRC(PLI_ERROR, 213, 2);
  return 0;
}

} // namespace

extern "C" {

void ORXPTGL1(void *start) { run_body(start, false, kGl1Name); }
void ORXPTGLU(void *start) { run_body(start, true, kGluName); }

int32_t ORXPTAT1(void *entry, PLI_TASK *task, int32_t stack_size, int32_t linkage,
                 intptr_t argument) {
  PLI_THREAD_START start{entry, argument, linkage, 0, nullptr, nullptr};
  return attach(start, task, stack_size, ORXPTGL1);
}

int32_t ORXPTATT(void *entry, PLI_TASK *task, int32_t stack_size, ...) {
  va_list arguments;
  va_start(arguments, stack_size);
  // The area begins at the first further argument; its length is 0.
  PLI_THREAD_START start{entry, reinterpret_cast<intptr_t>(&arguments), 0, 0, nullptr, nullptr};
  int32_t answer = attach(start, task, stack_size, ORXPTGLU);
  va_end(arguments);
  return answer;
}

int32_t ORXPTDET(PLI_TASK *task) {
  if (task == nullptr || !CloseHandle(task->end_event))
    return ORXPERRC(PLI_ERROR, 213, 1);
  return 0;
}

int32_t ORXPTWAI(PLI_TASK *task) {
  if (task == nullptr || WaitForSingleObject(task->end_event, INFINITE) != 0)
    return ORXPERRC(PLI_ERROR, 213, 0);
  return 0;
}

uint32_t ORXPBTID() { return GetCurrentThreadId(); }

} // extern "C"
#endif
