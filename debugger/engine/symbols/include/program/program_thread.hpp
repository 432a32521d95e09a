// The program model's object for one debuggee thread, as the engine core
// uses it: stepping, its position and the source location of an address.
#pragma once

#include "program/unit_scope.hpp"

#include "cul/unsigned_bits.hpp"
#include "idsl/thread.hpp"
#include "idsl/thread_listeners.hpp"
#include "program/inlined_frames.hpp"
#include "program/program_model_bases.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Exception_Kind;
class HSL_Register;
class Location;
class Module_Debug_Model;
class Program_Location;
class Symbol_Address;
class Trigger;
class Program_Process;
class Scope_Node;
class Source_File_Node;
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

// What the model's listeners of a thread hear; the source is always the
// Program_Thread.
class Program_Thread_Listener {
public:
  virtual ~Program_Thread_Listener() = default;
  virtual void file_known(Program_Thread *source, uint32_t word) = 0;
  virtual void note_1(Program_Thread *source) = 0;
  virtual void signaled(Program_Thread *source, uint32_t first, uint32_t second) = 0;
  virtual void note_3(Program_Thread *source) = 0;
  // The program events that fired for the thread since its last stop.
  virtual void stopped(Program_Thread *source, const std::vector<Trigger *> &pending) = 0;
};

class Program_Thread_Notice_Listener {
public:
  virtual ~Program_Thread_Notice_Listener() = default;
  virtual void notice(Program_Thread *source, const HSL_Register *reg) = 0;
};

