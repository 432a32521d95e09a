// EPDC_BKPT_CLEAR (32), EPDC_BKPT_ENABLE (33), EPDC_BKPT_DISABLE (34): one
// breakpoint, or every one the front end set.
#pragma once

#include "epdc/core/epdc_message_command.hpp"

class EPDC_Bkpt_State_Command : public EPDC_Message_Command {
public:
  EPDC_Bkpt_State_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_bkpt_state_command(EPDC_Stream &request, EPDC_Model *model);
