// EPDC_GETLINE_NO (43): where a function entry lies in the three views of
// its part.
#pragma once

#include "epdc/views/source_request_support.hpp"

class EPDC_Entry;

class EPDC_Getline_No_Command : public Source_Request_Command {
public:
  EPDC_Getline_No_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  uint32_t entry_id_ = 0;
  EPDC_Entry *entry_ = nullptr;
};

std::unique_ptr<EPDC_Command> make_getline_no_command(EPDC_Stream &request, EPDC_Model *model);
