// SourcePathTK: the toolkit binding of the engine's source search path: its
// default and current entries and the request that sets them (98), asked
// through the session services it is made with.
#pragma once

#include "istring.hpp"

#include <cstdint>
#include <vector>

class SessionServices;

class SourcePathTK {
public:
  explicit SourcePathTK(SessionServices &services) : services_(services) {}

  // Each answers 1 to 10 entries, or none after a fatal failure.
  std::vector<IString> defaultPaths();
  std::vector<IString> currentPaths();
  // 0 when the engine took every entry, otherwise the number (from 1) of
  // the entry it refused; 0 too when refused because a request is pending.
  uint32_t setPaths(uint32_t count, const IString *entries, int showMessage);

private:
  SessionServices &services_;
};
