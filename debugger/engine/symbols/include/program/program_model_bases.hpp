// The operation bases of the program model's module and unit objects.
#pragma once

#include "cul/cul_list.hpp"
#include "program/module_unit_table.hpp"
#include "program/unit_scope.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

// Sets out the operations and common data of a program, its threads, its images and their units,
// and leaves the work itself to subclasses through pure virtual methods. The links run both ways:
// a program lists its processes, modules and events, while a module points back to its program and
// a unit to its module. Those back links are plain pointers that keep nothing alive, so an object
// must not be used after what it points to is gone. Queries about source positions and addresses
// have the same form on a module and on a unit, so a module can hand one on to its units
// unchanged.
class Compile_Unit;
class Debug_Module;
class Debuggee_OS;
class Debuggee_Program;
class Evaluation_Context;
class Executable_Image;
class Image_File;
class Location;
class Module;
class Module_Debug_Model;
class Process;
class Process_Description;
class Program_Model;
class Program_Process;
class Program_Thread;
class Program_Thread_Listener;
class Program_Thread_Notice_Listener;
class Section;
class Source_Position;
class Symbol_Address;
class Thread;
class Trigger;
class Unit_Debug_Model;

// One program of the program model: its processes, the modules it has met
// and its events.
class Debuggee_Program_Base {
public:
  // Only the owner is set here: the three lists start empty, and system() gives null until a
  // subclass calls set_system.
  explicit Debuggee_Program_Base(Program_Model *owner) : owner_(owner) {}
  // A copy would hold the same process, module and event pointers, and each copy's subclass would
  // delete them.
  Debuggee_Program_Base(const Debuggee_Program_Base &) = delete;
  Debuggee_Program_Base &operator=(const Debuggee_Program_Base &) = delete;
  // Frees the lists only: what they point to is the subclass's to delete.
  virtual ~Debuggee_Program_Base() = default;

  virtual void set_file(const IString &file) = 0;
  virtual IString &arguments(IString &result) = 0;
  virtual IString &file(IString &result) = 0;
  // The Program_Process constructor registers nothing, so code that makes the wrapper must also
  // register it with the Process, or it hears no module, thread or stop reports.
  virtual Program_Process *adopt_process(Process *process) = 0;
  virtual int release_process(Program_Process *process) = 0;
  virtual Program_Process *process_with_identity(const Process_Description &identity) = 0;
  virtual int remove_process_matching(Program_Process *process) = 0;
  virtual int terminate_process(Program_Process *process) = 0;
  virtual int discard_module(Module_Debug_Model *module) = 0;
  virtual Module_Debug_Model *module_by_name(const IString &name) = 0;
  // A Module is what one process has loaded, a Module_Debug_Model is the program's own object for
  // an image; Module_Model_Base::matches compares the two.
  virtual Module_Debug_Model *module_for(Module *loaded) = 0;
  // Program_Thread caches the last module by plain pointer, so its forget_module has to be called
  // before a module is destroyed.
  virtual int remove_module(Module_Debug_Model *module) = 0;
  // The short form takes another Trigger as filter where add_code_event takes a thread, a
  // condition and the four counts. The module name is a pointer and so can be left out, unlike the
  // reference add_load_event takes.
  virtual Trigger *add_short_code_event(const Address_List &addresses, const IString *module_name,
                                        Program_Process *process, Trigger *filter) = 0;
  virtual Trigger *add_code_event(const Address_List &addresses, const IString *module_name,
                                  Program_Process *process, Program_Thread *thread,
                                  Evaluation_Context *condition, uint32_t maximum, uint32_t from,
                                  uint32_t to, uint32_t every) = 0;
  // The _at forms name one place in the debuggee by its Location, so they need neither an address
  // list nor a module name.
  virtual Trigger *add_short_code_event_at(Location *address, Program_Process *process,
                                           Trigger *filter) = 0;
  virtual Trigger *add_code_event_at(Location *address, Program_Process *process,
                                     Program_Thread *thread, Evaluation_Context *condition,
                                     uint32_t maximum, uint32_t from, uint32_t to,
                                     uint32_t every) = 0;
  // Besides the returned event, a number can come back through code, so the caller must pass a
  // variable of its own. There is no process parameter; a thread, when given, leads to its process
  // through process().
  virtual Trigger *add_watch_event(uint16_t &code, Location *address, uint32_t length,
                                   Program_Thread *thread, uint32_t maximum, uint32_t from,
                                   uint32_t to, uint32_t every) = 0;
  virtual Trigger *add_load_event(const IString &module_name, Program_Process *process,
                                  Program_Thread *thread, uint32_t maximum, uint32_t from,
                                  uint32_t to, uint32_t every) = 0;
  // Program_Process updates its program before it relays a report, so its listeners find the
  // program already changed.
  virtual void module_unloaded(Module *loaded) = 0;
  virtual void thread_gone(Thread *thread) = 0;
  virtual void module_loaded(Module *loaded) = 0;
  // Threads list fired events by plain pointer until their stop has been told, so an event must be
  // out of those pending lists before it is destroyed.
  virtual void delete_event(Trigger *event) = 0;

