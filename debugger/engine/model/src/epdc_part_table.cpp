#include "epdc_part_table.hpp"

#include "engine_session.hpp"
#include "epdc_breakpoint_table.hpp"
#include "epdc_dispatcher.hpp"
#include "epdc_model.hpp"
#include "epdc_module.hpp"
#include "epdc_monitor_table.hpp"
#include "epdc_part.hpp"
#include "epdc_program.hpp"
#include "module_address.hpp"
#include "program_process.hpp"

EPDC_Part_Table::EPDC_Part_Table(EPDC_Model *model)
    : model_(model), breakpoint_table_(model->breakpoint_table()),
      dispatcher_(model->session()->dispatcher()), program_(model->program()) {}

EPDC_Part_Table::~EPDC_Part_Table() {
  while (!modules_.empty())
    modules_.pop_back();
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

EPDC_Part *EPDC_Part_Table::find_part_for_unit(const Module_Address &address) {
  if (last_module_ != nullptr)
    if (EPDC_Part *part = last_module_->find_part_for_unit(address))
      return part;
  for (const auto &module : modules_) {
    if (module->kind() == EPDC_Module::unloaded)
      continue;
    if (EPDC_Part *part = module->find_part_for_unit(address)) {
      last_module_ = module.get();
      return part;
    }
  }
  return nullptr;
}

EPDC_Part *EPDC_Part_Table::find_part_by_address(const Unsigned_Bits &address) {
  // Without a debuggee there are no module-relative forms.
  if (Program_Process *debuggee = model_->debuggee()) {
    std::vector<Module_Address> forms;
    debuggee->to_module_address(forms, address);
    if (forms.size() == 1)
      if (EPDC_Part *part = find_part_for_unit(forms.front()))
        return part;
    if (forms.size() == 1)
      return nullptr;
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
    modules_.erase(modules_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  breakpoint_table_->renote_bound();
  last_module_ = nullptr;
  modules_changed_ = 0;
}
