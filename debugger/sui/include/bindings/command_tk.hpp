// CommandTK: the command log's binding to the toolkit's pass-through log.
// It asks the session services it is made with.
#pragma once

#include <cstdint>

class SessionServices;

class CommandTK {
public:
  explicit CommandTK(SessionServices &services) : services_(services) {}

  static constexpr uint16_t closeToken = 90;
  // Closes the pass-through log at the engine and waits for the reply;
  // beeps instead while a request is outstanding.
  void close();

private:
  SessionServices &services_;
};
