/*
 * Keeps the state of one debugged program: its threads, why it last stopped, and the steps still
 * to run before a stop is told to the front end. Debuggee events come in first and set the reason,
 * the texts and the list of stopped threads; stopped(text, event_kind) then decides whether the
 * stop is used up inside the engine or reported. A script of coded steps lets one request span
 * several runs, and run_script takes it up again at the next stop. Setting the model's execution
 * state to 1 ends a report, as that answers a waiting command.
 */
#include "model/program/epdc_program.hpp"

#include "codec/epdc_constants.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/location.hpp"
#include "idsl/process.hpp"
#include "idsl/process_description.hpp"
#include "idsl/thread.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/engine_model_factories.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_run_action.hpp"
#include "model/program/model_session.hpp"
#include "model/storage/debuggee_word.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "readers/debug_records.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Gives an empty text when the session has no OS services, so callers can join the result to other
// texts without a check.
IString message(EPDC_Model *model, uint32_t number) {
  IString text;
  if (CUL_OS_Services *os = model->session()->os_services())
    os->message_text(text, number);
  return text;
}

// The process id, kept in decimal, as upper-case hexadecimal digits.
IString hex_process_id(const Process *process) {
  // A text of "6699" becomes "1A2B". Text that does not start with a number gives "0", since
  // strtoul then returns 0.
  unsigned long id = std::strtoul(process->description().text(0).str().c_str(), nullptr, 10);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%lX", id);
  return IString(digits);
}

} // namespace

EPDC_Program::EPDC_Program(EPDC_Model *model)
    : model_(model), dispatcher_(model->session()->dispatcher()) {
  if (Engine_Capabilities *capabilities = model->session()->capabilities())
    storage_check_mode_ = capabilities->setting_word(3);
}

// Return breakpoints that were never hit are still set in the debuggee, so they are taken out
// here, but only while the model has both a process and a debuggee to take them from.
EPDC_Program::~EPDC_Program() {
  Program_Process *debuggee = model_->debuggee();
  if (model_->process() != nullptr && debuggee != nullptr)
    for (size_t i = return_breakpoints_.size(); i-- > 0;)
      debuggee->remove_breakpoint(return_breakpoints_[i]);
  while (!threads_.empty())
    threads_.pop_back();
}

EPDC_Thread *EPDC_Program::find_thread(uint32_t identifier) const {
  for (const auto &thread : threads_)
    if (thread != nullptr && thread->identifier() == identifier)
      return thread.get();
  return nullptr;
}

EPDC_Thread *EPDC_Program::thread_of_controller(const Program_Thread *controller) const {
  for (const auto &thread : threads_)
    if (thread != nullptr && thread->controller() == controller)
      return thread.get();
  return nullptr;
}

// Ended threads leave an empty slot behind, so the size of the vector would count too many: three
// slots with the middle one ended give 2.
uint32_t EPDC_Program::thread_count() const {
  return static_cast<uint32_t>(
      std::count_if(threads_.begin(), threads_.end(), [](const auto &t) { return t != nullptr; }));
}

// A thread's identifier is its slot index plus one, and find_thread's callers rely on it staying
// the same. The lowest free slot is used again, else a new one is added at the end.
void EPDC_Program::thread_created(Program_Thread *controller) {
  uint32_t identifier = static_cast<uint32_t>(threads_.size()) + 1;
  for (uint32_t i = 0; i < threads_.size(); ++i) {
    if (threads_[i] != nullptr)
      continue;
    // An identifier that ended since the last reported stop is not given out yet. With threads 1,
    // 2 and 3 and 2 just ended, a new thread becomes 4; once stopped() has cleared the retired
    // list, the next one becomes 2.
    if (std::find(retired_.begin(), retired_.end(), i + 1) != retired_.end())
      continue;
    identifier = i + 1;
    break;
  }
  std::unique_ptr<EPDC_Thread> thread = make_epdc_thread(this, model_, controller, identifier);
  if (thread == nullptr)
    return;
  if (identifier - 1 < threads_.size())
    threads_[identifier - 1] = std::move(thread);
  else
    threads_.push_back(std::move(thread));
}

