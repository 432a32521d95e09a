// The test-only registry log.
#include "registry_call_log.h"

#include <atomic>
#include <mutex>

namespace win32::registry_log {
namespace {

// Collects registry calls in memory for tests: start empties the list and switches recording on,
// record adds an entry only while it is on, and stop keeps what was collected. One lock guards the
// list, and entries returns a copy.
struct Log {
  std::atomic<bool> on{false};
  std::mutex lock;
  std::vector<Entry> entries;
};

Log &the_log() {
  static Log log;
  return log;
}

} // namespace

void start() {
  Log &log = the_log();
  std::lock_guard guard(log.lock);
  log.entries.clear();
  log.on = true;
}

void stop() { the_log().on = false; }

std::vector<Entry> entries() {
  Log &log = the_log();
  std::lock_guard guard(log.lock);
  return log.entries;
}

bool recording() { return the_log().on; }

void record(Entry entry) {
  Log &log = the_log();
  std::lock_guard guard(log.lock);
  if (log.on)
    log.entries.push_back(std::move(entry));
}

} // namespace win32::registry_log
