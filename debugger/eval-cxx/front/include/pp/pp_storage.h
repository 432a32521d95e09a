// Preprocessor storage: every block obtained from the system is recorded in one
// table and freed with it; pools carve small pieces from those blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace orx::pp {

// Storage ran out twice in a row: the preprocessor cannot go on.
struct PpFatalStop : std::runtime_error {
  int code;
  explicit PpFatalStop(int c) : std::runtime_error("preprocessor stopped"), code(c) {}
};

// A pool from which pieces are carved in increasing address order.
struct PpPool {
  char *base = nullptr;
  uint32_t capacity = 0;
  uint32_t used = 0;
  uint32_t blockSize = 65502;
};

// A growable buffer kept in one block of the table.
struct PpBuffer {
  char *data = nullptr;
  uint32_t capacity = 0;
  uint32_t length = 0;
  uint32_t increment = 0;
};

class PpStorage;

// Input buffers given back, kept in ascending order of size for the next level to reuse.
class PpBufferList {
public:
  static constexpr uint32_t kMinimum = 4100;   // a level's buffer holds a chunk and more
  static constexpr uint32_t kDescriptors = 16; // descriptors taken from the pool at a time

  PpBufferList(PpStorage &storage, PpPool &pool) : storage_(storage), pool_(pool) {}
  // The smallest free buffer of at least WANTED bytes, or a new block of at least 4100.
  char *acquire(size_t wanted, uint32_t &size);
  // Puts a buffer back before the first free one at least as large.
  void release(char *data, uint32_t size);
  // Forgets every free buffer (their blocks stay in the table).
  void reset() {
    free_ = nullptr;
    spare_ = nullptr;
  }
  uint32_t freeCount() const;

private:
  struct Descriptor {
    Descriptor *next;
    uint32_t size;
    char *data;
  };
  PpStorage &storage_;
  PpPool &pool_;
  Descriptor *free_ = nullptr;
  Descriptor *spare_ = nullptr;
};

class PpStorage {
public:
  // The table grows by this many slots at a time.
  static constexpr uint32_t kTableGrowth = 247;

  PpStorage() = default;
  ~PpStorage() { release(); }
  PpStorage(const PpStorage &) = delete;
  PpStorage &operator=(const PpStorage &) = delete;

  // Reports message 79 (source name, line) on a first failure; set by the
  // owner.
  std::function<void(const char *source, int line)> storageFailed;
  // The system allocation; tests replace it to make it fail.
  std::function<void *(void *block, size_t size)> systemAlloc;

  // A new block of at least SIZE bytes, recorded in the table.
  void *alloc(size_t size);
  // BLOCK (of this table, or null for a new slot) resized to SIZE, kept in its
  // slot.
  void *realloc(void *block, size_t size);
  // Room for SIZE bytes when POOL's current block cannot give it.
  void *poolRefill(PpPool &pool, size_t size);
  // SIZE bytes carved from POOL at a multiple of ALIGN (4 for texts; records holding
  // pointers need their own alignment on this host).
  void *carve(PpPool &pool, size_t size, uint32_t align = 4) {
    pool.used = (pool.used + align - 1) & ~(align - 1);
    if (pool.used <= pool.capacity && size <= pool.capacity - pool.used) {
      char *p = pool.base + pool.used;
      pool.used += static_cast<uint32_t>(size);
      return p;
    }
    return poolRefill(pool, size);
  }
  // Moves BUFFER into a block EXTRA + its increment bytes larger; answers the
  // new data.
  char *bufferGrow(PpBuffer &buffer, size_t extra);
  // Frees every block and the table itself.
  void release();

  uint32_t capacity() const { return capacity_; }
  uint32_t count() const { return count_; }
  void *block(uint32_t slot) const { return slot < count_ ? items_[slot] : nullptr; }

private:
  void *system(void *block, size_t size);
  void *retrying(void *block, size_t size, int line);
  void growTable();

  void **items_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t count_ = 0;
};

} // namespace orx::pp
