// Run and step actions: one per run or step request, made by the program
// from the action type, performed once by the step command.
#pragma once

#include "codec/epdc_return_codes.hpp"
#include "model/locations/epdc_location.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Program;
class Program_Position;
class Program_Thread;
class Temporary_Breakpoint;

class EPDC_Run_Action {
public:
  // LOCATION is the request's; it outlives the action.
  EPDC_Run_Action(EPDC_Program *program, Program_Thread *thread, const EPDC_Location &location);
  EPDC_Run_Action(const EPDC_Run_Action &) = delete;
  EPDC_Run_Action &operator=(const EPDC_Run_Action &) = delete;
  virtual ~EPDC_Run_Action();

  virtual void perform() = 0;
  // 0: the debuggee was started and the reply waits for its stop.
  uint32_t result() const { return result_; }
  // The action was done without running the debuggee: the reply goes at once.
  bool done_in_place() const { return done_in_place_; }
  // The message of the failure: the one set, else the result's.
  uint32_t message_number() const;

protected:
  bool check_thread();
  bool check_step();
  bool check_run();
  // A system-thread answer: 15 gives result EPDC_RC_FAILED and message 237.
  void take_answer(uint16_t answer);
  void fail(uint32_t result, uint32_t message = 0) {
    result_ = result;
    if (message != 0)
      message_ = message;
  }

  EPDC_Program *program_;
  const EPDC_Location &location_;
  Program_Thread *thread_;
  std::unique_ptr<Program_Position> position_;
  uint32_t view_;
  uint32_t result_ = EPDC_RC_OK;
  uint32_t message_ = 0;
  bool done_in_place_ = false;
};

// Type 1: over the ranges of the current line (or instruction) in step mode 1.
class Kind1_Step_Action : public EPDC_Run_Action {
public:
  using EPDC_Run_Action::EPDC_Run_Action;
  void perform() override;
};

// Types 2 and 3: from the position in step mode 3 or 2.
class Kind2_Step_Action : public EPDC_Run_Action {
public:
  using EPDC_Run_Action::EPDC_Run_Action;
  void perform() override;
};

class Kind3_Step_Action : public EPDC_Run_Action {
public:
  using EPDC_Run_Action::EPDC_Run_Action;
  void perform() override;
};

class Kind4_Step_Action : public EPDC_Run_Action {
public:
  Kind4_Step_Action(EPDC_Program *program, Program_Thread *thread, const EPDC_Location &location,
                    uint32_t word)
      : EPDC_Run_Action(program, thread, location), word_(word) {}
  void perform() override;

private:
  uint32_t word_;
};

// Types 5 and 11.
class Run_All_Action : public EPDC_Run_Action {
public:
  using EPDC_Run_Action::EPDC_Run_Action;
  void perform() override;
};

class Kind6_Run_Action : public EPDC_Run_Action {
public:
  using EPDC_Run_Action::EPDC_Run_Action;
  void perform() override;
};

// Types 7 (jump to) and 8 (run to).
class Location_Action : public EPDC_Run_Action {
public:
  Location_Action(EPDC_Program *program, Program_Thread *thread, const EPDC_Location &location,
                  uint8_t type)
      : EPDC_Run_Action(program, thread, location), type_(type) {}
  // Removes the temporary breakpoints, last first.
  ~Location_Action() override;
  void perform() override;

private:
  uint8_t type_;
  std::vector<Temporary_Breakpoint *> breakpoints_;
};

class Kind10_Run_Action : public EPDC_Run_Action {
public:
  using EPDC_Run_Action::EPDC_Run_Action;
  void perform() override;
};

// Types 12 and 13.
class Process_Run_Action : public EPDC_Run_Action {
public:
  Process_Run_Action(EPDC_Program *program, Program_Thread *thread, const EPDC_Location &location,
                     uint8_t type);
  void perform() override;

private:
  uint8_t type_;
};
