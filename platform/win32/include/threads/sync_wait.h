// Waiting on kernel objects. Every waitable object belongs to a domain: the
// process-local one (unnamed objects, threads, processes) or the shared table
// of a named-object namespace. A domain has one lock under which its objects
// change. Each object has its own wake-up word, bumped when its state
// changes, so a wait re-checks its objects under the lock and sleeps on their
// words alone: a change wakes only the threads waiting on that object.
#pragma once

#include "processes/handle_table.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace win32 {

// Who is waiting or owning: a thread of a process, the process identified by
// its pid and its start time (so a reused pid is not taken for the old one).
struct Identity {
  int32_t pid = 0;
  int32_t tid = 0;
  uint64_t start = 0;
};

Identity current_identity();
// The calling thread's id alone, asked of the system once per thread: without the process's
// start time, which an identity reads from /proc when it first needs it.
int32_t current_tid();
// The process id, asked of the system once per process.
int32_t current_pid();
// The start time of process PID (clock ticks since boot), or 0 when it has
// ended (a zombie counts as ended).
uint64_t process_start_time(int32_t pid);
bool process_alive(int32_t pid, uint64_t start);
// True while thread TID of the process (PID, START) runs.
bool thread_alive(const Identity &owner);

// A futex word: its top bit marks that a thread may sleep on it, the other
// bits count changes. SHARED when it lives in memory other processes map.
struct WakeWord {
  uint32_t *address = nullptr;
  bool shared = false;
  static constexpr uint32_t kSleepers = 0x80000000u;
};

// The word's count now; read under the lock its changes are made under.
uint32_t wake_count(const WakeWord &word);
// Moves the count; wakes the word's sleepers when there may be any.
void bump(const WakeWord &word);
// Read under the lock: the word's count with its sleeper bit set, so that a
// change made after the lock is left moves it and wakes a sleeper, whether or
// not the sleeper has gone to sleep yet. For a word whose changes wake only
// marked sleepers (a domain's word) the mark must be made under the lock.
uint32_t watch(const WakeWord &word);
// Sleeps until one of COUNT words moves from what SEEN holds for it, or
// MILLISECONDS pass (INFINITE: no limit). Called without the lock. False,
// without sleeping, when the system cannot sleep on several words at once.
bool sleep_on(const WakeWord *words, const uint32_t *seen, size_t count, uint32_t milliseconds);
// Whether the system can sleep on several words at once (not under every
// emulator).
bool sleeps_on_several_words();

class Waitable;

class Domain {
public:
  virtual ~Domain();
  virtual void lock() = 0;
  virtual void unlock() = 0;
  // Called under the lock after OBJECT's state changed: wakes the threads
  // waiting on it.
  void changed(Waitable &object);
  // Called under the lock after a change any wait in the domain may have to
  // look at (a thread ended: mutexes it held are abandoned).
  void changed_all();
  // The domain's own word: bumped by changed_all, and by every change while
  // a wait sleeps on it (one that cannot sleep on its objects' words).
  WakeWord word() const { return WakeWord{word_, shared_}; }
  bool shared() const { return shared_; }

protected:
  Domain(uint32_t *word, bool shared) : word_(word), shared_(shared) {}

private:
  uint32_t *word_;
  bool shared_;
};

Domain &local_domain();

// Holds the domain lock of an object for a scope.
class DomainLock {
public:
  explicit DomainLock(Domain &domain) : domain_(domain) { domain_.lock(); }
  ~DomainLock() { domain_.unlock(); }
  DomainLock(const DomainLock &) = delete;
  DomainLock &operator=(const DomainLock &) = delete;

private:
  Domain &domain_;
};

class Waitable : public KernelObject {
public:
  // Threads of this process asleep in a wait on the object (OrxWaitingThreads).
  std::atomic<int32_t> sleepers{0};

  virtual Domain &domain() = 0;
  // The word bumped when the object's state changes.
  virtual WakeWord wake_word() { return WakeWord{&own_word_, false}; }
  // The three calls below run under the domain lock.
  virtual bool ready(const Identity &self) = 0;
  // Takes the object for SELF; answers true when it was an abandoned mutex.
  virtual bool acquire(const Identity &self) {
    (void)self;
    return false;
  }
  // True when the state may change without a wake-up (a holder in another
  // process may die), so a wait must look again now and then.
  virtual bool polled(const Identity &self) {
    (void)self;
    return false;
  }
  // A count that moves whenever every thread then waiting on the object is
  // released (a set of a manual-reset event), though the object may be
  // unsignalled again by the time a waiter looks.
  virtual uint32_t releases() { return 0; }
  // True when the object waits for an owner that may end without a change
  // of its own (a mutex held by another thread of this process): a wait
  // then also sleeps on the local domain's word.
  virtual bool owner_may_end(const Identity &self) {
    (void)self;
    return false;
  }

private:
  uint32_t own_word_ = 0;
};

// The pseudo handles of GetCurrentProcess and GetCurrentThread.
inline HANDLE current_process_pseudo() { return reinterpret_cast<HANDLE>(intptr_t{-1}); }
inline HANDLE current_thread_pseudo() { return reinterpret_cast<HANDLE>(intptr_t{-2}); }
// The object behind HANDLE with the pseudo handles resolved to the objects of
// the calling process and thread; null with ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> resolve_handle(HANDLE handle);

// Resolves HANDLE (pseudo handles included) to a waitable object; null with
// ERROR_INVALID_HANDLE when it is not one.
std::shared_ptr<Waitable> lookup_waitable(HANDLE handle);

// Called once on the calling thread before the next sleep of one of its
// waits (then forgotten; an empty one: none): a thread that keeps a processor
// for its hand-overs with another gives it up once it waits for anything else.
void call_before_next_sleep(std::function<void()> call);

// The wait behind WaitForSingleObject and WaitForMultipleObjects.
DWORD wait_objects(const std::shared_ptr<Waitable> *objects, DWORD count, bool all,
                   DWORD milliseconds);

} // namespace win32
