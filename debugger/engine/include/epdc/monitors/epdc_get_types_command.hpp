// EPDC_GET_TYPES (209): the data types of a language with their
// representations, as the evaluator manager knows them.
#pragma once

#include "epdc/session/epdc_command.hpp"

#include <vector>

class EPDC_Get_Types_Command : public EPDC_Command {
public:
  EPDC_Get_Types_Command(EPDC_Stream &request, EPDC_Model *model);
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  struct Type_Row {
    IString name;
    // Positions in the type's own list, and in the manager's list (1-based).
    uint32_t default_index = 0;
    std::vector<uint32_t> positions;
  };
  std::vector<Type_Row> types_;
};

std::unique_ptr<EPDC_Command> make_get_types_command(EPDC_Stream &request, EPDC_Model *model);
