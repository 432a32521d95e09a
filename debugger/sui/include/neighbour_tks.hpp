// The process, stack and registers bindings the window settings ask for their
// defaults. The stack and registers windows' own code builds them.
#pragma once

#include <cstdint>
#include <vector>

class StackTK {
public:
  // The identifiers of the engine's stack columns, fetching the stack
  // details first when the toolkit does not hold them.
  std::vector<uint32_t> columns();
};

class RegTK {
public:
  bool detailsInToolkit();
  void fetchDetails();
  // The identifiers of the engine's register groups, in its order.
  std::vector<uint32_t> groups();
};

class ProcessTK {
public:
  // Each answers the reply's return code, 9999 when refused because a
  // request is outstanding.
  uint16_t attach(uint32_t processId, uint32_t value, const char *program);
  uint16_t attachByName(uint32_t processId, const char *program);
  uint16_t detach(uint32_t processId, uint8_t action);
  uint8_t detachDefaults();
};

// The program views' two session-wide breakpoint settings (1 on).
struct ProgramViewBreakpointOptions {
  int autoEntryBreakpoints = 0;
  int deferredBreakpoints = 0;
};
ProgramViewBreakpointOptions programViewBreakpointOptions();
