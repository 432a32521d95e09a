// The keep and scratch pools: first-fit blocks carved out of large heap areas.
// A free block holds the offset of the next free block of its area (0 at the
// end) and its size, so that blocks stay 8 bytes at the least.
#include "pli_eval.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace plieval {

namespace {

// Hands out storage from two pools of large areas, each searched first-fit from the newest area.
// Scratch blocks live until RESET_SCRATCH drops them together, while keep blocks are returned
// singly through FREE_STG, which merges neighbours and gives empty areas back to the heap. Blocks
// carry no header when in use, so whoever frees one must supply its size. While a journal mark is
// open, keep-pool blocks are recorded, so that journalRollback can free what a failed entry took
// and journalCommit can let it stand. The state is global and has no locking.
struct Area {
  Area *next = nullptr;     // the next older area
  Area *previous = nullptr; // the next newer one, null for the head
  uint8_t *start = nullptr;
  uint32_t size = 0;
  uint32_t first_free = 0; // offset of the first free block, 0 when none
};

// This header lies inside the free memory itself. Each area's list runs in ascending offset order,
// which FREE_STG needs to find the neighbours of a block.
struct FreeBlock {
  uint32_t next;
  uint32_t size;
};

Area *heads[2] = {nullptr, nullptr};
// 0 means no limit.
size_t heapLimit = 0;
// Counts whole areas of both pools, whether or not their blocks are in use.
size_t heldBytes = 0;
size_t usedBytes[2] = {0, 0};
// Changes when FREE_ALL_STG runs, so a holder of old pointers can tell that they are gone.
uint32_t generation = 0;
size_t keptBytes = 0;
uint32_t resets = 0;

// Blocks given out of the keep pool while a guarded entry runs.
std::vector<std::pair<void *, size_t>> journal;
// The number of open marks; at 0 nothing is recorded.
size_t journalDepth = 0;

FreeBlock *blockAt(Area *area, uint32_t offset) {
  return reinterpret_cast<FreeBlock *>(area->start + offset);
}

// 0 becomes 8 and 13 becomes 16. Rounding a rounded size changes nothing, so the journal can pass
// its stored sizes to FREE_STG.
size_t roundSize(size_t size) { return size <= 8 ? 8 : (size + 7) & ~size_t{7}; }

void INIT_AREA(Area *area) {
  area->next = nullptr;
  area->previous = nullptr;
  // Blocks begin after the area header, which leaves offset 0 free to mean the end of the list.
  area->first_free = kAreaHeader;
  FreeBlock *block = blockAt(area, kAreaHeader);
  block->next = 0;
  block->size = area->size - kAreaHeader;
}

Area *newArea(size_t size) {
  // Offsets and sizes inside an area are 32 bits wide, so a larger area could not be addressed.
  if (size > UINT32_MAX || (heapLimit != 0 && heldBytes + size > heapLimit))
    return nullptr;
  auto *start = static_cast<uint8_t *>(std::malloc(size));
  if (start == nullptr)
    return nullptr;
  auto *area = static_cast<Area *>(std::malloc(sizeof(Area)));
  if (area == nullptr) {
    std::free(start);
    return nullptr;
  }
  *area = Area{};
  area->start = start;
  area->size = static_cast<uint32_t>(size);
  INIT_AREA(area);
  heldBytes += size;
  return area;
}

// Does not touch the list: the caller must unlink the area or replace the head itself.
void releaseArea(Area *area) {
  heldBytes -= area->size;
  std::free(area->start);
  std::free(area);
}

void pushHead(int pool, Area *area) {
  area->next = heads[pool];
  if (heads[pool] != nullptr)
    heads[pool]->previous = area;
  heads[pool] = area;
}

void unlink(int pool, Area *area) {
  if (area->previous != nullptr)
    area->previous->next = area->next;
  else
    heads[pool] = area->next;
  if (area->next != nullptr)
    area->next->previous = area->previous;
}

// The heap refused an area. The engine still holds records of the keep pool,
// so nothing is released: the current entry ends with its failure.
[[noreturn]] void STG_EXHAUSTED() { fail(1003); }

void *takeFrom(Area *area, size_t rounded) {
  // Pointing at the offset field, not at the block, lets the first and later blocks be unlinked
  // the same way.
  uint32_t *link = &area->first_free;
  while (*link != 0) {
    FreeBlock *block = blockAt(area, *link);
    if (block->size >= rounded) {
      const uint32_t offset = *link;
      if (block->size == rounded) {
        *link = block->next;
      } else {
        // The front is handed out and the tail takes the block's place in the list. A request for
        // 24 from 64 bytes at offset 16 returns offset 16 and leaves 40 bytes at 40.
        const uint32_t rest = offset + static_cast<uint32_t>(rounded);
        FreeBlock *tail = blockAt(area, rest);
        const FreeBlock old = *block;
        tail->next = old.next;
        tail->size = old.size - static_cast<uint32_t>(rounded);
        *link = rest;
      }
      return area->start + offset;
    }
    link = &block->next;
  }
  return nullptr;
}

void forget(void *block) {
  for (size_t i = journal.size(); i > 0; --i) {
    if (journal[i - 1].first == block) {
      journal.erase(journal.begin() + static_cast<std::ptrdiff_t>(i - 1));
      return;
    }
  }
}

} // namespace

