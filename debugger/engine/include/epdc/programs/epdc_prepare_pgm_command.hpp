// EPDC_PREPARE_PGM (30): loads the program under the debugger; answered when
// the debuggee reports its load, or at once when nothing was started.
#pragma once

#include "epdc/session/epdc_command.hpp"

#include <istring.hpp>

class Program_Loader;

class EPDC_Prepare_Pgm_Command : public EPDC_Command {
public:
  EPDC_Prepare_Pgm_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  // The failure reply: the six zero words and the message.
  std::unique_ptr<EPDC_Stream> failure_reply(const IString &message);
  // Puts the heap-check setting back, failed start or not, and has a loaded
  // debuggee checked.
  void restore_heap_check();

  IString program_name_;
  Program_Loader *loader_;
  // The heap-check setting held off during the start; 0 when it was off.
  uint32_t held_heap_check_ = 0;
};

std::unique_ptr<EPDC_Command> make_prepare_pgm_command(EPDC_Stream &request, EPDC_Model *model);
