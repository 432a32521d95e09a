// EPDC_PROCESS_DETAILS_GET (219): the columns of the process list, each with
// its title.
#pragma once

#include "epdc/session/epdc_command.hpp"

#include <vector>

class EPDC_Process_Details_Command : public EPDC_Command {
public:
  EPDC_Process_Details_Command(EPDC_Stream &request, EPDC_Model *model);
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  std::vector<IString> titles_;
};
