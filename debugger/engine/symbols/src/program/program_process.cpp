/*
 * Stands between one debuggee process and its program: it translates module addresses to and from
 * machine addresses, relays process events to its own listeners, and plants temporary breakpoints.
 * It registers with the process for stops and notices while someone here listens for them. Relay
 * loops run on member cursors, which removal corrects, so a listener may leave while being told. A
 * run first checks whether the thread already stands on a breakpoint, and if so tells a stop
 * without resuming. Thread wrappers and breakpoints are owned here.
 */
#include "program/program_process.hpp"

#include "idsl/address_location.hpp"
#include "idsl/address_space.hpp"
#include "idsl/code_patch.hpp"
#include "idsl/debuggee_os.hpp"
#include "idsl/exception_kind.hpp"
#include "idsl/module.hpp"
#include "idsl/module_address.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/process.hpp"
#include "idsl/section.hpp"
#include "idsl/thread.hpp"
#include "idsl/thread_command.hpp"
#include "images/image_file.hpp"
#include "images/module_image.hpp"
#include "planted_breakpoint.hpp"
#include "program/debuggee_program.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_thread.hpp"
#include "readers/debug_records.hpp"
#include "transport/request_queue.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// The name a module address gives its module.
const IString *module_name(Module *module) {
  // The pointer refers to the name held by the image, not to a copy.
  Image_File *image = module == nullptr ? nullptr : module->image();
  return image == nullptr ? nullptr : &image->name();
}

// The part of a path after its last separator.
std::string_view base_name(std::string_view path) {
  // Both kinds of slash count: "C:\bin/app.exe" gives "app.exe". A path that ends in a separator
  // gives an empty name.
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  // Sizes are compared first because this form of std::equal reads as many characters from b as a
  // has. The casts are needed since tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The section of the module with that number; none when it has none.
Section *numbered_section(Module *module, uint32_t number) {
  // Sections are found by their number, not by position in the list. The module must not be null.
  const CUL_Pointer_List<Section> &sections = module->sections();
  for (uint32_t i = 0; i < sections.count(); ++i)
    if (sections.at(i)->number() == number)
      return sections.at(i);
  return nullptr;
}

// The address of the first symbol of the list that lies in a section of the
// module.
bool first_symbol_address(Module *module, const CUL_Pointer_List<Entry_Record> &symbols,
                          Unsigned_Bits &address) {
  for (uint32_t i = 0; i < symbols.count(); ++i) {
    const Entry_Record *symbol = symbols.at(i);
    Section *section =
        symbol->section == nullptr ? nullptr : numbered_section(module, symbol->section->number);
    // Symbols without a section, or whose section this module does not have, are passed over in
    // favour of the next one.
    if (section == nullptr)
      continue;
    // Symbol offsets count from their section: a section loaded at 0x401000 and an offset of 0x20
    // give 0x401020.
    address = section->start().address() + Unsigned_Bits(symbol->offset);
    return true;
  }
  return false;
}

// The address of a public code or data symbol of the module: its debug
// units first, then its exports.
bool symbol_of_module(Module *module, const IString &name, Unsigned_Bits &address) {
  constexpr bool case_sensitive = true;
  constexpr uint8_t code_or_data = Image_Section::code | Image_Section::data;
  Module_Image *image = module->image() == nullptr ? nullptr : module->image()->module_image();
  if (image == nullptr)
    return false;
  CUL_Pointer_List<Entry_Record> symbols;
  image->find_symbols_in_units(symbols, name, case_sensitive, code_or_data);
  if (first_symbol_address(module, symbols, address))
    return true;
  // The list starts afresh, so symbols of the units that led to no address are not tried again.
  symbols = CUL_Pointer_List<Entry_Record>();
  image->find_symbols(symbols, name, case_sensitive, code_or_data);
  return first_symbol_address(module, symbols, address);
}

// The stop of a thread at the breakpoint it stands on, told on the queue
// thread after the request that ran the program.
class Stop_In_Place_Item : public Queue_Work_Item {
public:
  Stop_In_Place_Item(Process *process, Thread *thread) : process_(process), thread_(thread) {}
  // The thread may be gone by the time the item runs, so its pointer is just compared with the
  // process's threads and not followed before a match. The process itself must still exist.
  void execute() override {
    const CUL_Pointer_List<Thread> &threads = process_->threads();
    bool known = false;
    for (uint32_t i = 0; i < threads.count() && !known; ++i)
      known = threads.at(i) == thread_;
    // The request may have ended in the meantime, and then nobody is left to tell.
    if (known && process_->has_pending_command() != 0)
      process_->pending_command()->stopped_at_patch(thread_, 0);
  }

private:
  Process *process_;
  Thread *thread_;
};

} // namespace

