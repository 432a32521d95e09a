// InfoTK: the engine's and the prepared program's identification, the view
// kinds, the job list and stopping the program, asked through the session
// services it is made with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SessionServices;

class InfoTK {
public:
  explicit InfoTK(SessionServices &services) : services_(services) {}

  struct Timestamp {
    uint32_t words[3] = {0, 0, 0};
  };

  // Empty when the toolkit has none; a failure is not reported.
  std::string helpFileName();
  uint16_t debugEnginePlatform();
  uint16_t debugEngineId();
  Timestamp programTimestamp();
  std::string profileFileName();
  std::string programName();
  std::string machineName();
  // Halts the program before the connection closes, when the engine can.
  void haltBeforeClose();
  uint8_t viewAttributes(uint16_t view);
  uint8_t viewClass(uint16_t view);
  std::string viewName(uint16_t view);
  uint16_t viewCount();
  void stopProgram();
  // The jobs whose names FILTER matches; beeps and answers none while a
  // request is outstanding.
  std::vector<std::string> jobsList(const std::string &filter);

private:
  SessionServices &services_;
};
