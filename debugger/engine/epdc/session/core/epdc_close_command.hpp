// EPDC_CLOSE (42): the front end is about to disconnect. Every debuggee
// process is ended; the reply follows the last end and discards the requests
// still queued behind it.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Close_Command : public EPDC_Command {
public:
  explicit EPDC_Close_Command(EPDC_Model *model);
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_close_command(EPDC_Stream &request, EPDC_Model *model);
