// EPDC_PROCESS_ACTIVELIST_GET (225): the processes the engine debugs, the one
// it works on marked.
#pragma once

#include "epdc/session/epdc_command.hpp"

#include <vector>

class Loader_Process_Record;

class EPDC_Process_Activelist_Command : public EPDC_Command {
public:
  EPDC_Process_Activelist_Command(EPDC_Stream &request, EPDC_Model *model);
  // No change list goes with this reply; pending changes wait for the next.
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  struct Row {
    uint32_t identifier;
    uint32_t second;
    bool current;
    IString text;
  };
  std::vector<Row> rows_;
};