// Returns 1 when a thread of this controller was found and removed, else 0. The thread object dies
// at the end, so each pointer to it or its controller has to be dropped or used before the slot is
// reset.
uint32_t EPDC_Program::thread_ended(Program_Thread *controller, uint8_t event_kind) {
  // This happens even when no thread is found below. Reason 10 also makes stopped() leave out the
  // thread changes of the stopped threads.
  if (event_kind == 2) {
    stop_override_ = 1;
    stop_reason_ = 10;
  }
  size_t slot = threads_.size();
  while (slot-- > 0)
    if (threads_[slot] != nullptr && threads_[slot]->controller() == controller)
      break;
  // The search runs downwards and slot-- wraps round when nothing matched, so the largest size_t
  // value stands for "not found".
  if (slot == static_cast<size_t>(-1))
    return 0;
  EPDC_Thread *thread = threads_[slot].get();
  retired_.push_back(thread->identifier());
  note_thread_change(thread);
  if (thread == current_thread_) {
    current_thread_ = nullptr;
    // The first live thread in a lower slot becomes the current one; with none there, the program
    // has no current thread until the next thread_stopped.
    for (size_t i = 0; i < slot; ++i)
      if (threads_[i] != nullptr) {
        current_thread_ = threads_[i].get();
        break;
      }
  }
  // An ended thread must not be met again at a later stop.
  stopped_threads_.erase(std::remove(stopped_threads_.begin(), stopped_threads_.end(), thread),
                         stopped_threads_.end());
  if (action_thread_ == controller)
    action_thread_ = nullptr;
  if (step_thread_ == controller)
    step_thread_ = nullptr;
  if (monitor_refresh_ != 0)
    if (EPDC_Monitor_Table *monitors = model_->monitor_table())
      monitors->thread_ended(thread);
  // The slot is emptied, not erased: erasing would shift later threads and break the tie between
  // slot index and identifier.
  threads_[slot].reset();
  return 1;
}

// The first thread of a stop becomes the current one, and later ones of the same stop do not
// change that. This depends on the list being cleared whenever the debuggee runs again.
void EPDC_Program::thread_stopped(EPDC_Thread *thread) {
  stopped_threads_.push_back(thread);
  if (stopped_threads_.size() == 1)
    current_thread_ = thread;
}

// While changes are collected the thread goes to the dispatcher. Otherwise the call serves to turn
// a waiting second text into the stop text, with message 182 and the process id in hexadecimal
// added.
void EPDC_Program::note_thread_change(EPDC_Thread *thread) {
  if (collecting_) {
    dispatcher_->add_thread_change(thread);
    return;
  }
  if (second_stop_text_.isEmpty())
    return;
  Program_Process *debuggee = model_->debuggee();
  if (debuggee != nullptr && debuggee->process() != nullptr)
    second_stop_text_ = second_stop_text_ + IString("   ") + message(model_, 182) + IString(": ") +
                        hex_process_id(debuggee->process());
  // A waiting second text replaces the reason set by the event with 1. An event that wants to keep
  // its own reason must leave that text empty, as event_stop_kind15 does.
  stop_reason_ = 1;
  set_stop_text_if_empty(second_stop_text_);
  // Emptied so that a second thread noted at the same stop does not add the process id again.
  second_stop_text_ = IString();
}

// The flag is set before the loop, because note_thread_change would otherwise take its other path
// and never reach the dispatcher.
void EPDC_Program::start_collecting() {
  collecting_ = true;
  for (const auto &thread : threads_)
    if (thread != nullptr)
      note_thread_change(thread.get());
}

void EPDC_Program::refresh_thread_views() {
  for (const auto &thread : threads_)
    if (thread != nullptr)
      thread->refresh();
}

// The count is held between 0 and the number of live threads by this method and note_thawed. A
// call past either end, or while nothing is collected, changes nothing and is not passed to the
// dispatcher.
void EPDC_Program::note_frozen(EPDC_Thread *thread) {
  if (!collecting_ || frozen_count_ >= thread_count())
    return;
  ++frozen_count_;
  dispatcher_->add_thread_change(thread);
}

