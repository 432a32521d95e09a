// EPDC_PROCESS_ATTACH (46) and EPDC_PROCESS_ATTACH2 (49): debug a running
// process, chosen by identifier or by its position in the list last sent. The
// reply waits for the process's first stop after the attach.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Process_Attach_Command : public EPDC_Command {
public:
  EPDC_Process_Attach_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  // Marks the request refused; its reply follows at once.
  void refuse();
  std::unique_ptr<EPDC_Stream> message_reply(const IString &message, const IString &second);
  std::unique_ptr<EPDC_Stream> process_reply(const IString &second);
};
