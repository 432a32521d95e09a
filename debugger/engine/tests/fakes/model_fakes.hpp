// Scriptable stand-ins for the objects the model's tables work on: the
// program-model process and threads, the thread, stack, register, monitor
// and storage models, modules, parts and breakpoints. Each records its calls
// in a shared log.
#pragma once

#include "codec/epdc_wire_stream.hpp"
#include "cul/cul_buffer.hpp"
#include "cul/unsigned_bits.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc/session/program_model_root.hpp"
#include "host/engine_host_services.hpp"
#include "idsl/exception_kind.hpp"
#include "idsl/location.hpp"
#include "idsl/module_address.hpp"
#include "idsl/process.hpp"
#include "idsl/process_description.hpp"
#include "images/time_stamp.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"
#include "model/breakpoints/step_filters.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/registers/epdc_registers.hpp"
#include "model/storage/epdc_storage.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "recording_change_lists.hpp"
#include "transport/request_queue.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Call_Log = std::vector<std::string>;

// What the model factories make, set by each test.
struct Model_Fake_Factories {
  Call_Log *log = nullptr;
  // Modules make_epdc_module hands out, first first.
  std::vector<std::unique_ptr<EPDC_Module>> modules;
  // Otherwise a module with this many parts, numbered by the table.
  std::vector<uint32_t> part_counts;
  // Off makes the factory answer null, even when the maker below is set.
  bool monitor_table = true;
  // When set, makes the monitor table instead of the logging fake.
  std::function<std::unique_ptr<EPDC_Monitor_Table>(EPDC_Model *)> monitor_table_maker;
  bool storage = true;
  // When set, makes the storage monitors instead of the logging fake.
  std::function<std::unique_ptr<EPDC_Storage>(EPDC_Model *, uint32_t)> storage_maker;
  bool threads = true;
  // When set, makes the thread models instead of the logging fake.
  std::function<std::unique_ptr<EPDC_Thread>(EPDC_Model *, Program_Thread *, uint32_t)>
      thread_maker;
};
// One object for the whole test process; what a test leaves in it is there for the next unless
// replaced.
Model_Fake_Factories &model_fakes();

// A null log drops the line, but the text has been built by then, so the objects named in it must
// still be valid.
inline void note(Call_Log *log, const std::string &entry) {
  if (log != nullptr)
    log->push_back(entry);
}

class Fake_Stack : public EPDC_Stack {
public:
  Fake_Stack(Call_Log *log, std::string name) : log_(log), name_(std::move(name)) {}
  void start_collecting() override { note(log_, name_ + " stack start"); }
  void stop_collecting() override { note(log_, name_ + " stack stop"); }

private:
  Call_Log *log_;
  std::string name_;
};

class Fake_Registers : public EPDC_Registers {
public:
  Fake_Registers(Call_Log *log, std::string name) : log_(log), name_(std::move(name)) {}
  void start_collecting() override { note(log_, name_ + " registers start"); }
  // The start and the on/off switch leave different lines, so a test can tell which of the two was
  // called.
  void set_collecting(bool on) override {
    note(log_, name_ + (on ? " registers on" : " registers off"));
  }

private:
  Call_Log *log_;
  std::string name_;
};

// Owns its register and stack models and labels both with its own number, so thread 3 gives
// "thread 3 registers on" and "thread 3 stack stop". The pointers it answers live as long as the
// thread.
class Fake_EPDC_Thread : public EPDC_Thread {
public:
  Fake_EPDC_Thread(Program_Thread *controller, uint32_t identifier, Call_Log *log)
      : EPDC_Thread(controller, identifier), log_(log),
        registers_(log, "thread " + std::to_string(identifier)),
        stack_(log, "thread " + std::to_string(identifier)) {}
  ~Fake_EPDC_Thread() override { note(log_, "thread " + std::to_string(identifier()) + " gone"); }
  void refresh() override { note(log_, "thread " + std::to_string(identifier()) + " refresh"); }
  EPDC_Registers *registers() override { return &registers_; }
  EPDC_Stack *stack() override { return &stack_; }

private:
  Call_Log *log_;
  Fake_Registers registers_;
  Fake_Stack stack_;
};

