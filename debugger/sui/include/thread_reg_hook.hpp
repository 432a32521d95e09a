// What a thread asks of its register hook, which opens the thread's register
// groups and keeps its registers window in step with each reply. The
// registers window's own code builds the hook and registers the factory the
// thread makes it with on first use.
#pragma once

#include <functional>
#include <memory>

class DebuggeeThread;
class ProfileRecord;

class ThreadRegHook {
public:
  virtual ~ThreadRegHook() = default;
  // Opens THREAD's register groups (RECORD's, or the registers settings'
  // when none is given): 1 when every open was sent, 0 when one was refused.
  virtual int requestRegOpen(DebuggeeThread &thread, const ProfileRecord *record) = 0;
  // After a reply with the registers bit: THREAD's registers window follows
  // the changed registers (and is made when there is none).
  virtual void updateRegister(DebuggeeThread &thread) = 0;
};

using ThreadRegHookFactory = std::function<std::unique_ptr<ThreadRegHook>()>;
// The factory of every thread's register hook (none: no registers windows).
void setThreadRegHookFactory(ThreadRegHookFactory factory);
