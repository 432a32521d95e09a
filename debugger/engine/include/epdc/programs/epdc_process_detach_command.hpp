// EPDC_PROCESS_DETACH (47): stop debugging a process: let it go, end it, or
// leave it debugged apart. The reply waits only for a process being ended.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Process_Detach_Command : public EPDC_Command {
public:
  EPDC_Process_Detach_Command(EPDC_Stream &request, EPDC_Model *model);
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;
};
