// EPDC_SETPTAB (36): the front end names where a part's source file lies
// after the engine's own search missed it.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Part;

class EPDC_Setptab_Command : public EPDC_Command {
public:
  EPDC_Setptab_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  // The path found for NAME, searched as the recorded name suggests; empty
  // when none.
  IString search(const IString &name, const IString &recorded_name);

  EPDC_Part *part_ = nullptr;
};

std::unique_ptr<EPDC_Command> make_setptab_command(EPDC_Stream &request, EPDC_Model *model);
