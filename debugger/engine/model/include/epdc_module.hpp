// A loaded module as the part table keeps it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Part;
class Module_Address;

class EPDC_Module {
public:
  // Kinds as the part table moves them.
  enum : uint8_t { new_module = 0, reported = 1, unloaded = 2, dropped = 3 };

  virtual ~EPDC_Module() = default;
  virtual uint32_t identifier() = 0;
  virtual uint8_t flags() = 0;
  virtual void set_flags(uint8_t flags) = 0;
  virtual uint8_t kind() = 0;
  virtual void set_kind(uint8_t kind) = 0;
  virtual std::vector<EPDC_Part *> &parts() = 0;
  // Every part, with those made for code without debug information.
  virtual std::vector<EPDC_Part *> &all_parts() = 0;
  virtual EPDC_Part *find_part_by_id(uint32_t identifier) = 0;
  virtual void add_part_without_debug_info(std::unique_ptr<EPDC_Part> part) = 0;
  // The part of the debug unit that holds a module-relative address.
  virtual EPDC_Part *find_part_for_unit(const Module_Address &address) = 0;
};
