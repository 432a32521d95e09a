// RefreshToken: pairs a container's refresh-off with its refresh-on, so that
// only the outermost of nested pairs stops and restarts the painting.
#pragma once

#include <cstdint>

class RefreshToken {
public:
  // LAST is the token handed out before the first (the count goes on from it).
  explicit RefreshToken(uint32_t last = 0) : last_(last) {}
  // A new token, or 0 when one is held already.
  uint32_t acquire();
  // Gives TOKEN back; 0 does nothing, a token other than the one held is
  // the fatal "S1.1". True when the held token was released.
  bool release(uint32_t token);
  bool isHeld() const { return held_ != 0; }

private:
  uint32_t held_ = 0;
  uint32_t last_ = 0;
};
