// EPDC_TERMINATE (25): ends the debuggee. The reply is always the same six
// words; changes still pending are dropped.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Terminate_Command : public EPDC_Command {
public:
  explicit EPDC_Terminate_Command(EPDC_Model *model);
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_terminate_command(EPDC_Stream &request, EPDC_Model *model);
