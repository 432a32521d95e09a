// ProcessTK: the process requests of the toolkit (the attachable processes,
// attach and detach, the debugged processes). No state of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tk_details_record;
class SessionServices;

class ProcessTK {
public:
  explicit ProcessTK(SessionServices &services) : services_(services) {}

  static constexpr uint16_t refused = 9999;
  static constexpr int textsPerProcess = 10;

  // The attachable processes: ten texts each, process after process (none
  // for an empty list). Beeps and leaves the outputs while a request is
  // outstanding.
  void processList(uint32_t &count, uint32_t &selection, std::vector<std::string> &texts);
  void processDetails(uint32_t &count, tk_details_record **&details);
  // The debugged processes.
  void refreshActiveList(uint32_t &count, uint32_t *&ids);
  struct ActiveEntry {
    uint32_t word = 0;
    std::string name;
    uint8_t state = 0;
  };
  // The entry of PROCESSID in the active list (0: the first).
  ActiveEntry activeListEntry(uint32_t processId);
  uint8_t detachDefaults();
  // Each answers the reply's return code, 9999 when refused because a
  // request is outstanding. A detach's refusal is reported, then answered.
  uint16_t detach(uint32_t processId, uint8_t action);
  // PROGRAM null sends an empty text.
  uint16_t attach(uint32_t processId, uint32_t value, const char *program);
  // POSITION: the place of the process in the engine's list, from 1.
  uint16_t attachByName(uint32_t position, const char *program);

private:
  SessionServices &services_;
};
