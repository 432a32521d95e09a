// EPDC_STACK_SETENABLEMENT (58): switches a thread's stack view on, which
// walks the stack again, or off, which leaves its entries as they are.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Stack_Setenablement_Command : public EPDC_Command {
public:
  EPDC_Stack_Setenablement_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_stack_setenablement_command(EPDC_Stream &request,
                                                               EPDC_Model *model);
