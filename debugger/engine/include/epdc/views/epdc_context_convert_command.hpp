// EPDC_CONTEXT_CONVERT (50): a position in one view of a part (source,
// disassembly or mixed) as the same position in another view.
#pragma once

#include "codec/epdc_stream.hpp"
#include "epdc/views/source_request_support.hpp"

class EPDC_Context_Convert_Command : public Source_Request_Command {
public:
  EPDC_Context_Convert_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  uint32_t convert(const EPDC_View_Location &from, uint32_t target);

  EPDC_View_Location result_;
};

std::unique_ptr<EPDC_Command> make_context_convert_command(EPDC_Stream &request, EPDC_Model *model);
