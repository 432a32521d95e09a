// EPDC_PROCESS_LIST_GET (48): the system's processes, one text per column of
// the session's process column table.
#pragma once

#include "epdc/session/epdc_command.hpp"

#include <vector>

class Process_Description;
class Program_Loader;

class EPDC_Process_List_Command : public EPDC_Command {
public:
  EPDC_Process_List_Command(EPDC_Stream &request, EPDC_Model *model);
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;

  // The text of one column kind for one listed process.
  static IString column_text(uint32_t kind, const Process_Description &entry,
                             Program_Loader *loader);

private:
  // One text per process and column, in list order.
  std::vector<IString> texts_;
  uint32_t column_count_ = 0;
  uint32_t process_count_ = 0;
};

// The identifier and second number texts of a process description read as
// decimal numbers.
uint32_t decimal_text_value(const IString &text);
IString hexadecimal_text(uint32_t value);
