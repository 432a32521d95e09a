// The description of one debuggee process: its owner and five texts.
#pragma once

#include "istring.hpp"

#include <array>
#include <cstdint>

class Debuggee_OS;

class Process_Description {
public:
  static constexpr uint32_t text_count = 5;

  // In a process list the texts are: the process id in decimal, the parent process id in
  // decimal, the program name and two empty texts; a process's own description has the process
  // id, "0" and the program name.
  Process_Description(Debuggee_OS *owner, const IString &first, const IString &second,
                      const IString &third, const IString &fourth, const IString &fifth);
  Process_Description(const Process_Description &) = default;
  Process_Description &operator=(const Process_Description &) = default;
  virtual ~Process_Description();

  Debuggee_OS *owner() const { return owner_; }
  // Index 0 to 4; any other index answers an empty text.
  const IString &text(uint32_t index) const;

private:
  Debuggee_OS *owner_;
  std::array<IString, text_count> texts_;
};
