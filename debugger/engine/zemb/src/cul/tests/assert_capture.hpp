// Collects the engine's assertion reports for the duration of a test.
#pragma once

#include "cul/cul_assert.hpp"

#include <string>
#include <vector>

// The reporter captures nothing, so reports go to static storage that outlives the object. Each
// new capture empties it, and destruction puts the previous reporter back, which is why copies are
// forbidden.
class Assert_Capture {
public:
  Assert_Capture() {
    reports().clear();
    previous_ = cul_set_assert_reporter([](const char *text) { reports().push_back(text); });
  }
  ~Assert_Capture() { cul_set_assert_reporter(previous_); }
  Assert_Capture(const Assert_Capture &) = delete;
  Assert_Capture &operator=(const Assert_Capture &) = delete;

  static std::vector<std::string> &reports() {
    static std::vector<std::string> collected;
    return collected;
  }

private:
  CUL_Assert_Reporter previous_;
};
