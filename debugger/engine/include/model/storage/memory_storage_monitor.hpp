// The engine's storage monitor: lines of debuggee memory around a base
// address, the copy last read, which lines changed, and their texts for the
// storage change item.
#pragma once

#include "codec/epdc_stream.hpp"
#include "codec/storage_change_source.hpp"
#include "model/storage/address_formatter.hpp"
#include "model/storage/epdc_storage.hpp"
#include "model/storage/storage_monitor_services.hpp"
#include "model/storage/unit_formatter.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Memory_Storage_Monitor final : public EPDC_Storage,
                                     public Storage_Change_Source,
                                     public Storage_Format_Owner,
                                     public Memory_Watch_Client {
public:
  // Change flags.
  enum : uint16_t {
    closed_flag = 0x8000,
    new_flag = 0x4000,
    enabled_flag = 0x2000,
    disabled_flag = 0x1000,
    lines_flag = 0x0800,
    all_lines_flag = 0x0400,
    reported_flag = 0x0080,
    follows_flag = 0x0040,
    no_address_flag = 0x0020,
    styles_flag = 0x0010
  };
  // Enablement bits.
  enum : uint32_t { enabled_bit = 0x80000000u, follow_bit = 0x40000000u };

  Memory_Storage_Monitor(uint32_t identifier, std::unique_ptr<Storage_Monitor_Services> services);
  // Leaves the list of monitors to refresh and ends its watch unreported.
  ~Memory_Storage_Monitor() override;

  // EPDC_Storage
  void start_collecting() override;
  void stop_collecting() override;
  void stop() override;
  uint32_t open(EPDC_Stream &request, IString &error_text) override;
  void set_enablement(EPDC_Stream &request) override;
  uint32_t set_range(EPDC_Stream &request, IString &error_text) override;
  uint32_t change_style(EPDC_Stream &request) override;
  uint32_t update(EPDC_Stream &request) override;
  void mark_closed() override { state_ |= closed_state; }
  bool deletion_listed() const override { return deletion_listed_; }
  void refresh_address() override;
  void forget_module(EPDC_Module *module) override;

  // Memory_Watch_Client
  void contents_changed() override;
  void watch_ended() override;

  // Storage_Change_Source
  uint32_t storage_id() const override { return identifier(); }
  int32_t first_line() const override { return first_line_; }
  int32_t last_line() const override { return last_line_; }
  uint32_t display_style() const override { return display_style_; }
  uint32_t address_style() const override { return address_style_; }
  uint32_t units_per_line() const override { return units_per_line_; }
  uint32_t address_width(int formatter) const override;
  uint32_t unit_width(int formatter) const override;
  uint16_t change_flags() const override { return change_flags_; }
  void set_change_flags(uint16_t flags) override { change_flags_ = flags; }
  uint32_t changed_line_count() const override { return changed_line_count_; }
  uint32_t first_changed_line() const override { return first_changed_line_; }
  const IString &base_text() const override { return base_text_; }
  IString line_text(uint32_t position, uint32_t column) const override;
  uint8_t unit_attribute(uint32_t position, uint32_t unit) const override;
  bool has_context() const override { return context_ != nullptr; }
  IString context_text() const override { return expression_; }
  EPDC_View_Location context_location() const override { return location_; }
  uint32_t entry_word() const override { return entry_; }
  uint32_t report_thread_id() const override { return thread_id(); }

  // Storage_Format_Owner
  std::optional<std::string> segmented_address(uint32_t flat) override;
  bool is_dbcs() const override { return dbcs_; }
  bool line_ends_in_dbcs(uint32_t position) const override;
  bool line_starts_in_dbcs(uint32_t position) const override;
  bool is_dbcs_lead_byte(uint8_t byte) const override;

  // 7 when the unit lies wholly in a block that was read, else 0.
  uint8_t unit_status(int64_t offset, uint32_t size) const;
  uint32_t thread_id() const;
  uint32_t bytes_per_line() const;
  uint32_t enablement() const { return enablement_; }
  const IString &address_text() const { return address_text_; }
  const std::vector<uint8_t> &contents() const { return contents_; }
  const std::vector<uint8_t> &line_flags() const { return line_flags_; }
  // Bits: 1 closed, 2 change pending, 4 a block not read, 8 collecting.
  uint8_t state() const { return state_; }

private:
  enum : uint8_t { closed_state = 1, pending_state = 2, unread_state = 4, collecting_state = 8 };

  struct Snapshot {
    std::vector<uint8_t> bytes;
    std::vector<Memory_Watch_Block> shape; // lengths and statuses; no bytes
    bool unread = false;
  };

  struct Styles {
    uint32_t address = 0;
    uint32_t display = 0;
    uint32_t units = 0;
  };
  // Address style, display style and units per line as the session and the
  // range allow them: EPDC_RC_OK, EPDC_RC_NOT_ACCEPTED or EPDC_RC_BAD_DISPLAY_STYLE.
  uint32_t read_styles(EPDC_Stream &request, Styles &styles);
  void make_unit_formatters(uint32_t display_style, uint32_t units_per_line);
  void make_address_formatters(uint32_t address_style);
  void read();
  Snapshot take_snapshot() const;
  std::vector<uint8_t> compute_line_flags(const std::vector<uint8_t> &bytes, uint32_t lines) const;
  void note_change();
  void drop_watch();
  void follow(bool on);
  uint32_t all_lines() const;
  uint32_t base_value() const;
  uint32_t first_address() const;
  // Reads an expression record at OFFSET: EPDC_RC_OK, or EPDC_RC_REFUSED for an empty text;
  // HAS_TEXT tells whether it named a place and a text.
  uint32_t read_expression(EPDC_Stream &request, uint32_t offset, bool &has_text);
  // Evaluates the expression read last; the monitor's context is replaced
  // only on success.
  uint32_t evaluate(IString &error_text);
  std::string unit_line_text(uint32_t position, int formatter) const;

  std::unique_ptr<Storage_Monitor_Services> services_;
  Memory_Watch *watch_ = nullptr;
  uint32_t enablement_ = enabled_bit;
  std::unique_ptr<Storage_Expression> context_;
  std::vector<uint8_t> contents_;
  std::vector<Memory_Watch_Block> shape_;
  bool have_contents_ = false;
  IString base_text_ = "0";
  uint32_t units_per_line_ = 0;
  uint32_t display_style_ = 0;
  uint32_t address_style_ = 0;
  int32_t first_line_ = 0;
  int32_t last_line_ = 0;
  uint32_t changed_line_count_ = 0;
  uint32_t first_changed_line_ = 0;
  uint16_t change_flags_ = 0;
  EPDC_View_Location location_;
  uint32_t entry_ = 0;
  uint32_t thread_ = 0;
  IString expression_;
  IString address_text_;
  uint8_t state_ = collecting_state;
  std::unique_ptr<Address_Formatter> address_1_, address_2_;
  std::unique_ptr<Unit_Formatter> unit_1_, unit_2_;
  std::vector<uint8_t> line_flags_;
  bool dbcs_ = false;
  bool following_ = false;
  bool deletion_listed_ = false;
  bool reported_ = false;
  bool dying_ = false;
};