void EPDC_Program::note_thawed(EPDC_Thread *thread) {
  if (!collecting_ || frozen_count_ == 0)
    return;
  --frozen_count_;
  dispatcher_->add_thread_change(thread);
}

// The exception text is left alone here, because a later Run_All_Action may still show it.
void EPDC_Program::clear_stop_info() {
  stop_text_ = IString();
  second_stop_text_ = IString();
  stop_reason_ = 0;
}

void EPDC_Program::set_stop_text_if_empty(const IString &text) {
  if (stop_text_.isEmpty())
    stop_text_ = text;
}

void EPDC_Program::set_second_stop_text_if_empty(const IString &text) {
  if (second_stop_text_.isEmpty())
    second_stop_text_ = text;
}

// While the mode is not 0, stopped() can let the debuggee run on silently; events that must be
// seen set report_this_stop_ to prevent that.
void EPDC_Program::watch_storage_usage() {
  if (Program_Process *debuggee = model_->debuggee())
    debuggee->add_state_listener(this);
  storage_check_mode_ = 1;
  report_this_stop_ = 0;
}

void EPDC_Program::unwatch_storage_usage() {
  if (Program_Process *debuggee = model_->debuggee())
    debuggee->remove_state_listener(this);
  storage_check_mode_ = 0;
}

// Monitors and thread views are refreshed before the state changes, since the change to state 1
// answers the command and its reply should carry the new values.
void EPDC_Program::report() {
  if (monitor_refresh_ != 0)
    if (EPDC_Monitor_Table *monitors = model_->monitor_table())
      monitors->refresh();
  if (thread_views_refresh_ != 0)
    for (EPDC_Thread *thread : stopped_threads_)
      thread->refresh();
  stopped_threads_.clear();
  model_->set_execution_state(1);
}

void EPDC_Program::stopped(Process *, const IString &text) {
  set_stop_text_if_empty(text);
  report();
}

void EPDC_Program::stopped_quietly(Process *) { report(); }

void EPDC_Program::stopped_at(Process *, const Location &location, Module *, const IString &text) {
  Program_Thread *locator = current_thread_ == nullptr ? nullptr : current_thread_->controller();
  storage_report_at(locator, location.address(), IString(), text);
}

// Puts the storage message in front of the text already there, so both can be read: the new
// message, a space, then the earlier text.
void EPDC_Program::storage_report_at(Program_Thread *locator, const Unsigned_Bits &address,
                                     const IString &name, const IString &text) {
  IString earlier = stop_text_;
  stop_text_ = IString();
  EPDC_Part *part = model_->part_table()->find_part_by_address(address);
  IString made;
  if (part != nullptr) {
    std::unique_ptr<Source_Location> source =
        locator == nullptr ? nullptr : locator->source_location(address);
    IString line = source == nullptr ? IString("1") : IString(std::to_string(source->line));
    IString file = source == nullptr ? part->name() : source->file_name;
    if (CUL_OS_Services *os = model_->session()->os_services())
      os->message_text_with_inserts(made, 154, {name, line, file});
    made = made + IString(" ") + text;
  } else {
    made = message(model_, 153);
  }
  stop_text_ = made + IString(" ") + earlier;
  report();
}

// Clearing the script keeps stopped() from starting the debuggee again, so the stop is reported. A
// flag other than 0 leaves the present stop text as it is.
void EPDC_Program::event_stop_kind1(EPDC_Thread *, uint32_t flag) {
  stop_reason_ = 1;
  if (flag == 0)
    stop_text_ = message(model_, 149);
  script_.clear();
}

// The description is kept twice: the second stop text is used up by note_thread_change, while the
// exception text remains for Run_All_Action when the user chooses to examine the exception.
void EPDC_Program::event_exception(EPDC_Thread *, const IString &description, uint32_t flag) {
  if (storage_check_mode_ != 0)
    report_this_stop_ = 1;
  script_.clear();
  stop_reason_ = flag != 0 ? 5 : 6;
  second_stop_text_ = description;
  exception_text_ = description;
}