bool INIT_STG() {
  Area *keep = newArea(kKeepFirstArea);
  Area *scratch = keep != nullptr ? newArea(kScratchFirstArea) : nullptr;
  // Either both pools get their first area or neither does.
  if (scratch == nullptr) {
    if (keep != nullptr)
      releaseArea(keep);
    return false;
  }
  pushHead(keep_pool, keep);
  pushHead(scratch_pool, scratch);
  return true;
}

void *GET_STG(size_t size, int pool) {
  const size_t rounded = roundSize(size);
  void *block = nullptr;
  for (Area *area = heads[pool]; area != nullptr && block == nullptr; area = area->next)
    block = takeFrom(area, rounded);
  if (block == nullptr) {
    // Keeps the area size computed next, with its header and rounding to 4096, within 32 bits.
    if (rounded > UINT32_MAX - kAreaHeader - 4096)
      STG_EXHAUSTED();
    const size_t wanted =
        std::max<size_t>((rounded + kAreaHeader + 4095) & ~size_t{4095}, kScratchFirstArea);
    Area *area = newArea(wanted);
    if (area == nullptr)
      STG_EXHAUSTED();
    pushHead(pool, area);
    block = takeFrom(area, rounded);
  }
  usedBytes[pool] += rounded;
  // Scratch blocks are not recorded, since the next reset reclaims them anyway.
  if (pool == keep_pool && journalDepth != 0)
    journal.emplace_back(block, rounded);
  return block;
}

void *GET_STG_ZERO(size_t size) {
  void *block = GET_STG(size, keep_pool);
  // A reused block still holds old data and list fields.
  std::memset(block, 0, size);
  return block;
}

// With the depth at 0 the block never enters the journal, so a rollback of the running entry
// leaves it in place.
void *GET_STG_KEPT(size_t size) {
  // Restored however GET_STG leaves (a refused area ends the entry).
  struct Unjournalled {
    size_t depth = journalDepth;
    Unjournalled() { journalDepth = 0; }
    ~Unjournalled() { journalDepth = depth; }
  };
  void *block = nullptr;
  {
    Unjournalled unjournalled;
    block = GET_STG(size, keep_pool);
  }
  // FREE_STG does not lower this count; only FREE_ALL_STG clears it.
  keptBytes += roundSize(size);
  std::memset(block, 0, size);
  return block;
}

void *GET_SCRATCH_ZERO(size_t size) {
  void *block = GET_STG(size, scratch_pool);
  std::memset(block, 0, size);
  return block;
}

