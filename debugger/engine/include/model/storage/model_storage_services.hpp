// A storage monitor's services over the model: the debuggee's storage
// monitors of the model's default address space, the program's threads and
// the session's change lists.
#pragma once

#include "model/storage/storage_monitor_services.hpp"

#include <memory>
#include <vector>

class Address_Space;
class EPDC_Model;
class Debuggee_Memory_Watch;

class Model_Storage_Services : public Storage_Monitor_Services {
public:
  explicit Model_Storage_Services(EPDC_Model *model);
  // Ends the watches still open.
  ~Model_Storage_Services() override;

  Memory_Watch *watch(uint32_t start, uint32_t length) override;
  void drop(Memory_Watch *watch) override;
  bool in_code(uint32_t address) override;
  uint32_t write(uint32_t address, const uint8_t *bytes, uint32_t count) override;
  // A flat address space has no selector:offset form.
  std::optional<std::string> segmented_address(uint32_t) override { return std::nullopt; }
  std::optional<uint32_t> parse_address(const IString &text) override;
  uint32_t find_thread(uint32_t identifier) override;
  uint32_t evaluate_address(IString &address, const IString &text, EPDC_View_Location &location,
                            uint32_t &entry, uint32_t thread, IString &error_text,
                            std::unique_ptr<Storage_Expression> &context) override;
  void follow(EPDC_Storage *storage) override;
  void unfollow(EPDC_Storage *storage) override;
  void refresh_views() override;
  void report(Storage_Change_Source *monitor) override;
  void withdraw(Storage_Change_Source *monitor) override;
  char replacement_char() override;
  bool accepts_address_style(uint32_t style) override;
  bool accepts_display_style(uint32_t style) override;
  bool allows_code_writes() override;
  bool dbcs_enabled() override;
  bool is_dbcs_lead_byte(uint8_t byte) override;

private:
  Address_Space *space() const;

  EPDC_Model *model_;
  std::vector<std::unique_ptr<Debuggee_Memory_Watch>> watches_;
};
