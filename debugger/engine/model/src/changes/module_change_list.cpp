/*
 * Collects loaded and unloaded modules and writes them as items with a fixed head, a list of part
 * numbers and two names. Live modules are kept by pointer and removed ones as copies, with the
 * live ones first in the index order. The sizes and offsets are worked out ahead of the writing,
 * so they must follow the same layout.
 */
#include "model/changes/module_change_list.hpp"

#include "codec/epdc_stream.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"

namespace {

// One flag byte, three 4-byte words for the identifier and the name offsets, and a 2-byte part
// count.
constexpr uint32_t fixed_bytes = 15;

uint32_t listed_parts(EPDC_Module *module) {
  uint32_t k = 0;
  // Null parts are left out here as in write_item(), or the count and the name offsets would not
  // fit what is written.
  for (EPDC_Part *part : module->parts())
    k += part != nullptr;
  return k;
}

} // namespace

EPDC_Module_Change_List::EPDC_Module_Change_List(EPDC_Stream_Factory *session)
    : Module_Change_List(session) {}

EPDC_Module_Change_List::~EPDC_Module_Change_List() { clear_items(); }

void EPDC_Module_Change_List::add(EPDC_Module *module) {
  if (module->kind() == EPDC_Module::unloaded)
    removed_.push_back({module->name(), module->second_name(), module->identifier(),
                        uint8_t((module->flags() & ~0x40) | 0x20)});
  else
    live_.push_back(module);
  count_item();
}

void EPDC_Module_Change_List::forget(const EPDC_Module *module) {
  // Removed entries need no search, as they hold copies and no pointer to the module.
  for (size_t i = live_.size(); i-- > 0;)
    if (live_[i] == module) {
      live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
      uncount_item();
    }
}

uint32_t EPDC_Module_Change_List::item_size(uint32_t index) {
  if (index >= item_count())
    return 0;
  if (index >= live_.size()) {
    const Removed_Module &m = removed_[index - live_.size()];
    return fixed_bytes + 2 + wire_text_length(m.name) + 2 + wire_text_length(m.file_name);
  }
  EPDC_Module *m = live_[index];
  return fixed_bytes + 2 * listed_parts(m) + 2 + wire_text_length(m->name()) + 2 +
         wire_text_length(m->second_name());
}

void EPDC_Module_Change_List::write_item(EPDC_Stream &stream, uint32_t index) {
  if (index >= item_count())
    return;
  uint32_t start = stream.position();
  if (index >= live_.size()) {
    const Removed_Module &m = removed_[index - live_.size()];
    uint32_t name_at = start + fixed_bytes;
    stream.put_u8(m.flags);
    stream.put_u32(m.identifier);
    stream.put_u32(name_at);
    stream.put_u32(name_at + 2 + wire_text_length(m.name));
    stream.put_u16(0);
    stream.put_string(m.name);
    stream.put_string(m.file_name);
    return;
  }
  EPDC_Module *m = live_[index];
  uint32_t k = listed_parts(m);
  // The names follow the 2-byte part numbers: with a start of 100 and 3 parts, the first name is
  // at 100 + 15 + 6 = 121.
  uint32_t name_at = start + fixed_bytes + 2 * k;
  stream.put_u8(m->flags());
  stream.put_u32(m->identifier());
  stream.put_u32(name_at);
  stream.put_u32(name_at + 2 + wire_text_length(m->name()));
  stream.put_u16(uint16_t(k));
  for (EPDC_Part *part : m->parts())
    if (part != nullptr)
      stream.put_u16(uint16_t(part->identifier()));
  stream.put_string(m->name());
  stream.put_string(m->second_name());
  // The flag has been sent by now, so a later item for this module goes out without it unless it
  // is set again.
  m->set_flags(m->flags() & ~0x40);
}

void EPDC_Module_Change_List::clear_items() {
  live_.clear();
  removed_.clear();
}
