// The shared table of named objects: attaching its segment and its robust process-shared lock.
#include "named_objects/named_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace win32 {

namespace {

constexpr uint32_t kMagic = 0x4F52584Eu; // "ORXN"

std::string namespace_segment() {
  const char *ns = std::getenv("ORX_OBJECT_NAMESPACE");
  std::string text = ns && *ns ? ns : "default";
  if (text.size() > 120)
    text.resize(120);
  for (char &c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.'))
      c = '_';
  static const uid_t uid = ::getuid();
  return "/orx-" + std::to_string(uid) + "-" + text;
}

} // namespace

std::string namespace_segment_name() { return namespace_segment(); }

// Whether another process has the shared-memory segment NAME mapped.
bool segment_mapped_elsewhere(const std::string &name) {
  const std::string path = "/dev/shm" + name;
  const std::string self = std::to_string(::getpid());
  DIR *dir = ::opendir("/proc");
  if (!dir)
    return true; // cannot tell: keep it
  bool found = false;
  while (dirent *item = ::readdir(dir)) {
    if (!std::isdigit(static_cast<unsigned char>(item->d_name[0])) || self == item->d_name)
      continue;
    std::ifstream maps(std::string("/proc/") + item->d_name + "/maps");
    for (std::string line; !found && std::getline(maps, line);) {
      const size_t at = line.find(path);
      found = at != std::string::npos &&
              (at + path.size() == line.size() || line[at + path.size()] == ' ');
    }
    if (found)
      break;
  }
  ::closedir(dir);
  return found;
}

struct NamedTable::Image {
  std::atomic<uint32_t> magic;
  uint32_t layout;
  uint32_t dead;
  uint32_t word;
  uint64_t next_generation;
  pthread_mutex_t mutex;
  NamedEntry entries[kNamedEntries];
};

namespace {

std::mutex attach_lock;
std::map<std::string, std::weak_ptr<NamedTable>> &attached() {
  static auto *tables = new std::map<std::string, std::weak_ptr<NamedTable>>;
  return *tables;
}

} // namespace

NamedTable::NamedTable(Image *image, std::string name)
    : Domain(&image->word, true), image_(image), name_(std::move(name)) {}

// The version of the rules the table's fields follow. An entry's own
// wake-up word sits in room the layout left: a change still moves the
// table's word too, so a process that knows only that word hears of it.
constexpr uint32_t kLayoutVersion = 2;

std::shared_ptr<NamedTable> NamedTable::attach() {
  std::lock_guard guard(attach_lock);
  std::string name = namespace_segment();
  if (auto existing = attached()[name].lock())
    return existing;

  constexpr size_t size = sizeof(Image);
  // The layout word: the size and, above it, the version of the rules the
  // fields follow, so processes that read the table differently never share
  // one.
  static_assert(size < (1u << 24));
  constexpr uint32_t kLayout = static_cast<uint32_t>(size) | (kLayoutVersion << 24);
  auto give_up = [](int error) {
    SetLastError(error == ENOMEM || error == ENOSPC ? ERROR_NOT_ENOUGH_MEMORY
                                                    : ERROR_ACCESS_DENIED);
    return std::shared_ptr<NamedTable>();
  };
  for (int attempt = 0; attempt < 100; ++attempt) {
    bool creator = true;
    int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) {
      creator = false;
      fd = ::shm_open(name.c_str(), O_RDWR, 0600);
      if (fd < 0 && errno == ENOENT)
        continue;
    }
    if (fd < 0)
      return give_up(errno);
    if (creator && ::ftruncate(fd, size) != 0) {
      int error = errno;
      ::close(fd);
      ::shm_unlink(name.c_str());
      return give_up(error);
    }
    // Another creator may still be sizing and initialising the table.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    struct stat info {};
    while (!creator && ::fstat(fd, &info) == 0 && static_cast<size_t>(info.st_size) < size &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    void *memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    int map_error = errno;
    ::close(fd);
    if (memory == MAP_FAILED) {
      if (!creator && static_cast<size_t>(info.st_size) < size) {
        ::shm_unlink(name.c_str()); // left half-made by a creator that died
        continue;
      }
      return give_up(map_error);
    }
    auto *image = static_cast<Image *>(memory);
    if (creator) {
      pthread_mutexattr_t attr;
      pthread_mutexattr_init(&attr);
      pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
      pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
      pthread_mutex_init(&image->mutex, &attr);
      pthread_mutexattr_destroy(&attr);
      image->layout = kLayout;
      image->next_generation = 1;
      image->magic.store(kMagic, std::memory_order_release);
    } else {
      while (image->magic.load(std::memory_order_acquire) != kMagic &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (image->magic.load(std::memory_order_acquire) != kMagic || image->layout != kLayout) {
        bool stale = image->magic.load() != kMagic;
        ::munmap(memory, size);
        // A table of another layout is refused while a process uses it; one
        // left by processes that are gone is replaced.
        if (!stale && segment_mapped_elsewhere(name))
          return give_up(EACCES);
        ::shm_unlink(name.c_str());
        continue;
      }
    }
    std::shared_ptr<NamedTable> table(new NamedTable(image, name));
    table->lock();
    bool dead = image->dead != 0;
    table->unlock();
    if (dead) {
      // Its last user removed it while we opened it; make a new one.
      table->image_ = nullptr;
      ::munmap(memory, size);
      continue;
    }
    // What processes that were killed held goes now, their mappings' memory with it: no
    // later call may look their names up again.
    table->lock();
    table->purge_all();
    table->unlock();
    attached()[name] = table;
    static std::once_flag at_exit;
    std::call_once(at_exit, [] { std::atexit(NamedTable::release_process); });
    return table;
  }
  return give_up(EAGAIN);
}

std::shared_ptr<NamedTable> NamedTable::attach_locked() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto table = attach();
    if (!table)
      return nullptr;
    table->lock();
    if (!table->image_->dead)
      return table;
    table->unlock();
    std::lock_guard guard(attach_lock);
    auto it = attached().find(table->name_);
    if (it != attached().end() && it->second.lock() == table)
      attached().erase(it);
  }
  SetLastError(ERROR_ACCESS_DENIED);
  return nullptr;
}

