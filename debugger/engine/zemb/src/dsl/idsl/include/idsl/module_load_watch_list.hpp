// The triggers of one address space that wait for a module to be loaded.
#pragma once

#include "cul/cul_list.hpp"

class CUL_OS_Services;
class IString;
class Module;
class Module_Load_Trigger;
class Thread;
class Trigger_Condition;

class Module_Load_Watch_List {
public:
  explicit Module_Load_Watch_List(CUL_OS_Services *name_source);
  Module_Load_Watch_List(const Module_Load_Watch_List &) = delete;
  Module_Load_Watch_List &operator=(const Module_Load_Watch_List &) = delete;
  // Deletes the triggers still there (each tells its listeners).
  virtual ~Module_Load_Watch_List();

  // Deletes every trigger (each tells its listeners) and empties the list.
  virtual void delete_all();

  CUL_OS_Services *name_source() const { return name_source_; }
  // A new trigger for loads of the module name, kept until removed.
  Module_Load_Trigger *add(const IString &name, Trigger_Condition *condition);
  // Deletes the trigger when the list holds it.
  void remove(Module_Load_Trigger *trigger);
  // Fires, with the thread, every trigger whose name is the canonical name of
  // one of the modules (once per matching module); the triggers that fired.
  const CUL_Pointer_List<Module_Load_Trigger> &fire_for(const CUL_Pointer_List<Module> &modules,
                                                        Thread *thread);
  const CUL_Pointer_List<Module_Load_Trigger> &triggers() const { return triggers_; }

private:
  CUL_OS_Services *name_source_;
  CUL_Pointer_List<Module_Load_Trigger> triggers_{1};
  CUL_Pointer_List<Module_Load_Trigger> fired_{8};
};
