// EPDC_STARTPGM (31): runs the prepared program to its first stop; answered
// at that stop, or at once when nothing can run.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Startpgm_Command : public EPDC_Command {
public:
  EPDC_Startpgm_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  // What the run to the first stop answered.
  uint32_t start_word_ = 0;
};

std::unique_ptr<EPDC_Command> make_startpgm_command(EPDC_Stream &request, EPDC_Model *model);