// Keeps no monitors or threads: the log lines are its only effect, so tests can check that the
// table is told of events and in which order.
class Fake_Monitor_Table : public EPDC_Monitor_Table {
public:
  explicit Fake_Monitor_Table(Call_Log *log) : log_(log) {}
  ~Fake_Monitor_Table() override { note(log_, "monitors gone"); }
  void set_collecting(bool on) override { note(log_, on ? "monitors on" : "monitors off"); }
  void start_collecting() override { note(log_, "monitors start"); }
  void module_loaded(EPDC_Module *module) override {
    note(log_, "monitors module " + std::to_string(module->identifier()));
  }
  // Reads the module's identifier, so the call must come while the module still exists.
  void module_gone(EPDC_Module *module) override {
    note(log_, "monitors module gone " + std::to_string(module->identifier()));
  }
  void thread_ended(EPDC_Thread *thread) override {
    note(log_, "monitors thread ended " + std::to_string(thread->identifier()));
  }
  void refresh() override { note(log_, "monitors refresh"); }
  void add_thread(EPDC_Thread *thread) override {
    note(log_, "monitors add thread " + std::to_string(thread->identifier()));
  }
  void remove_thread(EPDC_Thread *thread) override {
    note(log_, "monitors remove thread " + std::to_string(thread->identifier()));
  }

private:
  Call_Log *log_;
};

// Requests that come with a stream answer 0 or nothing and do not read it; collecting, stopping,
// closing and destruction are logged.
class Fake_Storage : public EPDC_Storage {
public:
  Fake_Storage(uint32_t identifier, Call_Log *log) : EPDC_Storage(identifier), log_(log) {}
  ~Fake_Storage() override { note(log_, name() + " gone"); }
  void start_collecting() override { note(log_, name() + " start"); }
  void stop_collecting() override { note(log_, name() + " stop collecting"); }
  // "storage 2 stop" is this call and "storage 2 stop collecting" the one above; compare whole
  // lines, since one is the start of the other.
  void stop() override { note(log_, name() + " stop"); }
  uint32_t open(EPDC_Stream &, IString &) override { return 0; }
  void set_enablement(EPDC_Stream &) override {}
  uint32_t set_range(EPDC_Stream &, IString &) override { return 0; }
  uint32_t change_style(EPDC_Stream &) override { return 0; }
  uint32_t update(EPDC_Stream &) override { return 0; }
  void mark_closed() override { note(log_, name() + " closed"); }
  bool deletion_listed() const override { return false; }
  void refresh_address() override {}
  void forget_module(EPDC_Module *) override {}

private:
  std::string name() const { return "storage " + std::to_string(identifier()); }
  Call_Log *log_;
};

class Fake_Entry : public EPDC_Entry {
public:
  Fake_Entry(EPDC_Part *part, uint32_t identifier, std::string name, std::string file = "f.pli")
      : part_(part), identifier_(identifier), name_(std::move(name)), file(std::move(file)) {}
  EPDC_Part *part() override { return part_; }
  uint32_t identifier() override { return identifier_; }
  const IString &name() override { return name_; }

private:
  EPDC_Part *part_;
  uint32_t identifier_;
  IString name_;

public:
  // The source file of the request made from the entry.
  std::string file;
};

