// The process-wide registry of heap blocks.
#include "mu_registry.hpp"

#include <iphtrace.hpp>

#include <iexcept.hpp>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {
// Worker threads of the window front end allocate while the user-interface
// thread may release, so the registry keeps its own lock.
struct Registry {
  std::mutex lock;
  std::set<IPHRegisteredEntry> entries;
};

Registry &registry() {
  static Registry *theRegistry = new Registry; // outlives every static user
  return *theRegistry;
}

[[noreturn]] void raiseAllocationFailure(const char *call, int error) {
  std::string text = std::string(call) + ": " + std::strerror(error);
  ITHROW(IAccessError(text.c_str(), static_cast<unsigned long>(error)));
}

void remember(void *block) {
  Registry &r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.entries.insert(IPHRegisteredEntry{block});
}

void forget(void *block) {
  Registry &r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.entries.erase(IPHRegisteredEntry{block});
}
} // namespace

void *MU_RegisteredMalloc(IPH_ULONG size) {
  IPHTrace trace("MU_RegisteredMalloc(IPH_ULONG)", 2, "");
  errno = 0;
  void *block = std::malloc(size);
  if (block == nullptr)
    raiseAllocationFailure("malloc", errno != 0 ? errno : ENOMEM);
  remember(block);
  return block;
}

void *MU_RegisteredRealloc(void *block, IPH_ULONG size) {
  IPHTrace trace("MU_RegisteredRealloc(IPH_PVOID,IPH_ULONG)", 2, "");
  // Both the old and the new address change under one lock, so that no
  // other thread frees the block between the two steps.
  Registry &r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  // The old address leaves the registry before the block may move, and
  // comes back when it stays where it is.
  const bool known = block != nullptr && r.entries.erase(IPHRegisteredEntry{block}) != 0;
  errno = 0;
  // realloc with size 0 may free the block and answer null; keep a block.
  void *moved = std::realloc(block, size != 0 ? size : 1);
  if (moved == nullptr) {
    const int error = errno != 0 ? errno : ENOMEM;
    if (known)
      r.entries.insert(IPHRegisteredEntry{block});
    raiseAllocationFailure("malloc", error);
  }
  r.entries.insert(IPHRegisteredEntry{moved});
  return moved;
}

void MU_RegisteredFree(void *block) {
  IPHTrace trace("MU_RegisteredFree(IPH_PVOID)", 2, "");
  if (block == nullptr)
    return;
  forget(block);
  std::free(block);
}

char *MU_RegisteredStrdup(const char *text) {
  IPHTrace trace("MU_RegisteredStrdup(IPH_PSZ)", 2, "");
  if (text == nullptr)
    return nullptr;
  errno = 0;
  char *copy = strdup(text);
  if (copy == nullptr)
    raiseAllocationFailure("strdup", errno != 0 ? errno : ENOMEM);
  remember(copy);
  return copy;
}

bool freeElementFn(const IPHRegisteredEntry &entry, void * /*unused*/) {
  std::free(entry.block);
  return true;
}

std::vector<void *> MU_RegisteredBlocks() {
  Registry &r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  std::vector<void *> blocks;
  blocks.reserve(r.entries.size());
  for (const IPHRegisteredEntry &entry : r.entries)
    blocks.push_back(entry.block);
  return blocks;
}

namespace {
std::atomic<uint64_t> freeAllCount{0};
} // namespace

void MU_RegisteredFreeAll() {
  IPHTrace trace("MU_RegisteredFreeAll()", 2, "");
  Registry &r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (const IPHRegisteredEntry &entry : r.entries)
    if (!freeElementFn(entry, nullptr))
      break;
  r.entries.clear();
  freeAllCount.fetch_add(1, std::memory_order_release);
}

uint64_t MU_RegisteredGeneration() { return freeAllCount.load(std::memory_order_acquire); }