// The model's object for one debuggee thread: relays the thread's
// notifications, collects the program events that fired for it and carries
// the source-level steps.
class Program_Thread : public Program_Thread_Base,
                       public Thread_Stop_Listener,
                       public Thread_Context_Listener {
public:
  // Registers nothing: the process registers it with the thread.
  Program_Thread(Program_Process *process, Thread *thread);
  // Unregisters from the thread.
  ~Program_Thread() override;

  Program_Process *process() const override { return process_; }
  Thread *thread() const { return thread_; }
  // The exception kind of NUMBER in the thread's registry, or none.
  virtual const Exception_Kind *exception_kind(uint32_t number) const;
  // Where the exception the thread stands at arose; false at none.
  virtual bool exception_place(Thread::Exception_Place &place) const;

  void step_0() override;
  int step_0_from(const Program_Location &location) override;
  void step_1() override;
  int step_1_from(const Program_Location &location) override;
  void step_2() override;
  int step_2_from(const Program_Location &location) override;
  void step_3() override;
  int step_3_from(const Program_Location &location) override;
  // Runs out of the entry code of the function the thread stands in; 1 when
  // a run was asked for.
  int skip_entry_code() override;
  std::unique_ptr<Program_Location> current_location() override;
  Symbol_Address *symbol_at(const Location &address) override;
  // The one source location of the address, or none.
  std::unique_ptr<Program_Location> location_at(const Location &address) override;
  // 1 when the thread has the same name.
  int is_for(Thread *thread) override;
  bool operator==(const Program_Thread_Base &other) const override { return this == &other; }
  bool operator!=(const Program_Thread_Base &other) const override { return !(other == *this); }
  void add_listener(Program_Thread_Listener *listener) override;
  void add_notice_listener(Program_Thread_Notice_Listener *listener) override;
  void remove_listener(Program_Thread_Listener *listener) override;
  void remove_notice_listener(Program_Thread_Notice_Listener *listener) override;

  // The program module that holds the address, or none.
  Module_Debug_Model *module_for(const Location &address);
  void forget_module(Module_Debug_Model *module);
  void add_pending(Trigger *event) { pending_events_.push_back(event); }
  const std::vector<Trigger *> &pending_events() const { return pending_events_; }
  // The thread stopped at a temporary breakpoint of the engine's own (a run
  // to a location, a return): a stop the engine asked for, told with the
  // stop's relay and forgotten after it, as the pending events are.
  void note_temporary_stop() { temporary_stop_ = true; }
  bool at_temporary_stop() const { return temporary_stop_; }
  // The thread reached the program's start-up stop: it stands there, before
  // the instruction, until it runs (any other stop of the process ends it).
  void note_start_stop() { start_reached_ = true; }
  bool held_at_start() const { return held_at_start_; }
  void leave_start() { held_at_start_ = false; }
  Module_Debug_Model *module_cache() const { return module_cache_; }

  // What the thread reports.
  void stopped_with(Thread *thread, uint32_t word) override;
  void stopped(Thread *thread) override;
  void signaled(Thread *thread, uint32_t first, uint32_t second) override;
  void process_stopped(Thread *thread) override;
  void stopped_for_report(Thread *thread) override;
  void context_changed(Thread *thread, const HSL_Register *reg) override;

  // The engine core's run control of the thread.
  // Runs the thread in the ranges of its current line (or instruction) in
  // step mode 0 to 3.
  virtual void step_mode(uint8_t mode);
  // The same from a given position, modes 2 and 3.
  virtual void step_from(const Program_Position &position, uint8_t mode);
  // Called when a step has stopped: not 0 when the thread runs on. A step
  // into from a source line that stopped in the entry code of a function runs
  // on past it, to the function's first line, where its parameters are set.
  // A line step that stopped inside a line, as on a return into the middle
  // of the caller's line, steps on through the rest of that line: a line
  // step ends at the start of another line, or of a function it entered.
  virtual uint32_t continue_step();
  virtual std::unique_ptr<Program_Position> current_position();
  virtual std::unique_ptr<Source_Location> source_location(const Unsigned_Bits &address);
  // The thread's current instruction address.
  virtual Unsigned_Bits current_address();
  // The return address of the caller's frame; false without one.
  virtual bool caller_return_address(Unsigned_Bits &address);
  // Operations that run the thread answer 0 when it was started, 15 when it
  // could not be run that way and 1 on a further failure.
  virtual uint16_t step_with_word(uint32_t word);
  // Whether the step return started runs on, at its stop, through the rest
  // of inlined code the call it returns to was made from (continue_step
  // does it).
  bool returns_through_inlined() const { return return_through_.active; }
  // The system thread's state and run-permission bytes.
  virtual uint8_t state();
  virtual uint8_t run_permission();
  // Runs inside the ranges of the position's line, or of the current
  // instruction without one, in the step mode.
  virtual uint16_t run_in_line_ranges(const Program_Position *position, uint8_t mode);
  // A step of the current instruction in step mode 2 or 3.
  virtual uint16_t instruction_step(uint8_t mode);
  virtual uint16_t continue_run();
  virtual uint16_t run_type10();
  virtual uint16_t resume();
  virtual uint16_t set_next_instruction(const Unsigned_Bits &address);
  // Whether the breakpoint hit now being handled is this thread's.
  virtual bool owns_hit();

  // The innermost scope of the code at ADDRESS; null where no unit with
  // debug data holds it.
  Scope_Node *scope_at(const Unsigned_Bits &address);
  // The inlined calls beginning where the thread stopped that it has not
  // entered yet: the innermost frame shown is the one around them, as a
  // person stepping into them meets them one at a time.
  uint32_t hidden_inlined();
  // Enters the outermost of them without running; false when there is none.
  bool enter_inlined();
  // A breakpoint stopped the thread: of the inlined calls beginning where it
  // stands, those inside the first of CALLS (a null call: a breakpoint on a
  // line, which shows them all) are not entered yet, the others are.
  void show_inlined_down_to(const std::vector<const Block_Record *> &calls);
  // The frames shown for stack frame INDEX, whose code address is CODE: the
  // code of each inlined call around it, then the function's own; in the
  // innermost stack frame without the calls not entered yet. One frame of no
  // scope where no debug data holds the code.
  std::vector<Inlined_Frame> shown_frames(uint32_t index, const Unsigned_Bits &code);
  // Shown frame SHOWN (0 the innermost): its stack frame's index and code
  // address, and the frame; false past the outermost.
  bool shown_frame(uint32_t shown, uint32_t &index, Unsigned_Bits &code, Inlined_Frame &frame);
  // The frame shown (0 the innermost) that evaluations and the locals view
  // take: the one the front end went to last; 0 after every stop.
  uint32_t selected_frame() const { return selected_frame_; }
  void select_frame(uint32_t frame) { selected_frame_ = frame; }

private:
  int step_from_location(const Program_Location &location, uint8_t kind);
  // The line-table row of the code at the address in a unit whose every row
  // the reader has (optimised code); false elsewhere.
  bool row_span_at(const Unsigned_Bits &address, Unit_Scope::Row_Span &out);
  // Runs the thread in the code of the row at the current address, as a
  // debugger steps optimised code; false when there is none.
  bool step_in_row(uint8_t kind);
  // A line step's rules by the rows of the line table; 1 when the thread
  // runs on, 0 when the step ends here.
  uint32_t continue_step_by_rows();
  void step_here(uint8_t kind);
  // Notes a line step from the location in the mode, or none, for continue_step.
  void begin_line_step(const Program_Location *location, uint8_t mode);
  // 1 when the address is where one of the location's line ranges begins.
  bool starts_line_range(const Program_Location &location, const Unsigned_Bits &address);
  // A line step's rules for the code of inlined calls; 1 when the thread
  // runs on, 0 when the step ends here, -1 when they do not decide.
  int step_at_inlined_calls();
  // Runs through the code of the inlined call in the mode; false when it cannot.
  bool run_through(const Inlined_Frame &frame, uint8_t mode);

  Thread *thread_;
  Module_Debug_Model *module_cache_ = nullptr;
  // The line step under way: the line it runs in, its mode and how many
  // frames the stack had when that line was entered.
  struct Line_Step {
    bool active = false;
    bool entry_skipped = false;
    uint8_t mode = 0;
    const Source_File_Node *source = nullptr;
    uint32_t line = 0;
    uint32_t depth = 0;
    // The inlined calls holding the code the step started in that the thread had entered.
    uint32_t inlined_depth = 0;
    // Stepped row by row of the line table (optimised code): the line is the
    // one a debugger stands at, which rows that begin no statement do not
    // change.
    bool by_rows = false;
  } line_step_;
  // A step return to a frame shown outside inlined calls of its real frame:
  // once the real frames have returned (DEPTH frames left), the thread runs
  // through the inlined call OUTSIDE frames inside the one returned to.
  struct Return_Through {
    bool active = false;
    uint32_t depth = 0;
    uint32_t outside = 0;
  } return_through_;
  Program_Process *process_;
  uint32_t hidden_inlined_ = 0;
  bool hidden_known_ = false;
  uint32_t selected_frame_ = 0;
  std::vector<Program_Thread_Listener *> listeners_;
  std::vector<Program_Thread_Notice_Listener *> notice_listeners_;
  std::vector<Trigger *> pending_events_;
  bool temporary_stop_ = false;
  bool start_reached_ = false; // the start-up stop's breakpoint hit, its report to come
  bool held_at_start_ = false; // standing at the start-up stop
  bool reported_stop_ = false; // this thread's own stop told, the process's to follow
};
