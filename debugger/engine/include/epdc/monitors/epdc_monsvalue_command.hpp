// EPDC_MONSVALUE (7): writes a new value into one node of a monitor's tree.
#pragma once

#include "epdc/core/epdc_message_command.hpp"

class EPDC_Monsvalue_Command : public EPDC_Message_Command {
public:
  EPDC_Monsvalue_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_monsvalue_command(EPDC_Stream &request, EPDC_Model *model);
