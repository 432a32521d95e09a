// EPDC_VALIDITY (28): a part's source file and its mixed view prepared for
// display, the part reported with the reply.
#pragma once

#include "epdc/views/source_request_support.hpp"

class EPDC_Part;

class EPDC_Validity_Command : public Source_Request_Command {
public:
  EPDC_Validity_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  EPDC_Part *part_ = nullptr;
};

std::unique_ptr<EPDC_Command> make_validity_command(EPDC_Stream &request, EPDC_Model *model);
