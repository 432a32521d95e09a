// The state of an event, mutex or semaphore. Plain data: unnamed objects keep
// it on the heap, named ones in the shared table of their namespace.
#pragma once

#include "threads/sync_wait.h"

#include <cstdint>
#include <memory>

namespace win32 {

enum class SyncKind : uint32_t { None = 0, Event = 1, Mutex = 2, Semaphore = 3, Mapping = 4 };

struct SyncState {
  SyncKind kind = SyncKind::None;
  uint32_t manual_reset = 0; // event
  uint32_t signalled = 0;    // event
  int32_t count = 0;         // semaphore
  int32_t maximum = 0;       // semaphore
  int32_t owner_pid = 0;     // mutex: 0 when free
  int32_t owner_tid = 0;
  uint32_t recursion = 0;
  uint64_t owner_start = 0;
  uint32_t abandoned = 0; // the owner died; the next owner hears of it
  uint32_t sets = 0;      // manual-reset event: counts the sets, so a
                          // wait that saw one is released by it
};

// An event, mutex or semaphore behind a handle. KEEP owns the storage of the
// state (a heap block, or the registration of a named entry).
class SyncObject final : public Waitable {
public:
  // WORD: the object's wake-up word where it is kept with the state (named
  // objects); null for one of its own.
  SyncObject(Domain &domain, SyncState *state, std::shared_ptr<void> keep, uint32_t *word = nullptr)
      : domain_(domain), state_(state), keep_(std::move(keep)), word_(word) {}
  ObjectKind kind() const override;
  Domain &domain() override { return domain_; }
  bool ready(const Identity &self) override;
  bool acquire(const Identity &self) override;
  bool polled(const Identity &self) override;
  uint32_t releases() override;
  WakeWord wake_word() override;
  bool owner_may_end(const Identity &self) override;
  SyncState &state() { return *state_; }

private:
  Domain &domain_;
  SyncState *state_;
  std::shared_ptr<void> keep_;
  uint32_t *word_;
};

// Creates the object described by INITIAL: unnamed when NAME is null or
// empty, otherwise named (an existing object of that name is opened with its
// state kept, and the last error is ERROR_ALREADY_EXISTS). Answers the handle
// or NULL with the last error set.
HANDLE create_sync_object(const char *name, const SyncState &initial);
// Opens the named object of KIND; NULL with ERROR_FILE_NOT_FOUND when there
// is none, ERROR_INVALID_HANDLE when the name belongs to another kind.
HANDLE open_named_sync_object(const char *name, SyncKind kind);

// The object of KIND behind HANDLE, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<SyncObject> lookup_sync(HANDLE handle, SyncKind kind);

} // namespace win32
