// What a module's parts ask of the debuggee and of the engine about the
// module's code: where its module addresses lie in the debuggee, its bytes,
// the disassembler, the session and the host's naming services.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class CUL_Buffer;
class CUL_OS_Services;
class Engine_Session;
class Location;
class Module_Address;
class Unsigned_Bits_Holder;

class Module_Code_Service {
public:
  virtual ~Module_Code_Service() = default;
  // Appends the debuggee addresses of a module address.
  virtual void machine_addresses(std::vector<uint32_t> &out, const Module_Address &address) = 0;
  // The one debuggee location of a module address; null for none or several.
  virtual std::unique_ptr<Location> machine_location(const Module_Address &address) = 0;
  // Appends the module-relative forms of a debuggee address.
  virtual void module_addresses(std::vector<Module_Address> &out, uint32_t address) = 0;
  // False when the bytes cannot all be read.
  virtual bool read_code(CUL_Buffer &out, uint32_t address, uint32_t length) = 0;
  // The readable stretch of the page at the address; false when none.
  virtual bool readable_range(uint32_t address, uint32_t &start, uint32_t &length) = 0;
  // The selector:offset text of a 16-bit address; false without one.
  virtual bool segmented_text(uint32_t address, IString &text) = 0;
  // Null when there is none.
  virtual const Unsigned_Bits_Holder *disassembler() = 0;
  // Null when files cannot be read.
  virtual Engine_Session *session() = 0;
  // Null when names are taken as they are.
  virtual CUL_OS_Services *os_services() = 0;
  virtual IString message_text(uint32_t number) = 0;
  // The value of an engine setting; empty when unset.
  virtual IString setting(const IString &name) = 0;
};
