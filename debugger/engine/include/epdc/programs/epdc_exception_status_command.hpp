// EPDC_EXCEPTION_STATUS (213): for each exception filter, whether the
// debuggee stops when that exception occurs.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Exception_Status_Command : public EPDC_Command {
public:
  EPDC_Exception_Status_Command(EPDC_Stream &request, EPDC_Model *model);
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_exception_status_command(EPDC_Stream &request,
                                                            EPDC_Model *model);
