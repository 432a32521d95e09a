// EPDC_MONSREPTYPE (39): shows one node of a monitor's tree in another of
// the representations its type allows.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Monsreptype_Command : public EPDC_Command {
public:
  EPDC_Monsreptype_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_monsreptype_command(EPDC_Stream &request, EPDC_Model *model);
