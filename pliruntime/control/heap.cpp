// The run time's default heap and the heaps of the current level: the
// program heap, made on memory from the system in multiples of 64 KB, and the
// current heap that ORXPPGDC allocates from.
#include "control.h"
#include "crtsys.h"
#include "internal.h"

#include <cstdlib>
#include <iterator>
#include <memory>
#include <unordered_set>

namespace {

constexpr size_t kSystemUnit = 64 * 1024;

// Set through orxTestFailHeaps. While true, system_block, ORXPPGDA and ORXPPGDC act as if storage
// had run out; freeing is not affected.
bool g_heaps_fail = false;
// Stamped into each system block when it is obtained. free_program_heap sweeps only blocks
// carrying the current value, so the level in force at the release must be the one in force at the
// allocation.
int32_t g_nesting_level = 0;

// One block obtained from the system for a program heap.
struct SystemBlock {
  // Doubly linked so that unlink_block needs no walk; the head is the node whose previous is null.
  SystemBlock *next;
  SystemBlock *previous;
  void *address;
  size_t size;
  int32_t level;
};
// Newest first, and shared by all levels: save_program_heap swaps LevelHeaps but leaves this list
// alone, and only the level number keeps the blocks apart.
SystemBlock *g_system_blocks = nullptr;

void *system_block(size_t size) {
  void *address = nullptr;
  if (g_heaps_fail || _SysAllocMem(&address, size, SYS_MEM_COMMIT) != 0)
    return nullptr;
  auto *node = static_cast<SystemBlock *>(std::malloc(sizeof(SystemBlock)));
  if (node == nullptr) {
    // Without a node the block could not be found again for release, so it goes back at once.
    _SysFreeMem(address, size);
    return nullptr;
  }
  *node = {g_system_blocks, nullptr, address, size, g_nesting_level};
  if (g_system_blocks != nullptr)
    g_system_blocks->previous = node;
  g_system_blocks = node;
  return address;
}

// The node must be on the list. It is freed here, so a caller that walks the list has to read next
// beforehand.
void unlink_block(SystemBlock *node) {
  (node->previous != nullptr ? node->previous->next : g_system_blocks) = node->next;
  if (node->next != nullptr)
    node->next->previous = node->previous;
  _SysFreeMem(node->address, node->size);
  std::free(node);
}

// Growth of a program heap: (s rounded down to 64 KB) + 64 KB.
void *grow_program_heap(CrtHeap *, size_t *size, int *clean) {
  // The result is always above the request: 100000 bytes give 65536 + 65536 = 131072, and exactly
  // 65536 also gives 131072.
  const size_t n = *size / kSystemUnit * kSystemUnit + kSystemUnit;
  void *block = system_block(n);
  if (block != nullptr) {
    *size = n;
    *clean = 1;
  }
  return block;
}

// Finds the block by address alone, which is why current_heap may call it with a null heap. An
// address not on the list is ignored.
void release_program_block(CrtHeap *, void *block, size_t) {
  for (SystemBlock *node = g_system_blocks; node != nullptr; node = node->next)
    if (node->address == block) {
      unlink_block(node);
      return;
    }
}

// The heaps of one program-manager level and the blocks taken from them.
struct LevelHeaps {
  CrtHeap *program = nullptr;
  CrtHeap *current = nullptr;
  // Addresses handed out by ORXPPGDC. Membership is what tells ORXPPGDL to use _crtFree instead of
  // std::free.
  std::unordered_set<void *> blocks;
};

// The holder is allocated once and not deleted, so it stays usable while static objects are being
// destroyed.
std::unique_ptr<LevelHeaps> &current_level() {
  static auto *level = new std::unique_ptr<LevelHeaps>(std::make_unique<LevelHeaps>());
  return *level;
}
LevelHeaps &level() { return *current_level(); }

// The current heap; the program heap is made on first use.
CrtHeap *current_heap() {
  LevelHeaps &l = level();
  if (l.current != nullptr)
    return l.current;
  if (l.program == nullptr) {
    void *memory = system_block(kSystemUnit);
    if (memory == nullptr)
      return nullptr;
    l.program = _crtHeapCreate(memory, kSystemUnit, 1, grow_program_heap, release_program_block);
    if (l.program == nullptr || _crtHeapOpen(l.program) != 0) {
      // The program pointer is reset with the block given back, so the next allocation starts
      // again from nothing.
      release_program_block(nullptr, memory, kSystemUnit);
      l.program = nullptr;
      return nullptr;
    }
  }
  l.current = l.program;
  return l.current;
}

} // namespace

