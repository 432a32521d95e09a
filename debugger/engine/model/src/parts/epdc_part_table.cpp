#include "model/parts/epdc_part_table.hpp"

#include "epdc/session/epdc_dispatcher.hpp"
#include "idsl/module.hpp"
#include "idsl/module_address.hpp"
#include "images/time_stamp.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/model_debuggee_listener.hpp"
#include "model/program/engine_model_factories.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/model_session.hpp"
#include "program/program_process.hpp"

#include <algorithm>
#include <iterator>

EPDC_Part_Table::EPDC_Part_Table(EPDC_Model *model)
    : model_(model), breakpoint_table_(model->breakpoint_table()),
      dispatcher_(model->session()->dispatcher()), program_(model->program()) {}

EPDC_Part_Table::~EPDC_Part_Table() {
  while (!modules_.empty()) {
    forget_notes(modules_.back().get());
    modules_.pop_back();
  }
  listener_.reset();
}

void EPDC_Part_Table::forget_notes(EPDC_Module *module) {
  if (dispatcher_ == nullptr)
    return;
  for (EPDC_Part *part : module->all_parts())
    dispatcher_->forget_part(part);
  dispatcher_->forget_module(module);
}

void EPDC_Part_Table::watch_debuggee(Program_Process *debuggee) {
  if (listener_ == nullptr && debuggee != nullptr)
    listener_ = std::make_unique<Model_Debuggee_Listener>(this, program_, debuggee);
}

void EPDC_Part_Table::release_debuggee() {
  listener_.reset();
  model_->set_debuggee(nullptr);
}

void EPDC_Part_Table::note_changed_part(EPDC_Part *part) {
  if (collecting_)
    dispatcher_->add_part_change(part);
}

void EPDC_Part_Table::note_changed_module(EPDC_Module *module) {
  if (collecting_ && !model_->start_failed())
    dispatcher_->add_module_change(module);
}

void EPDC_Part_Table::start_collecting() {
  collecting_ = true;
  for (const auto &module : modules_) {
    module->set_flags(module->flags() | 0x40);
    note_changed_module(module.get());
    for (EPDC_Part *part : module->parts()) {
      part->set_flags(0);
      part->set_flags(0x28);
    }
  }
}

void EPDC_Part_Table::add_module(std::unique_ptr<EPDC_Module> module) {
  modules_.push_back(std::move(module));
  ++last_module_identifier_;
  modules_changed_ = 1;
}

template <typename Find>
EPDC_Part *EPDC_Part_Table::find_part_with_hint(Find find, bool skip_unloaded) {
  if (last_module_ != nullptr)
    if (EPDC_Part *part = find(*last_module_))
      return part;
  for (const auto &module : modules_) {
    if (skip_unloaded && module->kind() == EPDC_Module::unloaded)
      continue;
    if (EPDC_Part *part = find(*module)) {
      last_module_ = module.get();
      return part;
    }
  }
  return nullptr;
}

EPDC_Part *EPDC_Part_Table::find_part_for_unit(const Module_Address &address) {
  return find_part_with_hint(
      [&](EPDC_Module &module) { return module.find_part_for_unit(address); });
}

EPDC_Part *EPDC_Part_Table::find_part_for_debug_unit(const Unit_Debug_Model *unit) {
  return find_part_with_hint([&](EPDC_Module &module) { return module.find_part_by_object(unit); },
                             false);
}

EPDC_Part *EPDC_Part_Table::find_part_by_address(const Unsigned_Bits &address) {
  // Without a debuggee there are no module-relative forms.
  if (Program_Process *debuggee = model_->debuggee()) {
    std::vector<Module_Address> forms;
    debuggee->to_module_address(forms, address);
    if (forms.size() == 1)
      return find_part_for_unit(forms.front());
  }
  for (const auto &module : modules_)
    for (EPDC_Part *part : module->all_parts())
      if (part->as_no_debug_part() != nullptr && part->holds_address(address))
        return part;
  return nullptr;
}

