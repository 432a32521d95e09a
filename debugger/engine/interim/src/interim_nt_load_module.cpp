// Least body of module loading until image files land: nothing is loaded,
// and the image's file handle is not kept open.
#include "module_load_record.hpp"
#include "nt_event_records.hpp"
#include "nt_process.hpp"

uint32_t NT_Process::load_module(CUL_Pointer_List<Module> &, uint32_t,
                                 const CUL_Pointer_List<Module_Load_Record> &records) {
  if (records.count() == 0)
    return 1;
  const auto *record = dynamic_cast<const NT_Module_Load_Record *>(records.at(0));
  if (record != nullptr && record->details().hFile != nullptr)
    CloseHandle(record->details().hFile);
  return 1;
}
