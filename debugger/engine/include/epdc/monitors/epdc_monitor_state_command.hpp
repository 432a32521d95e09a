// EPDC_MONDISABLE (4), EPDC_MONENABLE (5) and EPDC_MONCLOSE (6): switch an
// expression monitor off or on, or delete it.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Monitor_State_Command : public EPDC_Command {
public:
  EPDC_Monitor_State_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_monitor_state_command(EPDC_Stream &request, EPDC_Model *model);
