/*
 * Holds what the debugger shows of one debuggee thread: its stack, its registers and the monitors
 * for the local variables of the selected frame. An open stack and open locals each count as a
 * view, and the thread stays on the monitor table's list while that count is above zero. A refresh
 * brings the open views up to date. Local monitors are owned here until they are handed to the
 * dispatcher as deleted or taken out by identifier.
 */
#include "model/threads/epdc_thread.hpp"

#include "codec/epdc_constants.hpp"
#include "cul/unsigned_bits.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "idsl/thread.hpp"
#include "model/changes/monitor_change_list.hpp"
#include "model/changes/stack_change_list.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/model_session.hpp"
#include "model/registers/epdc_registers.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model/threads/epdc_thread_listener.hpp"
#include "model/threads/local_symbol_source.hpp"
#include "program/program_thread.hpp"

#include <algorithm>

EPDC_Thread::EPDC_Thread(Program_Thread *controller, uint32_t identifier, EPDC_Model *model)
    : identifier_(identifier), model_(model), controller_(controller) {
  // Without a model there are no registers, stack or listener, which is why the methods below test
  // for null.
  if (model_ == nullptr)
    return;
  registers_ = std::make_unique<EPDC_Registers>(model_, this);
  stack_ = std::make_unique<EPDC_Stack>(model_, this);
  if (controller_ != nullptr)
    listener_ = std::make_unique<EPDC_Thread_Listener>(this, model_, controller_);
}

EPDC_Thread::~EPDC_Thread() {
  // Set first because release_locals reads it: the monitors are then destroyed here and not queued
  // with the dispatcher.
  being_destroyed_ = true;
  // The lists are left no pointer to what goes with the thread.
  EPDC_Dispatcher *dispatcher = model_ != nullptr ? model_->session()->dispatcher() : nullptr;
  if (dispatcher != nullptr && stack_ != nullptr)
    if (auto *list = dynamic_cast<Stack_Change_List *>(dispatcher->change_list(EPDC_LIST_STACKS)))
      list->forget(stack_.get());
  stack_.reset();
  if (registers_ != nullptr)
    registers_->remove_all();
  registers_.reset();
  listener_.reset();
  if (dispatcher != nullptr) {
    if (auto *list =
            dynamic_cast<Monitor_Change_List *>(dispatcher->change_list(EPDC_LIST_MONITORS)))
      for (const auto &monitor : local_monitors_)
        list->forget(monitor.get());
    dispatcher->forget_thread(this);
  }
  release_locals();
  // An open stack view still holds the thread on the monitor table's list.
  if (open_views_ != 0) {
    // Whatever the count was, setting it to 1 makes the single release reach 0 and take the thread
    // off the list.
    open_views_ = 1;
    release_view();
  }
}

void EPDC_Thread::update_state(Program_Thread *controller) {
  Thread *thread = controller != nullptr ? controller->thread() : nullptr;
  // Without a debuggee thread the last known states stand and the program is told nothing.
  if (thread == nullptr)
    return;
  set_states(thread->state(), thread->is_thawed());
  if (model_ != nullptr)
    model_->program()->thread_stopped(this);
}

void EPDC_Thread::refresh() {
  if (stack_open_ && stack_ != nullptr)
    stack_->refresh();
  if (open_views_ != 0 && registers_ != nullptr)
    registers_->refresh();
  if (locals_monitored_)
    refresh_locals();
}

void EPDC_Thread::open_stack() {
  stack_open_ = true;
  if (stack_ != nullptr)
    stack_->build();
  add_view();
}

void EPDC_Thread::close_stack() {
  // A second close must not release a view that the locals may still hold.
  if (!stack_open_)
    return;
  stack_open_ = false;
  if (stack_ != nullptr)
    stack_->clear();
  release_view();
}

void EPDC_Thread::rebuild_stack() {
  stack_open_ = true;
  if (stack_ != nullptr)
    stack_->refresh();
}

// Only the step from 0 to 1 lists the thread, and only the step back to 0 removes it. Stack opened
// (1, listed), locals opened (2), stack closed (1, still listed), locals released (0, removed).
void EPDC_Thread::add_view() {
  if (open_views_++ != 0 || model_ == nullptr)
    return;
  if (EPDC_Monitor_Table *monitors = model_->monitor_table())
    monitors->add_thread(this);
}