// The address space is read once, here. A null process leaves both pointers null, which the
// methods test for.
Program_Process::Program_Process(Debuggee_Program *program, Process *process)
    : process_(process), address_space_(process == nullptr ? nullptr : process->address_space()),
      program_(program) {}

Program_Process::~Program_Process() {
  if (process_ != nullptr) {
    // Stop and notice registrations exist just while their lists have entries, so they are undone
    // on the same condition.
    if (!state_listeners_.empty())
      process_->remove_stop_listener(this);
    if (!notice_listeners_.empty())
      process_->remove_watcher(static_cast<Process_Notice_Listener *>(this));
    process_->remove_listener(this);
  }
  for (size_t i = threads_.size(); i-- > 0;)
    delete threads_[i];
}

// Gives one location for each loaded module of that name with such a section, so the result may be
// empty or hold several. The last module and section found are remembered.
void Program_Process::to_machine_addresses(std::vector<std::unique_ptr<Location>> &out,
                                           const Module_Address &address) {
  if (address_space_ == nullptr)
    return;
  const CUL_Pointer_List<Module> &modules = address_space_->modules();
  for (uint32_t i = 0; i < modules.count(); ++i) {
    Module *module = modules.at(i);
    const IString *name = module_name(module);
    if (name == nullptr || *name != address.module_name())
      continue;
    const CUL_Pointer_List<Section> &sections = module->sections();
    for (uint32_t k = 0; k < sections.count(); ++k) {
      Section *section = sections.at(k);
      if (section->number() != address.section())
        continue;
      out.push_back(section->start().plus(address.offset()));
      last_module_ = module;
      last_section_ = section;
      // One section per module is enough; the search goes on with the next module.
      break;
    }
  }
}

// The range serves as its own start address. Without an address space there are no starts, so the
// loop does not reach the null pointer.
void Program_Process::to_machine_ranges(std::vector<std::unique_ptr<Location_Range>> &out,
                                        const Module_Range &range) {
  std::vector<std::unique_ptr<Location>> starts;
  to_machine_addresses(starts, range);
  for (const std::unique_ptr<Location> &start : starts)
    out.push_back(address_space_->make_range(*start, Unsigned_Bits(range.length().low_word())));
}

// The reverse of to_machine_addresses: 0x401234 in a section loaded at 0x401000 becomes offset
// 0x234. An address in no section adds nothing, and a module without an image gets an empty name.
void Program_Process::to_module_address(std::vector<Module_Address> &out,
                                        const Unsigned_Bits &address) {
  if (address_space_ == nullptr)
    return;
  Section *section = address_space_->find_section(address);
  if (section == nullptr)
    return;
  const IString *name = module_name(section->module());
  out.emplace_back(name == nullptr ? IString() : *name, section->number(),
                   address - section->start().address());
}

// The request goes to the process; the wrapper stays in threads_ until thread_removed is called.
void Program_Process::drop_thread(Program_Thread *thread) {
  if (process_ != nullptr && thread != nullptr)
    process_->remove_thread(thread->thread());
}

template <class T>
void Program_Process::remove_at_cursor(std::vector<T *> &list, uint32_t &cursor, T *entry) {
  auto found = std::find(list.begin(), list.end(), entry);
  if (found == list.end())
    return;
  const auto position = static_cast<uint32_t>(found - list.begin());
  list.erase(found);
  // With A, B, C and the cursor on B, removing B sets the cursor to 0, and the loop's increment
  // brings it to C. Removal at position 0 wraps the unsigned cursor, and the increment brings it
  // back to 0. Entries behind the cursor need no correction.
  if (position <= cursor)
    --cursor;
}