NamedTable::~NamedTable() {
  if (!image_)
    return;
  {
    std::lock_guard guard(attach_lock);
    auto it = attached().find(name_);
    // Another object of this process may have mapped the same table again.
    bool remapped = it != attached().end() && !it->second.expired();
    lock();
    if (!remapped)
      remove_if_unused();
    unlock();
    if (it != attached().end() && it->second.expired())
      attached().erase(it);
  }
  ::munmap(image_, sizeof(Image));
}

void NamedTable::remove_if_unused() {
  // Removed already: its name may belong to a newer table by now.
  if (image_->dead)
    return;
  bool busy = false;
  for (auto &entry : image_->entries) {
    if (entry.state.kind == SyncKind::None)
      continue;
    purge(entry);
    busy = busy || entry.state.kind != SyncKind::None;
  }
  if (!busy) {
    image_->dead = 1;
    ::shm_unlink(name_.c_str());
  }
}

void NamedTable::release_process() {
  // Another thread may be attaching right now; then the holders' liveness
  // checks clean up after us instead.
  std::unique_lock guard(attach_lock, std::try_to_lock);
  if (!guard.owns_lock())
    return;
  static auto *kept = new std::vector<std::shared_ptr<NamedTable>>;
  Identity self = current_identity();
  for (auto &[name, weak] : attached()) {
    auto table = weak.lock();
    if (!table || !table->image_)
      continue;
    table->lock();
    for (auto &entry : table->image_->entries) {
      if (entry.state.kind == SyncKind::None)
        continue;
      for (auto &holder : entry.holders)
        if (holder.pid == self.pid && holder.start == self.start)
          holder = NamedHolder{};
      if (!table->in_use(entry))
        table->free_entry(entry);
    }
    table->remove_if_unused();
    table->unlock();
    // The objects still point into the table: it stays mapped until the end.
    kept->push_back(std::move(table));
  }
}

