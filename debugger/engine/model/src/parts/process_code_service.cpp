/*
 * Answers a process's questions about addresses, code bytes and texts by passing each on to
 * process_ or to services reached through model_. Address translation goes straight to process_,
 * reads go through the address space that space_of finds, and message texts and settings go
 * through session() and then os_services(). In the address, read and text requests a missing link
 * in that chain gives an empty, null or false answer, so callers can ask before a process or
 * session exists.
 */
#include "model/parts/process_code_service.hpp"

#include "cul/cul_buffer.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "idsl/address_location.hpp"
#include "idsl/address_space.hpp"
#include "idsl/intel_instruction_set.hpp"
#include "idsl/location.hpp"
#include "idsl/module_address.hpp"
#include "idsl/process.hpp"
#include "model/program/epdc_model.hpp"
#include "model/registers/intel_register_description.hpp"
#include "program/program_process.hpp"

namespace {

Address_Space *space_of(Program_Process *process) {
  if (process == nullptr || process->process() == nullptr)
    return nullptr;
  return process->process()->address_space();
}

} // namespace

void Process_Code_Service::machine_addresses(std::vector<uint32_t> &out,
                                             const Module_Address &address) {
  if (process_ == nullptr)
    return;
  std::vector<std::unique_ptr<Location>> found;
  process_->to_machine_addresses(found, address);
  for (const std::unique_ptr<Location> &location : found)
    out.push_back(location->address().low_word());
}

std::unique_ptr<Location> Process_Code_Service::machine_location(const Module_Address &address) {
  if (process_ == nullptr)
    return nullptr;
  std::vector<std::unique_ptr<Location>> found;
  process_->to_machine_addresses(found, address);
  // One match is required. With none there is nothing to return, and with two or more the choice
  // would be arbitrary, so both cases give null. A caller that can use several places calls
  // machine_addresses instead.
  if (found.size() != 1)
    return nullptr;
  return std::move(found.front());
}

void Process_Code_Service::module_addresses(std::vector<Module_Address> &out, uint32_t address) {
  if (process_ != nullptr)
    process_->to_module_address(out, Unsigned_Bits(address));
}

bool Process_Code_Service::read_code(CUL_Buffer &out, uint32_t address, uint32_t length) {
  Address_Space *space = space_of(process_);
  if (space == nullptr)
    return false;
  // A short read counts as failure: asking for 16 bytes and getting 12 returns false. The buffer
  // is not cleared here, so its content means nothing after false.
  return space->read(out, Unsigned_Bits(address), length) == length && out.length() >= length;
}

bool Process_Code_Service::readable_range(uint32_t address, uint32_t &start, uint32_t &length) {
  Address_Space *space = space_of(process_);
  if (space == nullptr)
    return false;
  std::unique_ptr<Location_Range> range =
      space->readable_range(Address_Location(space, Unsigned_Bits(address)));
  if (range == nullptr || range->start() == nullptr)
    return false;
  // Both outputs are written together and on success alone; after false they keep the caller's
  // values.
  start = range->start()->address().low_word();
  length = range->length().low_word();
  return true;
}

Engine_Session *Process_Code_Service::session() {
  return model_ == nullptr ? nullptr : dynamic_cast<Engine_Session *>(model_->session());
}

CUL_OS_Services *Process_Code_Service::os_services() {
  Engine_Session *s = session();
  return s == nullptr ? nullptr : s->os_services();
}

const Unsigned_Bits_Holder *Process_Code_Service::disassembler() {
  return intel_i386_description(os_services())->instruction_set();
}

IString Process_Code_Service::message_text(uint32_t number) {
  IString text;
  if (CUL_OS_Services *os = os_services())
    os->message_text(text, number);
  return text;
}

IString Process_Code_Service::setting(const IString &name) {
  CUL_OS_Services *os = os_services();
  if (os == nullptr || os->host_services() == nullptr)
    return IString();
  // A setting that is not set and a missing service look the same to the caller: an empty string.
  return os->host_services()->prefixed_environment(name).value_or(IString());
}
