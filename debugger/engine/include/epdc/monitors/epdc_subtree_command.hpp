// EPDC_GETSUBTREE (37) and EPDC_DELSUBTREE (38): expand or collapse the
// children of one node of a monitor's tree.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Subtree_Command : public EPDC_Command {
public:
  EPDC_Subtree_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_subtree_command(EPDC_Stream &request, EPDC_Model *model);
