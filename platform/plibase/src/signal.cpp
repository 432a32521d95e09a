// Condition signalling: calls the frame handlers from the newest PL/I frame.
#include "kbrws20.h"
#include "state.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

using kbr::g_thread;

namespace {

const KBR_HANDLER_DESCRIPTOR *g_default_handler = nullptr;
std::atomic<bool> g_resume_all{false};
std::atomic<KBR_SIGNAL_WATCH> g_watch{nullptr};

KBR_REGISTRATION *newest_pli_frame() {
  for (KBR_REGISTRATION *r = g_thread.newest; r != nullptr; r = r->next)
    if (kbrIsPLIRegRec(r))
      return r;
  return nullptr;
}

// Calls the handler that speaks for the thread as a whole: the newest PL/I
// frame's, or the default one when there is no PL/I frame.
int32_t call_outer(int32_t event, KBR_CONDITION_INFO *info) {
  int32_t result = KBR_PERCOLATE;
  KBR_REGISTRATION *r = newest_pli_frame();
  if (r != nullptr)
    r->descriptor->handler(event, info, &result, r);
  else if (g_default_handler != nullptr && g_default_handler->handler != nullptr)
    g_default_handler->handler(event, info, &result, nullptr);
  return result;
}

[[noreturn]] void terminate_program(KBR_CONDITION_INFO *info) {
  call_outer(KBR_EVENT_TERMINATE, info);
  // A handler that did not end the process leaves nothing to return to.
  std::_Exit(2);
}

// Hands the condition to the frames from the newest and acts on their
// answers; returns when it is resumed.
void dispatch(KBR_CONDITION_INFO &info) {
  KBR_REGISTRATION *failing = g_thread.newest;
  info.frame_base = failing != nullptr ? failing->frame_base : nullptr;
  info.location[1] = reinterpret_cast<uintptr_t>(info.frame_base);

  ++g_thread.nested_calls;
  for (;;) {
    int32_t answer = call_outer(KBR_EVENT_ENABLE, &info);
    if (answer == KBR_RESUME)
      break;
    bool restart = false;
    bool handled = false;
    for (KBR_REGISTRATION *r = g_thread.newest; r != nullptr; r = r->next) {
      if (!kbrIsPLIRegRec(r))
        continue;
      int32_t result = KBR_PERCOLATE;
      r->descriptor->handler(KBR_EVENT_CONDITION, &info, &result, r);
      if (result == KBR_PERCOLATE)
        continue;
      if (result == KBR_END_PROGRAM)
        terminate_program(&info);
      restart = result == KBR_PROMOTE;
      handled = true;
      break;
    }
    if (restart)
      continue;
    if (handled)
      break;
    answer = call_outer(KBR_EVENT_NO_HANDLER, &info);
    if (answer == KBR_PROMOTE)
      continue;
    if (answer == KBR_END_PROGRAM)
      terminate_program(&info);
    break;
  }
  --g_thread.nested_calls;
}

} // namespace

extern "C" {

void kbrSetDefaultHandler(const KBR_HANDLER_DESCRIPTOR *descriptor) {
  g_default_handler = descriptor;
}

void kbrSetResumeAll(int on) { g_resume_all = on != 0; }

void kbrSetSignalWatch(KBR_SIGNAL_WATCH watch) { g_watch = watch; }

int32_t KBRSGL(const void *token, int32_t, int32_t, int32_t) {
  if (KBR_SIGNAL_WATCH watch = g_watch.load())
    watch(token);
  if (g_resume_all)
    return 0;
  KBR_CONDITION_INFO info{};
  std::memcpy(info.token, token, sizeof info.token);
  info.location[0] = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  dispatch(info);
  return 0;
}

void kbrSignalException(const void *token, uintptr_t failing_address, void *context) {
  KBR_CONDITION_INFO info{};
  std::memcpy(info.token, token, sizeof info.token);
  info.location[0] = failing_address;
  info.context = context;
  dispatch(info);
}

[[noreturn]] void kbrEndProgram() {
  KBR_CONDITION_INFO info{};
  terminate_program(&info);
}

int32_t kbrCondHandRecursionCountQuery() { return g_thread.nested_calls; }

void kbrCondHandRecursionCountDecrement(KBR_REGISTRATION *) {
  if (g_thread.nested_calls > 0)
    --g_thread.nested_calls;
}

void kbrFixupUFLonIntel(KBR_CONDITION_INFO *info) {
  if (info != nullptr)
    kbr::fix_up_underflow(info->context);
}

const void *kbrInterruptedStack() { return kbr::interrupted_stack(); }

} // extern "C"
