// EPDC_REGISTERS_OPEN, _OPEN2, _CLOSE, _CLOSE2 and _SETENABLEMENT: open and
// close register groups of a thread's register view, and switch the view.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Registers_Command : public EPDC_Command {
public:
  EPDC_Registers_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_registers_command(EPDC_Stream &request, EPDC_Model *model);