void EPDC_Part_Table::apply_module_changes() {
  if (modules_changed_ == 0)
    return;
  for (size_t i = modules_.size(); i-- > 0;) {
    EPDC_Module *module = modules_[i].get();
    switch (module->kind()) {
    case EPDC_Module::new_module:
      note_changed_module(module);
      if (collecting_) {
        dispatcher_->note_change(1, static_cast<uint32_t>(module->parts().size()));
        for (EPDC_Part *part : module->parts())
          dispatcher_->add_part_change(part);
      }
      module->set_kind(EPDC_Module::reported);
      continue;
    case EPDC_Module::reported:
      continue;
    case EPDC_Module::unloaded:
      model_->forget_module_parts(module);
      if (EPDC_Monitor_Table *monitors = model_->existing_monitor_table())
        monitors->module_gone(module);
      note_changed_module(module);
      for (EPDC_Part *part : module->parts())
        part->set_flags(0x18);
      break;
    default:
      break;
    }
    if (dmle_entry_ != nullptr && dmle_entry_->part()->module() == module)
      dmle_entry_ = nullptr;
    if (last_module_ == module)
      last_module_ = nullptr;
    forget_notes(module);
    modules_.erase(modules_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  breakpoint_table_->renote_bound();
  last_module_ = nullptr;
  modules_changed_ = 0;
}

void EPDC_Part_Table::module_loaded(Program_Process *process, Module_Debug_Model *image,
                                    Module *load_word) {
  for (const auto &module : modules_) {
    if (module->image() != image)
      continue;
    module->reload(load_word);
    module->set_kind(module->kind() == EPDC_Module::unloaded ? EPDC_Module::reported
                                                             : EPDC_Module::new_module);
    breakpoint_table_->module_breakpoints(module.get());
    return;
  }
  std::unique_ptr<EPDC_Module> made =
      make_epdc_module(last_module_identifier_ + 1, image, process, load_word, this);
  if (made == nullptr)
    return;
  EPDC_Module *module = made.get();
  if (model_->default_address_space() == nullptr)
    if (Address_Space *space = module->address_space_source())
      model_->set_default_address_space(space);
  add_module(std::move(made));
  if (EPDC_Monitor_Table *monitors = model_->existing_monitor_table())
    monitors->module_loaded(module);
  breakpoint_table_->bind_for_module(module);
  if (dmle_entry_ == nullptr)
    dmle_entry_ = module->find_dmle_entry();
  breakpoint_table_->module_breakpoints(module);
}

void EPDC_Part_Table::module_unloaded(Module *load_word) {
  for (const auto &module : modules_) {
    if (module->load_word() != load_word)
      continue;
    if (module->kind() == EPDC_Module::new_module) {
      module->set_kind(EPDC_Module::dropped);
    } else {
      module->set_kind(EPDC_Module::unloaded);
      if (last_module_ == module.get())
        last_module_ = nullptr;
    }
    breakpoint_table_->remove_automatic();
    modules_changed_ = 1;
  }
}

EPDC_Module *EPDC_Part_Table::find_module_by_id(uint32_t identifier) {
  for (const auto &module : modules_)
    if (module->identifier() == identifier)
      return last_module_ = module.get();
  return nullptr;
}

EPDC_Module *EPDC_Part_Table::find_module_by_name(const IString &name) {
  for (const auto &module : modules_)
    if (module->name() == name)
      return last_module_ = module.get();
  return nullptr;
}

EPDC_Module *EPDC_Part_Table::find_module_by_second_name(const IString &name) {
  for (const auto &module : modules_)
    if (module->second_name() == name)
      return last_module_ = module.get();
  return nullptr;
}

EPDC_Part *EPDC_Part_Table::find_part_by_id(uint32_t identifier) {
  return find_part_with_hint(
      [&](EPDC_Module &module) { return module.find_part_by_id(identifier); });
}

void EPDC_Part_Table::find_entries(std::vector<EPDC_Entry *> &out, const IString &name,
                                   uint32_t case_flag) {
  for (const auto &module : modules_)
    for (EPDC_Part *part : module->parts()) {
      if ((part->flags() & EPDC_Part::has_debug_info) == 0 && !part->has_entry(name, case_flag))
        continue;
      std::vector<EPDC_Entry *> found;
      part->find_entries(found, name, case_flag);
      for (EPDC_Entry *entry : found)
        if (entry->part() == part)
          out.push_back(entry);
    }
}

void EPDC_Part_Table::find_inlined_copies(std::vector<EPDC_Entry *> &out, const IString &name,
                                          uint32_t case_flag) {
  for (const auto &module : modules_)
    for (EPDC_Part *part : module->parts())
      if ((part->flags() & EPDC_Part::has_debug_info) != 0)
        part->find_inlined_copies(out, name, case_flag);
}

EPDC_Entry *EPDC_Part_Table::find_entry(uint32_t identifier) {
  for (const auto &module : modules_)
    for (EPDC_Part *part : module->parts())
      if (EPDC_Entry *entry = part->entry_by_id(identifier))
        return entry;
  return nullptr;
}

EPDC_Entry *EPDC_Part_Table::find_located_entry(uint32_t key) {
  for (const auto &module : modules_)
    for (EPDC_Part *part : module->parts())
      if (EPDC_Entry *entry = part->located_entry(key))
        return entry;
  return nullptr;
}

namespace {

// Year, month, day, hour, minute and second, in that order.
bool earlier(const Time_Stamp &a, const Time_Stamp &b) {
  const uint32_t left[] = {a.year(), a.month(), a.day(), a.hour(), a.minute(), a.second()};
  const uint32_t right[] = {b.year(), b.month(), b.day(), b.hour(), b.minute(), b.second()};
  return std::lexicographical_compare(std::begin(left), std::end(left), std::begin(right),
                                      std::end(right));
}

} // namespace

const Time_Stamp *EPDC_Part_Table::newest_time_stamp() {
  const Time_Stamp *newest = nullptr;
  for (const auto &module : modules_) {
    const Time_Stamp *stamp = module->time_stamp();
    if (stamp == nullptr)
      continue;
    if (newest == nullptr || earlier(*newest, *stamp))
      newest = stamp;
  }
  return newest;
}
