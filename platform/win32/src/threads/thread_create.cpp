// CreateThread and ExitThread: the pthread behind a thread object and its exit code.
#include "debug/debug_target.h"
#include "threads/sync_state.h"
#include "threads/thread_object.h"
#include "win32/debug_script.h"
#include "win32/process.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

using namespace win32;

namespace {

struct StartBlock {
  LPTHREAD_START_ROUTINE routine;
  LPVOID argument;
  std::shared_ptr<ThreadObject> object;
};

void *run_thread(void *raw) {
  std::unique_ptr<StartBlock> start(static_cast<StartBlock *>(raw));
  {
    DomainLock guard(local_domain());
    start->object->tid = static_cast<int32_t>(::gettid());
    local_domain().changed(*start->object);
  }
  auto routine = start->routine;
  auto argument = start->argument;
  adopt_thread_object(std::move(start->object));
  start.reset();
  set_thread_exit_code(routine(argument));
  return nullptr;
}

// Win32 treats the size as the stack's first commit, the reservation staying
// the default: a thread never gets less than the default stack.
size_t stack_size_for(SIZE_T requested) {
  size_t fallback = 0;
  pthread_attr_t defaults;
  if (pthread_getattr_default_np(&defaults) == 0) {
    pthread_attr_getstacksize(&defaults, &fallback);
    pthread_attr_destroy(&defaults);
  }
  size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  size_t rounded = (requested + page - 1) / page * page;
  return std::max({rounded, fallback, static_cast<size_t>(PTHREAD_STACK_MIN)});
}

} // namespace

namespace {

HANDLE create_thread(SIZE_T stack_size, LPTHREAD_START_ROUTINE routine, LPVOID argument,
                     LPDWORD thread_id) {
  if (!routine) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<ThreadObject>(0);
  HANDLE handle = insert_handle(object);
  if (!handle)
    return nullptr;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, stack_size_for(stack_size));
  auto start = std::make_unique<StartBlock>(StartBlock{routine, argument, object});
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, run_thread, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    remove_handle(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  (void)start.release(); // the thread owns it now
  // A caller that asks for the thread's id waits for it: only the thread itself can tell it.
  // The others go on at once, without a wake-up from the new thread.
  if (thread_id) {
    Domain &domain = local_domain();
    domain.lock();
    while (object->tid == 0) {
      const WakeWord word = object->wake_word();
      const uint32_t seen = wake_count(word);
      domain.unlock();
      sleep_on(&word, &seen, 1, INFINITE);
      domain.lock();
    }
    *thread_id = static_cast<DWORD>(object->tid);
    domain.unlock();
  }
  SetLastError(ERROR_SUCCESS);
  return handle;
}

} // namespace

extern "C" HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stack_size,
                               LPTHREAD_START_ROUTINE routine, LPVOID argument, DWORD,
                               LPDWORD thread_id) {
  HANDLE handle = nullptr;
  if (!debug::scripted_failure(static_cast<int>(script::Call::CreateThread), GetCurrentThreadId()))
    handle = create_thread(stack_size, routine, argument, thread_id);
  debug::log_call("CreateThread", {}, reinterpret_cast<uintptr_t>(handle));
  return handle;
}

extern "C" void ExitThread(DWORD exit_code) {
  current_thread_object();
  set_thread_exit_code(exit_code);
  // Unwinds the thread's frames, running their destructors.
  pthread_exit(nullptr);
}
