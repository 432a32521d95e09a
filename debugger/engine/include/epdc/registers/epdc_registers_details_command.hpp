// EPDC_REGISTERS_DETAILS_GET (216): the machine's register groups and the
// session's default ones.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Registers_Details_Command : public EPDC_Command {
public:
  EPDC_Registers_Details_Command(EPDC_Stream &request, EPDC_Model *model);
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_registers_details_command(EPDC_Stream &request,
                                                             EPDC_Model *model);