void EPDC_Thread::release_view() {
  if (open_views_ == 0 || --open_views_ != 0 || model_ == nullptr)
    return;
  if (EPDC_Monitor_Table *monitors = model_->existing_monitor_table())
    monitors->remove_thread(this);
}

void EPDC_Thread::select_frame(uint32_t frame) {
  if (controller_ == nullptr || controller_->selected_frame() == frame)
    return;
  controller_->select_frame(frame);
  if (locals_monitored_)
    refresh_locals();
}

// Gives the code address and inline level whose locals are to be shown. The controller must not be
// null; both callers test it first.
void EPDC_Thread::locals_frame(Unsigned_Bits &address, uint32_t &level) {
  uint32_t index = 0;
  Inlined_Frame frame;
  // The innermost frame's code is where the thread stands: no walk of the stack.
  if (controller_->selected_frame() == 0) {
    address = controller_->current_address();
    level = controller_->shown_frames(0, address).front().level;
    return;
  }
  if (controller_->shown_frame(controller_->selected_frame(), index, address, frame)) {
    level = frame.level;
    return;
  }
  // The selected frame could not be found, so the thread's current place is used instead.
  address = controller_->current_address();
  level = controller_->hidden_inlined();
}

EPDC_Part *EPDC_Thread::current_part() {
  if (model_ == nullptr || controller_ == nullptr)
    return nullptr;
  Unsigned_Bits address(0u);
  uint32_t level = 0;
  locals_frame(address, level);
  return model_->part_table()->find_part_by_address(address);
}

void EPDC_Thread::update_locals(bool note_all, const std::vector<EPDC_Monitor *> &fresh) {
  EPDC_Dispatcher *dispatcher = model_ != nullptr ? model_->session()->dispatcher() : nullptr;
  for (size_t i = local_monitors_.size(); i-- > 0;) {
    EPDC_Monitor *monitor = local_monitors_[i].get();
    bool is_new = std::find(fresh.begin(), fresh.end(), monitor) != fresh.end();
    // update() stands first in the condition so that it runs for each monitor, even when all are
    // to be reported anyway.
    if (monitor->update() == 0 && !note_all && !is_new)
      continue;
    if (dispatcher != nullptr)
      dispatcher->add_monitor_change(monitor);
  }
}

void EPDC_Thread::open_locals() {
  // Also the reason refresh_locals must release before it opens again: while the flag is set this
  // returns at once.
  if (locals_monitored_)
    return;
  locals_part_ = current_part();
  std::vector<const void *> symbols;
  if (locals_part_ != nullptr && function_symbols(locals_part_, symbols))
    for (const void *symbol : symbols) {
      local_symbols_.push_back(symbol);
      add_local_monitor(symbol, locals_part_);
    }
  add_view();
  update_locals(true);
  locals_monitored_ = true;
}

// False means that the symbols could not be determined, not that there are none. refresh_locals
// then keeps the present monitors and only updates their values.
bool EPDC_Thread::function_symbols(EPDC_Part *part, std::vector<const void *> &symbols) {
  EPDC_Monitor_Table *monitors = model_ != nullptr ? model_->monitor_table() : nullptr;
  Local_Symbol_Source *source = monitors != nullptr ? monitors->local_symbols() : nullptr;
  if (source == nullptr || controller_ == nullptr)
    return false;
  Unsigned_Bits address(0u);
  uint32_t level = 0;
  locals_frame(address, level);
  return source->frame_symbols(part, address, level, symbols);
}

void EPDC_Thread::add_local_monitor(const void *symbol, EPDC_Part *part) {
  EPDC_Monitor_Table *monitors = model_ != nullptr ? model_->monitor_table() : nullptr;
  Local_Symbol_Source *source = monitors != nullptr ? monitors->local_symbols() : nullptr;
  if (source == nullptr)
    return;
  // made_ lists the monitors of the latest call only, as plain pointers; local_monitors_ owns
  // them.
  made_.clear();
  std::vector<std::unique_ptr<EPDC_Monitor>> made;
  source->make_monitors(symbol, part, this, monitors->next_monitor_identifier(), made);
  // One symbol may yield several monitors numbered from the identifier passed in, so the table is
  // told how many were used before the next symbol asks.
  monitors->skip_identifiers(uint32_t(made.size()));
  for (std::unique_ptr<EPDC_Monitor> &monitor : made) {
    monitor->set_state(EPDC_Monitor::announced | EPDC_Monitor::enabled);
    made_.push_back(monitor.get());
    local_monitors_.push_back(std::move(monitor));
  }
}

