// One frame of a thread's call stack as the stack model keeps it: the frame
// the debuggee layer walked, the part holding its code and its recursion
// level.
#pragma once

#include "program/inlined_frames.hpp"
#include "program/stack_frame.hpp"

#include <istring.hpp>

#include <cstdint>

class EPDC_Entry;
class EPDC_Part;
class EPDC_Stack;

class Stack_Entry {
public:
  Stack_Entry(EPDC_Stack *stack, uint32_t thread_word) : stack_(stack), thread_word_(thread_word) {}
  Stack_Entry(const Stack_Entry &) = delete;
  Stack_Entry &operator=(const Stack_Entry &) = delete;

  Stack_Frame &frame() { return frame_; }
  const Stack_Frame &frame() const { return frame_; }
  // Found by the code address on first use and loaded; null when no part
  // holds the code.
  EPDC_Part *part();
  // The function of the part that holds the code; null without one.
  EPDC_Entry *function();
  // The function's name, or null; code without debug data is named by the
  // program's symbol table.
  const IString *function_name();
  // The part's name; without a part the text stays as it was.
  IString &name_of(IString &text);
  // The code of an inlined call in the frame, or the frame's own function,
  // and the inner inlined call it stands at, if any.
  const Inlined_Frame &shown() const { return shown_; }
  void set_shown(const Inlined_Frame &shown) { shown_ = shown; }
  // Equal frames, the same part and the same function, the same inlined call.
  bool operator==(Stack_Entry &other);
  bool operator!=(Stack_Entry &other) { return !(*this == other); }

  // The row that ends a stack whose walk failed, saying so (TEXT): it stands
  // for no frame.
  void set_walk_end(const IString &text) { walk_end_ = text; }
  bool is_walk_end() const { return !walk_end_.isEmpty(); }
  const IString &walk_end() const { return walk_end_; }

  uint32_t level() const { return level_; }
  void set_level(uint32_t level) { level_ = level; }
  uint32_t thread_word() const { return thread_word_; }

private:
  Stack_Frame frame_;
  Inlined_Frame shown_;
  EPDC_Part *part_ = nullptr;
  EPDC_Entry *function_ = nullptr;
  IString inlined_name_;
  IString symbol_name_;
  IString walk_end_;
  bool symbol_looked_up_ = false;
  bool located_ = false;
  uint32_t level_ = 0;
  EPDC_Stack *stack_;
  uint32_t thread_word_;
};
