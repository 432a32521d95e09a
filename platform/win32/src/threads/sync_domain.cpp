// Wait domains: the change words sleepers wait on, and which processes and threads still live.
#include "threads/sync_wait.h"

#include <dirent.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace win32 {

Domain::~Domain() = default;

namespace {

std::atomic_ref<uint32_t> atomic_word(const WakeWord &word) {
  return std::atomic_ref<uint32_t>(*word.address);
}

} // namespace

uint32_t wake_count(const WakeWord &word) {
  return atomic_word(word).load(std::memory_order_acquire);
}

void bump(const WakeWord &word) {
  // The count moves and the sleeper bit clears; only a word that had the bit
  // costs a wake-up call.
  auto value = atomic_word(word);
  uint32_t old = value.load(std::memory_order_relaxed);
  while (!value.compare_exchange_weak(
      old, ((old & ~WakeWord::kSleepers) + 1) & ~WakeWord::kSleepers, std::memory_order_acq_rel))
    ;
  if ((old & WakeWord::kSleepers) == 0)
    return;
  ::syscall(SYS_futex, word.address, word.shared ? FUTEX_WAKE : FUTEX_WAKE_PRIVATE, INT_MAX,
            nullptr, nullptr, 0);
}

void Domain::changed(Waitable &object) {
  bump(object.wake_word());
  // A wait that sleeps on the domain's word hears of every change; a shared
  // table's word moves at each change whoever waits, as its layout's rules
  // have it.
  if (shared_ || (wake_count(word()) & WakeWord::kSleepers) != 0)
    bump(word());
}

void Domain::changed_all() { bump(word()); }

uint32_t watch(const WakeWord &word) {
  return atomic_word(word).fetch_or(WakeWord::kSleepers, std::memory_order_acq_rel) |
         WakeWord::kSleepers;
}

bool sleeps_on_several_words() {
  // An empty list is refused by a system that has the call, unknown to one
  // that has not.
  static const bool several = [] {
    const int saved = errno;
    const bool has =
        ::syscall(SYS_futex_waitv, nullptr, 0u, 0u, nullptr, 0) == 0 || errno != ENOSYS;
    errno = saved;
    return has;
  }();
  return several;
}

bool sleep_on(const WakeWord *words, const uint32_t *seen, size_t count, uint32_t milliseconds) {
  if (count > 1 && !sleeps_on_several_words())
    return false;
  // Marks each word before sleeping on it; a change since it was seen ends
  // the sleep before it starts.
  futex_waitv waiters[FUTEX_WAITV_MAX] = {};
  if (count > FUTEX_WAITV_MAX)
    return false;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t marked = seen[i] | WakeWord::kSleepers;
    if (seen[i] != marked) {
      uint32_t expected = seen[i];
      if (!atomic_word(words[i]).compare_exchange_strong(expected, marked,
                                                         std::memory_order_acq_rel) &&
          expected != marked)
        return true;
    }
    waiters[i].val = marked;
    waiters[i].uaddr = reinterpret_cast<uintptr_t>(words[i].address);
    waiters[i].flags = FUTEX_32 | (words[i].shared ? 0 : FUTEX_PRIVATE_FLAG);
  }
  if (count == 1) {
    timespec limit{static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1000000L};
    // The value as the 32 bits the call takes: the list's 64-bit field would
    // fill two of i386's argument slots, and the time limit would be lost.
    const auto value = static_cast<uint32_t>(waiters[0].val);
    ::syscall(SYS_futex, words[0].address, words[0].shared ? FUTEX_WAIT : FUTEX_WAIT_PRIVATE, value,
              milliseconds == INFINITE ? nullptr : &limit, nullptr, 0);
    return true;
  }
  timespec deadline{};
  if (milliseconds != INFINITE) {
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_nsec -= 1000000000L;
      ++deadline.tv_sec;
    }
  }
  ::syscall(SYS_futex_waitv, waiters, static_cast<unsigned>(count), 0,
            milliseconds == INFINITE ? nullptr : &deadline, CLOCK_MONOTONIC);
  return true;
}

namespace {

class LocalDomain final : public Domain {
public:
  LocalDomain() : Domain(&word_, false) {}
  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }

private:
  std::mutex mutex_;
  uint32_t word_ = 0;
};

struct StatFields {
  char state = 0;
  uint64_t start = 0;
};

