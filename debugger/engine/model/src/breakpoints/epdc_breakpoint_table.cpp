/*
 * Keeps the breakpoints of a model, owning them through plain pointers, and passes their changes
 * to the dispatcher. For a module it binds the deferred breakpoints that name it and makes the
 * engine's own: on the runtime hooks, on each suitable entry in automatic mode, and on the dmle
 * entry. A breakpoint with a location is removed by releasing that location, which leads back to
 * discard. While a batch is open, discard only collects, and flush_discarded destroys the
 * collected breakpoints together.
 */
#include "model/breakpoints/epdc_breakpoint_table.hpp"

#include "model/breakpoints/epdc_line_breakpoint.hpp"
#include "model/parts/unit_part.hpp"

#include "cul/unsigned_bits.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/location.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"
#include "model/breakpoints/step_filters.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/engine_model_factories.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/model_session.hpp"
#include "model/storage/debuggee_word.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"

#include <unordered_set>

EPDC_Breakpoint_Table::EPDC_Breakpoint_Table(EPDC_Model *model)
    : model_(model), dispatcher_(model->session()->dispatcher()) {
  Engine_Capabilities *capabilities = model->session()->capabilities();
  // Without capabilities both settings are 0, which turns the automatic and the dmle breakpoints
  // off.
  automatic_entries_ = capabilities == nullptr ? 0 : capabilities->setting_word(1);
  dmle_setting_ = capabilities == nullptr ? 0 : capabilities->setting_word(2);
}

EPDC_Breakpoint_Table::~EPDC_Breakpoint_Table() {
  // The loop ends because remove leads to discard, which takes the breakpoint out of the list.
  while (!breakpoints_.empty())
    remove(breakpoints_.back());
  // The hook code set this word to all ones; it goes back to 0 when the table ends.
  if (attached_ != nullptr)
    write_debuggee_word(*attached_, 0);
  if (started_ != nullptr)
    write_debuggee_word(*started_, 0);
}

void EPDC_Breakpoint_Table::note_change(EPDC_Breakpoint *breakpoint) {
  // Nothing is noted before collecting starts, nor for a breakpoint with follow-up actions.
  // Actions must therefore be filled in before this is called, or an engine breakpoint would be
  // reported like a user's.
  if (!collecting_ || !breakpoint->actions().empty())
    return;
  // With automatic entries off, changes pass only while mode_ is 0.
  if (automatic_entries_ == 0 && mode_ != 0)
    return;
  dispatcher_->add_breakpoint_change(breakpoint);
}

Breakpoint_Location *
EPDC_Breakpoint_Table::keep_location(std::unique_ptr<Breakpoint_Location> location) {
  locations_.push_back(std::move(location));
  // The pointer stays valid when the list grows, as only the owning pointers move.
  return locations_.back().get();
}

EPDC_Breakpoint *EPDC_Breakpoint_Table::find(uint32_t identifier) const {
  for (EPDC_Breakpoint *breakpoint : breakpoints_)
    if (breakpoint->identifier() == identifier)
      return breakpoint;
  return nullptr;
}

void EPDC_Breakpoint_Table::add_or_replace(std::unique_ptr<EPDC_Breakpoint> breakpoint) {
  EPDC_Breakpoint *added = breakpoint.get();
  // The slot refers to the list's own pointer, so a replacement takes the old breakpoint's
  // position and last_identifier_ does not move.
  for (EPDC_Breakpoint *&slot : breakpoints_) {
    if (slot->identifier() != added->identifier())
      continue;
    std::unique_ptr<EPDC_Breakpoint> old(slot);
    slot = breakpoint.release();
    if (old.get() == dmle_breakpoint_)
      dmle_breakpoint_ = nullptr;
    // The location has to be fetched while the old breakpoint exists, but is released only after
    // that object is gone, and only while there is a process.
    Breakpoint_Location *location = old->location();
    old.reset();
    if (location != nullptr && model_->process() != nullptr)
      location->release();
    added->set_state((added->state() & EPDC_Breakpoint::disabled) != 0 ? 0x1800 : 0x0800);
    note_change(added);
    return;
  }
  breakpoints_.push_back(breakpoint.release());
  ++last_identifier_;
  note_change(added);
}

