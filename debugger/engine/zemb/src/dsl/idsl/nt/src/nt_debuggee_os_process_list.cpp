/*
 * Turns a fresh listing of the system's processes into Process_Description objects appended to the
 * caller's list; the loop owns each Process_Entry and frees it once its fields have been passed
 * on.
 */
#include "nt/nt_debuggee_os.hpp"

#include "idsl/process_description.hpp"
#include "nt/nt_process_lister.hpp"

#include <memory>

CUL_Pointer_List<Process_Description> &
NT_Debuggee_OS::process_list(CUL_Pointer_List<Process_Description> &out) {
  CUL_Pointer_List<Process_Entry> entries;
  NT_Process_Lister lister;
  lister.list(entries);
  for (uint32_t i = 0; i < entries.count(); ++i) {
    std::unique_ptr<Process_Entry> entry(entries.at(i));
    auto description = std::make_unique<Process_Description>(
        this, IString(entry->process_id()), IString(entry->parent_process_id()),
        entry->program_name(), IString(), IString());
    out.append(description.release());
  }
  return out;
}
