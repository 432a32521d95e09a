// The objects the dynamic linker of a dynamically linked program loaded:
// read from its own list (r_debug, link_map) each time it calls the routine
// it calls after a change, and told as load and unload events of DLLs whose
// images are the objects' twins.
#include "debug/debug_twin_cache.h"
#include "debug_qemu_image.h"
#include "debug_qemu_target.h"

#include <sys/stat.h>

#include <cstdio>

namespace win32::debug {

namespace {

constexpr uint8_t kReturn = 0xC3;
// r_debug's r_state once the list is whole again.
constexpr uint32_t kConsistent = 0;
// The most objects a list is read for: one that loops would not end.
constexpr int kMostObjects = 4096;

uint32_t word_at(const std::vector<uint8_t> &bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

std::string hex_address(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

} // namespace

bool QemuTarget::loader_stop(DWORD tid) {
  using Known = RegisterLayout::Known;
  if (loader_notify_ == 0)
    return false;
  std::optional<uint32_t> pc = program_counter(tid);
  if (!pc || *pc != loader_notify_)
    return false;
  read_libraries(tid);
  if (breakpoints_.count(*pc))
    return false; // the debugger's breakpoint is there too: its hit is told
  // The routine is a return alone: the program goes on as after it.
  RegisterCache *cache = registers(tid);
  auto code = read_stub(*pc, 1);
  const uint32_t esp = cache ? layout_.value(cache->edited, Known::esp) : 0;
  auto back = cache ? read_stub(esp, 4) : std::nullopt;
  if (cache && code && (*code)[0] == kReturn && back && back->size() == 4) {
    layout_.set_value(cache->edited, Known::eip, word_at(*back, 0));
    layout_.set_value(cache->edited, Known::esp, esp + 4);
    return true;
  }
  // Anything else cannot be passed here: the list is no longer watched.
  (void)ask("z0," + hex_address(loader_notify_) + ",1");
  loader_notify_ = 0;
  return true;
}

void QemuTarget::loader_step(DWORD tid) {
  if (loader_notify_ != 0 && program_counter(tid) == loader_notify_)
    read_libraries(tid);
}

void QemuTarget::read_libraries(DWORD tid) {
  // r_debug: r_version, r_map, r_brk, r_state, r_ldbase.
  auto debug = read_stub(loader_debug_, 16);
  if (!debug || debug->size() != 16 || word_at(*debug, 12) != kConsistent)
    return;
  std::map<uint32_t, Library> listed;
  uint32_t entry = word_at(*debug, 4);
  for (int count = 0; entry != 0 && count < kMostObjects; ++count) {
    // link_map: l_addr, l_name, l_ld, l_next, l_prev.
    auto fields = read_stub(entry, 20);
    if (!fields || fields->size() != 20)
      break;
    const uint32_t bias = word_at(*fields, 0);
    const uint32_t name = word_at(*fields, 4);
    const uint32_t next = word_at(*fields, 12);
    std::string path;
    for (uint32_t at = name; name != 0 && path.size() < 4096; at += 64) {
      auto chunk = read_stub(at, 64);
      if (!chunk)
        chunk = read_stub(at, 1); // the name's end may lie at a mapping's end
      if (!chunk || chunk->empty())
        break;
      auto end = std::find(chunk->begin(), chunk->end(), uint8_t{0});
      path.append(chunk->begin(), end);
      if (end != chunk->end())
        break;
    }
    // The program itself is the entry without a name; an object without a
    // file of its own (a virtual one the kernel provides) has no image here.
    struct stat file {};
    if (!path.empty() && ::stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode)) {
      auto elf = read_i386_elf(path);
      if (elf)
        listed[entry] = Library{bias + (elf->lowest_load & ~0xFFFu), path};
    }
    entry = next;
  }
  std::vector<Pending> events;
  for (auto it = libraries_.begin(); it != libraries_.end();) {
    auto now = listed.find(it->first);
    if (now != listed.end() && now->second.base == it->second.base &&
        now->second.path == it->second.path) {
      ++it;
      continue;
    }
    Pending gone = event_of(UNLOAD_DLL_DEBUG_EVENT, tid);
    gone.event.u.UnloadDll.lpBaseOfDll = it->second.base;
    events.push_back(gone);
    it = libraries_.erase(it);
  }
  for (const auto &[at, library] : listed) {
    if (libraries_.count(at))
      continue;
    Pending loaded = event_of(LOAD_DLL_DEBUG_EVENT, tid);
    LOAD_DLL_DEBUG_INFO &info = loaded.event.u.LoadDll;
    info.lpBaseOfDll = library.base;
    // The name as the debuggee holds it: the address of the entry's l_name.
    info.lpImageName = at + 4;
    info.fUnicode = 0;
    loaded.image = cached_library_twin(library.path);
    events.push_back(loaded);
    libraries_[at] = library;
  }
  std::lock_guard guard(mutex_);
  pending_.insert(pending_.end(), events.begin(), events.end());
}

} // namespace win32::debug
