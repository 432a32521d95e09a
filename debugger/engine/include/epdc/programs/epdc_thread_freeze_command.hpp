// EPDC_THREAD_FREEZE (26) and EPDC_THREAD_THAW (27): suspend or resume one
// debuggee thread.
#pragma once

#include "epdc/session/epdc_command.hpp"

#include <istring.hpp>

class EPDC_Thread_Freeze_Command : public EPDC_Command {
public:
  EPDC_Thread_Freeze_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  bool suspension_failed_ = false;
};

std::unique_ptr<EPDC_Command> make_thread_freeze_command(EPDC_Stream &request, EPDC_Model *model);
