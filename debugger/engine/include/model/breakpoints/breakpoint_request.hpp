// The engine's copy of a breakpoint-set request; each breakpoint keeps its own.
#pragma once

#include "codec/epdc_stream.hpp"

#include <istring.hpp>

#include <cstdint>

class Breakpoint_Request {
public:
  // Attribute bits.
  enum : uint16_t { create_disabled = 0x8000, module_qualified = 0x4000, name_search = 0x2000 };

  // The defaults of a request the engine makes itself.
  Breakpoint_Request() = default;
  // Reads the body of a set request of form 1 or form 35 (its request code);
  // fields the form does not carry are 0 or empty.
  Breakpoint_Request(EPDC_Stream &request, uint32_t form);
  Breakpoint_Request(const Breakpoint_Request &) = default;
  Breakpoint_Request &operator=(const Breakpoint_Request &) = default;
  virtual ~Breakpoint_Request() = default;

  uint16_t set_kind = 1;
  uint16_t bkpt_type = 0;
  uint16_t attributes = create_disabled;
  // Function name.
  IString text_1;
  // The location word of a type-6 breakpoint.
  uint32_t extra_word = 0;
  EPDC_View_Location location;
  uint32_t entry_id = 0;
  // Request words 1 to 3.
  uint32_t hit_every = 1;
  uint32_t hit_to = 0;
  uint32_t hit_from = 1;
  // The condition: its location, stack-context word, evaluation thread and text.
  EPDC_View_Location inner_location;
  uint32_t inner_word_1 = 0;
  uint32_t inner_word_2 = 0;
  IString inner_text;
  // Module, part and file names.
  IString text_2;
  IString text_3;
  IString text_4;
  // Set only by this constructor: the engine made the breakpoint.
  uint32_t reserved_1 = 1;
  uint32_t reserved_2 = 0;
  uint32_t target_id = 0;
  // 0: every thread.
  uint32_t thread_id = 0;
  IString text_5;
};