void Program_Process::add_listener(Program_Process_Listener *listener) {
  // The relay loops read the size anew on each round, so a listener added during one is told in
  // that same round.
  listeners_.push_back(listener);
}

void Program_Process::remove_listener(Program_Process_Listener *listener) {
  remove_at_cursor(listeners_, listeners_cursor_, listener);
}

void Program_Process::add_state_listener(Stop_Listener *listener) {
  // The first listener brings about the registration with the process, and later ones share it.
  if (state_listeners_.empty() && process_ != nullptr)
    process_->add_stop_listener(this);
  state_listeners_.push_back(listener);
}

void Program_Process::remove_state_listener(Stop_Listener *listener) {
  const size_t before = state_listeners_.size();
  remove_at_cursor(state_listeners_, state_cursor_, listener);
  // The earlier size tells a list that has just become empty from one that was empty before, where
  // there is no registration to undo.
  if (before != 0 && state_listeners_.empty() && process_ != nullptr)
    process_->remove_stop_listener(this);
}

void Program_Process::add_notice_listener(Program_Process_Notice_Listener *listener) {
  if (notice_listeners_.empty() && process_ != nullptr)
    process_->add_watcher(static_cast<Process_Notice_Listener *>(this));
  notice_listeners_.push_back(listener);
}

void Program_Process::remove_notice_listener(Program_Process_Notice_Listener *listener) {
  const size_t before = notice_listeners_.size();
  remove_at_cursor(notice_listeners_, notice_cursor_, listener);
  if (before != 0 && notice_listeners_.empty() && process_ != nullptr)
    process_->remove_watcher(static_cast<Process_Notice_Listener *>(this));
}

void Program_Process::module_added(Module *module) {
  Module_Debug_Model *program_module = program_ == nullptr ? nullptr : program_->module_for(module);
  // A module for which the program has no model is neither attached nor announced.
  if (program_module == nullptr)
    return;
  // Attaching comes before the listeners are told, so they see the program module already tied to
  // the process module.
  program_module->attach(module);
  for (listeners_cursor_ = 0; listeners_cursor_ < listeners_.size(); ++listeners_cursor_)
    listeners_[listeners_cursor_]->module_loaded(this, program_module, module);
  program_->module_loaded(module);
}

// Every program module that matches, in list order; one a listener took out
// of the program on the way is skipped.
void Program_Process::module_removed(Module *module) {
  if (program_ == nullptr)
    return;
  for (Module_Debug_Model *program_module : program_->modules_matching(module)) {
    if (!program_->lists_module(program_module) || program_module->matches(module) == 0)
      continue;
    // Threads let go of the module before it is detached and before listeners hear of the unload.
    for (Program_Thread *thread : threads_)
      thread->forget_module(program_module);
    program_->module_unloaded(module);
    program_module->detach(module);
    for (listeners_cursor_ = 0; listeners_cursor_ < listeners_.size(); ++listeners_cursor_)
      listeners_[listeners_cursor_]->module_unloaded(this, program_module, module);
    // The remembered module and section must not outlast the module they point to.
    if (last_module_ == module) {
      last_module_ = nullptr;
      last_section_ = nullptr;
    }
  }
}

void Program_Process::process_event(Process *) {
  for (listeners_cursor_ = 0; listeners_cursor_ < listeners_.size(); ++listeners_cursor_)
    listeners_[listeners_cursor_]->process_note(this);
}

void Program_Process::process_stopped(const IString &message, uint8_t reason) {
  for (listeners_cursor_ = 0; listeners_cursor_ < listeners_.size(); ++listeners_cursor_)
    listeners_[listeners_cursor_]->process_message(message, reason);
}

