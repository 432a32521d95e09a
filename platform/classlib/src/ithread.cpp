/*
 * Runs a function on a new Win32 thread and joins that thread on destruction. The constructor
 * passes a heap-held Start to threadMain and blocks until ready is signalled.
 */
#include "ithread.hpp"

#include "ierrinfo.hpp"

#include <windows.h>

#include <utility>

struct IThread::Start {
  std::function<void()> fn;
  bool windowSystem;
  HANDLE ready;
};

namespace {

DWORD WINAPI threadMain(LPVOID parameter) {
  std::unique_ptr<IThread::Start> start(static_cast<IThread::Start *>(parameter));
  if (start->windowSystem) {
    MSG message;
    // This call makes the thread's message queue. It must come before the signal, so that a
    // postQuit right after construction finds a queue.
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  }
  // The constructor closes this event once it wakes, so the thread does not touch it again.
  SetEvent(start->ready);
  start->fn();
  return 0;
}

} // namespace

IThread::IThread(std::function<void()> fn, bool windowSystem) {
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (ready == nullptr)
    ITHROWSYSTEMERROR(GetLastError(), "CreateEvent");
  auto start = std::make_unique<Start>(Start{std::move(fn), windowSystem, ready});
  DWORD id = 0;
  HANDLE handle = CreateThread(nullptr, 0, threadMain, start.get(), 0, &id);
  if (handle == nullptr) {
    const DWORD error = GetLastError();
    CloseHandle(ready);
    ITHROWSYSTEMERROR(error, "CreateThread");
  }
  start.release(); // the thread owns it now
  WaitForSingleObject(ready, INFINITE);
  CloseHandle(ready);
  handle_ = handle;
  id_ = id;
}

IThread::~IThread() {
  // Blocks until fn has returned.
  waitForThreadEnd();
  CloseHandle(static_cast<HANDLE>(handle_));
}

void IThread::waitForThreadEnd() { WaitForSingleObject(static_cast<HANDLE>(handle_), INFINITE); }

unsigned long IThread::currentId() { return GetCurrentThreadId(); }

bool IThread::postQuit(unsigned long id) {
  return PostThreadMessageA(static_cast<DWORD>(id), WM_QUIT, 0, 0) != FALSE;
}
