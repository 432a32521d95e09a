// CommandTK: the command log's binding to the toolkit's pass-through log.
// No state of its own.
#pragma once

#include <cstdint>

class CommandTK {
public:
  static constexpr uint16_t closeToken = 90;
  // Closes the pass-through log at the engine and waits for the reply;
  // beeps instead while a request is outstanding.
  void close();
};
