#include "idsl/address_space.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/cul_exception.hpp"
#include "cul/unsigned_bits.hpp"
#include "idsl/address_location.hpp"
#include "idsl/address_range.hpp"
#include "idsl/module.hpp"
#include "idsl/module_load_watch_list.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/process.hpp"
#include "idsl/section.hpp"
#include "idsl/storage_monitor.hpp"
#include "idsl/watchpoint.hpp"
#include "idsl/watchpoint_manager.hpp"

#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

namespace {

std::string_view trim_blanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool all_hex_digits(std::string_view text) {
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c)))
      return false;
  return true;
}

// The digits in the radix, or nothing when a character is not one of them.
// A value past 32 bits gives 0xFFFFFFFF.
std::optional<uint32_t> parse_digits(std::string_view digits, uint32_t radix) {
  if (digits.empty() || (radix != 2 && radix != 10 && radix != 16))
    return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = uint32_t(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = uint32_t(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = uint32_t(c - 'A' + 10);
    else
      return std::nullopt;
    if (digit >= radix)
      return std::nullopt;
    value = value * radix + digit;
    if (value > 0xFFFFFFFFu)
      value = 0x100000000u; // stays too large; every digit is still checked
  }
  return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(value);
}

uint16_t hex_word(std::string_view digits) {
  uint16_t value = 0;
  for (char c : digits)
    value = uint16_t(value * 16 + (std::isdigit(static_cast<unsigned char>(c))
                                       ? c - '0'
                                       : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10));
  return value;
}

} // namespace

Address_Space::Address_Space(Process *process, const IString &name,
                             const CUL_Buffer &breakpoint_bytes, CUL_OS_Services *name_normalizer)
    : name_(name), module_load_watches_(std::make_unique<Module_Load_Watch_List>(name_normalizer)),
      storage_monitors_(std::make_unique<Storage_Monitor_Table>(this)), process_(process),
      patches_(std::make_unique<Patch_Manager>(this, breakpoint_bytes)) {}

Address_Space::~Address_Space() {
  while (modules_.count() != 0)
    remove_module(modules_.at(modules_.count() - 1));
}

void Address_Space::exchange_parts_for_testing(std::unique_ptr<Patch_Manager> &patches,
                                               std::unique_ptr<Module_Load_Watch_List> &watches,
                                               std::unique_ptr<Watchpoint_Manager> &watchpoints) {
  if (patches != nullptr)
    patches_.swap(patches);
  if (watches != nullptr)
    module_load_watches_.swap(watches);
  if (watchpoints != nullptr)
    watchpoints_.swap(watchpoints);
}

Patch_Trigger *Address_Space::plant_trigger(const Unsigned_Bits &address,
                                            Trigger_Condition *condition) {
  Section *section = find_section(address);
  if (section != nullptr && section->is_kernel() != 0)
    return nullptr;
  return patches_->plant_trigger(address, condition);
}

std::unique_ptr<Address_Location> Address_Space::parse_address(const IString &text,
                                                               uint32_t radix) {
  const std::string_view whole = text.view();
  const size_t colon = whole.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view selector = trim_blanks(whole.substr(0, colon));
    const std::string_view offset = trim_blanks(whole.substr(colon + 1));
    if (!all_hex_digits(selector) || !all_hex_digits(offset))
      return nullptr;
    return make_segmented_location(
        Address_Range(Unsigned_Bits(hex_word(selector)), Unsigned_Bits(hex_word(offset))));
  }
  std::string_view digits = trim_blanks(whole);
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    if (radix != 16)
      return nullptr;
    digits.remove_prefix(2);
  }
  const std::optional<uint32_t> value = parse_digits(digits, radix);
  if (!value)
    return nullptr;
  return make_location(Unsigned_Bits(*value));
}

std::unique_ptr<Address_Location> Address_Space::make_location(const Unsigned_Bits &address) {
  return std::make_unique<Address_Location>(this, address);
}

std::unique_ptr<Location_Range> Address_Space::make_range(const Location &start,
                                                          const Unsigned_Bits &length) {
  return std::make_unique<Location_Range>(start, length);
}

