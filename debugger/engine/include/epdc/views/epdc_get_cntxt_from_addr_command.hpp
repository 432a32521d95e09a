// EPDC_GET_CNTXT_FROM_ADDR (212): the function entry and source line that
// hold an address.
#pragma once

#include "codec/epdc_stream.hpp"
#include "epdc/session/epdc_command.hpp"

class EPDC_Get_Cntxt_From_Addr_Command : public EPDC_Command {
public:
  EPDC_Get_Cntxt_From_Addr_Command(EPDC_Stream &request, EPDC_Model *model);
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  void resolve(uint32_t address);

  uint32_t entry_id_ = 0;
  IString entry_name_;
  EPDC_View_Location place_;
};

std::unique_ptr<EPDC_Command> make_get_cntxt_from_addr_command(EPDC_Stream &request,
                                                               EPDC_Model *model);
