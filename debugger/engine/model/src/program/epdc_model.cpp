/*
 * Holds the program, the part, monitor and breakpoint tables and the storages of one debugging
 * session, and ties them to the debuggee process. The program and tables are built when first
 * asked for, storages when opened. Collecting of changes is switched on and off across whatever
 * exists at that moment. The destructor, forget_process and reset all tear down through
 * drop_tables, whose mode decides whether storages are stopped and the debuggee is released. The
 * debuggee may be absent, and methods that need it check for that first.
 */
#include "model/program/epdc_model.hpp"

#include "epdc/session/engine_capabilities.hpp"
#include "idsl/location.hpp"
#include "idsl/process.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/engine_model_factories.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/model_session.hpp"
#include "model/program/reply_sender.hpp"
#include "model/registers/epdc_registers.hpp"
#include "model/storage/epdc_storage.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"
#include "transport/request_queue.hpp"

#include <algorithm>

EPDC_Model::EPDC_Model(Model_Session *session, Program_Model_Root *root)
    : session_(session), root_(root) {}

EPDC_Model::~EPDC_Model() { drop_tables(Teardown::destroy); }

// Creates on first use, as the table getters below do, and again after drop_tables. Methods such
// as stop_collecting test the member instead, so that they do not build a table just to switch it
// off.
EPDC_Program *EPDC_Model::program() {
  if (program_ == nullptr)
    program_ = std::make_unique<EPDC_Program>(this);
  return program_.get();
}

EPDC_Part_Table *EPDC_Model::part_table() {
  if (part_table_ == nullptr)
    part_table_ = std::make_unique<EPDC_Part_Table>(this);
  return part_table_.get();
}

EPDC_Monitor_Table *EPDC_Model::monitor_table() {
  if (monitor_table_ == nullptr)
    monitor_table_ = make_monitor_table(this);
  return monitor_table_.get();
}

EPDC_Breakpoint_Table *EPDC_Model::breakpoint_table() {
  if (breakpoint_table_ == nullptr)
    breakpoint_table_ = std::make_unique<EPDC_Breakpoint_Table>(this);
  return breakpoint_table_.get();
}

// Posts a reply only for a real change: going from 0 to 3 posts one, a second 3 posts nothing.
// While collecting is stopped the new state is not even stored.
void EPDC_Model::set_execution_state(uint8_t state) {
  if (!accepting_replies_ || state == execution_state_)
    return;
  execution_state_ = state;
  if (session_->request_queue() != nullptr)
    session_->request_queue()->post(new Reply_Sender(session_));
}

void EPDC_Model::stop_collecting() {
  // Cleared first, so a state change raised while the tables below are being switched off posts no
  // reply.
  accepting_replies_ = false;
  if (monitor_table_ != nullptr)
    monitor_table_->set_collecting(false);
  if (part_table_ != nullptr)
    part_table_->set_collecting(false);
  if (program_ != nullptr) {
    program_->set_collecting(false);
    for (const auto &thread : program_->threads()) {
      if (thread == nullptr)
        continue;
      if (thread->registers() != nullptr)
        thread->registers()->set_collecting(false);
      if (thread->stack() != nullptr)
        thread->stack()->stop_collecting();
    }
  }
  for (auto it = storage_.rbegin(); it != storage_.rend(); ++it)
    (*it)->stop_collecting();
  if (breakpoint_table_ != nullptr)
    breakpoint_table_->set_collecting(false);
}

void EPDC_Model::start_collecting() {
  accepting_replies_ = true;
  // Set directly rather than through set_execution_state, so no reply is posted; the next nonzero
  // state then counts as a change.
  execution_state_ = 0;
  if (program_ != nullptr) {
    program_->start_collecting();
    for (const auto &thread : program_->threads()) {
      if (thread == nullptr)
        continue;
      if (thread->registers() != nullptr)
        thread->registers()->start_collecting();
      if (thread->stack() != nullptr)
        thread->stack()->start_collecting();
    }
  }
  if (part_table_ != nullptr)
    part_table_->start_collecting();
  if (breakpoint_table_ != nullptr)
    breakpoint_table_->start_collecting();
  for (auto it = storage_.rbegin(); it != storage_.rend(); ++it)
    (*it)->start_collecting();
  if (monitor_table_ != nullptr)
    monitor_table_->start_collecting();
}

