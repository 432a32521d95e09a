// EPDC_PART_OPEN (17): the parts whose source file (or, failing that, whose
// own name) matches a file name, marked for the part change packet.
#pragma once

#include "epdc/session/epdc_command.hpp"

#include <vector>

class EPDC_Part;

class EPDC_Part_Open_Command : public EPDC_Command {
public:
  EPDC_Part_Open_Command(EPDC_Stream &request, EPDC_Model *model);
  std::unique_ptr<EPDC_Stream> build_reply() override;
  const std::vector<EPDC_Part *> &found() const { return found_; }

private:
  std::vector<EPDC_Part *> found_;
};

std::unique_ptr<EPDC_Command> make_part_open_command(EPDC_Stream &request, EPDC_Model *model);
