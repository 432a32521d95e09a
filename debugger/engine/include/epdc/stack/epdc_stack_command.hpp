// EPDC_STACK_OPEN (13) and EPDC_STACK_CLOSE (14): open or close the call
// stack of one thread.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Thread;

class EPDC_Stack_Command : public EPDC_Command {
public:
  EPDC_Stack_Command(EPDC_Stream &request, EPDC_Model *model);
  // A failed walk of the stack answers its code and message.
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  EPDC_Thread *thread_ = nullptr;
  IString message_;
};

std::unique_ptr<EPDC_Command> make_stack_command(EPDC_Stream &request, EPDC_Model *model);