// Needs a debuggee; both callers make sure of it. States pair with filters by index and the
// surplus on either side is ignored: states {1, 0} against five filters give the first action 5,
// the second 2, and leave three alone.
void EPDC_Model::apply_exception_states(const std::vector<uint32_t> &states) {
  Engine_Capabilities *capabilities = session_->capabilities();
  if (capabilities == nullptr)
    return;
  // By filter: a code has a first- and a last-chance filter, each with its
  // own state.
  const std::vector<Exception_Kind *> &filters = capabilities->exception_filters();
  size_t n = std::min(filters.size(), states.size());
  for (size_t i = 0; i < n; ++i)
    debuggee_->set_exception_action(filters[i], states[i] != 0 ? 5 : 2);
}

void EPDC_Model::set_debuggee(Program_Process *debuggee) {
  // Stored before anything else because apply_exception_states works on the member, not the
  // argument.
  debuggee_ = debuggee;
  if (debuggee == nullptr)
    return;
  Engine_Capabilities *capabilities = session_->capabilities();
  if (capabilities != nullptr) {
    exception_states_ = capabilities->exception_states();
    if (!exception_states_.empty())
      apply_exception_states(exception_states_);
    exception_states_.clear();
  }
  // Settles a postponed request once. Without capabilities the usage is unwatched, and with a null
  // debuggee this point is not reached, so the request stays pending.
  if (heap_check_pending_) {
    if (capabilities != nullptr && capabilities->setting_word(3) != 0)
      program()->watch_storage_usage();
    else
      program()->unwatch_storage_usage();
    heap_check_pending_ = false;
  }
  // The fifth mode overrides setting word 6: with word 6 at 0 and the mode on, 2 is passed.
  if (capabilities != nullptr)
    debuggee->apply_settings(capabilities->mode5() ? 2 : capabilities->setting_word(6),
                             capabilities->setting_word(5), capabilities->setting_word(4));
}

void EPDC_Model::set_exception_states(const std::vector<uint32_t> &states) {
  if (debuggee_ != nullptr)
    apply_exception_states(states);
  exception_states_ = states;
}

// Destroy only frees the objects; forget also stops the storages and clears the debuggee pointers;
// reset does the same and releases the debuggee through its process.
void EPDC_Model::drop_tables(Teardown how) {
  monitor_table_.reset();
  part_table_.reset();
  program_.reset();
  // Last to first, as they were opened.
  while (!storage_.empty()) {
    if (how != Teardown::destroy)
      storage_.back()->stop();
    storage_.pop_back();
  }
  if (how == Teardown::reset && breakpoint_table_ != nullptr) {
    // Destroying the table of a released debuggee records nothing. The
    // breakpoints give back their events before the release deletes them.
    breakpoint_table_->set_collecting(false);
    breakpoint_table_.reset();
  }
  if (how == Teardown::reset && process_ != nullptr && debuggee_ != nullptr)
    process_->release_process(debuggee_);
  // Reached with a live table for destroy and forget; after a reset it is already gone and this
  // does nothing.
  breakpoint_table_.reset();
  if (how == Teardown::destroy)
    return;
  default_address_space_ = nullptr;
  debuggee_ = nullptr;
}

void EPDC_Model::forget_process(Debuggee_Program *process) {
  if (process == process_) {
    drop_tables(Teardown::forget);
    process_ = nullptr;
  }
  loaded_parts_.clear();
}