namespace pli {

int32_t nesting_level() { return g_nesting_level; }
void set_nesting_level(int32_t level) { g_nesting_level = level; }

// The caller owns the result and hands it to restore_program_heap. A fresh level is installed at
// once because level() dereferences the holder unchecked.
void *save_program_heap() {
  pli::AllocatorGuard guard;
  LevelHeaps *saved = current_level().release();
  current_level() = std::make_unique<LevelHeaps>();
  return saved;
}

void free_program_heap() {
  pli::AllocatorGuard guard;
  LevelHeaps &l = level();
  // Blocks of other heaps go one by one; the program heap goes as a whole.
  for (void *block : l.blocks)
    if (_crtHeapOf(block) != l.program)
      _crtFree(block);
  l.blocks.clear();
  if (l.program != nullptr && (_crtHeapClose(l.program) != 0 || _crtHeapDestroy(l.program) != 0))
    ORXPERRC(PLI_ERROR, 199, 2);
  l.program = nullptr;
  l.current = nullptr;
  for (SystemBlock *node = g_system_blocks; node != nullptr;) {
    SystemBlock *next = node->next;
    if (node->level == g_nesting_level)
      unlink_block(node);
    node = next;
  }
}

// The guard is held here while free_program_heap takes it again, so it must allow re-entry by one
// thread. With a null argument the emptied level stays in use.
void restore_program_heap(void *saved) {
  pli::AllocatorGuard guard;
  pli::free_program_heap();
  if (saved != nullptr)
    current_level().reset(static_cast<LevelHeaps *>(saved));
}

} // namespace pli

extern "C" {

void orxTestFailHeaps(int32_t fail) { g_heaps_fail = fail != 0; }

// Returns the full number of blocks even above max; only the first max sizes are stored, newest
// block first.
int32_t orxTestSystemBlocks(uint32_t *sizes, int32_t max) {
  int32_t n = 0;
  for (const SystemBlock *node = g_system_blocks; node != nullptr; node = node->next, ++n)
    if (n < max)
      sizes[n] = static_cast<uint32_t>(node->size);
  return n;
}

void ORXPPGDI() {}

// Comes from malloc and is not entered in the level's blocks. A size of 0 asks for 1 byte, so null
// means failure only.
void *ORXPPGDA(uint32_t size) {
  void *block = g_heaps_fail ? nullptr : std::malloc(size == 0 ? 1 : size);
  if (block == nullptr)
    ORXPERRC(PLI_ERROR, 199, 1);
  return block;
}

void *ORXPPGDC(uint32_t size) {
  pli::AllocatorGuard guard;
  CrtHeap *heap = current_heap();
  void *block =
      heap != nullptr && !g_heaps_fail ? _crtHeapAlloc(heap, size == 0 ? 1 : size) : nullptr;
  if (block == nullptr) {
    ORXPERRC(PLI_STORAGE, 23, 33);
    return nullptr;
  }
  level().blocks.insert(block);
  return block;
}

void ORXPPGDL(int32_t, void **block) {
  if (block == nullptr)
    return;
  {
    pli::AllocatorGuard guard;
    // A null *block is not in the set and ends in std::free, which ignores it.
    if (level().blocks.erase(*block) != 0)
      _crtFree(*block);
    else
      std::free(*block);
  }
  *block = nullptr;
}

void ORXPPGDB(int32_t heap, void **block) { ORXPPGDL(heap, block); }

void *ORXPPGDF(void *heap) {
  if (heap == nullptr)
    return level().current; // the run time's default heap changes nothing
  pli::LockGuard lock(pli::RunTimeLock::StorageFile);
  auto *h = static_cast<CrtHeap *>(heap);
  _crtHeapOpen(h);
  CrtHeap *previous = _crtHeapSetDefault(h);
  // The current heap is read by allocations under the allocator's lock.
  pli::AllocatorGuard guard;
  level().current = previous;
  return previous;
}

void *ORXPPGDD(void *memory, uint32_t size, int32_t clean, void *grow, void *release) {
  CrtHeap *heap = _crtHeapCreate(memory, size, clean, reinterpret_cast<CrtHeapGrow>(grow),
                                 reinterpret_cast<CrtHeapRelease>(release));
  if (heap == nullptr) {
    ORXPERRC(PLI_STORAGE, 23, 33);
    return nullptr;
  }
  {
    // Lock first, guard second, as in ORXPPGDF; opposite orders could deadlock.
    pli::LockGuard lock(pli::RunTimeLock::StorageFile);
    pli::AllocatorGuard guard;
    level().current = heap;
  }
  _crtHeapOpen(heap);
  return heap;
}

void ORXPPGDE(void *heap) {
  auto *h = static_cast<CrtHeap *>(heap);
  {
    pli::AllocatorGuard guard;
    LevelHeaps &l = level();
    if (h == nullptr || h == l.program)
      return;
    if (l.current == h)
      l.current = l.program;
    // These blocks vanish with the heap. Left in the set, they would make free_program_heap ask
    // _crtHeapOf about storage already gone.
    for (auto it = l.blocks.begin(); it != l.blocks.end();)
      it = _crtHeapOf(*it) == h ? l.blocks.erase(it) : std::next(it);
  }
  if (_crtHeapClose(h) != 0 || _crtHeapDestroy(h) != 0)
    ORXPERRC(PLI_ERROR, 199, 2);
}

void ORXPPGDX() {
  pliClearAnchors();
  pli::free_program_heap();
}

void ORXPPGDU() {}

void *ORXPPGDT() { return nullptr; }

} // extern "C"