void EPDC_Breakpoint_Table::remove(EPDC_Breakpoint *breakpoint) {
  Breakpoint_Location *location = breakpoint->location();
  // With no location to report the removal back, the marking, the note and the discard are done
  // here.
  if (location == nullptr) {
    breakpoint->set_state(0x8800);
    note_change(breakpoint);
    discard(breakpoint);
    return;
  }
  // Asked before the release, after which the location is not touched again.
  bool had_address = location->address() != nullptr;
  // Every breakpoint of the location hears that it is gone and is discarded.
  location->release();
  // Teardown never makes a program again.
  if (had_address)
    if (EPDC_Program *program = model_->existing_program())
      program->refresh_thread_views();
}

int64_t EPDC_Breakpoint_Table::index_of(const EPDC_Breakpoint *breakpoint) const {
  // Searching from the back finds the newest at once, which suits the destructor's removals from
  // the end. The answer -1 means not listed.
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
  // The shortcut to the dmle breakpoint must not outlive its listing; clearing it also lets
  // make_entry_breakpoint make a new one.
  if (breakpoint == dmle_breakpoint_)
    dmle_breakpoint_ = nullptr;
  return std::unique_ptr<EPDC_Breakpoint>(breakpoint);
}

void EPDC_Breakpoint_Table::forget(EPDC_Breakpoint *breakpoint) {
  // Breakpoints destroyed by a flush have left the list already.
  if (destroying_ || index_of(breakpoint) < 0)
    return;
  // The breakpoint is being destroyed by its owner: only the link goes.
  unlink(breakpoint).release();
  note_change(breakpoint);
}

void EPDC_Breakpoint_Table::drop_notes(const EPDC_Breakpoint *breakpoint) {
  if (dispatcher_ != nullptr)
    dispatcher_->forget_breakpoint(breakpoint);
}

void EPDC_Breakpoint_Table::discard(EPDC_Breakpoint *breakpoint) {
  if (breakpoint == nullptr)
    return;
  // In a batch the breakpoint stays listed and alive, so pointers gathered by remove_automatic
  // remain valid until flush_discarded.
  if (batch_) {
    if (breakpoint == dmle_breakpoint_)
      dmle_breakpoint_ = nullptr;
    discarded_.push_back(breakpoint);
    return;
  }
  std::unique_ptr<EPDC_Breakpoint> owned = unlink(breakpoint);
  // A breakpoint that is not listed is taken over as well, so outside a batch it is destroyed on
  // return either way.
  if (owned == nullptr)
    owned.reset(breakpoint);
}

void EPDC_Breakpoint_Table::start_collecting() {
  // Set first, because note_change drops everything while the flag is off.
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
  // The test comes before the decrement, so two breakpoints are visited as 1 and 0, and an empty
  // list is not entered.
  for (size_t i = breakpoints_.size(); i-- > 0;)
    if (breakpoints_[i]->changed())
      note_change(breakpoints_[i]);
}

void EPDC_Breakpoint_Table::remove_automatic() {
  bool keep_scripted = automatic_entries_ != 0 || mode_ == 1;
  // Gathered before any removal, since releasing one location can discard several breakpoints.
  std::vector<EPDC_Breakpoint *> doomed;
  for (EPDC_Breakpoint *breakpoint : breakpoints_) {
    if (!breakpoint->automatic())
      continue;
    bool no_part = breakpoint->part() == nullptr;
    // An automatic breakpoint without a part goes in either case. One with a part goes only when
    // keep_scripted is off and it has no actions, so hook breakpoints that still have their part
    // stay.
    if (keep_scripted ? no_part : no_part || breakpoint->actions().empty())
      doomed.push_back(breakpoint);
  }
  batch_ = true;
  for (EPDC_Breakpoint *breakpoint : doomed) {
    breakpoint->set_state(EPDC_Breakpoint::deleted);
    remove(breakpoint);
  }
  batch_ = false;
  flush_discarded();
}