void NamedTable::lock() {
  int rc = pthread_mutex_lock(&image_->mutex);
  if (rc == EOWNERDEAD)
    pthread_mutex_consistent(&image_->mutex); // its holder was killed
}

void NamedTable::unlock() { pthread_mutex_unlock(&image_->mutex); }

bool NamedTable::in_use(const NamedEntry &entry) const {
  for (const auto &holder : entry.holders)
    if (holder.count != 0)
      return true;
  return false;
}

void NamedTable::purge(NamedEntry &entry) {
  Identity self = current_identity();
  for (auto &holder : entry.holders) {
    if (holder.count == 0)
      continue;
    if (holder.pid == self.pid ? holder.start != self.start
                               : !process_alive(holder.pid, holder.start))
      holder = NamedHolder{};
  }
  if (!in_use(entry))
    free_entry(entry);
}

void NamedTable::purge_all() {
  for (auto &entry : image_->entries)
    if (entry.state.kind != SyncKind::None)
      purge(entry);
}

void NamedTable::free_entry(NamedEntry &entry) {
  if (entry.state.kind == SyncKind::Mapping)
    ::shm_unlink(segment_name(entry).c_str());
  std::memset(static_cast<void *>(&entry), 0, sizeof entry);
}

NamedEntry *NamedTable::find(std::string_view name) {
  for (auto &entry : image_->entries) {
    if (entry.state.kind == SyncKind::None || name != entry.name)
      continue;
    purge(entry);
    return entry.state.kind == SyncKind::None ? nullptr : &entry;
  }
  return nullptr;
}

NamedEntry *NamedTable::create(std::string_view name, SyncKind kind) {
  for (int pass = 0; pass < 2; ++pass) {
    for (auto &entry : image_->entries) {
      if (entry.state.kind != SyncKind::None)
        continue;
      std::memset(static_cast<void *>(&entry), 0, sizeof entry);
      entry.state.kind = kind;
      entry.generation = image_->next_generation++;
      std::memcpy(entry.name, name.data(), name.size());
      entry.name[name.size()] = '\0';
      return &entry;
    }
    for (auto &entry : image_->entries)
      if (entry.state.kind != SyncKind::None)
        purge(entry);
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

bool NamedTable::hold(NamedEntry *entry) {
  Identity self = current_identity();
  NamedHolder *free_slot = nullptr;
  for (auto &holder : entry->holders) {
    if (holder.count != 0 && holder.pid == self.pid && holder.start == self.start) {
      ++holder.count;
      return true;
    }
    if (holder.count == 0 && !free_slot)
      free_slot = &holder;
  }
  if (!free_slot) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return false;
  }
  *free_slot = NamedHolder{self.pid, 1, self.start};
  return true;
}

void NamedTable::release(NamedEntry *entry) {
  Identity self = current_identity();
  for (auto &holder : entry->holders) {
    if (holder.count != 0 && holder.pid == self.pid && holder.start == self.start) {
      if (--holder.count == 0)
        holder = NamedHolder{};
      break;
    }
  }
  if (!in_use(*entry))
    free_entry(*entry);
}

std::string NamedTable::segment_name(const NamedEntry &entry) const {
  auto index = &entry - image_->entries;
  return name_ + "-m" + std::to_string(index) + "-" + std::to_string(entry.generation);
}

NamedHold::~NamedHold() {
  DomainLock guard(*table_);
  table_->release(entry_);
}

bool valid_object_name(const char *name) {
  if (std::strlen(name) > MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return true;
}

} // namespace win32
