// Named events, locks and shared memory.
#pragma once

#include "iphtypes.hpp"

#include <irefcnt.hpp>
#include <istring.hpp>

// A named manual-reset event ("/SEM32/" + name).
class IPHUtilEventSem : public IRefCounted {
public:
  enum MaxWait { waitForever = 0, noWait = 1, waitTimed = 2 };

  IPHUtilEventSem(IPH_BOOLEAN flag, IPH_CHAR *name, IPH_BOOLEAN initiallyPosted,
                  IPH_BOOLEAN create);
  ~IPHUtilEventSem() override;

  void open(const IString &name);
  void post();
  // Waits (and then resets the event); a time-out raises IAccessError 258.
  void wait(MaxWait how, IPH_ULONG milliseconds);
  // Waits without resetting.
  void wait(IPH_ULONG milliseconds);
  void reset(IPH_ULONG count);
  void reset(IPH_ULONG *count);
  IPH_BOOLEAN isPosted();

private:
  void *handle_ = nullptr;
};

// A lock within the process, or between processes when named.
class IPHUtilMutexSem {
public:
  IPHUtilMutexSem();
  explicit IPHUtilMutexSem(const IString &name);
  IPHUtilMutexSem(const IPHUtilMutexSem &) = delete;
  IPHUtilMutexSem &operator=(const IPHUtilMutexSem &) = delete;
  ~IPHUtilMutexSem();

  // A negative time waits without a limit; a time-out raises
  // IPHSemaphoreTimeout.
  void request(long milliseconds);
  void release();

private:
  void *named_ = nullptr;
  void *local_ = nullptr;
};

// Shared memory with an 8-byte header: owner process id and use count.
class IPHUtilSharedMemory {
public:
  static const unsigned long Access_All;
  static const unsigned long Access_Read;
  static const unsigned long Access_Write;

  IPHUtilSharedMemory(IPH_ULONG size, IPH_CHAR *name);
  explicit IPHUtilSharedMemory(IPH_HANDLE mapping);
  IPHUtilSharedMemory(const IPHUtilSharedMemory &) = delete;
  IPHUtilSharedMemory &operator=(const IPHUtilSharedMemory &) = delete;
  ~IPHUtilSharedMemory();

  void setSize(IPH_ULONG size) { size_ = size; }
  void *allocate(const IPH_ULONG access);
  void *get(const IPH_ULONG access);
  IPH_BOOLEAN give(IPH_ULONG);

  IPH_HANDLE mappingHandle() const { return mapping_; }
  // The header's use count (0 without a view).
  IPH_ULONG useCount() const;

private:
  IPH_ULONG size_ = 0;
  IString name_;
  unsigned char *view_ = nullptr;
  IPH_HANDLE mapping_ = nullptr;
  unsigned long ownPid_ = 0;
  bool counted_ = false; // this object's view is in the header's use count
};