void EPDC_Breakpoint_Table::flush_discarded() {
  // The set removes duplicates: a breakpoint discarded twice in one batch is still destroyed once.
  std::unordered_set<EPDC_Breakpoint *> gone(discarded_.begin(), discarded_.end());
  // They leave the list before they are destroyed, so a search made during destruction cannot find
  // one of them.
  std::erase_if(breakpoints_, [&](EPDC_Breakpoint *b) { return gone.count(b) != 0; });
  discarded_.clear();
  destroying_ = true;
  for (EPDC_Breakpoint *breakpoint : gone)
    std::unique_ptr<EPDC_Breakpoint>{breakpoint}.reset();
  destroying_ = false;
}

uint32_t EPDC_Breakpoint_Table::bind_for_module(EPDC_Module *module) {
  const bool fold = !model_->session()->is_case_sensitive();
  uint32_t answer = 0;
  // Binding may append; walk by index over the breakpoints there were.
  size_t count = breakpoints_.size();
  for (size_t i = 0; i < count && i < breakpoints_.size(); ++i) {
    EPDC_Breakpoint *breakpoint = breakpoints_[i];
    // A breakpoint that has a location is already bound, and one without a request has no module
    // name to compare.
    if (breakpoint->location() != nullptr || breakpoint->request() == nullptr)
      continue;
    if (names_module(*module, breakpoint->request()->module_name(), fold))
      answer = breakpoint->retry_deferred(module);
  }
  // This is the answer of the last breakpoint tried, not a sum; it is 0 when none matched.
  return answer;
}

uint32_t EPDC_Breakpoint_Table::bind_for_thread(Program_Thread *thread) {
  uint32_t answer = 0;
  CUL_OS_Services *os = model_->session()->os_services();
  EPDC_Thread *program_thread = model_->program()->thread_of_controller(thread);
  size_t count = breakpoints_.size();
  for (size_t i = 0; i < count && i < breakpoints_.size(); ++i) {
    EPDC_Breakpoint *breakpoint = breakpoints_[i];
    if (breakpoint->location() != nullptr || breakpoint->request() == nullptr)
      continue;
    // The name starts as the request has it and is cut to its file name when there are services to
    // do so.
    IString name = breakpoint->request()->module_name();
    if (os != nullptr)
      os->file_name(name, breakpoint->request()->module_name());
    EPDC_Module *module =
        module_named(*model_->part_table(), name, !model_->session()->is_case_sensitive());
    // The module must be known and the thread must be the one asked for: a breakpoint for thread 3
    // stays deferred when thread 4 appears.
    if (module != nullptr && program_thread != nullptr &&
        breakpoint->request()->thread_word() == program_thread->identifier())
      answer = breakpoint->retry_deferred_thread(thread);
  }
  return answer;
}

void EPDC_Breakpoint_Table::breakpoint_hit(EPDC_Breakpoint *breakpoint) {
  EPDC_Program *program = model_->program();
  CUL_OS_Services *os = model_->session()->os_services();
  // Before collecting starts, a hit only leaves a message as the second stop text; step and script
  // stay untouched.
  if (!collecting_) {
    IString text;
    if (os != nullptr)
      os->message_text(text, 197);
    program->set_second_stop_text_if_empty(text);
    return;
  }
  program->set_step(0, 0, nullptr);
  // Set even when empty, so that an ordinary breakpoint does not run on with the script of an
  // earlier one.
  program->set_script(breakpoint->actions());
  // A line's breakpoint stops in the innermost function there, one on an
  // inlined copy in that copy; a function's in the function, around the
  // inlined calls it begins with.
  if (dynamic_cast<EPDC_Line_Breakpoint *>(breakpoint) != nullptr)
    program->note_stop_in_inlined(nullptr);
  else if (const Block_Record *call = inlined_call_of(breakpoint->entry()))
    program->note_stop_in_inlined(call);
  if (!breakpoint->actions().empty()) {
    if (breakpoint == dmle_breakpoint_) {
      IString text;
      if (os != nullptr)
        os->message_text(text, 242);
      program->set_stop_text_if_empty(text);
    }
    // A scripted breakpoint ends here, so it is not recorded as the hit of a step command.
    return;
  }
  EPDC_Command *command = dispatcher_->current_command();
  if (command == nullptr || command->as_step_command() == nullptr)
    return;
  command->as_step_command()->note_hit_breakpoint(breakpoint);
  program->breakpoint_hit_during_step(breakpoint);
}

