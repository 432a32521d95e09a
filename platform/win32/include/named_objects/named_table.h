// The shared table of named objects of one namespace: a shared-memory segment
// per user and namespace (ORX_OBJECT_NAMESPACE) holding one robust,
// process-shared lock, the wake-up word and the entries. Each entry records
// the processes that hold it, so an entry whose holders all closed their
// handles or died is gone, and a mapping's memory with it.
#pragma once

#include "threads/sync_state.h"

#include <pthread.h>

#include <string>
#include <string_view>

namespace win32 {

constexpr size_t kNamedEntries = 1024;
constexpr size_t kNamedHolders = 32;
constexpr size_t kNameSize = MAX_PATH + 1;

struct NamedHolder {
  int32_t pid;
  uint32_t count;
  uint64_t start;
};

struct NamedEntry {
  SyncState state; // kind None: free
  uint64_t generation;
  uint64_t mapping_size;
  uint32_t mapping_protect;
  uint32_t wake; // the entry's wake-up word (WakeWord), an addition the layout left room for
  NamedHolder holders[kNamedHolders];
  char name[kNameSize];
};

// The shared-memory name of the current namespace's table; other shared
// segments of the namespace add a suffix to it.
std::string namespace_segment_name();

// Whether a process other than this one has the shared-memory segment NAME
// (with its leading "/") mapped; true when that cannot be told.
bool segment_mapped_elsewhere(const std::string &name);

class NamedTable final : public Domain {
public:
  // The table of the current namespace, attached (and created) on demand;
  // null with the last error set when shared memory is unavailable.
  static std::shared_ptr<NamedTable> attach();
  // The same, locked and live: a table that another process removed between
  // its mapping here and this lock is left for the current one.
  static std::shared_ptr<NamedTable> attach_locked();
  ~NamedTable() override;

  void lock() override;
  void unlock() override;

  // The calls below run under the lock.
  // The live entry called NAME, or null.
  NamedEntry *find(std::string_view name);
  // A new entry called NAME, or null (ERROR_NOT_ENOUGH_MEMORY) when full.
  NamedEntry *create(std::string_view name, SyncKind kind);
  // Counts this process as a holder; false (ERROR_TOO_MANY_OPEN_FILES) when
  // the entry has no room for another process.
  bool hold(NamedEntry *entry);
  // Drops one hold of this process; frees the entry after the last hold.
  void release(NamedEntry *entry);
  // The shared-memory name of a mapping entry's memory.
  std::string segment_name(const NamedEntry &entry) const;

  // Drops every hold of this process, as its handles close when it exits.
  static void release_process();

  NamedTable(const NamedTable &) = delete;
  NamedTable &operator=(const NamedTable &) = delete;

private:
  struct Image;
  NamedTable(Image *image, std::string name);
  void purge(NamedEntry &entry);
  // Purges every entry.
  void purge_all();
  void free_entry(NamedEntry &entry);
  bool in_use(const NamedEntry &entry) const;
  // Marks the table dead and removes its name when no entry is in use.
  void remove_if_unused();

  Image *image_;
  std::string name_;
};

// One hold on a named entry; released when destroyed.
class NamedHold {
public:
  NamedHold(std::shared_ptr<NamedTable> table, NamedEntry *entry)
      : table_(std::move(table)), entry_(entry) {}
  ~NamedHold();
  NamedHold(const NamedHold &) = delete;
  NamedHold &operator=(const NamedHold &) = delete;
  NamedTable &table() { return *table_; }
  NamedEntry *entry() { return entry_; }

private:
  std::shared_ptr<NamedTable> table_;
  NamedEntry *entry_;
};

// Checks a caller's object name: false with ERROR_FILENAME_EXCED_RANGE when
// too long.
bool valid_object_name(const char *name);

} // namespace win32
