// EPDC_STORAGE_USAGE_CHECK (214): switches the debuggee's storage-usage
// checking on or off, now or for the next debuggee.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Storage_Usage_Command : public EPDC_Command {
public:
  EPDC_Storage_Usage_Command(EPDC_Stream &request, EPDC_Model *model);
  // The reply announces no change packets.
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_storage_usage_command(EPDC_Stream &request, EPDC_Model *model);