EPDC_Breakpoint *EPDC_Breakpoint_Table::add_entry_breakpoint(EPDC_Entry *entry,
                                                             std::unique_ptr<Step_Filter> filter) {
  std::unique_ptr<Engine_Breakpoint_Request> request = make_entry_request(entry);
  if (request == nullptr)
    return nullptr;
  // The number is used up only on success: with 7 as the last identifier, a failed attempt leaves
  // 8 for the next breakpoint.
  std::unique_ptr<EPDC_Breakpoint> breakpoint =
      make_code_breakpoint(std::move(request), last_identifier_ + 1, this, std::move(filter));
  if (breakpoint == nullptr)
    return nullptr;
  EPDC_Breakpoint *made = breakpoint.get();
  breakpoints_.push_back(breakpoint.release());
  ++last_identifier_;
  // No change is noted here; the caller fills in the actions first, and they decide whether
  // note_change passes it on.
  return made;
}

void EPDC_Breakpoint_Table::make_hook_breakpoints(EPDC_Module *module) {
  Runtime_Hooks hooks;
  if (!module->find_runtime_hooks(hooks))
    return;
  // The earlier variables are kept rather than destroyed, because scripts and filters of older
  // hook breakpoints hold plain pointers to them.
  for (auto *variable : {&attached_, &started_, &call_depth_, &flow_})
    if (*variable != nullptr)
      retired_variables_.push_back(std::move(*variable));
  attached_ = std::move(hooks.attached);
  started_ = std::move(hooks.started);
  call_depth_ = std::move(hooks.call_depth);
  flow_ = std::move(hooks.flow);
  EPDC_Program *program = model_->program();
  Location *depth = call_depth_.get();
  Location *flow = flow_.get();
  struct Hook {
    EPDC_Entry *entry;
    std::unique_ptr<Step_Filter> filter;
    Follow_Up_Script script;
  };
  auto script_filter = std::make_unique<Step_Script_Filter>(program, flow);
  // Kept before the filter moves into the table, both to recognise the resume row and to give the
  // filter its breakpoint later.
  Step_Script_Filter *resume_filter = script_filter.get();
  // Each row joins a hook's entry with the filter for its hits and the script to follow. Only the
  // begin row has no filter.
  Hook table[] = {
      {hooks.begin,
       nullptr,
       {{1, nullptr},
        {3, depth},
        {2, nullptr},
        {10, nullptr},
        {5, nullptr},
        {9, nullptr},
        {0, nullptr}}},
      {hooks.end, std::make_unique<Step_Kind_Filter>(program, flow), {{1, nullptr}, {4, nullptr}}},
      {hooks.suspend,
       std::make_unique<Step_Thread_Filter>(program, flow),
       {{1, nullptr}, {4, nullptr}}},
      {hooks.resume, std::move(script_filter), {{3, depth}, {2, nullptr}, {10, nullptr}}}};
  for (Hook &hook : table) {
    if (hook.entry == nullptr)
      continue;
    // Compared before the move in the next line, which leaves hook.filter null.
    bool resume = hook.filter.get() == resume_filter;
    EPDC_Breakpoint *made = add_entry_breakpoint(hook.entry, std::move(hook.filter));
    if (made == nullptr)
      continue;
    made->actions() = hook.script;
    // The filter was built before its breakpoint existed, so it learns of its owner only now.
    if (resume)
      resume_filter->set_script_owner(made);
    note_change(made);
  }
  // Written after the hook breakpoints are made, so the debuggee does not find the word set while
  // they are still missing.
  if (attached_ != nullptr)
    write_debuggee_word(*attached_, 0xFFFFFFFF);
  if (started_ == nullptr)
    return;
  uint32_t value = 0;
  // A failed read counts as 0. The variable is then dropped, and the destructor has nothing to
  // write back to it.
  if (read_debuggee_word(*started_, value) && value != 0)
    model_->set_hook_started(true);
  else
    started_.reset();
}

