// Keeping a debugger thread and an emulator thread on one processor.
#include "debug_shared_processor.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace win32::debug {

namespace {

// TASK is still a thread of process OWNER: the id has not gone to another.
bool task_of(pid_t owner, pid_t task) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task/%d", static_cast<int>(owner),
                static_cast<int>(task));
  return ::access(path, F_OK) == 0;
}

pid_t this_thread() {
  thread_local const pid_t id = ::gettid();
  return id;
}

} // namespace

std::vector<pid_t> SharedProcessor::tasks() const {
  std::vector<pid_t> found;
  if (DIR *dir = ::opendir(("/proc/" + std::to_string(owner_) + "/task").c_str())) {
    while (const dirent *entry = ::readdir(dir))
      if (long id = std::strtol(entry->d_name, nullptr, 10); id > 0)
        found.push_back(static_cast<pid_t>(id));
    ::closedir(dir);
  }
  std::sort(found.begin(), found.end());
  return found;
}

void SharedProcessor::share(pid_t owner, pid_t task) {
  const pid_t self = this_thread();
  std::lock_guard guard(mutex_);
  if (shared_ && self == self_ && owner == owner_ && task == task_)
    return;
  release_locked();
  if (owner <= 0 || task <= 0 || !task_of(owner, task))
    return;
  cpu_set_t self_allowed, task_allowed;
  if (::sched_getaffinity(self, sizeof self_allowed, &self_allowed) != 0 ||
      CPU_COUNT(&self_allowed) < 2 ||
      ::sched_getaffinity(task, sizeof task_allowed, &task_allowed) != 0)
    return;
  const int processor = ::sched_getcpu();
  if (processor < 0 || processor >= CPU_SETSIZE || !CPU_ISSET(processor, &self_allowed) ||
      !CPU_ISSET(processor, &task_allowed))
    return;
  owner_ = owner;
  tasks_at_share_ = tasks();
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(processor, &one);
  if (::sched_setaffinity(task, sizeof one, &one) != 0)
    return;
  if (::sched_setaffinity(self, sizeof one, &one) != 0) {
    (void)::sched_setaffinity(task, sizeof task_allowed, &task_allowed);
    return;
  }
  // The stub acknowledges a packet before it answers: woken by that, this
  // thread would take the processor from the emulator only to wait again.
  // As a batch thread it does not take the processor on waking; it takes
  // the acknowledgement and the answer together once the emulator waits.
  sched_param normal{};
  batch_ = ::sched_getscheduler(self) == SCHED_OTHER &&
           ::sched_setscheduler(self, SCHED_BATCH, &normal) == 0;
  // The emulator likewise: a packet sent wakes it, and so does the answer
  // taken from the link while it waits for the acknowledgement (the space
  // freed on its side of the socket). Taking the processor at each wake-up,
  // it would switch twice more a packet, once only to wait again; as a
  // batch thread it runs when this one waits.
  task_batch_ = ::sched_getscheduler(task) == SCHED_OTHER &&
                ::sched_setscheduler(task, SCHED_BATCH, &normal) == 0;
  shared_ = true;
  self_ = self;
  task_ = task;
  processor_ = processor;
  self_allowed_ = self_allowed;
  task_allowed_ = task_allowed;
}

bool SharedProcessor::shared() {
  std::lock_guard guard(mutex_);
  return shared_;
}

void SharedProcessor::free_started() {
  std::lock_guard guard(mutex_);
  free_started_locked();
}

void SharedProcessor::free_started_locked() {
  if (!shared_)
    return;
  for (pid_t task : tasks()) {
    if (task == task_ || std::binary_search(tasks_at_share_.begin(), tasks_at_share_.end(), task))
      continue;
    cpu_set_t allowed;
    if (::sched_getaffinity(task, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) != 1 ||
        !CPU_ISSET(processor_, &allowed))
      continue;
    // Moved off the shared processor first, as a thread started elsewhere
    // would have been: left there, a thread that ends is held up behind the
    // one it ends for, and the stop that follows sees it still there.
    cpu_set_t elsewhere = task_allowed_;
    CPU_CLR(processor_, &elsewhere);
    if (CPU_COUNT(&elsewhere) > 0)
      (void)::sched_setaffinity(task, sizeof elsewhere, &elsewhere);
    (void)::sched_setaffinity(task, sizeof task_allowed_, &task_allowed_);
    // It took its starter's policy too.
    sched_param normal{};
    if (task_batch_ && ::sched_getscheduler(task) == SCHED_BATCH)
      (void)::sched_setscheduler(task, SCHED_OTHER, &normal);
  }
}

void SharedProcessor::release() {
  std::lock_guard guard(mutex_);
  release_locked();
}

void SharedProcessor::release_locked() {
  if (!shared_)
    return;
  free_started_locked();
  shared_ = false;
  // A task that has ended took its mask with it, and its id may be another's.
  sched_param normal{};
  if (task_of(owner_, task_)) {
    (void)::sched_setaffinity(task_, sizeof task_allowed_, &task_allowed_);
    if (task_batch_)
      (void)::sched_setscheduler(task_, SCHED_OTHER, &normal);
  }
  task_batch_ = false;
  if (!task_of(::getpid(), self_))
    return;
  (void)::sched_setaffinity(self_, sizeof self_allowed_, &self_allowed_);
  if (batch_)
    (void)::sched_setscheduler(self_, SCHED_OTHER, &normal);
  batch_ = false;
}

} // namespace win32::debug
