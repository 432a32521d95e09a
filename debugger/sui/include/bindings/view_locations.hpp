// The location records a thread and a program view pass around.
#pragma once

#include <cstdint>

// Where a thread stopped in one view kind.
struct ThreadViewLocation {
  uint32_t fileIndex = 0; // counted from 0
  uint32_t line = 0;      // counted from 1
  uint16_t viewNumber = 0;
};

// A line of one source file of a view of a part; also the location of a
// line breakpoint.
struct ViewLineLocation {
  uint16_t partId = 0;
  uint32_t fileIndex = 0;
  uint16_t viewNumber = 0;
  uint32_t line = 0;
};

// What a run to a location asks of the program view it was chosen in: the
// part it shows, its current file and view, and the cursor line.
class RunToLocationSource {
public:
  virtual ~RunToLocationSource() = default;
  virtual ViewLineLocation runToLocationTarget() const = 0;
};
