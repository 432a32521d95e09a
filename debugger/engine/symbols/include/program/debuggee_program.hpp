// One program of the program model: its file and arguments, the wrappers of
// its processes, the program modules it has met and its program events.
#pragma once

#include "program/program_model_bases.hpp"

#include <istring.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Code_Event;
class Evaluation_Context_Source;
class Location;
class Module;
class Process;
class Program_Model;
class Program_Module_Index;
class Program_Process;

class Debuggee_Program : public Debuggee_Program_Base {
public:
  // An empty program: no file, no arguments, no system.
  explicit Debuggee_Program(Program_Model *owner = nullptr);
  Debuggee_Program(Program_Model *owner, Debuggee_OS *system, const IString &file,
                   const IString &arguments);
  // Deletes the events, then the modules, last first; the process wrappers
  // are the model's.
  ~Debuggee_Program() override;

  void set_file(const IString &file) override { file_ = file; }
  IString &arguments(IString &result) override { return result = arguments_; }
  IString &file(IString &result) override { return result = file_; }
  // The wrapper made for a running process.
  Program_Process *adopt_process(Process *process) override;
  // 1 when the wrapper was this program's; it is then deleted.
  int release_process(Program_Process *process) override;
  Program_Process *process_with_identity(const Process_Description &identity) override;
  int remove_process_matching(Program_Process *process) override;
  int terminate_process(Program_Process *process) override;
  // 1 when the module was held by nothing and deleted.
  int discard_module(Module_Debug_Model *module) override;
  // The module of that file name, made on first use; none when the file is
  // no image.
  Module_Debug_Model *module_by_name(const IString &name) override;
  Module_Debug_Model *module_for(Module *loaded) override;
  int remove_module(Module_Debug_Model *module) override;
  Trigger *add_short_code_event(const Address_List &addresses, const IString *module_name,
                                Program_Process *process, Trigger *filter) override;
  Trigger *add_code_event(const Address_List &addresses, const IString *module_name,
                          Program_Process *process, Program_Thread *thread,
                          Evaluation_Context *condition, uint32_t maximum, uint32_t from,
                          uint32_t to, uint32_t every) override;
  Trigger *add_short_code_event_at(Location *address, Program_Process *process,
                                   Trigger *filter) override;
  Trigger *add_code_event_at(Location *address, Program_Process *process, Program_Thread *thread,
                             Evaluation_Context *condition, uint32_t maximum, uint32_t from,
                             uint32_t to, uint32_t every) override;
  Trigger *add_watch_event(uint16_t &code, Location *address, uint32_t length,
                           Program_Thread *thread, uint32_t maximum, uint32_t from, uint32_t to,
                           uint32_t every) override;
  Trigger *add_load_event(const IString &module_name, Program_Process *process,
                          Program_Thread *thread, uint32_t maximum, uint32_t from, uint32_t to,
                          uint32_t every) override;
  void module_unloaded(Module *loaded) override;
  void thread_gone(Thread *thread) override;
  void module_loaded(Module *loaded) override;
  // Takes the event out of the list when it is there and deletes it.
  void delete_event(Trigger *event) override;

  // Two processes are the same when both identity texts are equal.
  static bool same_identity(const Process_Description &a, const Process_Description &b);
  // The Program_Thread of the debuggee thread, or none.
  Program_Thread *program_thread_of(Thread *thread);
  // Every Program_Thread of the program that stands for the debuggee thread:
  // a process the system reported and the loader adopted has two wrappers,
  // and a thread the adopted wrapper found running and then heard created
  // has two in that one; the engine core listens to one of them.
  std::vector<Program_Thread *> program_threads_of(Thread *thread);
  // Takes a code event that is going out of the module index.
  void forget_code_event(Code_Event *event);
  // The first listed module that matches the process module, or none; makes
  // nothing.
  Module_Debug_Model *known_module_for(Module *loaded);
  // Every listed module that matches the process module, in list order.
  std::vector<Module_Debug_Model *> modules_matching(Module *loaded);
  bool lists_module(Module_Debug_Model *module);
  // What a module of this program tells of its attachments and its end.
  void note_attached(Module_Debug_Model *module, Module *loaded);
  void note_detached(Module_Debug_Model *module, Module *loaded);
  void note_module_gone(Module_Debug_Model *module);

private:
  Module_Debug_Model *adopt_image(std::unique_ptr<Image_File> file);
  // The wrapper of the process whose address space holds the address.
  Program_Process *process_of(Location *address);
  // Installs the event and keeps it when something was installed.
  Trigger *keep_code_event(std::unique_ptr<Code_Event> event, Program_Process *process,
                           Location *address);

  // Puts a kept code event under each module its module addresses name, or
  // among those bound to machine addresses only.
  void index_code_event(Code_Event *event);
  // The indexed code events a load or unload of that module concerns, in the
  // order they were kept.
  std::vector<Code_Event *> code_events_of(const IString &module_name, bool with_unnamed) const;
  bool indexed(Code_Event *event) const { return code_event_order_.count(event) != 0; }

  IString arguments_;
  IString file_;
  // The contexts of the modules' units; the modules go first.
  std::unique_ptr<Evaluation_Context_Source> contexts_;
  std::unique_ptr<Program_Module_Index> module_index_;
  std::unordered_map<std::string, std::vector<Code_Event *>> code_events_by_module_;
  std::vector<Code_Event *> unnamed_code_events_;
  std::unordered_map<Code_Event *, uint64_t> code_event_order_;
  uint64_t next_code_event_ = 0;
};
