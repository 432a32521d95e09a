/*
 * Owns the breakpoints through plain pointers and reports their changes to the dispatcher once
 * collecting has started. A breakpoint enters through add_or_replace and leaves through remove,
 * which goes by way of its location if it has one: releasing the location makes its breakpoints
 * call back into discard. Taking an entry out of the list is left to unlink, which hands the
 * ownership to its caller.
 */
#include "epdc_breakpoint_table.hpp"

#include "debuggee_program.hpp"
#include "engine_capabilities.hpp"
#include "engine_session.hpp"
#include "epdc_breakpoint.hpp"
#include "epdc_dispatcher.hpp"
#include "epdc_model.hpp"
#include "epdc_program.hpp"

EPDC_Breakpoint_Table::EPDC_Breakpoint_Table(EPDC_Model *model)
    : model_(model), dispatcher_(model->session()->dispatcher()) {
  Engine_Capabilities *capabilities = model->session()->capabilities();
  automatic_entries_ = capabilities == nullptr ? 0 : capabilities->setting_word(1);
  dmle_setting_ = capabilities == nullptr ? 0 : capabilities->setting_word(2);
}

EPDC_Breakpoint_Table::~EPDC_Breakpoint_Table() {
  // Ends only because remove takes at least this entry out of the list, directly or through the
  // release of its location.
  while (!breakpoints_.empty())
    remove(breakpoints_.back());
}

void EPDC_Breakpoint_Table::note_change(EPDC_Breakpoint *breakpoint) {
  // Breakpoints with actions are not reported, nor is anything while automatic_entries_ is 0 and
  // mode_ is not 0.
  if (!collecting_ || !breakpoint->actions().empty())
    return;
  if (automatic_entries_ == 0 && mode_ != 0)
    return;
  dispatcher_->add_breakpoint_change(breakpoint);
}

EPDC_Breakpoint *EPDC_Breakpoint_Table::find(uint32_t identifier) const {
  for (EPDC_Breakpoint *breakpoint : breakpoints_)
    if (breakpoint->identifier() == identifier)
      return breakpoint;
  return nullptr;
}

void EPDC_Breakpoint_Table::add_or_replace(std::unique_ptr<EPDC_Breakpoint> breakpoint) {
  EPDC_Breakpoint *added = breakpoint.get();
  for (EPDC_Breakpoint *&slot : breakpoints_) {
    if (slot->identifier() != added->identifier())
      continue;
    // The new breakpoint takes the slot before the old one is destroyed, so the list does not
    // point to a dead object. The old location pointer has to be read before the reset.
    std::unique_ptr<EPDC_Breakpoint> old(slot);
    slot = breakpoint.release();
    if (old.get() == dmle_breakpoint_)
      dmle_breakpoint_ = nullptr;
    Breakpoint_Location *location = old->location();
    old.reset();
    if (location != nullptr && model_->process() != nullptr)
      location->release();
    added->set_state((added->state() & EPDC_Breakpoint::disabled) != 0 ? 0x1800 : 0x0800);
    note_change(added);
    return;
  }
  breakpoints_.push_back(breakpoint.release());
  // Grows only for an appended breakpoint; a replacement keeps the number it took over.
  ++last_identifier_;
  note_change(added);
}

void EPDC_Breakpoint_Table::remove(EPDC_Breakpoint *breakpoint) {
  Breakpoint_Location *location = breakpoint->location();
  if (location == nullptr) {
    breakpoint->set_state(0x8800);
    note_change(breakpoint);
    discard(breakpoint);
    return;
  }
  // Read beforehand, because the location may not exist after the release.
  bool had_address = location->address() != nullptr;
  // Every breakpoint of the location hears that it is gone and is discarded.
  location->release();
  // Teardown never makes a program again.
  if (had_address)
    if (EPDC_Program *program = model_->existing_program())
      program->refresh_thread_views();
}

int64_t EPDC_Breakpoint_Table::index_of(const EPDC_Breakpoint *breakpoint) const {
  for (size_t i = breakpoints_.size(); i-- > 0;)
    if (breakpoints_[i] == breakpoint)
      return static_cast<int64_t>(i);
  return -1;
}

std::unique_ptr<EPDC_Breakpoint> EPDC_Breakpoint_Table::unlink(EPDC_Breakpoint *breakpoint) {
  int64_t index = index_of(breakpoint);
  if (index < 0)
    return nullptr;
  breakpoints_.erase(breakpoints_.begin() + index);
  if (breakpoint == dmle_breakpoint_)
    dmle_breakpoint_ = nullptr;
  return std::unique_ptr<EPDC_Breakpoint>(breakpoint);
}

void EPDC_Breakpoint_Table::forget(EPDC_Breakpoint *breakpoint) {
  if (index_of(breakpoint) < 0)
    return;
  // The breakpoint is being destroyed by its owner: only the link goes.
  unlink(breakpoint).release();
  // The object still exists here; only its entry in the list is gone.
  note_change(breakpoint);
}

void EPDC_Breakpoint_Table::discard(EPDC_Breakpoint *breakpoint) {
  if (breakpoint == nullptr)
    return;
  std::unique_ptr<EPDC_Breakpoint> owned = unlink(breakpoint);
  // A breakpoint that is not in the list is destroyed as well.
  if (owned == nullptr)
    owned.reset(breakpoint);
}

void EPDC_Breakpoint_Table::start_collecting() {
  // Must be set first, since note_change ignores everything until then.
  collecting_ = true;
  for (EPDC_Breakpoint *breakpoint : breakpoints_) {
    if ((breakpoint->state() & EPDC_Breakpoint::deleted) != 0)
      continue;
    breakpoint->set_state(breakpoint->state() | EPDC_Breakpoint::announced);
    note_change(breakpoint);
  }
}

void EPDC_Breakpoint_Table::renote_bound() {
  if (model_->start_failed())
    return;
  for (size_t i = breakpoints_.size(); i-- > 0;)
    if (breakpoints_[i]->changed())
      note_change(breakpoints_[i]);
}