void EPDC_Program::event_stop_kind15(EPDC_Thread *) {
  if (storage_check_mode_ != 0)
    report_this_stop_ = 1;
  stop_reason_ = 15;
  script_.clear();
  // A text left here would let note_thread_change turn reason 15 into 1.
  second_stop_text_ = IString();
}

void EPDC_Program::event_stop_kind16(EPDC_Thread *, const IString &text) {
  if (storage_check_mode_ != 0)
    report_this_stop_ = 1;
  stop_reason_ = 16;
  script_.clear();
  model_->session()->set_program_name(text);
  second_stop_text_ = text;
}

void EPDC_Program::breakpoint_hit_during_step(EPDC_Breakpoint *breakpoint) {
  Breakpoint_Location *location = breakpoint->location();
  if (location == nullptr)
    return;
  // A run ends at a breakpoint as a run is meant to, and so does a step
  // that ends on a line with one: the reply's list of hit breakpoints tells
  // it, and no text is shown for it. A step that a breakpoint in a call cut
  // short says where it stopped.
  CUL_OS_Services *os = step_cut_short() ? model_->session()->os_services() : nullptr;
  // A breakpoint on an entry sets reason 2 whether or not a text is shown; one at another position
  // leaves the reason as it was.
  if (const IString *entry = location->entry_name()) {
    stop_reason_ = 2;
    if (os != nullptr) {
      stop_text_ = IString();
      os->message_text_with_inserts(stop_text_, 156, {*entry});
    }
    return;
  }
  if (os == nullptr)
    return;
  if (const IString *name = location->position_name()) {
    stop_text_ = IString();
    if (os != nullptr)
      os->message_text_with_inserts(stop_text_, 155, {*name});
  }
}

// Takes the first return breakpoint hit at a stop and ignores further ones. It moves to the hit
// list, from which stopped() removes it in the debuggee, and the script becomes a single step 4,
// so the debuggee then runs on without a report.
void EPDC_Program::breakpoint_hit(Temporary_Breakpoint *breakpoint) {
  if (!hit_return_breakpoints_.empty())
    return;
  for (size_t i = return_breakpoints_.size(); i-- > 0;) {
    if (return_breakpoints_[i] != breakpoint)
      continue;
    return_breakpoints_.erase(return_breakpoints_.begin() + static_cast<std::ptrdiff_t>(i));
    hit_return_breakpoints_.push_back(breakpoint);
    script_ = {Script_Step{4, nullptr}};
    step_thread_ = nullptr;
    step_counter_ = 0;
    step_direction_ = 0;
    return;
  }
}

// Reports a stop although nothing ran. Event kind 0 matters: kind 2 would wipe a stop text that
// the caller has just set.
void EPDC_Program::stop_in_place(EPDC_Thread *thread) {
  if (thread == nullptr)
    return;
  thread->update_state(thread->controller());
  stopped(IString(), 0);
}

void EPDC_Program::note_stop_in_inlined(const Block_Record *call) {
  inlined_stop_noted_ = true;
  inlined_stops_.push_back(call);
}

void EPDC_Program::update_thread_location(EPDC_Thread *thread) {
  Program_Thread *controller = thread->controller();
  // This has to come before the location is read, as hidden_inlined and shown_frames below depend
  // on how far the inlined calls are shown.
  if (inlined_stop_noted_ && thread == current_thread_)
    controller->show_inlined_down_to(inlined_stops_);
  Location_Record &record = thread->location();
  location_of_address(record, controller->current_address(), thread);
  // Stopped where inlined calls begin that it has not entered, the thread
  // stands at the line of the outermost call.
  if (controller->hidden_inlined() == 0)
    return;
  const Inlined_Frame shown = controller->shown_frames(0, controller->current_address()).front();
  EPDC_Part *part = model_->part_table()->find_part_by_id(record.part);
  Source_File_Node *file =
      shown.calling == nullptr ? nullptr : call_file(shown.scope, *shown.calling);
  // If the part or the call's file is not known, the record keeps the line found from the address.
  if (part == nullptr || file == nullptr)
    return;
  record.file = part->file_number_of(file);
  record.source_line = shown.calling->call_line;
}

