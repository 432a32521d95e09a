// Hands the stop notices of a debuggee thread, relayed by its program
// thread, to the engine's program and thread model.
#pragma once

#include "program/program_thread.hpp"

class EPDC_Model;
class EPDC_Thread;

class EPDC_Thread_Listener : public Program_Thread_Listener {
public:
  // Registers itself with the program thread; unregisters when destroyed.
  EPDC_Thread_Listener(EPDC_Thread *thread, EPDC_Model *model, Program_Thread *source);
  EPDC_Thread_Listener(const EPDC_Thread_Listener &) = delete;
  EPDC_Thread_Listener &operator=(const EPDC_Thread_Listener &) = delete;
  ~EPDC_Thread_Listener() override;

  // The program's name became known.
  void file_known(Program_Thread *source, uint32_t word) override;
  void note_1(Program_Thread *source) override;
  // An exception; the first value is the program's flag word.
  void signaled(Program_Thread *source, uint32_t first, uint32_t second) override;
  // The process stopped: the thread takes its state and tells the program.
  void note_3(Program_Thread *source) override;
  // The stop is reported; without fired events the program says it stopped.
  void stopped(Program_Thread *source, const std::vector<Trigger *> &pending) override;

private:
  EPDC_Thread *thread_;
  EPDC_Model *model_;
  Program_Thread *source_;
};