// A part scripted through its public members: entries, line tables, functions and an address
// range. Lookups for a single result take the first match. Entries made by add_entry() belong to
// the part; other pointers in its lists are borrowed.
class Fake_Part : public EPDC_Part {
public:
  Fake_Part(uint32_t identifier, EPDC_Module *module, Call_Log *log)
      : identifier_(identifier), module_(module), log_(log) {}
  uint32_t identifier() override { return identifier_; }
  uint8_t flags() override { return flags_; }
  // Logs each call, even one that changes nothing. Zero clears just the 0x28 bits: 0x2C becomes
  // 0x04. Other values are added to the bits already there, but not once the reported bit is set.
  // preset_flags() goes around both rules and the log.
  void set_flags(uint8_t flags) override {
    note(log_, "part " + std::to_string(identifier_) + " flags " + std::to_string(flags));
    if (flags == 0)
      flags_ &= static_cast<uint8_t>(~0x28);
    else if ((flags_ & reported) == 0)
      flags_ |= flags;
  }
  EPDC_Module *module() override { return module_; }
  void unload() override { note(log_, "part " + std::to_string(identifier_) + " unload"); }
  const IString &name() override { return name_; }
  // The part itself serves as its no-debug form when the flag is set, so no second object is made.
  EPDC_Part *as_no_debug_part() override { return no_debug ? this : nullptr; }
  // Half-open: with low 0x100 and high 0x110, 0x10F is inside and 0x110 is not. The default 0 and
  // 0 hold no address.
  bool holds_address(const Unsigned_Bits &address) override {
    return address.low_word() >= low && address.low_word() < high;
  }
  void load() override { note(log_, "part " + std::to_string(identifier_) + " load"); }
  // Appends every match and keeps what out held. The search is over matches, not own, so a test
  // can make the part answer entries of other parts. The number argument has no effect.
  void find_entries(std::vector<EPDC_Entry *> &out, const IString &name, uint32_t) override {
    for (EPDC_Entry *entry : matches)
      if (entry->name() == name)
        out.push_back(entry);
  }
  bool has_entry(const IString &name, uint32_t) override {
    for (EPDC_Entry *entry : matches)
      if (entry->name() == name)
        return true;
    return false;
  }
  // Looks through own, so an entry that is only in matches is found by name but not by identifier.
  EPDC_Entry *entry_by_id(uint32_t identifier) override {
    for (EPDC_Entry *entry : own)
      if (entry->identifier() == identifier)
        return entry;
    return nullptr;
  }
  std::vector<EPDC_Entry *> entries() override { return own; }
  EPDC_Entry *located_entry(uint32_t key) override {
    auto found = located.find(key);
    return found == located.end() ? nullptr : found->second;
  }
  std::map<uint32_t, EPDC_Entry *> located;
  // False means the file is not served: only file 1 is, except in view 2, which takes any file. A
  // served file without the line still answers true and adds nothing; the lookup by operator[]
  // creates an empty entry for such a line.
  bool line_addresses(uint32_t view, uint32_t file, uint32_t line,
                      std::vector<Unsigned_Bits> &out) override {
    if (file != 1 && view != 2)
      return false;
    for (uint32_t address : lines[{view, line}])
      out.push_back(Unsigned_Bits(address));
    return true;
  }
  // Ranges are half-open and tried in the order given, so the first wins where two overlap.
  EPDC_Entry *entry_at_address(const Unsigned_Bits &address) override {
    for (const auto &[range, entry] : functions)
      if (address.low_word() >= range.first && address.low_word() < range.second)
        return entry;
    return nullptr;
  }
  // (view, line) to addresses; address ranges of functions.
  std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> lines;
  std::vector<std::pair<std::pair<uint32_t, uint32_t>, EPDC_Entry *>> functions;
  // Files the new entry in both own and matches. The unique_ptr in made keeps its address fixed,
  // so the raw pointers stay good when the vectors grow.
  Fake_Entry *add_entry(uint32_t identifier, std::string name, std::string file = "f.pli") {
    made.push_back(
        std::make_unique<Fake_Entry>(this, identifier, std::move(name), std::move(file)));
    own.push_back(made.back().get());
    matches.push_back(made.back().get());
    return made.back().get();
  }
  // The part's own entries, and what its name lookup answers (may hold
  // entries of other parts).
  std::vector<EPDC_Entry *> own;
  std::vector<EPDC_Entry *> matches;
  std::vector<std::unique_ptr<Fake_Entry>> made;
  uint16_t kind_word() override { return kind; }
  uint32_t disassembly_line(const Unsigned_Bits &address) override {
    return address.low_word() - low + 1;
  }
  // Numbers start at 1 in the order of files, compared by pointer; 0 means the file is unknown.
  uint32_t file_number_of(const void *file) override {
    for (size_t i = 0; i < files.size(); ++i)
      if (files[i] == file)
        return static_cast<uint32_t>(i + 1);
    return 0;
  }
  // Gives each view its own hundred: view 2 at low + 5 is 205. View 0, or one past the number of
  // files, gives 0. With more than 100 addresses the lines run into the next view's.
  uint32_t mixed_line(uint32_t view, const Unsigned_Bits &address) override {
    return view == 0 || view > files.size() ? 0 : 100 * view + address.low_word() - low;
  }
  uint16_t kind = 0;
  std::vector<const void *> files;
  // Without a log line or the flag rules.
  void preset_flags(uint8_t flags) { flags_ = flags; }

  bool no_debug = false;
  uint32_t low = 0;
  uint32_t high = 0;
  IString name_;

private:
  uint32_t identifier_;
  uint8_t flags_ = 0;
  EPDC_Module *module_;
  Call_Log *log_;
};

