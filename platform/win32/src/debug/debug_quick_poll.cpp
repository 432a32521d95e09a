// A wait that looks again for a moment before it sleeps, while the
// processors it may run on have room for it.
#include "debug_quick_poll.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <mutex>
#include <string_view>

namespace win32::debug {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for the stub's answer to a packet and for most stops after a
// short run (a conditional breakpoint's next hit), short enough that a
// program running on costs nothing that shows.
constexpr std::chrono::microseconds kLookAgainFor{300};
// How often the processors' idle time is looked at.
constexpr std::chrono::milliseconds kLookAtProcessors{100};
constexpr double kIdleShare = 0.25;
// A look that took this long was taken off its processor for another
// thread: looking again then costs the others, and it sleeps for a while.
constexpr std::chrono::microseconds kHeldUp{100};
constexpr std::chrono::milliseconds kCrowdedFor{200};

// Whether looking again pays: the processors this process may run on were
// idle for a quarter of one processor's time at least since the last look,
// so a thread that sleeps is woken from idle. On busy processors a thread
// that looks again takes the time the stub and the others need, and a
// sleeping one is woken without that delay anyway.
class Room {
public:
  bool enough() {
    const auto now = Clock::now();
    if (now - Clock::time_point(Clock::duration(looked_.load())) >= kLookAtProcessors) {
      std::unique_lock lock(mutex_, std::try_to_lock);
      if (lock.owns_lock())
        look(now);
    }
    return enough_.load(std::memory_order_relaxed);
  }

private:
  // Idle ticks of the allowed processors (cpuN lines of /proc/stat: idle and
  // iowait, the fourth and fifth numbers); false when they cannot be read.
  static bool idle_ticks(const cpu_set_t &allowed, uint64_t &ticks) {
    int fd = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return false;
    char text[16384];
    ssize_t size = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (size <= 0)
      return false;
    std::string_view stat(text, static_cast<size_t>(size));
    if (static_cast<size_t>(size) == sizeof text - 1) // a line cut short is not read
      stat = stat.substr(0, stat.rfind('\n') + 1);
    ticks = 0;
    for (size_t at = 0; at < stat.size();) {
      size_t end = stat.find('\n', at);
      if (end == std::string_view::npos)
        end = stat.size();
      std::string_view line = stat.substr(at, end - at);
      at = end + 1;
      if (line.size() < 4 || line.substr(0, 3) != "cpu" || line[3] < '0' || line[3] > '9')
        continue;
      int cpu = -1;
      const char *p = line.data() + 3, *last = line.data() + line.size();
      auto read = std::from_chars(p, last, cpu);
      if (read.ec != std::errc() || cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed))
        continue;
      p = read.ptr;
      for (int field = 1; field <= 5 && p < last; ++field) {
        while (p < last && *p == ' ')
          ++p;
        uint64_t value = 0;
        auto number = std::from_chars(p, last, value);
        if (number.ec != std::errc())
          break;
        p = number.ptr;
        if (field >= 4)
          ticks += value;
      }
    }
    return true;
  }

  void look(Clock::time_point now) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    uint64_t idle = 0;
    const bool known = sched_getaffinity(0, sizeof allowed, &allowed) == 0 &&
                       CPU_COUNT(&allowed) > 1 && idle_ticks(allowed, idle);
    if (known && last_wall_ != Clock::time_point()) {
      const double wall = std::chrono::duration<double>(now - last_wall_).count();
      const double ticks_per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
      const double idle_time = static_cast<double>(idle - last_idle_) / ticks_per_second;
      enough_ = wall > 0 && idle >= last_idle_ && idle_time >= kIdleShare * wall;
    } else {
      enough_ = known; // until the first interval has passed
    }
    last_wall_ = now;
    last_idle_ = idle;
    looked_ = now.time_since_epoch().count();
  }

  std::mutex mutex_;
  std::atomic<Clock::rep> looked_{0};
  std::atomic<bool> enough_{false};
  Clock::time_point last_wall_{};
  uint64_t last_idle_ = 0;
};

} // namespace

int quick_poll(pollfd *fds, nfds_t count, int timeout_ms) {
  static Room room;
  // Until then a look was held up: its processor was wanted by another.
  static std::atomic<Clock::rep> crowded_until{0};
  auto now = Clock::now();
  if (timeout_ms != 0 && now.time_since_epoch().count() >= crowded_until.load() && room.enough()) {
    const auto until = now + kLookAgainFor;
    do {
      if (int rc = ::poll(fds, count, 0); rc != 0)
        return rc;
      const auto last = now;
      now = Clock::now();
      if (now - last > kHeldUp) {
        crowded_until = (now + kCrowdedFor).time_since_epoch().count();
        break;
      }
    } while (now < until);
  }
  return ::poll(fds, count, timeout_ms);
}

} // namespace win32::debug
