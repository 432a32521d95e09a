// EPDC_REGISTERS_SETVALUE (57): writes a register row of a thread's register
// view; a written value refreshes the monitors and the thread's views.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Registers_Setvalue_Command : public EPDC_Command {
public:
  EPDC_Registers_Setvalue_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  IString message_;
};

std::unique_ptr<EPDC_Command> make_registers_setvalue_command(EPDC_Stream &request,
                                                              EPDC_Model *model);
