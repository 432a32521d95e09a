// A command whose reply is the header, followed at offset 24 by a message
// text when it has one.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Message_Command : public EPDC_Command {
public:
  using EPDC_Command::EPDC_Command;
  std::unique_ptr<EPDC_Stream> build_reply() override;

protected:
  IString message_;
};