void EPDC_Model::address_space_ending(Address_Space *space) {
  if (space == nullptr || space != default_address_space_)
    return;
  // The storages are stopped but stay in the list, so they can still be found and closed. Closing
  // calls stop again, so one storage may see it twice.
  for (auto it = storage_.rbegin(); it != storage_.rend(); ++it)
    (*it)->stop();
  default_address_space_ = nullptr;
}

void EPDC_Model::reset() {
  drop_tables(Teardown::reset);
  // The list holds plain pointers; entries left from before the teardown would later be handed to
  // unload by note_loaded_part.
  loaded_parts_.clear();
}

void EPDC_Model::halt() {
  if (debuggee_ != nullptr)
    debuggee_->halt();
}

uint16_t EPDC_Model::resume() { return debuggee_ == nullptr ? 1 : debuggee_->run(); }

uint32_t EPDC_Model::program_status() {
  if (debuggee_ == nullptr)
    return 0;
  program_status_ = debuggee_->program_status();
  return program_status_;
}

std::unique_ptr<Location> EPDC_Model::query_debuggee(const IString &text, uint32_t decimal) {
  if (debuggee_ == nullptr)
    return nullptr;
  return debuggee_->address_from_text(text, decimal != 0 ? 10 : 16);
}

// Fetches the default address space if none is set, before the storage is made. The model keeps
// ownership of the storage it returns.
EPDC_Storage *EPDC_Model::open_storage() {
  if (debuggee_ != nullptr && default_address_space_ == nullptr && debuggee_->process() != nullptr)
    default_address_space_ = debuggee_->process()->address_space();
  std::unique_ptr<EPDC_Storage> storage = make_epdc_storage(this, next_storage_identifier_);
  if (storage == nullptr)
    return nullptr;
  // Advanced only on success: if making storage 4 fails, the next attempt uses 4 again.
  ++next_storage_identifier_;
  storage_.push_back(std::move(storage));
  return storage_.back().get();
}

EPDC_Storage *EPDC_Model::find_storage(uint32_t identifier) const {
  for (const auto &storage : storage_)
    if (storage->identifier() == identifier)
      return storage.get();
  return nullptr;
}

// Stops the storage and passes ownership to the caller; an unknown identifier gives null.
std::unique_ptr<EPDC_Storage> EPDC_Model::close_storage(uint32_t identifier) {
  for (size_t i = storage_.size(); i-- > 0;) {
    if (storage_[i]->identifier() != identifier)
      continue;
    storage_[i]->stop();
    std::unique_ptr<EPDC_Storage> closed = std::move(storage_[i]);
    storage_.erase(storage_.begin() + static_cast<std::ptrdiff_t>(i));
    return closed;
  }
  return nullptr;
}

// Keeps at most six loaded parts and unloads the one noted first. Noting a part again does not
// renew its position: with A to F listed, noting A and then G unloads A.
void EPDC_Model::note_loaded_part(EPDC_Part *part) {
  if (std::find(loaded_parts_.begin(), loaded_parts_.end(), part) != loaded_parts_.end())
    return;
  if (loaded_parts_.size() >= 6) {
    EPDC_Part *oldest = loaded_parts_.front();
    // Removed before unload runs, so the list no longer names the part while it is being unloaded.
    loaded_parts_.erase(loaded_parts_.begin());
    oldest->unload();
  }
  loaded_parts_.push_back(part);
}

// Reads the module of each listed part, so it must run while those parts still exist. Parts are
// dropped from the list without being unloaded.
void EPDC_Model::forget_module_parts(EPDC_Module *module) {
  uint32_t identifier = module->identifier();
  // Runs backwards so that an erase shifts only entries already checked; an empty list never
  // enters the loop.
  for (size_t i = loaded_parts_.size(); i-- > 0;)
    if (loaded_parts_[i]->module()->identifier() == identifier)
      loaded_parts_.erase(loaded_parts_.begin() + static_cast<std::ptrdiff_t>(i));
}
