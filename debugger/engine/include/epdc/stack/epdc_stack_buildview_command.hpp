// EPDC_STACK_BUILDVIEW (15): the disassembly-view place of one stack entry,
// counted from the outermost frame.
#pragma once

#include "epdc/session/epdc_command.hpp"
#include "model/locations/location_record.hpp"

class EPDC_Stack_Buildview_Command : public EPDC_Command {
public:
  EPDC_Stack_Buildview_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  Location_Record record_;
};

std::unique_ptr<EPDC_Command> make_stack_buildview_command(EPDC_Stream &request, EPDC_Model *model);