void Program_Process::thread_added(Thread *thread, uint8_t reason) {
  auto *program_thread = new Program_Thread(this, thread);
  threads_.push_back(program_thread);
  // The wrapper hears the thread's stops itself, without passing through this object.
  if (thread != nullptr)
    thread->add_stop_listener(program_thread);
  for (listeners_cursor_ = 0; listeners_cursor_ < listeners_.size(); ++listeners_cursor_)
    listeners_[listeners_cursor_]->thread_added(program_thread, reason);
}

void Program_Process::thread_removed(Thread *thread, uint8_t reason) {
  // The program hears of it first, while the wrapper for the thread still exists.
  if (program_ != nullptr)
    program_->thread_gone(thread);
  for (size_t i = threads_.size(); i-- > 0;) {
    Program_Thread *program_thread = threads_[i];
    if (program_thread->is_for(thread) == 0)
      continue;
    // The wrapper leaves the list before listeners are told and is deleted after, so they can
    // still read it but no longer find it among the threads.
    threads_.erase(threads_.begin() + static_cast<std::ptrdiff_t>(i));
    for (listeners_cursor_ = 0; listeners_cursor_ < listeners_.size(); ++listeners_cursor_)
      listeners_[listeners_cursor_]->thread_removed(program_thread, reason);
    delete program_thread;
  }
}

void Program_Process::stopped(Process *process, const IString &message) {
  for (state_cursor_ = 0; state_cursor_ < state_listeners_.size(); ++state_cursor_)
    state_listeners_[state_cursor_]->stopped(process, message);
}

void Program_Process::stopped_at(Process *process, const Location &location, Module *module,
                                 const IString &text) {
  for (state_cursor_ = 0; state_cursor_ < state_listeners_.size(); ++state_cursor_)
    state_listeners_[state_cursor_]->stopped_at(process, location, module, text);
}

void Program_Process::stopped_quietly(Process *process) {
  for (state_cursor_ = 0; state_cursor_ < state_listeners_.size(); ++state_cursor_)
    state_listeners_[state_cursor_]->stopped_quietly(process);
}

void Program_Process::notice(uint32_t value, uint32_t *word) {
  // Listeners get the value of the word, with 0 for a null pointer, so they cannot write to it.
  const uint32_t given = word == nullptr ? 0 : *word;
  for (notice_cursor_ = 0; notice_cursor_ < notice_listeners_.size(); ++notice_cursor_)
    notice_listeners_[notice_cursor_]->notice(this, value, given);
}

// Returns 1 without a process, and 0 when the thread stops where it stands and nothing was run.
uint16_t Program_Process::run() {
  if (process_ == nullptr)
    return 1;
  if (reach_stop_in_place())
    return 0;
  return process_->run();
}

// A thread that stands on a temporary breakpoint not hit yet (a debuggee
// held at its entry, say) would step over it: it stops there as if it had
// run into it.
bool Program_Process::reach_stop_in_place() {
  Thread *thread = process_->current_thread();
  // With no current thread, the first of the process stands in for it.
  if (thread == nullptr && process_->threads().count() != 0)
    thread = process_->threads().at(0);
  // A command already pending has its own stop to wait for, so none is made up here.
  if (thread == nullptr || process_->has_pending_command() != 0)
    return false;
  const uint32_t pc = thread->current_pc().low_word();
  const bool waiting = std::any_of(
      breakpoints_.begin(), breakpoints_.end(), [&](const std::unique_ptr<Planted_Breakpoint> &b) {
        // Three things make a breakpoint count: its trigger is still there, it has not been used
        // up, and it stands exactly at the thread's program counter.
        return b->planted() && b->is_finished() == 0 && b->address() == pc;
      });
  // The check also clears the thread's start mark, so it is left out when a temporary breakpoint
  // already decides.
  const bool held = !waiting && held_on_breakpoint(thread);
  if (!waiting && !held)
    return false;
  // No command was pending up to here and the stop is told through the pending command, so this
  // call has to come first.
  process_->set_step_pending(nullptr);
  // A breakpoint of the user's is reported to the request that ran the
  // program: its stop is told once that request waits for it.
  Request_Queue *queue = process_->os() == nullptr ? nullptr : process_->os()->dispatcher();
  if (held && queue != nullptr) {
    queue->queue_event(new Stop_In_Place_Item(process_, thread));
    return true;
  }
  // A temporary breakpoint is told at once, and so is a held thread when there is no queue.
  process_->pending_command()->stopped_at_patch(thread, 0);
  return true;
}