// A module over parts kept in two lists: parts() holds those of add_part(), all_parts() those and
// the ones without debug information added later. Ownership is in owned_ and extra_; the two lists
// hold bare pointers.
class Fake_Module : public EPDC_Module {
public:
  Fake_Module(uint32_t identifier, Call_Log *log) : identifier_(identifier), log_(log) {}
  // The flags are preset, so making the part leaves no log line and the flag rules do not apply.
  Fake_Part *add_part(uint32_t identifier, uint8_t flags = EPDC_Part::has_debug_info) {
    auto part = std::make_unique<Fake_Part>(identifier, this, log_);
    part->preset_flags(flags);
    Fake_Part *made = part.get();
    parts_.push_back(made);
    all_.push_back(made);
    owned_.push_back(std::move(part));
    return made;
  }
  uint32_t identifier() override { return identifier_; }
  uint8_t flags() override { return flags_; }
  // Replaces the whole byte, unlike the part's set_flags(), which adds bits or clears two.
  void set_flags(uint8_t flags) override {
    note(log_, "module " + std::to_string(identifier_) + " flags " + std::to_string(flags));
    flags_ = flags;
  }
  uint8_t kind() override { return kind_; }
  void set_kind(uint8_t kind) override { kind_ = kind; }
  std::vector<EPDC_Part *> &parts() override { return parts_; }
  std::vector<EPDC_Part *> &all_parts() override { return all_; }
  const IString &name() override { return name_; }
  const IString &second_name() override { return second_name_; }
  // Hands the hooks over once: they are moved out and the pointer is reset, so a second call
  // answers false.
  bool find_runtime_hooks(Runtime_Hooks &out) override {
    if (hooks == nullptr)
      return false;
    out = std::move(*hooks);
    hooks.reset();
    return true;
  }
  Module_Debug_Model *image() override { return image_; }
  Module *load_word() override { return load_; }
  // Takes the new load word and leaves image_ and the parts as they are.
  void reload(Module *load_word) override {
    note(log_, "module " + std::to_string(identifier_) + " reload");
    load_ = load_word;
  }
  EPDC_Entry *find_dmle_entry() override { return dmle; }
  const Time_Stamp *time_stamp() override { return stamp; }
  Address_Space *address_space_source() override { return nullptr; }
  IString name_;
  IString second_name_;
  std::unique_ptr<Runtime_Hooks> hooks;
  Module_Debug_Model *image_ = nullptr;
  Module *load_ = nullptr;
  EPDC_Entry *dmle = nullptr;
  const Time_Stamp *stamp = nullptr;
  // Goes into all_ only, so parts() does not show it. The identifier is logged and the pointer
  // stored before the move, which empties part.
  void add_part_without_debug_info(std::unique_ptr<EPDC_Part> part) override {
    note(log_, "module " + std::to_string(identifier_) + " adds part " +
                   std::to_string(part->identifier()));
    all_.push_back(part.get());
    extra_.push_back(std::move(part));
  }
  EPDC_Part *find_part_by_id(uint32_t identifier) override {
    for (EPDC_Part *part : all_)
      if (part->identifier() == identifier)
        return part;
    return nullptr;
  }
  // Needs the exact offset used as key in unit_parts; an offset further into the same part finds
  // nothing.
  EPDC_Part *find_part_for_unit(const Module_Address &address) override {
    auto found = unit_parts.find(address.offset().low_word());
    return found == unit_parts.end() ? nullptr : found->second;
  }
  // Module-relative offset to part.
  std::map<uint32_t, EPDC_Part *> unit_parts;
  EPDC_Part *find_part_by_object(const Unit_Debug_Model *unit) override {
    auto found = object_parts.find(unit);
    return found == object_parts.end() ? nullptr : found->second;
  }
  std::map<const Unit_Debug_Model *, EPDC_Part *> object_parts;
  // The call is logged whether or not there is an entry. An entry of 0 means none, and address is
  // then left alone.
  bool program_entry(bool candidates_only, Unsigned_Bits &address) override {
    note(log_, "module " + std::to_string(identifier_) + " program entry" +
                   (candidates_only ? " of candidates" : ""));
    if (entry == 0)
      return false;
    address = Unsigned_Bits(entry);
    return true;
  }
  uint32_t entry = 0;

private:
  uint32_t identifier_;
  uint8_t flags_ = 0;
  uint8_t kind_ = 0;
  Call_Log *log_;
  std::vector<EPDC_Part *> parts_;
  std::vector<EPDC_Part *> all_;
  std::vector<std::unique_ptr<Fake_Part>> owned_;
  std::vector<std::unique_ptr<EPDC_Part>> extra_;
};

class Fake_Process_Object : public Process {
public:
  explicit Fake_Process_Object(const char *id = "255", HSL_Machine *machine = nullptr)
      : Process(nullptr, machine, IString(id), IString("0"), nullptr, IString()) {}
  uint16_t run() override { return 1; }
  void halt() override {}
};

class Fake_Temporary_Breakpoint : public Temporary_Breakpoint {
public:
  void add_listener(Temporary_Breakpoint_Listener *listener) override {
    listeners.push_back(listener);
  }
  // As the process does when the breakpoint is hit.
  void hit() {
    // In the order they were added; a listener added twice is called twice.
    for (Temporary_Breakpoint_Listener *listener : listeners)
      listener->breakpoint_hit(this);
  }
  std::vector<Temporary_Breakpoint_Listener *> listeners;
};

