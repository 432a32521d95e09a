/*
 * Prepares what a debugged start passes on and reads numbers out of texts. The environment is
 * split into entries, rebuilt with the marker in its sorted place and joined again. The functions
 * share no state and can be called in any order.
 */
#include "debuggee_launch.hpp"

#include <win32/environment.h>

#include <strings.h>

#include <cstring>
#include <vector>

namespace {

constexpr const char *marker_name = "VRQ4ZOLT";
constexpr const char *marker_entry = "VRQ4ZOLT=on";

// The name of an entry: up to the first '=' after its first character (the
// hidden per-drive entries start with one).
std::string entry_name(const std::string &entry) {
  // "=C:=C:\work" gives "=C:", "PATH=x" gives "PATH".
  size_t at = entry.find('=', 1);
  return at == std::string::npos ? entry : entry.substr(0, at);
}

} // namespace

std::string debuggee_command_line(const IString &program, const IString &arguments) {
  const std::string &name = program.str();
  std::string line = name.find_first_of(" \t") == std::string::npos ? name : '"' + name + '"';
  return line + " " + arguments.str();
}

std::string debuggee_environment_block() {
  std::vector<std::string> entries;
  if (LPCH block = GetEnvironmentStrings()) {
    // Steps from string to string; the empty string after the last one ends the block.
    for (const char *at = block; *at != '\0'; at += std::strlen(at) + 1)
      entries.emplace_back(at);
    FreeEnvironmentStringsA(block);
  }
  // The block stays sorted by upper-cased name, as Win32 keeps it.
  bool placed = false;
  std::vector<std::string> result;
  for (const std::string &entry : entries) {
    int order = strcasecmp(entry_name(entry).c_str(), marker_name);
    if (order == 0) {
      // Further entries of the same name are dropped, so the marker appears once.
      if (!placed)
        result.emplace_back(marker_entry);
      placed = true;
      continue;
    }
    if (order > 0 && !placed) {
      result.emplace_back(marker_entry);
      placed = true;
    }
    result.push_back(entry);
  }
  if (!placed)
    result.emplace_back(marker_entry);
  std::string out;
  for (const std::string &entry : result) {
    out += entry;
    out += '\0';
  }
  out += '\0';
  return out;
}

uint32_t leading_decimal(const IString &text) {
  uint32_t value = 0;
  for (char c : text.str()) {
    if (c < '0' || c > '9')
      break;
    // "4711 abc" gives 4711. Values past 32 bits wrap.
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}
