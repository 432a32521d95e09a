// The trace lines written by this process while a test runs.
#pragma once

#include <iphtrace.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Empties the ring and sets the level; the level returns to 0 at the end.
class TraceCapture {
public:
  explicit TraceCapture(uint32_t level = 3) {
    iphTraceAttach();
    iphTraceRing()->empty();
    iphTraceLevel.load()->store(level);
  }
  ~TraceCapture() { iphTraceLevel.load()->store(0); }
  TraceCapture(const TraceCapture &) = delete;
  TraceCapture &operator=(const TraceCapture &) = delete;

  // Every text written since the last call.
  std::vector<std::string> lines() {
    const char *const end = "@@end-of-capture@@";
    IPHTrace("").write(end);
    std::vector<std::string> texts;
    for (;;) {
      const std::string text = iphTraceRing()->read().text.str();
      if (text == end)
        return texts;
      texts.push_back(text);
    }
  }
};

inline bool contains(const std::vector<std::string> &lines, const std::string &text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Whether WANTED appears in LINES in this order (other lines may come between).
inline bool inOrder(const std::vector<std::string> &lines, const std::vector<std::string> &wanted) {
  auto at = lines.begin();
  for (const std::string &text : wanted) {
    at = std::find(at, lines.end(), text);
    if (at == lines.end())
      return false;
    ++at;
  }
  return true;
}

inline std::string joined(const std::vector<std::string> &lines) {
  std::string all;
  for (const std::string &line : lines)
    all += line + "\n";
  return all;
}
