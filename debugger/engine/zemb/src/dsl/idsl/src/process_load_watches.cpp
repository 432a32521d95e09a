/*
 * Passes load watch requests on to the watch list of the process's address space; with no space or
 * no list, adding gives null and removing does nothing.
 */
#include "idsl/address_space.hpp"
#include "idsl/module_load_watch_list.hpp"
#include "idsl/process.hpp"

Module_Load_Trigger *Process::add_load_watch(const IString &name, Trigger_Condition *filter) {
  Module_Load_Watch_List *watches =
      address_space() == nullptr ? nullptr : address_space()->module_load_watches();
  return watches == nullptr ? nullptr : watches->add(name, filter);
}

void Process::remove_load_watch(Module_Load_Trigger *watch) {
  if (address_space() == nullptr || address_space()->module_load_watches() == nullptr)
    return;
  address_space()->module_load_watches()->remove(watch);
}
