// EPDC_PREPARE_CHILD (45): debug a child program. The current process is let
// go and the program names of the child's command text are handed to the
// loader, which debugs the processes of those programs when they are started.
#pragma once

#include "epdc/session/epdc_command.hpp"

class Program_Loader;

class EPDC_Prepare_Child_Command : public EPDC_Command {
public:
  EPDC_Prepare_Child_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
  const IString &child_text() const { return child_text_; }

private:
  // False when the request is cut short or its text lies past its end.
  bool read_text(EPDC_Stream &request, uint32_t &offset, IString &text);
  std::unique_ptr<EPDC_Stream> message_reply(const IString &message);
  std::unique_ptr<EPDC_Stream> program_reply();

  IString child_text_;
  Program_Loader *loader_;
};

std::unique_ptr<EPDC_Command> make_prepare_child_command(EPDC_Stream &request, EPDC_Model *model);