  Program_Model *owner() const { return owner_; }
  // The three list accessors give the live lists, not copies: an entry added or removed through
  // them changes the program itself.
  CUL_Pointer_List<Program_Process> &processes() { return processes_; }
  CUL_Pointer_List<Module_Debug_Model> &modules() { return modules_; }
  CUL_Pointer_List<Trigger> &events() { return events_; }
  // The system that starts the program; none for an empty program.
  Debuggee_OS *system() const { return system_; }

protected:
  void set_system(Debuggee_OS *system) { system_ = system; }

private:
  Program_Model *owner_;
  CUL_Pointer_List<Program_Process> processes_{1};
  CUL_Pointer_List<Module_Debug_Model> modules_;
  CUL_Pointer_List<Trigger> events_;
  Debuggee_OS *system_ = nullptr;
};

// One thread of a program: its steps, the locations of its addresses and
// its listeners. Holds no data.
class Program_Thread_Base {
public:
  // Has to be written out, because declaring the copy constructor, even as deleted, stops the
  // language from supplying a default one.
  Program_Thread_Base() = default;
  Program_Thread_Base(const Program_Thread_Base &) = delete;
  Program_Thread_Base &operator=(const Program_Thread_Base &) = delete;

  // A step call only sets the thread going. Program_Thread::continue_step decides at each stop
  // whether the step is over: it answers 0 at the end and another value when the thread runs on.
  virtual void step_0() = 0;
  // The _from forms start from a line the caller gives instead of the thread's own position, and
  // they alone return a result.
  virtual int step_0_from(const Program_Location &location) = 0;
  virtual void step_1() = 0;
  virtual int step_1_from(const Program_Location &location) = 0;
  virtual void step_2() = 0;
  virtual int step_2_from(const Program_Location &location) = 0;
  virtual void step_3() = 0;
  virtual int step_3_from(const Program_Location &location) = 0;
  virtual int skip_entry_code() = 0;
  // The caller owns the location.
  virtual std::unique_ptr<Program_Location> current_location() = 0;
  // Takes an address in the debuggee, while the module and unit methods of this name take a
  // Module_Address, so the address must first be translated to its module-relative form.
  virtual Symbol_Address *symbol_at(const Location &address) = 0;
  virtual Program_Process *process() const = 0;
  virtual std::unique_ptr<Program_Location> location_at(const Location &address) = 0;
  // Program_Thread compares names here, whereas its operator== compares object identity; a match
  // does not prove that this object wraps that very Thread.
  virtual int is_for(Thread *thread) = 0;
  virtual bool operator==(const Program_Thread_Base &other) const = 0;
  virtual bool operator!=(const Program_Thread_Base &other) const = 0;
  virtual void add_listener(Program_Thread_Listener *listener) = 0;
  virtual void add_notice_listener(Program_Thread_Notice_Listener *listener) = 0;
  // Program_Thread keeps listeners as plain pointers, so a listener must be removed before it is
  // destroyed.
  virtual void remove_listener(Program_Thread_Listener *listener) = 0;
  virtual void remove_notice_listener(Program_Thread_Notice_Listener *listener) = 0;
  virtual ~Program_Thread_Base() = default;
};

// One image of a program: its units, functions and source locations.
class Module_Model_Base {
public:
  // Takes the image file; the unit table keeps it.
  Module_Model_Base(std::unique_ptr<Image_File> file, Executable_Image *image, Program_Model *model,
                    Debuggee_Program *program);
  Module_Model_Base(const Module_Model_Base &) = delete;
  Module_Model_Base &operator=(const Module_Model_Base &) = delete;
  virtual ~Module_Model_Base() = default;

