// ContextTK: asks the engine which contexts an ambiguous location stands
// for, through the session services it is made with.
#pragma once

#include <cstdint>
#include <vector>

class SessionServices;

class ContextTK {
public:
  explicit ContextTK(SessionServices &services) : services_(services) {}

  static constexpr uint16_t token = 52;
  // The location as the caller holds it: part, then the three values of
  // its location record.
  struct Location {
    uint16_t partId = 0;
    uint32_t first = 0;
    uint16_t second = 0;
    uint32_t third = 0;
  };
  // Fetches the candidate contexts (entry ids) and answers the last
  // query's code; beeps and sends nothing while a request is outstanding.
  uint16_t resolveAmbiguousContext(const Location &location, std::vector<uint32_t> &candidates);

private:
  SessionServices &services_;
};
