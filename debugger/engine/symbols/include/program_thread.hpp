// The program model's object for one debuggee thread, as the engine core
// uses it: stepping, its position and the source location of an address.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <memory>

class Location;
class Program_Process;
class Thread;
class Unsigned_Bits;

// A source position: the file object, its name and a line.
struct Source_Location {
  const void *file = nullptr;
  IString file_name;
  uint32_t line = 0;
};

// The thread's current source position, to step from.
class Program_Position {
public:
  virtual ~Program_Position() = default;
};

class Program_Thread {
public:
  Program_Thread(Program_Process *process, Thread *thread) : process_(process), thread_(thread) {}
  Program_Thread(const Program_Thread &) = delete;
  Program_Thread &operator=(const Program_Thread &) = delete;
  virtual ~Program_Thread() = default;

  Program_Process *process() const { return process_; }
  Thread *thread() const { return thread_; }

  // Runs the thread in the ranges of its current line (or instruction) in
  // step mode 0 to 3.
  virtual void step_mode(uint8_t mode) = 0;
  // The same from a given position, modes 2 and 3.
  virtual void step_from(const Program_Position &position, uint8_t mode) = 0;
  // Not 0 when the thread runs on.
  virtual uint32_t continue_step() = 0;
  virtual std::unique_ptr<Program_Position> current_position() = 0;
  virtual std::unique_ptr<Source_Location> source_location(const Unsigned_Bits &address) = 0;
  // The thread's current instruction address.
  virtual Unsigned_Bits current_address() = 0;
  // The return address of the caller's frame; false without one.
  virtual bool caller_return_address(Unsigned_Bits &address) = 0;
  // Operations that run the thread answer 0 when it was started, 15 when it
  // could not be run that way and 1 on a further failure.
  virtual uint16_t step_with_word(uint32_t word) = 0;
  // The system thread's state and run-permission bytes.
  virtual uint8_t state() = 0;
  virtual uint8_t run_permission() = 0;
  // Runs inside the ranges of the position's line, or of the current
  // instruction without one, in the step mode.
  virtual uint16_t run_in_line_ranges(const Program_Position *position, uint8_t mode) = 0;
  // A step of the current instruction in step mode 2 or 3.
  virtual uint16_t instruction_step(uint8_t mode) = 0;
  virtual uint16_t continue_run() = 0;
  virtual uint16_t run_type10() = 0;
  virtual uint16_t resume() = 0;
  virtual uint16_t set_next_instruction(const Unsigned_Bits &address) = 0;
  // Whether the breakpoint hit now being handled is this thread's.
  virtual bool owns_hit() = 0;

private:
  Program_Process *process_;
  Thread *thread_;
};
