// Part, module, thread and breakpoint change lists for tests: they
// keep what was noted and count nothing, so no packet is written.
#pragma once

#include "epdc/session/model_change_lists.hpp"
#include "idsl/thread.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/program_thread.hpp"

#include <algorithm>
#include <vector>

// What the real lists keep as a copy when noted, not as the object: a removed
// object's note outlives it.
inline bool noted_as_copy(EPDC_Breakpoint *b) {
  return (b->state() & EPDC_Breakpoint::deleted) != 0;
}
inline bool noted_as_copy(EPDC_Part *p) { return (p->flags() & EPDC_Part::gone) != 0; }
inline bool noted_as_copy(EPDC_Module *m) { return m->kind() == EPDC_Module::unloaded; }
inline bool noted_as_copy(EPDC_Thread *t) {
  const Thread *debuggee = t->controller() != nullptr ? t->controller()->thread() : nullptr;
  return debuggee == nullptr || debuggee->state() == Thread::exited;
}

template <class Base, class Object> class Recording_Change_List : public Base {
public:
  explicit Recording_Change_List(EPDC_Stream_Factory *session) : Base(session) {}
  void add(Object *object) override {
    noted.push_back(object);
    if (noted_as_copy(object))
      copies_.push_back(object);
  }
  // As the real lists: the object's live notes go, those kept as copies stay.
  void forget(const Object *object) override {
    auto copy = std::find(copies_.begin(), copies_.end(), object);
    if (copy != copies_.end()) {
      copies_.erase(copy);
      return;
    }
    noted.erase(std::remove(noted.begin(), noted.end(), object), noted.end());
  }
  void write_item(EPDC_Stream &, uint32_t) override {}
  uint32_t item_size(uint32_t) override { return 0; }
  void clear_items() override {
    noted.clear();
    copies_.clear();
  }
  std::vector<Object *> noted;

private:
  std::vector<const Object *> copies_;
};

using Recording_Part_List = Recording_Change_List<Part_Change_List, EPDC_Part>;
using Recording_Module_List = Recording_Change_List<Module_Change_List, EPDC_Module>;
using Recording_Thread_List = Recording_Change_List<Thread_Change_List, EPDC_Thread>;
using Recording_Breakpoint_List = Recording_Change_List<Breakpoint_Change_List, EPDC_Breakpoint>;
