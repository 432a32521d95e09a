// EPDC_VALIDITY_FE (226): where the front end found a part's source file and
// what it learned of it; the file's directory joins the source search.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Validity_FE_Command : public EPDC_Command {
public:
  EPDC_Validity_FE_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_validity_fe_command(EPDC_Stream &request, EPDC_Model *model);
