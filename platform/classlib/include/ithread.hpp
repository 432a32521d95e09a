// IThread: a thread of the class library, with or without the window system.
#pragma once

#include <functional>
#include <memory>

class IThread {
public:
  // Starts FN on a new thread. With WINDOWSYSTEM the thread owns a message
  // queue before the constructor returns, so messages may be posted to it at
  // once. Raises IAccessError when the thread cannot start.
  explicit IThread(std::function<void()> fn, bool windowSystem = true);
  IThread(const IThread &) = delete;
  IThread &operator=(const IThread &) = delete;
  // Waits for the thread's end.
  ~IThread();

  unsigned long id() const { return id_; }
  // Waits until the thread has ended; at once when it has.
  void waitForThreadEnd();

  static unsigned long currentId();
  // Posts the quit message (18) to thread ID; false when it has no queue.
  static bool postQuit(unsigned long id);

  // What the new thread gets; internal.
  struct Start;

private:
  void *handle_ = nullptr;
  unsigned long id_ = 0;
};