// Takes out every monitor of the symbol. With a dispatcher, ownership passes to it so the deletion
// can be reported; without one, the monitor is destroyed here.
void EPDC_Thread::remove_local_monitor(const void *symbol) {
  EPDC_Dispatcher *dispatcher = model_ != nullptr ? model_->session()->dispatcher() : nullptr;
  for (size_t i = local_monitors_.size(); i-- > 0;) {
    if (local_monitors_[i]->symbol() != symbol)
      continue;
    std::unique_ptr<EPDC_Monitor> monitor = std::move(local_monitors_[i]);
    local_monitors_.erase(local_monitors_.begin() + long(i));
    if (dispatcher == nullptr)
      continue;
    monitor->set_state(EPDC_Monitor::deleted);
    dispatcher->add_deleted_monitor(std::move(monitor));
  }
}

void EPDC_Thread::release_locals() {
  EPDC_Dispatcher *dispatcher = nullptr;
  if (!being_destroyed_ && model_ != nullptr)
    dispatcher = model_->session()->dispatcher();
  while (!local_monitors_.empty()) {
    std::unique_ptr<EPDC_Monitor> monitor = std::move(local_monitors_.back());
    local_monitors_.pop_back();
    if (dispatcher == nullptr)
      continue;
    monitor->set_state(EPDC_Monitor::deleted);
    dispatcher->add_deleted_monitor(std::move(monitor));
  }
  // Gives back the view added by open_locals, so it must be tested before the flag is cleared.
  if (locals_monitored_)
    release_view();
  local_symbols_.clear();
  locals_monitored_ = false;
}

void EPDC_Thread::refresh_locals() {
  // With no part at the current place, the monitors of the last known one are left alone.
  EPDC_Part *part = current_part();
  if (part == nullptr)
    return;
  // Another part means that none of the old symbols apply, so the whole set is replaced.
  if (part != locals_part_) {
    release_locals();
    open_locals();
    return;
  }
  std::vector<const void *> symbols;
  std::vector<EPDC_Monitor *> fresh;
  if (function_symbols(part, symbols)) {
    // Kept: the symbols still there; the others go, the new ones come.
    std::vector<bool> gone(local_symbols_.size(), true);
    for (const void *symbol : symbols) {
      auto at = std::find(local_symbols_.begin(), local_symbols_.end(), symbol);
      if (at != local_symbols_.end()) {
        size_t index = size_t(at - local_symbols_.begin());
        // A symbol listed twice may be found among those just added, beyond the end of gone.
        if (index < gone.size())
          gone[index] = false;
        continue;
      }
      local_symbols_.push_back(symbol);
      add_local_monitor(symbol, part);
      fresh.insert(fresh.end(), made_.begin(), made_.end());
    }
    made_.clear();
    // Runs backwards so that an erase does not shift the indexes still to be visited.
    for (size_t i = gone.size(); i-- > 0;) {
      if (!gone[i])
        continue;
      remove_local_monitor(local_symbols_[i]);
      local_symbols_.erase(local_symbols_.begin() + long(i));
    }
  }
  update_locals(false, fresh);
}

// Ownership goes to the caller, or null is returned if no monitor has the identifier. The symbol
// stays in local_symbols_, so a refresh does not make a new monitor while the function still has
// it.
std::unique_ptr<EPDC_Monitor> EPDC_Thread::take_local_monitor(uint32_t identifier) {
  for (size_t i = local_monitors_.size(); i-- > 0;) {
    if (local_monitors_[i]->identifier() != identifier)
      continue;
    std::unique_ptr<EPDC_Monitor> monitor = std::move(local_monitors_[i]);
    local_monitors_.erase(local_monitors_.begin() + long(i));
    return monitor;
  }
  return nullptr;
}

void EPDC_Thread::append_local_monitor(std::unique_ptr<EPDC_Monitor> monitor) {
  local_monitors_.push_back(std::move(monitor));
}
