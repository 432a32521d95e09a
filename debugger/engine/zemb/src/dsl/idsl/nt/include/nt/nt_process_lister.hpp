// The list of the processes on the system, from Toolhelp or the performance data.
#pragma once

#include "cul/cul_list.hpp"
#include "istring.hpp"
#include "win32/base.h"

#include <cstdint>

class Process_Entry {
public:
  Process_Entry(uint32_t process_id, uint32_t parent_process_id, const IString &program_name);

  uint32_t process_id() const { return process_id_; }
  uint32_t parent_process_id() const { return parent_process_id_; }
  const IString &program_name() const { return program_name_; }

private:
  uint32_t process_id_;
  uint32_t parent_process_id_;
  IString program_name_;
};

// Made for one listing.
class NT_Process_Lister {
public:
  NT_Process_Lister();

  // Appends one new entry per process (the caller deletes them) and answers the list. Any
  // failure ends the listing quietly with the entries gathered so far.
  CUL_Pointer_List<Process_Entry> &list(CUL_Pointer_List<Process_Entry> &out);

private:
  HKEY machine_key_;
  HKEY performance_key_;
};
