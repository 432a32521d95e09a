/*
 * Holds the triggers that wait for a module of a given name and works out which of them fire for a
 * list of modules. The list owns its triggers: add() creates them, and remove(), delete_all() or
 * the destructor deletes them. The result of fire_for() lives in a member, so its content is good
 * only until the next fire_for() or delete_all().
 */
#include "idsl/module_load_watch_list.hpp"

#include "host/cul_os_services.hpp"
#include "idsl/debuggee_triggers.hpp"
#include "idsl/module.hpp"
#include "images/image_file.hpp"

Module_Load_Watch_List::Module_Load_Watch_List(CUL_OS_Services *name_source)
    : name_source_(name_source) {}

// Triggers left when the address space goes would be lost otherwise.
Module_Load_Watch_List::~Module_Load_Watch_List() { Module_Load_Watch_List::delete_all(); }

Module_Load_Trigger *Module_Load_Watch_List::add(const IString &name,
                                                 Trigger_Condition *condition) {
  auto *trigger = new Module_Load_Trigger(name, condition);
  triggers_.append(trigger);
  return trigger;
}

void Module_Load_Watch_List::remove(Module_Load_Trigger *trigger) {
  for (uint32_t i = 0; i < triggers_.count(); ++i) {
    if (triggers_.at(i) != trigger)
      continue;
    triggers_.remove_at(i);
    delete trigger;
    return;
  }
}

void Module_Load_Watch_List::delete_all() {
  const CUL_Pointer_List<Module_Load_Trigger> doomed = triggers_;
  // Both lists are emptied before a trigger is deleted, so neither holds a pointer to a dead
  // trigger while the destructors run.
  triggers_ = CUL_Pointer_List<Module_Load_Trigger>(1);
  fired_ = CUL_Pointer_List<Module_Load_Trigger>(8);
  for (uint32_t i = 0; i < doomed.count(); ++i)
    delete doomed.at(i);
}

const CUL_Pointer_List<Module_Load_Trigger> &
Module_Load_Watch_List::fire_for(const CUL_Pointer_List<Module> &modules, Thread *thread) {
  fired_ = CUL_Pointer_List<Module_Load_Trigger>(8);
  for (uint32_t m = 0; m < modules.count(); ++m) {
    Image_File *image = modules.at(m)->image();
    if (image == nullptr)
      continue;
    // Only the module's name is brought to canonical form; the trigger's name is compared as it
    // stands.
    IString name = image->file_name();
    if (name_source_ != nullptr)
      name_source_->canonical_name(name);
    for (uint32_t i = 0; i < triggers_.count(); ++i) {
      Module_Load_Trigger *trigger = triggers_.at(i);
      if (trigger->name() == name && trigger->fire(thread) == 1)
        fired_.append(trigger);
    }
  }
  return fired_;
}
