// Part, module, thread and breakpoint change lists for tests: they
// keep what was noted and count nothing, so no packet is written.
#pragma once

#include "model_change_lists.hpp"

#include <algorithm>
#include <vector>

template <class Base, class Object> class Recording_Change_List : public Base {
public:
  explicit Recording_Change_List(EPDC_Stream_Factory *session) : Base(session) {}
  void add(Object *object) override { noted.push_back(object); }
  void forget(const Object *object) override {
    noted.erase(std::remove(noted.begin(), noted.end(), object), noted.end());
  }
  void write_item(EPDC_Stream &, uint32_t) override {}
  uint32_t item_size(uint32_t) override { return 0; }
  void clear_items() override { noted.clear(); }
  std::vector<Object *> noted;
};

using Recording_Part_List = Recording_Change_List<Part_Change_List, EPDC_Part>;
using Recording_Module_List = Recording_Change_List<Module_Change_List, EPDC_Module>;
using Recording_Thread_List = Recording_Change_List<Thread_Change_List, EPDC_Thread>;
using Recording_Breakpoint_List = Recording_Change_List<Breakpoint_Change_List, EPDC_Breakpoint>;
