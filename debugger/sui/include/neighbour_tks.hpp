// The stack and registers bindings (and the process binding) the window settings ask for their
// defaults. The stack and registers windows' own code builds them.
#pragma once

#include "process_tk.hpp"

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

// The program views' two session-wide breakpoint settings (1 on).
struct ProgramViewBreakpointOptions {
  int autoEntryBreakpoints = 0;
  int deferredBreakpoints = 0;
};
ProgramViewBreakpointOptions programViewBreakpointOptions();
