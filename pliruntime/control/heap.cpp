// The run time's default heap and the program heap of the current level.
#include "control.h"

#include <cstdlib>
#include <memory>
#include <unordered_set>

namespace {

bool g_heaps_fail = false;
int32_t g_nesting_level = 0;

using BlockSet = std::unordered_set<void *>;

// Blocks of the current level's program heap; they go together when the
// level ends. A nested level keeps the enclosing level's set aside.
std::unique_ptr<BlockSet> &current_blocks() {
  static auto *blocks = new std::unique_ptr<BlockSet>(std::make_unique<BlockSet>());
  return *blocks;
}
BlockSet &program_blocks() { return *current_blocks(); }

} // namespace

namespace pli {

int32_t nesting_level() { return g_nesting_level; }
void set_nesting_level(int32_t level) { g_nesting_level = level; }

void *save_program_heap() {
  pli::AllocatorGuard guard;
  BlockSet *saved = current_blocks().release();
  current_blocks() = std::make_unique<BlockSet>();
  return saved;
}

void free_program_heap() {
  pli::AllocatorGuard guard;
  for (void *block : program_blocks())
    std::free(block);
  program_blocks().clear();
}

void restore_program_heap(void *saved) {
  pli::AllocatorGuard guard;
  pli::free_program_heap();
  if (saved != nullptr)
    current_blocks().reset(static_cast<BlockSet *>(saved));
}

} // namespace pli

extern "C" {

void orxTestFailHeaps(int32_t fail) { g_heaps_fail = fail != 0; }

void ORXPPGDI() {}

void *ORXPPGDA(uint32_t size) {
  void *block = g_heaps_fail ? nullptr : std::malloc(size == 0 ? 1 : size);
  if (block == nullptr)
    ORXPERRC(PLI_ERROR, 199, 1);
  return block;
}

void *ORXPPGDC(uint32_t size) {
  void *block = g_heaps_fail ? nullptr : std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    ORXPERRC(PLI_STORAGE, 23, 33);
    return nullptr;
  }
  pli::AllocatorGuard guard;
  program_blocks().insert(block);
  return block;
}

void ORXPPGDL(int32_t, void **block) {
  if (block == nullptr)
    return;
  pli::AllocatorGuard guard;
  program_blocks().erase(*block);
  std::free(*block);
  *block = nullptr;
}

void ORXPPGDB(int32_t heap, void **block) { ORXPPGDL(heap, block); }

void ORXPPGDX() {
  pliClearAnchors();
  pli::free_program_heap();
}

void ORXPPGDU() {}

void *ORXPPGDT() { return nullptr; }

} // extern "C"
