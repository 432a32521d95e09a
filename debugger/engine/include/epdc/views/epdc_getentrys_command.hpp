// EPDC_GETENTRYS (10): function entries by part, identifier or name.
#pragma once

#include "epdc/views/source_request_support.hpp"

#include <vector>

class EPDC_Entry;

class EPDC_Getentrys_Command : public Source_Request_Command {
public:
  EPDC_Getentrys_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
  const std::vector<EPDC_Entry *> &found() const { return found_; }

private:
  uint32_t entry_id_ = 0;
  bool all_ = false;
  std::vector<EPDC_Entry *> found_;
};

std::unique_ptr<EPDC_Command> make_getentrys_command(EPDC_Stream &request, EPDC_Model *model);
