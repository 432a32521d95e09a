// Where a source-level step goes on when it lands outside its ranges: the
// rest of the statement it landed in, the code up to a function's first
// line, or nowhere (the step stops there).
#pragma once

#include <memory>

class Location_Range_Interface;
class Section;
class Thread;
class Unsigned_Bits;

class Step_Range_Source {
public:
  Step_Range_Source() = default;
  Step_Range_Source(const Step_Range_Source &) = delete;
  Step_Range_Source &operator=(const Step_Range_Source &) = delete;
  virtual ~Step_Range_Source() = default;

  // The next range to run through from the address in the section, or none.
  virtual std::unique_ptr<Location_Range_Interface>
  next_range(Section &section, const Unsigned_Bits &address, Thread &thread);
  // Asked when next_range found none: none.
  virtual std::unique_ptr<Location_Range_Interface>
  fallback_range(Section &section, const Unsigned_Bits &address, Thread &thread);
};

std::unique_ptr<Step_Range_Source> make_run_command();