  virtual CUL_Pointer_List<Debug_Module> &units() = 0;
  // The vector holds owning pointers and is lent by const reference: callers may use the units but
  // must not delete them or keep them beyond the module.
  virtual const std::vector<std::unique_ptr<Unit_Debug_Model>> &all_units() = 0;
  virtual uint32_t owns_machine(const Unit_Scope &machine) = 0;
  virtual Unit_Debug_Model *unit_with_file(const IString &name) = 0;
  virtual Unit_Debug_Model *unit_at(const Module_Address &address) = 0;
  virtual Unit_Debug_Model *unit_of_machine(const Unit_Scope &machine) = 0;
  virtual Unit_Debug_Model *unit_for(Debug_Module *unit) = 0;
  virtual Symbol_Address *symbol_at(const Module_Address &address) = 0;
  virtual uint32_t symbol_offset(const IString &unit_name, const IString &symbol_name) = 0;
  virtual std::unique_ptr<Module_Address> entry_address(uint32_t past_prologue) = 0;
  virtual Section *data_section() = 0;
  virtual void addresses_of(Address_List &out, const Source_Position &position) = 0;
  virtual void addresses_named(Address_List &out, const IString &name) = 0;
  virtual void code_ranges_of(Range_List &out, const Source_Position &position) = 0;
  virtual void location_code_ranges(Range_List &out, const Program_Location &location) = 0;
  virtual void locations_at(Location_List &out, const Module_Address &address) = 0;
  virtual void locations_of(Location_List &out, const Source_Position &position) = 0;
  virtual uint32_t matches(Module *process_module) = 0;

  // Borrowed from the unit table, so the pointer must not be deleted or used after this module is
  // gone.
  Image_File *image_file() const { return unit_table_.file(); }
  Module_Unit_Table &unit_table() { return unit_table_; }
  Debuggee_Program *program() const { return program_; }
  Program_Model *model() const { return model_; }

private:
  // Held by value, which is why its header is included rather than the class just declared. As the
  // first member it is built before program_ and model_ are set, and as a base member it still
  // exists while a subclass destructor runs.
  Module_Unit_Table unit_table_;
  Debuggee_Program *program_;
  Program_Model *model_;
};

// One unit of a program module, with the unit's machine part.
class Unit_Model_Base {
public:
  // The parameters put unit before compile_unit, but the initialisers follow the member order, in
  // which compile_unit_ comes first.
  Unit_Model_Base(Module_Debug_Model *module, Debug_Module *unit, Compile_Unit *compile_unit)
      : module_(module), compile_unit_(compile_unit), unit_(unit) {}
  Unit_Model_Base(const Unit_Model_Base &) = delete;
  Unit_Model_Base &operator=(const Unit_Model_Base &) = delete;
  // Deletes none of the three objects the unit points to.
  virtual ~Unit_Model_Base() = default;

  virtual void addresses_of(Address_List &out, const Source_Position &position) = 0;
  virtual const std::vector<Source_File_Node *> &source_files() = 0;
  virtual void symbols_named(std::vector<Symbol_Address *> &out, const IString &name) = 0;
  virtual Symbol_Address *symbol_at(const Module_Address &address) = 0;
  // The unit owns these symbols, so a pointer taken from the vector is good only as long as the
  // unit keeps it.
  virtual const std::vector<std::unique_ptr<Symbol_Address>> &symbols() = 0;
  virtual void code_ranges_of(Range_List &out, const Source_Position &position) = 0;
  virtual void location_code_ranges(Range_List &out, const Program_Location &location) = 0;
  virtual void locations_at(Location_List &out, const Module_Address &address) = 0;
  virtual void locations_of(Location_List &out, const Source_Position &position) = 0;
  virtual Unit_Scope *machine() = 0;
  // Takes an untyped pointer, so the compiler does not check that the caller passes a machine
  // object.
  virtual uint32_t is_machine(const void *object) const = 0;

  Module_Debug_Model *module() const { return module_; }
  Compile_Unit *compile_unit() const { return compile_unit_; }
  Debug_Module *unit() const { return unit_; }

private:
  Module_Debug_Model *module_;
  Compile_Unit *compile_unit_;
  Debug_Module *unit_;
};
