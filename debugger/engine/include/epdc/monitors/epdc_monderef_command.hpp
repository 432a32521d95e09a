// EPDC_MONDEREF (9): monitors what a pointer node of a monitor points to, as
// a new monitor of the same kind, place and thread.
#pragma once

#include "epdc/core/epdc_message_command.hpp"

class EPDC_Monderef_Command : public EPDC_Message_Command {
public:
  EPDC_Monderef_Command(EPDC_Stream &request, EPDC_Model *model);
};

std::unique_ptr<EPDC_Command> make_monderef_command(EPDC_Stream &request, EPDC_Model *model);