void EPDC_Breakpoint_Table::module_breakpoints(EPDC_Module *module) {
  // A null module stands for all known modules; no hook or dmle breakpoints are made in that case.
  if (module != nullptr)
    make_hook_breakpoints(module);
  if (automatic_entries_ != 0 || mode_ == 1) {
    // One automatic breakpoint per entry, however often a module comes back.
    std::unordered_set<EPDC_Entry *> standing;
    // Deleted breakpoints do not count, so an entry whose breakpoint is on its way out can get a
    // new one.
    for (EPDC_Breakpoint *breakpoint : breakpoints_)
      if ((breakpoint->state() & EPDC_Breakpoint::deleted) == 0 && breakpoint->automatic() &&
          breakpoint->request() != nullptr && breakpoint->request()->entry() != nullptr)
        standing.insert(breakpoint->request()->entry());
    std::vector<EPDC_Module *> modules;
    if (module != nullptr)
      modules.push_back(module);
    else
      for (const auto &known : model_->part_table()->modules())
        modules.push_back(known.get());
    for (EPDC_Module *each : modules)
      for (EPDC_Part *part : each->parts()) {
        if ((part->flags() & EPDC_Part::has_debug_info) == 0)
          continue;
        for (EPDC_Entry *entry : part->entries()) {
          if (standing.count(entry) != 0)
            continue;
          std::unique_ptr<Engine_Breakpoint_Request> request = make_entry_request(entry);
          // An entry whose request names no source file gets no automatic breakpoint.
          if (request == nullptr || request->source_file_name().isEmpty())
            continue;
          std::unique_ptr<EPDC_Breakpoint> breakpoint =
              make_code_breakpoint(std::move(request), last_identifier_ + 1, this, nullptr);
          if (breakpoint == nullptr)
            continue;
          EPDC_Breakpoint *made = breakpoint.get();
          breakpoints_.push_back(breakpoint.release());
          ++last_identifier_;
          // Entered at once, so that an entry met again later in this walk does not get a second
          // breakpoint.
          standing.insert(entry);
          note_change(made);
        }
      }
  }
  if (module != nullptr)
    make_entry_breakpoint();
}

void EPDC_Breakpoint_Table::make_entry_breakpoint() {
  // At most one such breakpoint stands at a time; when it leaves the list the pointer is cleared,
  // and a later module can bring it back.
  if (dmle_setting_ == 0 || dmle_breakpoint_ != nullptr)
    return;
  EPDC_Entry *entry = model_->part_table()->dmle_entry();
  if (entry == nullptr)
    return;
  EPDC_Breakpoint *made = add_entry_breakpoint(entry, nullptr);
  if (made == nullptr)
    return;
  dmle_breakpoint_ = made;
  // Having an action sends a hit down the scripted path of breakpoint_hit and keeps note_change
  // silent about this breakpoint.
  made->actions() = {{10, nullptr}};
  note_change(made);
}

void EPDC_Breakpoint_Table::entry_setting_on() {
  if (dmle_setting_ != 0)
    return;
  // Must come before the call below, as make_entry_breakpoint returns at once while the setting is
  // 0.
  dmle_setting_ = 1;
  if (dmle_breakpoint_ != nullptr)
    dmle_breakpoint_->disable();
  else
    make_entry_breakpoint();
}

void EPDC_Breakpoint_Table::entry_setting_off() {
  if (dmle_setting_ == 0)
    return;
  dmle_setting_ = 0;
  if (dmle_breakpoint_ != nullptr)
    dmle_breakpoint_->enable();
}

uint32_t EPDC_Breakpoint_Table::run_to_program_entry() {
  Program_Process *debuggee = model_->debuggee();
  // Answers 1 only when the run to the program's entry was set up. No process, no debuggee, an
  // entry that cannot be found or a null from run_to_start all give 0.
  if (model_->process() == nullptr || debuggee == nullptr)
    return 0;
  Unsigned_Bits entry;
  if (!debuggee->image_entry(model_->session()->program_name(), entry))
    return 0;
  return debuggee->run_to_start(entry) != nullptr ? 1 : 0;
}
