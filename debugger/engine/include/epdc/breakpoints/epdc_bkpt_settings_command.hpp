// EPDC_BKPT_SETTINGS (51) and EPDC_BKPT_SETTINGS2 (221): automatic and
// program-entry breakpoints on or off. Both are answered with code 51.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Bkpt_Settings_Command : public EPDC_Command {
public:
  EPDC_Bkpt_Settings_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_bkpt_settings_command(EPDC_Stream &request, EPDC_Model *model);
