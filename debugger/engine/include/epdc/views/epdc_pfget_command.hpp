// EPDC_PFGET (8): a range of lines of a part's source file (view 1), its
// disassembly (view 2) or a mixed view (view 3), each with its flag byte.
#pragma once

#include "epdc/views/source_request_support.hpp"

#include <vector>

class EPDC_Pfget_Command : public Source_Request_Command {
public:
  EPDC_Pfget_Command(EPDC_Stream &request, EPDC_Model *model);
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  // The lines of view VIEW; the reader's result or the command's code.
  uint32_t read_lines(EPDC_Stream &request);

  std::vector<IString> texts_;
  std::vector<uint8_t> attributes_;
  IString name_;
  bool warning_ = false;
};

std::unique_ptr<EPDC_Command> make_pfget_command(EPDC_Stream &request, EPDC_Model *model);
