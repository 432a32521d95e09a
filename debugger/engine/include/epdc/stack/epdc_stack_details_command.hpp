// EPDC_STACK_DETAILS_GET (218): the columns of the stack view, which of them
// show at start, and their titles.
#pragma once

#include "epdc/session/epdc_command.hpp"

#include <vector>

class EPDC_Stack_Details_Command : public EPDC_Command {
public:
  EPDC_Stack_Details_Command(EPDC_Stream &request, EPDC_Model *model);
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_stack_details_command(EPDC_Stream &request, EPDC_Model *model);