// Records what is asked of the debuggee process and answers from members the test fills. It runs
// nothing: a test plays the debuggee's side by calling the listeners it finds here or hit() on a
// breakpoint.
class Fake_Program_Process : public Program_Process {
public:
  explicit Fake_Program_Process(Process *process = nullptr, Call_Log *log = nullptr)
      : Program_Process(nullptr, process), log_(log) {}
  // Answers the list itself, so a test can add threads through it; they are not owned here.
  std::vector<Program_Thread *> &threads() override { return threads_; }
  // Appends the forms filed under the address. One that is not filed gets an empty entry in the
  // map and adds nothing to out.
  void to_module_address(std::vector<Module_Address> &out, const Unsigned_Bits &address) override {
    for (const auto &form : forms[address.low_word()])
      out.push_back(form);
  }
  void add_listener(Program_Process_Listener *listener) override { listeners.push_back(listener); }
  void remove_listener(Program_Process_Listener *listener) override {
    std::erase(listeners, listener);
  }
  // Logged, unlike the plain listeners, so a test can check when a state listener comes and goes.
  void add_state_listener(Stop_Listener *listener) override {
    note(log_, "add state listener");
    state_listeners.push_back(listener);
  }
  void remove_state_listener(Stop_Listener *listener) override {
    note(log_, "remove state listener");
    std::erase(state_listeners, listener);
  }
  // run_answer scripts only this call; run_all() and run_type() answer 0.
  uint16_t run() override {
    note(log_, "run");
    return run_answer;
  }
  uint16_t run_all() override {
    note(log_, "run all");
    return 0;
  }
  uint16_t run_type(uint8_t type) override {
    note(log_, "run type " + std::to_string(type));
    return 0;
  }
  void run_with_word(uint32_t word) override { note(log_, "run with " + std::to_string(word)); }
  // The halt goes to the process behind the wrapper.
  void halt() override {
    note(log_, "halt");
    if (process() != nullptr)
      process()->halt();
  }
  uint32_t program_status() override { return status; }
  void set_exception_action(uint32_t code, uint32_t action) override {
    actions.emplace_back(code, action);
  }
  // Also filed under the code, so actions holds the calls of both forms in order and kind_actions
  // just those made with a kind.
  void set_exception_action(const Exception_Kind *kind, uint32_t action) override {
    actions.emplace_back(kind->code(), action);
    kind_actions.emplace_back(kind, action);
  }
  void apply_settings(uint32_t first, uint32_t second, uint32_t third) override {
    settings = {first, second, third};
  }
  // The thread is ignored. The breakpoint stays owned by breakpoints, so the pointer is good until
  // remove_breakpoint().
  Temporary_Breakpoint *return_breakpoint(const Unsigned_Bits &address, Program_Thread *) override {
    note(log_, "return breakpoint at " + std::to_string(address.low_word()));
    return make_breakpoint();
  }
  Temporary_Breakpoint *temporary_breakpoint(const Unsigned_Bits &address) override {
    note(log_, "temporary breakpoint at " + std::to_string(address.low_word()));
    return make_breakpoint();
  }
  // Logged before run_to_fails decides, so a refused run leaves its line but no breakpoint.
  Temporary_Breakpoint *run_to_address(const Unsigned_Bits &address) override {
    note(log_, "run to " + std::to_string(address.low_word()));
    return run_to_fails ? nullptr : make_breakpoint();
  }
  // Three kinds of name share the symbols map: "NAME" for find_symbol(), "image:NAME" here and
  // "MODULE!NAME" for find_module_symbol(). A test adds the key in that form.
  bool image_entry(const IString &name, Unsigned_Bits &address) override {
    return find_symbol(IString("image:" + name.str()), address);
  }
  bool find_symbol(const IString &name, Unsigned_Bits &address) override {
    auto found = symbols.find(name.str());
    if (found == symbols.end())
      return false;
    address = Unsigned_Bits(found->second);
    return true;
  }
  // The number logged is the place in the list at that moment, from 1, not the order of making:
  // after the first of two is removed, the second is also logged as 1. Removal destroys the
  // breakpoint, so the pointer is dead afterwards.
  void remove_breakpoint(Temporary_Breakpoint *breakpoint) override {
    for (size_t i = 0; i < breakpoints.size(); ++i)
      if (breakpoints[i].get() == breakpoint) {
        note(log_, "remove breakpoint " + std::to_string(i + 1));
        breakpoints.erase(breakpoints.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    note(log_, "remove unknown breakpoint");
  }
  bool find_module_symbol(const IString &module, const IString &name,
                          Unsigned_Bits &address) override {
    return find_symbol(IString(module.str() + "!" + name.str()), address);
  }
  // Defined at the end of the header, since it makes a Fake_Variable, which is declared further
  // down.
  std::unique_ptr<Location> storage_location(const Unsigned_Bits &address) override;
  // Words of debuggee storage by address.
  std::map<uint32_t, uint32_t> memory;
  std::unique_ptr<Location> address_from_text(const IString &text, uint32_t radix) override {
    queries.emplace_back(text.str(), radix);
    return nullptr;
  }

  // Every temporary breakpoint made, in order; removal takes it out.
  std::vector<std::unique_ptr<Fake_Temporary_Breakpoint>> breakpoints;
  std::map<std::string, uint32_t> symbols;
  bool run_to_fails = false;
  std::map<uint32_t, std::vector<Module_Address>> forms;
  std::vector<Program_Process_Listener *> listeners;
  std::vector<Stop_Listener *> state_listeners;
  std::vector<std::pair<uint32_t, uint32_t>> actions;
  std::vector<std::pair<const Exception_Kind *, uint32_t>> kind_actions;
  std::vector<uint32_t> settings;
  std::vector<std::pair<std::string, uint32_t>> queries;
  uint16_t run_answer = 0;
  uint32_t status = 0;

private:
  Temporary_Breakpoint *make_breakpoint() {
    breakpoints.push_back(std::make_unique<Fake_Temporary_Breakpoint>());
    return breakpoints.back().get();
  }
  Call_Log *log_;
  std::vector<Program_Thread *> threads_;
};

class Fake_Debuggee_Program : public Debuggee_Program {
public:
  explicit Fake_Debuggee_Program(Call_Log *log = nullptr) : log_(log) {}
  // The process passed in is ignored; adopted is the answer, null by default.
  Program_Process *adopt_process(Process *) override { return adopted; }
  // Logged before on_release runs, so lines that the callback causes come after it.
  int release_process(Program_Process *) override {
    note(log_, "release debuggee");
    if (on_release)
      on_release();
    return 1;
  }
  IString &file(IString &result) override { return result = file_name; }
  Program_Process *adopted = nullptr;
  IString file_name;
  std::function<void()> on_release;

private:
  Call_Log *log_;
};

// A session over a queue that is never started: posted items wait.
class Test_Root : public Program_Model_Root {
public:
  explicit Test_Root(Engine_Host_Services *host = nullptr) : Program_Model_Root(host, nullptr) {}
  Debuggee_OS *system() override { return nullptr; }
};

// A session with the engine's own dispatcher and capabilities, but with recording change lists
// that a test reads through the four public pointers.
class Test_Session : public Engine_Session {
public:
  Test_Session(Program_Model_Root *root, Request_Queue *queue, bool mode5 = false)
      : Engine_Session(305, 6, root, queue) {
    // Comes first, since dispatcher() is used below to install the lists.
    set_dispatcher(std::make_unique<EPDC_Dispatcher>(this));
    set_capabilities(std::make_unique<Engine_Capabilities>(this, 6, mode5));
    auto parts = std::make_unique<Recording_Part_List>(this);
    auto modules = std::make_unique<Recording_Module_List>(this);
    auto threads = std::make_unique<Recording_Thread_List>(this);
    auto breakpoints = std::make_unique<Recording_Breakpoint_List>(this);
    // Taken before the moves, which leave the unique_ptrs empty. From then on the lists belong to
    // the dispatcher's side, so these pointers are good only as long as it keeps them.
    part_list = parts.get();
    module_list = modules.get();
    thread_list = threads.get();
    breakpoint_list = breakpoints.get();
    dispatcher()->set_change_list(std::move(parts));
    dispatcher()->set_change_list(std::move(modules));
    dispatcher()->set_change_list(std::move(threads));
    dispatcher()->set_change_list(std::move(breakpoints));
  }
  // Case-sensitive as the engine's session base is; the local engine's is not unless told.
  bool is_case_sensitive() override { return case_sensitive; }
  bool case_sensitive = true;
  Recording_Part_List *part_list;
  Recording_Module_List *module_list;
  Recording_Thread_List *thread_list;
  Recording_Breakpoint_List *breakpoint_list;
};

// A test session whose requests are read off the wire format.
class Wire_Session : public Test_Session {
public:
  using Test_Session::Test_Session;
  std::unique_ptr<EPDC_Stream> make_stream(uint8_t kind, uint32_t length,
                                           const void *source) override {
    return std::make_unique<EPDC_Wire_Stream>(kind, length, source, text_encoding());
  }
};

// Each move of the thread is logged under its name, "t" by default, and answered from the public
// members. No state changes as a result: a test that wants the thread elsewhere sets address or
// state_byte itself.
class Fake_Program_Thread : public Program_Thread {
public:
  explicit Fake_Program_Thread(Call_Log *log = nullptr, std::string name = "t",
                               Program_Process *process = nullptr)
      : Program_Thread(process, nullptr), log_(log), name_(std::move(name)) {}
  void step_mode(uint8_t mode) override {
    note(log_, name_ + " step mode " + std::to_string(mode));
  }
  void step_from(const Program_Position &, uint8_t mode) override {
    note(log_, name_ + " step from " + std::to_string(mode));
  }
  // Has its own continue_answer; the other run and step calls that return a result share answer.
  uint32_t continue_step() override {
    note(log_, name_ + " continue step");
    return continue_answer;
  }
  // A default-made position, or null when has_position is off; address does not show in it.
  std::unique_ptr<Program_Position> current_position() override {
    return has_position ? std::make_unique<Program_Position>() : nullptr;
  }
  // Copies the scripted location whatever the address, so the caller owns its copy and source
  // stays for the next call.
  std::unique_ptr<Source_Location> source_location(const Unsigned_Bits &) override {
    return source == nullptr ? nullptr : std::make_unique<Source_Location>(*source);
  }
  Unsigned_Bits current_address() override { return Unsigned_Bits(address); }
  bool caller_return_address(Unsigned_Bits &out) override {
    if (!has_caller)
      return false;
    out = Unsigned_Bits(caller);
    return true;
  }
  uint16_t step_with_word(uint32_t word) override {
    note(log_, name_ + " step with " + std::to_string(word));
    return answer;
  }
  uint8_t state() override { return state_byte; }
  uint8_t run_permission() override { return permission; }
  // The log line depends on position: "t line ranges mode 1" with one, "t instruction range mode
  // 1" when it is null.
  uint16_t run_in_line_ranges(const Program_Position *position, uint8_t mode) override {
    note(log_, name_ + (position != nullptr ? " line ranges mode " : " instruction range mode ") +
                   std::to_string(mode));
    return answer;
  }
  uint16_t instruction_step(uint8_t mode) override {
    note(log_, name_ + " instruction step " + std::to_string(mode));
    return answer;
  }
  uint16_t continue_run() override {
    note(log_, name_ + " continue run");
    return answer;
  }
  uint16_t run_type10() override {
    note(log_, name_ + " run type 10");
    return answer;
  }
  uint16_t resume() override {
    note(log_, name_ + " resume");
    return answer;
  }
  uint16_t set_next_instruction(const Unsigned_Bits &address) override {
    note(log_, name_ + " jump to " + std::to_string(address.low_word()));
    return answer;
  }
  // Shared by the run, step, resume and jump calls, so a test can script only one result for them
  // at a time.
  uint16_t answer = 0;
  uint8_t state_byte = 1;
  uint8_t permission = 1;
  bool owns_hit() override { return owns; }
  bool owns = false;

  uint32_t continue_answer = 0;
  bool has_position = true;
  std::unique_ptr<Source_Location> source;
  uint32_t address = 0;
  bool has_caller = false;
  uint32_t caller = 0;

private:
  Call_Log *log_;
  std::string name_;
};

// A breakpoint whose location, part and request are bare pointers set from outside and not owned.
// The destructor and location_removed() talk to the table; the rest logs or answers members.
class Fake_Breakpoint : public EPDC_Breakpoint {
public:
  Fake_Breakpoint(uint32_t identifier, EPDC_Breakpoint_Table *table, Call_Log *log)
      : EPDC_Breakpoint(identifier, table), log_(log) {}
  ~Fake_Breakpoint() override;
  Breakpoint_Location *location() override { return location_; }
  EPDC_Part *part() override { return part_; }
  Engine_Breakpoint_Request *request() override { return request_; }
  bool changed() override { return bound; }
  void location_removed() override;
  // Answers bind_answer without binding: location_ and bound stay as they are, so a test that
  // wants the effect sets them.
  uint32_t retry_deferred(EPDC_Module *module) override {
    note(log_, "bind " + std::to_string(identifier()) + " to module " +
                   std::to_string(module->identifier()));
    return bind_answer;
  }
  uint32_t retry_deferred_thread(Program_Thread *) override {
    note(log_, "bind " + std::to_string(identifier()) + " to thread");
    return bind_answer;
  }
  bool enable() override {
    note(log_, "enable " + std::to_string(identifier()));
    return true;
  }
  bool disable() override {
    note(log_, "disable " + std::to_string(identifier()));
    return true;
  }

  Breakpoint_Location *location_ = nullptr;
  EPDC_Part *part_ = nullptr;
  Engine_Breakpoint_Request *request_ = nullptr;
  bool bound = false;
  uint32_t bind_answer = 0;

private:
  Call_Log *log_;
};

// The answers are fixed when it is made. make_entry_request() passes just the entry and file, so
// such a request has an empty module name, thread word 0 and counts as engine-made.
class Fake_Request : public Engine_Breakpoint_Request {
public:
  explicit Fake_Request(EPDC_Entry *entry = nullptr, std::string file = "f.pli",
                        std::string module = "", uint32_t thread = 0, bool engine = true)
      : entry_(entry), file_(file), module_(module), thread_(thread), engine_(engine) {}
  const IString &module_name() override { return module_; }
  const IString &source_file_name() override { return file_; }
  uint32_t thread_word() override { return thread_; }
  bool engine_made() override { return engine_; }
  EPDC_Entry *entry() override { return entry_; }

private:
  EPDC_Entry *entry_;
  IString file_;
  IString module_;
  uint32_t thread_;
  bool engine_;
};

// What make_code_breakpoint made: the breakpoint with its request and filter.
class Fake_Code_Breakpoint : public Fake_Breakpoint {
public:
  Fake_Code_Breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request, uint32_t identifier,
                       EPDC_Breakpoint_Table *table, std::unique_ptr<Step_Filter> filter,
                       Call_Log *log)
      : Fake_Breakpoint(identifier, table, log), owned_request(std::move(request)),
        filter(std::move(filter)) {
    // Taken from the member, as the request parameter was emptied by the move. The base answers
    // request() through this pointer.
    request_ = owned_request.get();
    // Engine-made breakpoints are created enabled.
    set_state(0x4800);
  }
  std::unique_ptr<Engine_Breakpoint_Request> owned_request;
  std::unique_ptr<Step_Filter> filter;
};

// A debuggee variable over four bytes of the test.
class Fake_Variable : public Location {
public:
  explicit Fake_Variable(uint32_t *cell, Call_Log *log, std::string name)
      : cell_(cell), log_(log), name_(std::move(name)) {}
  Patch_Trigger *plant_trigger(Trigger_Condition *) override { return nullptr; }
  const Unsigned_Bits &address() const override { return address_; }
  Address_Space *address_space() const override { return nullptr; }
  std::unique_ptr<Location> clone() const override { return nullptr; }
  IString &to_text(IString &text) const override { return text; }
  Section *section() override { return nullptr; }
  std::unique_ptr<Location> plus(const Unsigned_Bits &) const override { return nullptr; }
  Location &operator+=(const Unsigned_Bits &) override { return *this; }
  std::unique_ptr<Location> minus(const Unsigned_Bits &) const override { return nullptr; }
  Unsigned_Bits &distance(Unsigned_Bits &out, const Location &) const override { return out; }
  Location &operator-=(const Unsigned_Bits &) override { return *this; }
  Location &assign(const Location &) override { return *this; }
  // Identity, not contents: two variables over the same cell are unequal.
  bool operator==(const Location &other) const override { return this == &other; }
  bool operator!=(const Location &other) const override { return this != &other; }
  bool operator<(const Location &) const override { return false; }
  bool operator<=(const Location &) const override { return false; }
  bool operator>(const Location &) const override { return false; }
  bool operator>=(const Location &) const override { return false; }
  // Lowest byte first: 0x11223344 is read as 44 33 22 11, and a length of 2 gives 44 33. length
  // may be at most 4, the size of the local array, and is answered as given.
  uint32_t read(CUL_Buffer &buffer, uint32_t length) const override {
    uint8_t bytes[4] = {uint8_t(*cell_), uint8_t(*cell_ >> 8), uint8_t(*cell_ >> 16),
                        uint8_t(*cell_ >> 24)};
    buffer.assign(bytes, length);
    return length;
  }
  // Takes four bytes whatever length says, so the buffer must hold at least four; 44 33 22 11
  // stores 0x11223344, the reverse of read().
  uint32_t write(const CUL_Buffer &buffer, uint32_t length, uint8_t) const override {
    const uint8_t *b = buffer.bytes();
    *cell_ = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    note(log_, name_ + " written " + std::to_string(*cell_));
    return length;
  }
  ~Fake_Variable() override { note(log_, name_ + " gone"); }

private:
  uint32_t *cell_;
  Call_Log *log_;
  std::string name_;
  Unsigned_Bits address_;
};

inline std::unique_ptr<Location>
Fake_Program_Process::storage_location(const Unsigned_Bits &address) {
  auto found = memory.find(address.low_word());
  if (found == memory.end())
    return nullptr;
  // Points into the map, so writes change memory itself. Adding other addresses does not move the
  // word, but this one must not be erased while the Location is in use. With a null log, storage
  // writes leave no lines.
  return std::make_unique<Fake_Variable>(&found->second, nullptr, "storage");
}
