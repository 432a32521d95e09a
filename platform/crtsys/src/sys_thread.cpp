// Thread start of the C run time: a detached POSIX thread with the asked stack.
#include "crtsys.h"

#include <pthread.h>

#include <cstdint>
#include <memory>

namespace {

struct Start {
  void (*entry)(void *);
  void *argument;
};

void *run(void *raw) {
  std::unique_ptr<Start> start(static_cast<Start *>(raw));
  start->entry(start->argument);
  return nullptr;
}

} // namespace

extern "C" intptr_t _beginthread(void (*entry)(void *), unsigned stack_size, void *argument) {
  if (entry == nullptr)
    return -1;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0)
    return -1;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stack_size != 0 && pthread_attr_setstacksize(&attr, stack_size) != 0) {
    pthread_attr_destroy(&attr);
    return -1;
  }
  auto start = std::make_unique<Start>(Start{entry, argument});
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, run, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0)
    return -1;
  start.release();
  return static_cast<intptr_t>(thread);
}