// Passes the mark to the wrappers of the current thread; without a process or a current thread
// nothing is marked.
void Program_Process::note_start_stop() {
  Thread *thread = process_ == nullptr ? nullptr : process_->current_thread();
  for (Program_Thread *each : threads_)
    if (thread != nullptr && each->is_for(thread) != 0)
      each->note_start_stop();
}

bool Program_Process::held_on_breakpoint(Thread *thread) {
  bool held = false;
  for (Program_Thread *each : threads_)
    if (each->is_for(thread) != 0) {
      held = held || each->held_at_start();
      // The old state is read before it is cleared. Clearing happens even if no breakpoint is
      // found below, so a later run is not held for the same start.
      each->leave_start();
    }
  Patch_Manager *patches = process_->patch_manager();
  if (!held || patches == nullptr)
    return false;
  // The start-up stop lifted its own patch there; a breakpoint set since
  // shares it.
  Code_Patch *patch = patches->find(thread->current_pc());
  // A patch without triggers has nobody waiting for a hit there and does not hold the thread.
  if (patch == nullptr || patch->triggers().count() == 0)
    return false;
  // The patch may be known but not in memory; it is put back before the stop is told.
  if (patch->inserted() == 0)
    patch->insert(0);
  return true;
}

// The word has no effect, and the result of the run is dropped.
void Program_Process::run_with_word(uint32_t) { run(); }

void Program_Process::halt() {
  if (process_ != nullptr)
    process_->halt();
}

uint32_t Program_Process::program_status() { return 0; }

// Translates the code into the system's own exception kind and uses the first match. An unknown
// code changes nothing, and just the low eight bits of the action are passed on.
void Program_Process::set_exception_action(uint32_t code, uint32_t action) {
  Debuggee_OS *os = process_ == nullptr ? nullptr : process_->os();
  if (os == nullptr)
    return;
  const CUL_Pointer_List<Exception_Kind> &kinds = os->exception_kinds();
  for (uint32_t i = 0; i < kinds.count(); ++i)
    if (kinds.at(i)->code() == code) {
      process_->set_exception_action(kinds.at(i), static_cast<uint8_t>(action));
      return;
    }
}

void Program_Process::set_exception_action(const Exception_Kind *kind, uint32_t action) {
  if (process_ != nullptr && kind != nullptr)
    process_->set_exception_action(kind, static_cast<uint8_t>(action));
}

void Program_Process::apply_settings(uint32_t, uint32_t, uint32_t) {}

// The breakpoint counts for the given thread alone, so other threads pass it. The result is null
// if the space did not take the trigger.
Temporary_Breakpoint *Program_Process::return_breakpoint(const Unsigned_Bits &address,
                                                         Program_Thread *thread) {
  if (process_ == nullptr || address_space_ == nullptr || thread == nullptr ||
      thread->thread() == nullptr)
    return nullptr;
  auto breakpoint =
      std::make_unique<Planted_Breakpoint>(address_space_, address, thread->thread(), this);
  if (!breakpoint->planted())
    return nullptr;
  // The list owns the breakpoint and the caller borrows it until remove_breakpoint or the end of
  // this object. Growth of the list does not move the breakpoint itself.
  breakpoints_.push_back(std::move(breakpoint));
  return breakpoints_.back().get();
}

Temporary_Breakpoint *Program_Process::temporary_breakpoint(const Unsigned_Bits &address) {
  // A process without threads has nothing that could hit the breakpoint, so none is planted.
  if (process_ == nullptr || address_space_ == nullptr || process_->threads().count() == 0)
    return nullptr;
  // No thread is named, so the first to arrive uses it up.
  auto breakpoint = std::make_unique<Planted_Breakpoint>(address_space_, address, nullptr, this);
  if (!breakpoint->planted())
    return nullptr;
  breakpoints_.push_back(std::move(breakpoint));
  return breakpoints_.back().get();
}