std::unique_ptr<Location_Range> Address_Space::make_range(const Unsigned_Bits &start,
                                                          const Unsigned_Bits &length) {
  return std::make_unique<Location_Range>(Address_Location(this, start), length);
}

std::unique_ptr<Location_Range> Address_Space::readable_range(const Location &) { return nullptr; }

Unsigned_Bits &Address_Space::page_size(Unsigned_Bits &out) { return os_page_size(out); }

uint32_t Address_Space::read(CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length) {
  const uint32_t count = read_raw(buffer, address, length);
  if (count != 0)
    patches_->hide_patches(address, buffer);
  return count;
}

void Address_Space::remove_patch_trigger(Patch_Trigger *trigger) {
  patches_->remove_trigger(trigger);
}

std::unique_ptr<Address_Location> Address_Space::make_segmented_location(const Address_Range &) {
  return nullptr;
}

uint32_t Address_Space::write(const CUL_Buffer &buffer, const Unsigned_Bits &address,
                              uint32_t length, uint8_t fill) {
  CUL_Buffer filled;
  const CUL_Buffer *written = &buffer;
  if (buffer.length() < length) {
    filled = CUL_Buffer(length, fill);
    filled.write_at(buffer, 0);
    written = &filled;
  }
  const uint32_t count = write_raw(*written, address, length);
  if (count == 0)
    return count;
  patches_->after_write(address, *written, count);
  storage_monitors_->refresh_touching(address, count);
  return count;
}

Storage_Monitor *Address_Space::create_storage_monitor(const Location &start,
                                                       const Unsigned_Bits &length) {
  return storage_monitors_->create(start, length);
}

void Address_Space::remove_storage_monitor(Storage_Monitor *monitor) {
  storage_monitors_->remove(monitor);
}

Storage_Watch *Address_Space::set_watch(uint16_t &code, const Location &address, uint32_t length,
                                        uint8_t kind, Trigger_Condition *filter) {
  Watchpoint_Manager *manager = watchpoint_manager();
  if (manager == nullptr) {
    code = 1;
    return nullptr;
  }
  return manager->add(code, address, length, kind, filter);
}

void Address_Space::remove_watch(Storage_Watch *watch) {
  Watchpoint_Manager *manager = watchpoint_manager();
  if (manager != nullptr && watch != nullptr)
    manager->remove(dynamic_cast<Watchpoint *>(watch));
}

void Address_Space::refresh_storage_monitors() { storage_monitors_->refresh_all(); }

void Address_Space::add_module(Module *module) {
  modules_.append(module);
  CUL_Pointer_List<Section> &module_sections = module->sections();
  for (uint32_t i = 0; i < module_sections.count(); ++i)
    sections_.append(module_sections.at(i));
}

void Address_Space::remove_module(Module *module) {
  uint32_t index = modules_.count();
  while (index != 0 && modules_.at(index - 1) != module)
    --index;
  if (index == 0)
    throw CUL_Exception("zemb/src/dsl/idsl/idcas", 482, CUL_ENTRY_NOT_FOUND);
  if (process_ != nullptr)
    process_->notify_module_removed(module);
  const CUL_Pointer_List<Section> module_sections = module->sections();
  for (uint32_t i = 0; i < module_sections.count(); ++i) {
    for (uint32_t j = 0; j < sections_.count(); ++j) {
      if (sections_.at(j) == module_sections.at(i)) {
        sections_.remove_at(j);
        break;
      }
    }
  }
  delete module;
  modules_.remove_at(index - 1);
}

Section *Address_Space::find_section(const Unsigned_Bits &address) {
  if (last_section_ != nullptr && last_section_->contains(address))
    return last_section_;
  for (uint32_t i = 0; i < sections_.count(); ++i) {
    Section *section = sections_.at(i);
    if (section->contains(address) && !section->is_debug_data()) {
      last_section_ = section;
      return section;
    }
  }
  return nullptr;
}

void Address_Space::forget_section(const Section *section) {
  if (last_section_ == section)
    last_section_ = nullptr;
}
