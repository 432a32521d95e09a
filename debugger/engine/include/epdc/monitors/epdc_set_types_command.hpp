// EPDC_SET_TYPES (210): the default representation of one data type of a
// language.
#pragma once

#include "epdc/session/epdc_command.hpp"

class Engine_Session;
class Evaluator_Manager;

class EPDC_Set_Types_Command : public EPDC_Command {
public:
  EPDC_Set_Types_Command(EPDC_Stream &request, EPDC_Model *model);
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;
};

std::unique_ptr<EPDC_Command> make_set_types_command(EPDC_Stream &request, EPDC_Model *model);

// The evaluator manager of the session's host, or none.
Evaluator_Manager *session_evaluator_manager(Engine_Session *session);