// Fills the record with usable values first and improves them as more is found out. Part 0 means
// that no place was found; file and lines start at 1, so an early return still leaves a complete
// record.
void EPDC_Program::location_of_address(Location_Record &record, const Unsigned_Bits &address,
                                       EPDC_Thread *thread) {
  record.owner = thread->identifier();
  record.part = 0;
  record.file = 1;
  record.source_line = 1;
  record.disassembly_line = 1;
  record.mixed_line = 1;
  EPDC_Part_Table *table = model_->part_table();
  EPDC_Part *part = table->find_part_by_address(address);
  // An address outside the known parts may still lie in a module's code without debug info. Each
  // module is tried once, with its first part lacking debug info as the pattern, until one yields
  // a part.
  for (size_t m = 0; part == nullptr && m < table->modules().size(); ++m) {
    EPDC_Module *module = table->modules()[m].get();
    for (EPDC_Part *pattern : module->parts()) {
      if ((pattern->flags() & EPDC_Part::has_debug_info) != 0)
        continue;
      std::unique_ptr<EPDC_Part> made =
          make_no_debug_part(pattern, module, table->take_part_identifier(), table, address);
      if (made != nullptr) {
        // The pointer is taken before the move, after which made is empty and the module owns the
        // part.
        part = made.get();
        module->add_part_without_debug_info(std::move(made));
        // The module was reported before this part was made: the front end
        // learns of it from the part list of this reply.
        table->note_changed_part(part);
      }
      break;
    }
  }
  // Nowhere to place the address: the record keeps part 0.
  if (part == nullptr)
    return;
  part->load();
  bool debug_info = (part->flags() & EPDC_Part::has_debug_info) != 0;
  // Under storage checking the current thread must not run on silently from such a place, so the
  // stop is marked for reporting.
  if ((part->kind_word() == 16 || !debug_info) && thread == current_thread_)
    report_this_stop_ = 1;
  record.part = part->identifier();
  record.module_word = part->module()->identifier();
  record.disassembly_line = part->disassembly_line(address);
  if (!debug_info)
    return;
  std::unique_ptr<Source_Location> source = thread->controller()->source_location(address);
  if (source == nullptr)
    return;
  record.source_line = source->line == 0 ? 1 : source->line;
  record.file = part->file_number_of(source->file);
  uint32_t mixed = part->mixed_line(record.file, address);
  record.mixed_line = mixed == 0 ? 1 : mixed;
}

void EPDC_Program::run_on() {
  model_->resume();
  stopped_threads_.clear();
}

