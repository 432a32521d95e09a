// EPDC_INITIALIZE (29): text encoding, client type, locale and help base name.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Initialize_Command : public EPDC_Command {
public:
  EPDC_Initialize_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  uint8_t encoding_ = 0;
  IString help_base_;
};

std::unique_ptr<EPDC_Command> make_initialize_command(EPDC_Stream &request,
                                                      EPDC_Model *model);
