// The code service of a module loaded in a debuggee process: its module
// addresses placed by the process, its bytes read from the process's memory,
// and the engine's decoder, session and host services.
#pragma once

#include "model/parts/module_code_service.hpp"

class EPDC_Model;
class Program_Process;

class Process_Code_Service : public Module_Code_Service {
public:
  Process_Code_Service(Program_Process *process, EPDC_Model *model)
      : process_(process), model_(model) {}

  void machine_addresses(std::vector<uint32_t> &out, const Module_Address &address) override;
  std::unique_ptr<Location> machine_location(const Module_Address &address) override;
  void module_addresses(std::vector<Module_Address> &out, uint32_t address) override;
  bool read_code(CUL_Buffer &out, uint32_t address, uint32_t length) override;
  bool readable_range(uint32_t address, uint32_t &start, uint32_t &length) override;
  bool segmented_text(uint32_t, IString &) override { return false; }
  const Unsigned_Bits_Holder *disassembler() override;
  Engine_Session *session() override;
  CUL_OS_Services *os_services() override;
  IString message_text(uint32_t number) override;
  IString setting(const IString &name) override;

private:
  Program_Process *process_;
  EPDC_Model *model_;
};