uint16_t Program_Process::run_all() { return run(); }

uint16_t Program_Process::run_type(uint8_t) { return run(); }

// This plants the breakpoint and does not resume the process; a run has to follow.
Temporary_Breakpoint *Program_Process::run_to_address(const Unsigned_Bits &address) {
  return temporary_breakpoint(address);
}

Temporary_Breakpoint *Program_Process::run_to_start(const Unsigned_Bits &address) {
  Temporary_Breakpoint *breakpoint = run_to_address(address);
  // The start listener is a member of this object and is told of the hit like any listener the
  // caller adds.
  if (breakpoint != nullptr)
    breakpoint->add_listener(&start_listener_);
  return breakpoint;
}

bool Program_Process::image_entry(const IString &name, Unsigned_Bits &address) {
  if (address_space_ == nullptr)
    return false;
  const std::string_view wanted = base_name(name.view());
  const CUL_Pointer_List<Module> &modules = address_space_->modules();
  for (uint32_t i = 0; i < modules.count(); ++i) {
    Module *module = modules.at(i);
    Image_File *file = module->image();
    // A name matches in full, or by its last part without regard to case: "C:\Bin\App.EXE" is
    // found as "app.exe".
    if (file == nullptr ||
        (file->name() != name && !same_ignoring_case(base_name(file->name().view()), wanted)))
      continue;
    Module_Image *image = file->module_image();
    const Module_Address *entry = image == nullptr ? nullptr : image->entry_point();
    // The image gives its entry as section and offset, so the section has to be found in the
    // loaded module to learn where it really lies.
    Section *section = entry == nullptr ? nullptr : numbered_section(module, entry->section());
    // A matching module without a usable entry does not end the search; a later one may have it.
    // The address is written just on success.
    if (section == nullptr)
      continue;
    address = section->start().address() + entry->offset();
    return true;
  }
  return false;
}

// Modules are tried in load-list order and the first with the symbol wins, so its exports come
// before the debug units of later modules.
bool Program_Process::find_symbol(const IString &name, Unsigned_Bits &address) {
  if (address_space_ == nullptr)
    return false;
  const CUL_Pointer_List<Module> &modules = address_space_->modules();
  for (uint32_t i = 0; i < modules.count(); ++i)
    if (symbol_of_module(modules.at(i), name, address))
      return true;
  return false;
}

bool Program_Process::find_module_symbol(const IString &module_name, const IString &name,
                                         Unsigned_Bits &address) {
  if (address_space_ == nullptr)
    return false;
  const std::string_view wanted = base_name(module_name.view());
  const CUL_Pointer_List<Module> &modules = address_space_->modules();
  for (uint32_t i = 0; i < modules.count(); ++i) {
    Module *module = modules.at(i);
    Image_File *file = module->image();
    if (file == nullptr || (file->name() != module_name &&
                            !same_ignoring_case(base_name(file->name().view()), wanted)))
      continue;
    // The first module of that name decides: if it lacks the symbol, later ones of the same name
    // are not tried.
    return symbol_of_module(module, name, address);
  }
  return false;
}

std::unique_ptr<Location> Program_Process::storage_location(const Unsigned_Bits &address) {
  if (address_space_ == nullptr)
    return nullptr;
  return address_space_->make_location(address);
}

void Program_Process::remove_breakpoint(Temporary_Breakpoint *breakpoint) {
  // Erasing destroys the breakpoint, whose destructor takes out a trigger still planted. The
  // caller's pointer is dead afterwards; one not in the list changes nothing.
  std::erase_if(breakpoints_, [&](const std::unique_ptr<Planted_Breakpoint> &planted) {
    return planted.get() == breakpoint;
  });
}

// Reading the text is left to the address space, so without one the result is null whatever the
// text.
std::unique_ptr<Location> Program_Process::address_from_text(const IString &text, uint32_t radix) {
  if (address_space_ == nullptr)
    return nullptr;
  return address_space_->parse_address(text, radix);
}
