// EPDC_MONOPENLV (40) and EPDC_MONCLOSELV (41): open and close the
// local-variables monitor of a thread.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Local_Monitor_Command : public EPDC_Command {
public:
  EPDC_Local_Monitor_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_local_monitor_command(EPDC_Stream &request, EPDC_Model *model);
