// The call log of the scripted back end.
#include "debug/debug_scripted.h"

#include "win32/process.h"

#include <atomic>
#include <cstdio>

namespace win32::debug {

namespace {

// Records calls with their arguments, results and error codes while a session is open. Callers
// test call_log_kept() before they build arguments, log_call appends under the mutex, and
// script::log() hands out a copy of what has gathered.
struct Log {
  std::mutex mutex;
  std::vector<script::LogEntry> entries;
};

Log &call_log() {
  // Allocated once and never destroyed, so threads still logging during process exit find it
  // alive.
  static auto *state = new Log;
  return *state;
}

std::atomic<bool> session{false};

} // namespace

namespace scripted {

void begin_session() { session = true; }

void end_session() {
  session = false;
  std::lock_guard guard(call_log().mutex);
  call_log().entries.clear();
}

} // namespace scripted

bool call_log_kept() { return session; }

void log_call(const std::string &call, std::vector<std::pair<std::string, std::string>> arguments,
              uint64_t result) {
  if (!session)
    return;
  // Taken before anything else can change it and put back at the end, so that logging does not
  // alter the error code the logged call leaves behind.
  DWORD error = GetLastError();
  script::LogEntry entry{call, std::move(arguments), result, error, GetCurrentThreadId()};
  {
    std::lock_guard guard(call_log().mutex);
    call_log().entries.push_back(std::move(entry));
  }
  SetLastError(error);
}

std::string log_hex(uint64_t value) {
  // Room for "0x", sixteen digits and the terminator, 19 characters in all.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string log_decimal(uint64_t value) { return std::to_string(value); }

} // namespace win32::debug

namespace win32::script {

std::string LogEntry::argument(const std::string &name) const {
  // The first argument of that name wins; an absent name gives an empty string, just as an empty
  // value does.
  for (const auto &[key, value] : arguments)
    if (key == name)
      return value;
  return {};
}

std::vector<LogEntry> log() {
  auto &state = win32::debug::call_log();
  std::lock_guard guard(state.mutex);
  // The copy is made while the guard is still held.
  return state.entries;
}

} // namespace win32::script
