// EPDC_STACK_BUILDVIEW (15): the disassembly-view place of one stack entry,
// counted from the outermost frame (the source line of an inlined call for an
// entry that stands at one); the entry becomes the thread's selected frame.
#pragma once

#include "epdc/session/epdc_command.hpp"
#include "model/locations/location_record.hpp"

class EPDC_Stack_Buildview_Command : public EPDC_Command {
public:
  EPDC_Stack_Buildview_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  Location_Record record_;
  uint32_t kind_ = 0; // as the stack's entry_location answers
};

std::unique_ptr<EPDC_Command> make_stack_buildview_command(EPDC_Stream &request, EPDC_Model *model);
