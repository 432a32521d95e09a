// EPDC_CXTENTRYS (211): the function entries that hold the code of one line
// of a part's source file, disassembly or mixed view.
#pragma once

#include "epdc/session/epdc_command.hpp"

#include <vector>

class Module_Address;
class Unit_Part;

class EPDC_Cxtentrys_Command : public EPDC_Command {
public:
  EPDC_Cxtentrys_Command(EPDC_Stream &request, EPDC_Model *model);
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;
  const std::vector<uint32_t> &entries() const { return entries_; }

private:
  uint32_t find(EPDC_Stream &request);
  // The entry of each address, once per address.
  void add_entries(Unit_Part &part, const std::vector<Module_Address> &addresses);

  std::vector<uint32_t> entries_;
};

std::unique_ptr<EPDC_Command> make_cxtentrys_command(EPDC_Stream &request, EPDC_Model *model);
