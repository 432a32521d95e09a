// EPDC_BKPT_SET2 (35): makes a breakpoint of kind 5 or 6, or replaces one.
#pragma once

#include "epdc/breakpoints/epdc_bkpt_set_command.hpp"
#include "epdc/core/epdc_message_command.hpp"

class EPDC_Bkpt_Set2_Command : public EPDC_Message_Command {
public:
  EPDC_Bkpt_Set2_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

  // The maker of kind 5 or 6; an empty maker takes the kind away.
  static void set_breakpoint_maker(uint16_t kind, EPDC_Bkpt_Set_Command::Breakpoint_Maker maker);
};

std::unique_ptr<EPDC_Command> make_bkpt_set2_command(EPDC_Stream &request, EPDC_Model *model);
