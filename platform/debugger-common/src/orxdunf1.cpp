// File names of the debugger's libraries and prefixed environment variables.
#include "orxdunf1.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace {

constexpr char defaultPrefix[] = "ORX";
// Seventeen characters and the closing NUL. No size is passed to fabricateName, so a caller's
// smaller buffer would be overrun.
constexpr size_t nameBufferSize = 18;

// Read without prefixMutex, hence atomic. It points at defaultPrefix or at a text held in
// prefixStore().
std::atomic<const char *> currentPrefix{defaultPrefix};

// Prefixes set by tests; kept for the life of the process because callers
// hold the texts without copying them.
std::mutex prefixMutex;
// A deque, because emplace_back leaves the elements already there in place. A vector would move
// its strings as it grows, and short texts stored inside the string objects would move with them.
std::deque<std::string> &prefixStore() {
  static std::deque<std::string> store;
  return store;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), upper);
  return text;
}

} // namespace

extern "C" const char *getFilenamePrefix(int) { return currentPrefix.load(); }

extern "C" void orx_set_filename_prefix(const char *prefix) {
  if (!prefix) {
    currentPrefix.store(defaultPrefix);
    return;
  }
  std::lock_guard lock(prefixMutex);
  // The text is complete in the store before its pointer is published, so a reader gets the old
  // prefix or the whole new one.
  currentPrefix.store(prefixStore().emplace_back(prefix).c_str());
}

extern "C" void fabricateName(char *buffer, const char *suffix) {
  if (!buffer)
    return;
  std::string name =
      getFilenamePrefix(0) + upperCase(suffix ? suffix : "") + "1";
  // With "ORX", a suffix of 26 letters makes 3 + 26 + 1 = 30 characters; the cut to 17 also drops
  // the closing "1".
  size_t length = std::min(name.size(), nameBufferSize - 1);
  std::memcpy(buffer, name.data(), length);
  buffer[length] = '\0';
}

extern "C" const char *get_prefixed_env(const char *name) {
  if (!name)
    return nullptr;
  // Only the prefix is put in upper case; NAME is matched as the caller spelled it.
  std::string prefixed = upperCase(getFilenamePrefix(0)) + "_DBG_" + name;
  const char *value = std::getenv(prefixed.c_str());
  if (value && *value)
    return value;
  return std::getenv(name);
}

extern "C" uint16_t byte_reverse2(uint16_t value) {
  return static_cast<uint16_t>((value >> 8) | (value << 8));
}

extern "C" uint32_t byte_reverse4(uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0x0000ff00u) |
         ((value << 8) & 0x00ff0000u) | (value << 24);
}
