// EPDC_STORAGE_OPEN2 (18): opens a storage monitor; the monitor reaches the
// front end in the storage change packet.
#pragma once

#include "epdc/session/epdc_command.hpp"

class EPDC_Storage_Open_Command : public EPDC_Command {
public:
  EPDC_Storage_Open_Command(EPDC_Stream &request, EPDC_Model *model);
  // A failed open answers its message and takes the monitor out again.
  std::unique_ptr<EPDC_Stream> build_reply() override;
  uint32_t storage_identifier() const { return identifier_; }

private:
  uint32_t identifier_ = 0;
  bool opened_ = false;
  IString error_text_;
};

std::unique_ptr<EPDC_Command> make_storage_open_command(EPDC_Stream &request, EPDC_Model *model);