// The state and start time (field 22) of /proc/.../stat; state 0 when gone.
StatFields read_stat(const std::string &path) {
  FILE *file = std::fopen(path.c_str(), "re");
  if (!file)
    return {};
  char buffer[1024];
  size_t length = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  // The command name may hold blanks and parentheses: fields follow the last
  // ')'.
  std::string text(buffer, length);
  auto close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size())
    return {};
  StatFields fields;
  fields.state = text[close + 2];
  size_t pos = close + 2;
  for (int field = 3; field < 22; ++field) {
    pos = text.find(' ', pos);
    if (pos == std::string::npos)
      return {};
    ++pos;
  }
  fields.start = std::strtoull(text.c_str() + pos, nullptr, 10);
  return fields;
}

bool ended(char state) { return state == 0 || state == 'Z' || state == 'X' || state == 'x'; }

// A process whose first thread ended shows as a zombie while others still run.
bool other_thread_runs(int32_t pid) {
  std::string base = "/proc/" + std::to_string(pid) + "/task";
  DIR *dir = ::opendir(base.c_str());
  if (!dir)
    return false;
  bool runs = false;
  while (dirent *item = ::readdir(dir)) {
    if (item->d_name[0] == '.' || std::to_string(pid) == item->d_name)
      continue;
    if (!ended(read_stat(base + "/" + item->d_name + "/stat").state)) {
      runs = true;
      break;
    }
  }
  ::closedir(dir);
  return runs;
}

} // namespace

Domain &local_domain() {
  static auto *domain = new LocalDomain; // never destroyed: threads may wait during exit
  return *domain;
}

uint64_t process_start_time(int32_t pid) {
  if (pid <= 0)
    return 0;
  // The first thread's own entry, which holds the same: qemu-i386 answers a
  // process's entry, read by the process itself, with the start of the thread
  // that reads it, so that its threads would disagree on it.
  const std::string id = std::to_string(pid);
  StatFields fields = read_stat("/proc/" + id + "/task/" + id + "/stat");
  if (fields.state == 'Z' && other_thread_runs(pid))
    return fields.start;
  return ended(fields.state) ? 0 : fields.start;
}

bool process_alive(int32_t pid, uint64_t start) {
  uint64_t now = process_start_time(pid);
  return now != 0 && now == start;
}

bool thread_alive(const Identity &owner) {
  Identity self = current_identity();
  bool ours = owner.pid == self.pid && owner.start == self.start;
  if (!ours && !process_alive(owner.pid, owner.start))
    return false;
  if (owner.tid == owner.pid) // a first thread that ended stays as a zombie
    return !ended(read_stat("/proc/" + std::to_string(owner.pid) + "/task/" +
                            std::to_string(owner.tid) + "/stat")
                      .state);
  return ::syscall(SYS_tgkill, owner.pid, owner.tid, 0) == 0 || errno == EPERM;
}

namespace {

// The process's id and start time, asked of the system once per process, the start time when
// an identity first needs it (a program that waits on nothing never reads it): a forked child
// forgets them.
std::atomic<int32_t> known_pid{0};
std::atomic<uint64_t> known_start{0};

void forget_process_ids() { known_pid.store(0, std::memory_order_release); }

uint64_t current_start() {
  const int32_t pid = current_pid();
  uint64_t start = known_start.load(std::memory_order_acquire);
  if (start == 0) {
    start = process_start_time(pid);
    known_start.store(start, std::memory_order_release);
  }
  return start;
}

} // namespace

int32_t current_pid() {
  static const int registered = pthread_atfork(nullptr, nullptr, forget_process_ids);
  (void)registered;
  int32_t pid = known_pid.load(std::memory_order_acquire);
  if (pid != 0)
    return pid;
  pid = ::getpid();
  known_start.store(0, std::memory_order_relaxed);
  known_pid.store(pid, std::memory_order_release);
  return pid;
}

int32_t current_tid() {
  struct Cached {
    int32_t pid = 0;
    int32_t tid = 0;
  };
  static thread_local Cached cached;
  int32_t pid = current_pid();
  if (cached.pid != pid) // first call on this thread, or a forked child
    cached = Cached{pid, static_cast<int32_t>(::gettid())};
  return cached.tid;
}

Identity current_identity() {
  const int32_t tid = current_tid();
  return Identity{current_pid(), tid, current_start()};
}

} // namespace win32
