// EPDC_STORAGE_SETENABLEMENT (19), EPDC_STORAGE_CLOSE (20),
// EPDC_STORAGE_SETRANGE (21), EPDC_STORAGE_SETSTYLE2 (22) and
// EPDC_STORAGE_UPDATE (23): one open storage monitor, found by identifier,
// does the request's operation.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Storage_Command : public EPDC_Command {
public:
  EPDC_Storage_Command(EPDC_Stream &request, EPDC_Model *model);
  // A failure answers the set-range error text, else the code's message.
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  IString error_text_;
};

std::unique_ptr<EPDC_Command> make_storage_command(EPDC_Stream &request, EPDC_Model *model);
