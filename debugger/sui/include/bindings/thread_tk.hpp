// ThreadTK: the thread requests and queries of the toolkit. No state of its
// own; any instance serves any thread, named by its id.
#pragma once

#include "bindings/view_locations.hpp"

#include <cstdint>
#include <map>
#include <vector>

class SessionServices;
class ViewKind;

class ThreadTK {
public:
  explicit ThreadTK(SessionServices &services) : services_(services) {}

  // Request tokens.
  static constexpr uint16_t stepToken = 2, enablementToken = 9, wherePartToken = 102;
  // Step kinds the window program sends.
  static constexpr uint8_t runKind = 5;
  enum RunMode : uint8_t { runToLocationMode = 0, jumpToLocationMode = 1 };

  // The execution requests beep and send nothing while a request is
  // outstanding; a refused queueing or an unaccepted reply is fatal.
  // Answers the reply code (0, 261 or 279 accepted).
  uint16_t step(uint32_t threadId, uint16_t viewNumber, uint8_t kind, uint32_t value);
  // 0, 258, 271 and 279 accepted.
  uint16_t runToLocation(uint32_t threadId, uint16_t partId, uint32_t fileIndex,
                         uint16_t viewNumber, uint32_t line, uint8_t mode);
  // 1 freezes the thread, 0 thaws it.
  void setEnablement(uint32_t threadId, uint8_t enablement);

  // The thread after THREADID (0: the first), 0 at the end.
  uint32_t nextThread(uint32_t threadId);
  struct Changed {
    uint32_t id = 0; // 0 ends the walk
    uint8_t change = 0;
  };
  static constexpr uint8_t endedBit = 0x01, newBit = 0x02, changedBit = 0x04;
  Changed nextChangedThread(uint32_t threadId);
  struct Info {
    uint8_t state1 = 0, state2 = 0;
    uint32_t word1 = 0, word2 = 0;
  };
  // The toolkit's four values; its two words change places on the way.
  Info threadInfo(uint32_t threadId);

  // The part where THREADID stopped. With a known part (or when the engine
  // is not to be asked) CACHE gets a record for every view kind of KINDS (the
  // process's, in view order); a part fetched from the engine leaves CACHE
  // alone.
  uint16_t wherePart(const std::vector<ViewKind *> &kinds, uint32_t threadId,
                     std::map<uint16_t, ThreadViewLocation> &cache, bool askEngine);

private:
  SessionServices &services_;
};
