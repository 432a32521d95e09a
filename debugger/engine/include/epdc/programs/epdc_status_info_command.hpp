// EPDC_GET_STATUS_INFO (228): a status text of the debuggee. Kind 1 asks the
// debuggee for its text; every other kind answers none.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Status_Info_Command : public EPDC_Command {
public:
  EPDC_Status_Info_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
  int32_t kind() const { return kind_; }

private:
  int32_t kind_ = 0;
};

std::unique_ptr<EPDC_Command> make_status_info_command(EPDC_Stream &request, EPDC_Model *model);