// Works through the script until a step sets the debuggee running, which returns false, or until
// nothing is left, which returns true and lets stopped() report. A stop of a thread other than the
// stepping one drops the script, and so does a stop without a thread, so the steps below can use
// the thread unchecked.
bool EPDC_Program::run_script(Program_Thread *stopped) {
  if (step_thread_ == nullptr)
    step_thread_ = stopped;
  if (stopped == nullptr || stopped != step_thread_)
    script_.clear();
  while (!script_.empty()) {
    Script_Step step = script_.front();
    // With a direction set, the front step is repeated instead of removed. A word of 3 read by
    // step 3, then step 2, makes the following step 5 run three times: the counter goes 2, 1, 0,
    // and at 0 the step leaves the script.
    if (step_direction_ != 0) {
      // In the negative direction the counted steps are followed by single steps of code 6 until
      // the thread stands at a known position.
      if (step_counter_ <= 0 && step_direction_ < 0 &&
          step_thread_->current_position() == nullptr) {
        step_counter_ = 1;
        step.code = 6;
      }
      if (step_counter_ <= 0) {
        step_counter_ = 0;
        step_direction_ = 0;
        script_.erase(script_.begin());
        continue;
      }
      if (--step_counter_ == 0 && step_direction_ > 0) {
        step_direction_ = 0;
        script_.erase(script_.begin());
      }
    } else {
      script_.erase(script_.begin());
    }
    switch (step.code) {
    case 0: {
      Program_Process *debuggee = model_->debuggee();
      Unsigned_Bits return_address;
      // Without a caller or a debuggee no breakpoint is set and the script simply goes on with its
      // next step.
      if (model_->process() == nullptr || debuggee == nullptr ||
          !stopped->caller_return_address(return_address))
        break;
      if (Temporary_Breakpoint *breakpoint = debuggee->return_breakpoint(return_address, stopped)) {
        breakpoint->add_listener(this);
        return_breakpoints_.push_back(breakpoint);
      }
      break;
    }
    case 1:
      action_thread_ = nullptr;
      break;
    case 2:
      // A count of -2 becomes 2 with direction -1, so the counter itself runs down the same way in
      // both directions.
      if (step_counter_ < 0) {
        step_counter_ = -step_counter_;
        step_direction_ = -1;
      } else {
        step_direction_ = 1;
      }
      break;
    case 3: {
      step_counter_ = 0;
      if (step.argument == nullptr)
        break;
      // A word that cannot be read leaves the counter at 0, and a step repeated by it is then
      // dropped without running.
      uint32_t value = 0;
      if (read_debuggee_word(*step.argument, value))
        step_counter_ = static_cast<int32_t>(value);
      break;
    }
    case 4:
      // After the last step any thread may stop next, so the stepping thread is forgotten. With
      // steps left it is kept, and only its stop carries on the script.
      if (script_.empty())
        step_thread_ = nullptr;
      run_on();
      return false;
    case 5:
    case 6:
    case 7:
    case 8:
      // Codes 5 to 8 stand for modes 0 to 3, so code 7 gives mode 2.
      stopped->step_mode(static_cast<uint8_t>(step.code - 5));
      stopped_threads_.clear();
      return false;
    case 9:
      // Asked again at the stop of the run it starts, until the step ends.
      if (stopped->continue_step() != 0) {
        // The step was taken off above and goes back to the front, so that the next stop finds it
        // again. An answer of 0 means the step is over, and the loop goes on.
        script_.insert(script_.begin(), step);
        stopped_threads_.clear();
        return false;
      }
      break;
    case 10:
      // The answer shows at the next stop.
      stopped->step_with_word(1);
      stopped_threads_.clear();
      return false;
    default:
      break;
    }
  }
  return true;
}

