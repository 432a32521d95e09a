// Process objects: children, their reaping watcher, exit codes, OpenProcess and termination.
#include "processes/process_object.h"
#include "debug/debug_target.h"
#include "win32/debug_script.h"
#include "win32/process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

namespace win32 {

namespace {

std::mutex children_lock;
std::map<int32_t, std::weak_ptr<ProcessObject>> &children() {
  static auto *map = new std::map<int32_t, std::weak_ptr<ProcessObject>>;
  return *map;
}

void reap(const std::shared_ptr<ProcessObject> &child) {
  int status = 0;
  pid_t rc;
  do
    rc = ::waitpid(child->pid, &status, 0);
  while (rc < 0 && errno == EINTR);
  {
    std::lock_guard guard(children_lock);
    auto it = children().find(child->pid);
    if (it != children().end() && it->second.lock() == child)
      children().erase(it);
  }
  DomainLock guard(local_domain());
  child->exited = true;
  if (child->terminated)
    child->code = child->terminate_code;
  else if (rc > 0 && WIFEXITED(status))
    child->code = static_cast<DWORD>(WEXITSTATUS(status));
  else if (rc > 0 && WIFSIGNALED(status))
    child->code = 128 + static_cast<DWORD>(WTERMSIG(status)); // as a shell reports it
  else
    child->code = 0; // reaped elsewhere: the status is lost
  local_domain().changed(*child);
}

} // namespace

bool ProcessObject::ready(const Identity &) {
  if (origin == Origin::Other && !exited && !process_alive(pid, start)) {
    exited = true;
    code = terminated ? terminate_code : 0; // another process's status cannot be had
  }
  return exited;
}

std::shared_ptr<ProcessObject> current_process_object() {
  static auto *self = new std::shared_ptr<ProcessObject>;
  static std::mutex lock;
  std::lock_guard guard(lock);
  Identity me = current_identity();
  if (!*self || (*self)->pid != me.pid)
    *self = std::make_shared<ProcessObject>(ProcessObject::Origin::Self, me.pid, me.start);
  return *self;
}

std::shared_ptr<ProcessObject> watch_child(int32_t pid) {
  auto child =
      std::make_shared<ProcessObject>(ProcessObject::Origin::Child, pid, process_start_time(pid));
  {
    std::lock_guard guard(children_lock);
    children()[pid] = child;
  }
  std::thread(reap, child).detach();
  return child;
}

} // namespace win32

using namespace win32;

extern "C" DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(current_pid()); }

extern "C" HANDLE GetCurrentProcess(void) { return current_process_pseudo(); }

extern "C" BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code) {
  auto object = std::dynamic_pointer_cast<ProcessObject>(resolve_handle(process));
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!exit_code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DomainLock guard(local_domain());
  object->ready(current_identity());
  *exit_code = object->exited ? object->code : kStillActive;
  return TRUE;
}

namespace {

BOOL terminate_process(const std::shared_ptr<KernelObject> &resolved, UINT exit_code) {
  if (auto debuggee = std::dynamic_pointer_cast<debug::DebuggeeProcessObject>(resolved)) {
    if (!debuggee->target->terminate(exit_code))
      return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  auto object = std::dynamic_pointer_cast<ProcessObject>(resolved);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (object->origin == ProcessObject::Origin::Self)
    ::_exit(static_cast<int>(exit_code));
  {
    DomainLock guard(local_domain());
    object->ready(current_identity());
    if (object->exited) {
      SetLastError(ERROR_ACCESS_DENIED); // as Win32 answers for an ended process
      return FALSE;
    }
    object->terminated = true;
    object->terminate_code = exit_code;
  }
  if (::kill(object->pid, SIGKILL) != 0) {
    SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD pid_of(const std::shared_ptr<KernelObject> &resolved) {
  if (auto debuggee = std::dynamic_pointer_cast<debug::DebuggeeProcessObject>(resolved))
    return debuggee->target->pid();
  if (auto object = std::dynamic_pointer_cast<ProcessObject>(resolved))
    return static_cast<DWORD>(object->pid);
  return 0;
}

} // namespace

extern "C" BOOL TerminateProcess(HANDLE process, UINT exit_code) {
  auto resolved = resolve_handle(process);
  BOOL done = FALSE;
  if (!debug::scripted_failure(static_cast<int>(script::Call::TerminateProcess),
                               GetCurrentThreadId()))
    done = terminate_process(resolved, exit_code);
  debug::log_call(
      "TerminateProcess",
      {{"pid", debug::log_decimal(pid_of(resolved))}, {"code", debug::log_hex(exit_code)}}, done);
  return done;
}

extern "C" void ExitProcess(UINT exit_code) { ::_exit(static_cast<int>(exit_code)); }

extern "C" HANDLE OpenProcess(DWORD, BOOL, DWORD process_id) {
  auto pid = static_cast<int32_t>(process_id);
  std::shared_ptr<ProcessObject> object;
  Identity me = current_identity();
  if (pid == me.pid) {
    object = current_process_object();
  } else {
    {
      std::lock_guard guard(children_lock);
      auto it = children().find(pid);
      if (it != children().end())
        object = it->second.lock();
    }
    if (object) {
      DomainLock guard(local_domain());
      // An ended child counts as gone, even though it is not reaped yet.
      if (object->exited || !process_alive(pid, object->start))
        object.reset();
    } else if (uint64_t start = process_start_time(pid); start != 0) {
      object = std::make_shared<ProcessObject>(ProcessObject::Origin::Other, pid, start);
    }
  }
  if (!object) {
    SetLastError(ERROR_INVALID_PARAMETER); // Win32's answer for an unknown process id
    return nullptr;
  }
  return insert_handle(std::move(object));
}