void FREE_STG(void *block, size_t size) {
  if (block == nullptr)
    return;
  const size_t rounded = roundSize(size);
  auto *address = static_cast<uint8_t *>(block);
  // Only keep areas are searched, so a scratch block passed here is left alone.
  Area *area = heads[keep_pool];
  while (area != nullptr && !(area->start <= address && address < area->start + area->size))
    area = area->next;
  if (area == nullptr)
    return; // not a keep-pool block
  // Without this a later rollback would free the block a second time.
  if (journalDepth != 0)
    forget(block);
  usedBytes[keep_pool] -= rounded;
  const auto offset = static_cast<uint32_t>(address - area->start);
  uint32_t *link = &area->first_free;
  uint32_t previous = 0;
  while (*link != 0 && *link < offset) {
    previous = *link;
    link = &blockAt(area, *link)->next;
  }
  FreeBlock *freed = blockAt(area, offset);
  freed->next = *link;
  freed->size = static_cast<uint32_t>(rounded);
  *link = offset;
  // The following block is merged first, so that the preceding one then absorbs the whole run.
  // With free blocks at 16 (8 bytes) and 40 (24 bytes), freeing 16 bytes at 24 makes 40 bytes
  // there, then 48 at 16.
  if (freed->next != 0 && offset + freed->size == freed->next) {
    const FreeBlock successor = *blockAt(area, freed->next);
    freed->size += successor.size;
    freed->next = successor.next;
  }
  if (previous != 0) {
    FreeBlock *before = blockAt(area, previous);
    if (previous + before->size == offset) {
      before->size += freed->size;
      before->next = freed->next;
    }
  }
  // An area that is one free block again goes back to the heap, except the head, which stays ready
  // for the next request.
  if (area != heads[keep_pool] && area->first_free == kAreaHeader &&
      blockAt(area, kAreaHeader)->size == area->size - kAreaHeader) {
    unlink(keep_pool, area);
    releaseArea(area);
  }
}

void RESET_SCRATCH() {
  Area *area = heads[scratch_pool];
  if (area == nullptr)
    return;
  // Releases newer areas until the oldest is left, which is then reused as a single free block.
  while (area->next != nullptr) {
    Area *older = area->next;
    releaseArea(area);
    area = older;
  }
  // Also clears the link to the newer area just released.
  INIT_AREA(area);
  heads[scratch_pool] = area;
  usedBytes[scratch_pool] = 0;
  ++resets;
}

void FREE_ALL_STG() {
  for (int pool = 0; pool < 2; ++pool) {
    for (Area *area = heads[pool]; area != nullptr;) {
      Area *older = area->next;
      releaseArea(area);
      area = older;
    }
    heads[pool] = nullptr;
    usedBytes[pool] = 0;
  }
  journal.clear();
  keptBytes = 0;
  ++generation;
  ++resets;
}

std::vector<PoolAreaView> poolAreas(int pool) {
  std::vector<PoolAreaView> areas;
  for (Area *area = heads[pool]; area != nullptr; area = area->next) {
    PoolAreaView view{area->start, area->size, {}};
    for (uint32_t offset = area->first_free; offset != 0; offset = blockAt(area, offset)->next)
      view.free_blocks.push_back({offset, blockAt(area, offset)->size});
    areas.push_back(std::move(view));
  }
  return areas;
}

size_t poolAreaBytes(int pool) {
  size_t bytes = 0;
  for (Area *area = heads[pool]; area != nullptr; area = area->next)
    bytes += area->size;
  return bytes;
}

size_t poolUsedBytes(int pool) { return usedBytes[pool]; }

size_t poolKeptBytes() { return keptBytes; }

uint32_t poolGeneration() { return generation; }

uint32_t scratchResets() { return resets; }

void setHeapLimit(size_t bytes) { heapLimit = bytes; }

// Each mark must be closed by exactly one commit or rollback, as either lowers the depth.
size_t journalMark() {
  ++journalDepth;
  return journal.size();
}

void journalCommit(size_t mark) {
  // An inner commit keeps its entries, because an outer rollback must still free those blocks.
  if (--journalDepth == 0)
    journal.clear();
  else
    (void)mark;
}

// Takes a block out of the journal without freeing it, so that it outlives a rollback.
void journalForget(void *block) {
  if (journalDepth != 0)
    forget(block);
}

void journalRollback(size_t mark) {
  // Entries before the mark belong to outer levels and stay recorded.
  std::vector<std::pair<void *, size_t>> taken(journal.begin() + static_cast<std::ptrdiff_t>(mark),
                                               journal.end());
  journal.resize(mark);
  const size_t depth = journalDepth;
  journalDepth = 0; // the frees below are not journalled
  for (auto it = taken.rbegin(); it != taken.rend(); ++it)
    FREE_STG(it->first, it->second);
  journalDepth = depth - 1;
  if (journalDepth == 0)
    journal.clear();
}

} // namespace plieval
