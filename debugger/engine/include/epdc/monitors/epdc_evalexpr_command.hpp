// EPDC_EVALEXPR (3): evaluates an expression at a place and monitors it.
#pragma once

#include "epdc/core/epdc_message_command.hpp"

class EPDC_Evalexpr_Command : public EPDC_Message_Command {
public:
  EPDC_Evalexpr_Command(EPDC_Stream &request, EPDC_Model *model);
};

std::unique_ptr<EPDC_Command> make_evalexpr_command(EPDC_Stream &request, EPDC_Model *model);