// Decides what becomes of a stop. Internal uses come first (language start, script, attach), and
// each may set the debuggee running and return unreported; what gets past them is placed in the
// source, noted and told to the front end.
void EPDC_Program::stopped(const IString &text, uint8_t event_kind) {
  Program_Process *debuggee = model_->debuggee();
  if (model_->process() != nullptr && debuggee != nullptr)
    for (size_t i = hit_return_breakpoints_.size(); i-- > 0;)
      debuggee->remove_breakpoint(hit_return_breakpoints_[i]);
  hit_return_breakpoints_.clear();

  // Takes two stops: the first sets a breakpoint at the language start and runs on, the second
  // removes it and is reported. If no breakpoint can be set, the first stop is reported itself.
  if (language_start_pending_ != 0) {
    if (language_start_breakpoint_ != nullptr) {
      if (model_->process() != nullptr && debuggee != nullptr)
        debuggee->remove_breakpoint(language_start_breakpoint_);
      language_start_breakpoint_ = nullptr;
    } else if (Temporary_Breakpoint *breakpoint =
                   model_->session()->run_to_language_start(language_start_mode_)) {
      language_start_breakpoint_ = breakpoint;
      run_on();
      return;
    }
    language_start_pending_ = 0;
  }

  if (event_kind == 2) {
    stop_text_ = IString();
    report_this_stop_ = 1;
  }
  set_stop_text_if_empty(text);

  if (!script_.empty()) {
    Program_Thread *stopped = current_thread_ == nullptr ? nullptr : current_thread_->controller();
    if (!run_script(stopped))
      return;
  }
  step_thread_ = nullptr;

  Model_Session *session = model_->session();
  EPDC_Command *command = dispatcher_->current_command();
  // The stop that an attach request is waiting for is used up here: its threads are noted and the
  // debuggee runs on. The notification is reset first, so this happens once.
  if (session->attach_notification() != 0 && command != nullptr &&
      command->request_code() == EPDC_PROCESS_ATTACH) {
    session->set_attach_notification(0);
    for (EPDC_Thread *thread : stopped_threads_)
      note_thread_change(thread);
    run_on();
    return;
  }

  // From here on the identifiers of threads that ended before this stop may be given to new
  // threads.
  retired_.clear();
  for (EPDC_Thread *thread : stopped_threads_) {
    update_thread_location(thread);
    if (stop_reason_ != 10)
      note_thread_change(thread);
  }
  // Cleared only after the loop, since update_thread_location reads both for the current thread.
  inlined_stops_.clear();
  inlined_stop_noted_ = false;
  model_->part_table()->apply_module_changes();

  if (thread_views_refresh_ != 0 && collecting_) {
    // No event or location asked for this stop to be shown, so under storage checking the debuggee
    // goes on at once.
    if (storage_check_mode_ != 0 && report_this_stop_ == 0) {
      if (debuggee != nullptr)
        debuggee->run_with_word(0);
      return;
    }
    if (monitor_refresh_ != 0)
      if (EPDC_Monitor_Table *monitors = model_->monitor_table())
        monitors->refresh();
    for (EPDC_Thread *thread : stopped_threads_)
      thread->refresh();
    report_this_stop_ = 0;
    model_->set_execution_state(1);
  }
  stopped_threads_.clear();
}

// A step of type 1 to 4 that stops with more frames than it began with was caught inside a call.
// Begun at depth 3, a stop at depth 4 gives true, one at depth 3 or 2 gives false.
bool EPDC_Program::step_cut_short() const {
  if (action_type_ < 1 || action_type_ > 4 || action_thread_ == nullptr ||
      action_thread_->thread() == nullptr)
    return false;
  return action_thread_->thread()->frame_count() > step_start_depth_;
}

// Thread 0 means the current thread. An unknown thread still gives an action, with a null
// controller, which the action answers with an error when performed. The depth is recorded now,
// before anything runs, for step_cut_short to compare with later.
std::unique_ptr<EPDC_Run_Action> EPDC_Program::make_step_action(uint8_t type, uint32_t thread,
                                                                const EPDC_Location &location,
                                                                uint32_t word) {
  action_thread_ = nullptr;
  EPDC_Thread *found = thread != 0 ? find_thread(thread) : current_thread_;
  if (found != nullptr)
    action_thread_ = found->controller();
  action_type_ = type;
  Program_Thread *acting = action_thread_;
  step_start_depth_ =
      acting != nullptr && acting->thread() != nullptr ? acting->thread()->frame_count() : 0;
  switch (type) {
  case 1:
    return std::make_unique<Kind1_Step_Action>(this, acting, location);
  case 2:
    return std::make_unique<Kind2_Step_Action>(this, acting, location);
  case 3:
    return std::make_unique<Kind3_Step_Action>(this, acting, location);
  case 4:
    return std::make_unique<Kind4_Step_Action>(this, acting, location, word);
  case 5:
  case 11: {
    auto action = std::make_unique<Run_All_Action>(this, acting, location);
    action_thread_ = nullptr;
    return action;
  }
  case 6:
    return std::make_unique<Kind6_Run_Action>(this, acting, location);
  case 7:
  case 8:
    return std::make_unique<Location_Action>(this, acting, location, type);
  case 10:
    return std::make_unique<Kind10_Run_Action>(this, acting, location);
  case 12:
  case 13:
    // Making this action already continues the thread; its constructor does not wait for
    // perform().
    return std::make_unique<Process_Run_Action>(this, acting, location, type);
  default:
    // Types without an action, such as 0 and 9, give null, which the caller has to expect.
    return nullptr;
  }
}
