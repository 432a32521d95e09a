// The memory of one Win32 debuggee process: pages of 4096 bytes read and
// written through the process handle, watch kinds 2 and 3.
#pragma once

#include "idsl/address_space.hpp"

#include <cstdint>

class NT_Process;

class NT_Address_Space : public Address_Space {
public:
  // Named by the decimal process id; breakpoints are 0xCC.
  NT_Address_Space(NT_Process *process, uint32_t process_id, CUL_OS_Services *name_normalizer);
  // Destroys its watchpoint manager.
  ~NT_Address_Space() override;

  std::unique_ptr<Location_Range> readable_range(const Location &location) override;
  Watchpoint_Manager *watchpoint_manager() override;
  Unsigned_Bits &os_page_size(Unsigned_Bits &out) override;
  // Whole when the range reads at once, else page by page up to the first
  // page that does not read.
  uint32_t read_raw(CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length) override;
  // The count written, 0 when refused; never retried in parts.
  uint32_t write_raw(const CUL_Buffer &buffer, const Unsigned_Bits &address,
                     uint32_t length) override;

private:
  void *process_handle() const;

  NT_Process *nt_process_;
};
