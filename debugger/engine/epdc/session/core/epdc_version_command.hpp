// EPDC_VERSION (66): agrees on the protocol level.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Version_Command : public EPDC_Command {
public:
  EPDC_Version_Command(EPDC_Stream &request, EPDC_Model *model);
  // The five-word reply has no changed_info word, so it announces no packets.
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;
  uint32_t front_end_level() const { return level_; }

private:
  uint32_t level_ = 0;
};

std::unique_ptr<EPDC_Command> make_version_command(EPDC_Stream &request,
                                                   EPDC_Model *model);
