// The services block: the routines in table order, and the listeners that
// drop cached call stacks when threads and processes change.
#include "eval/call_stack_cache.hpp"
#include "eval/evaluation_context.hpp"
#include "eval/evaluator_services.hpp"
#include "idsl/module_address.hpp"
#include "idsl/thread.hpp"
#include "program/debuggee_program.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_model.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program/stack_frame.hpp"
#include "program/unit_debug_model.hpp"
#include "program/unit_scope.hpp"
#include "services_routines.hpp"

#include <algorithm>

namespace {

// The listeners keep no stacks themselves; they all act on this one cache.
Call_Stack_Cache &cache() { return Call_Stack_Cache::process_cache(); }

// Thread notices: the thread's registers changed.
class Thread_Stack_Dropper : public Program_Thread_Notice_Listener {
public:
  void notice(Program_Thread *thread, const HSL_Register *) override { cache().remove(thread); }
};

// Process notices.
class Process_Stack_Dropper : public Program_Process_Notice_Listener {
public:
  void notice(Program_Process *process, uint32_t, uint32_t) override {
    // The notice concerns the whole process, so the stacks of its threads are dropped together;
    // stacks of other processes stay.
    cache().remove_threads_of(process);
  }
};

// The thread's events: every thread hears the process stop.
class Thread_Event_Listener : public Program_Thread_Listener {
public:
  void file_known(Program_Thread *, uint32_t) override {}
  void note_1(Program_Thread *) override {}
  void signaled(Program_Thread *, uint32_t, uint32_t) override {}
  // Drops the stack of the reporting thread alone. The other threads of a stopped process lose
  // theirs through their own call, which is why the listener must be on every thread.
  void note_3(Program_Thread *thread) override { cache().remove(thread); }
  void stopped(Program_Thread *, const std::vector<Trigger *> &) override {}
};

// Puts the two thread listeners on threads as they appear and drops the stack of a thread that
// goes. Module events leave the cache as it is.
class Thread_Registrar : public Program_Process_Listener {
public:
  Thread_Registrar(Thread_Event_Listener &events, Thread_Stack_Dropper &dropper)
      : events_(events), dropper_(dropper) {}
  // Both are needed: one hears the thread's events, the other its register changes, and either can
  // make a cached stack stale.
  void register_with(Program_Thread *thread) {
    thread->add_listener(&events_);
    thread->add_notice_listener(&dropper_);
  }
  void module_loaded(Program_Process *, Module_Debug_Model *, Module *) override {}
  void module_unloaded(Program_Process *, Module_Debug_Model *, Module *) override {}
  void process_note(Program_Process *) override {}
  void process_message(const IString &, uint8_t) override {}
  void thread_added(Program_Thread *thread, uint8_t) override {
    if (thread != nullptr)
      register_with(thread);
  }
  // A thread that goes takes its stack along: a later thread may get its
  // address.
  void thread_removed(Program_Thread *thread, uint8_t) override { cache().remove(thread); }

private:
  Thread_Event_Listener &events_;
  Thread_Stack_Dropper &dropper_;
};

// Top of the chain: the model reports processes here, a process then reports its threads to the
// thread registrar, and the thread listeners drop the stacks.
class Process_Registrar : public Program_Model_Observer {
public:
  Process_Registrar(Thread_Registrar &threads, Process_Stack_Dropper &dropper)
      : threads_(threads), dropper_(dropper) {}
  void register_with(Program_Process *process) {
    process->add_listener(&threads_);
    process->add_notice_listener(&dropper_);
    // Threads that exist already are not announced through thread_added, so they are registered by
    // hand; the list may hold null entries.
    for (Program_Thread *thread : process->threads())
      if (thread != nullptr)
        threads_.register_with(thread);
  }
  void program_started() override {}
  void program_start_failed(const char *) override {}
  void system_attached(void *, uint32_t) override {}
  void unused() override {}
  void process_added(void *process) override {
    // The model passes processes as untyped pointers; the cast relies on them being
    // Program_Process objects.
    if (process != nullptr)
      register_with(static_cast<Program_Process *>(process));
  }
  // The stacks of the process's threads go; without a process every stack is read again.
  void process_removed(void *process) override {
    if (process == nullptr)
      cache().clear();
    else
      cache().remove_threads_of(static_cast<Program_Process *>(process));
  }

private:
  Thread_Registrar &threads_;
  Process_Stack_Dropper &dropper_;
};

// Frames from the debuggee thread; the context of a frame is a new one for the
// scope that the program model finds at its code address.
class Model_Call_Stack_Source : public Call_Stack_Source {
public:
  // Without a debuggee thread the result is 6 and the frame is left untouched; otherwise the
  // thread's own result is passed on.
  uint16_t frame(Program_Thread &thread, Stack_Frame &frame, uint32_t index) override {
    return thread.thread() == nullptr ? 6 : thread.thread()->get_frame(frame, index);
  }
  // Goes from code address to module address, then to module, unit and scope. A step that finds
  // nothing ends in null, so a frame in code without a known unit simply has no context.
  std::unique_ptr<Evaluation_Context> context_for(Program_Thread &thread,
                                                  const Stack_Frame &frame) override {
    const Location *code = frame.code_address();
    Program_Process *process = thread.process();
    if (code == nullptr || process == nullptr)
      return nullptr;
    std::vector<Module_Address> addresses;
    // One code address may yield several module addresses; the first is used for both the unit and
    // the scope lookup, so the two agree.
    process->to_module_address(addresses, code->address());
    if (addresses.empty())
      return nullptr;
    Module_Debug_Model *module = thread.module_for(*code);
    Unit_Debug_Model *unit = module == nullptr ? nullptr : module->unit_at(addresses.front());
    // Only the scope is taken from the context found here. It belongs to the unit's lookup and is
    // not tied to this frame's thread, so the caller gets a new context that is.
    Evaluation_Context *found =
        unit == nullptr ? nullptr : unit->machine()->owner_lookup(addresses.front());
    Scope_Node *scope = found == nullptr ? nullptr : found->scope();
    if (scope == nullptr)
      return nullptr;
    return make_frame_context(scope, process->program(), &thread);
  }
  // The inner context supplies just the program; the scope comes from the caller and the thread is
  // the one whose stack is read.
  std::unique_ptr<Evaluation_Context>
  context_around(Program_Thread &thread, Evaluation_Context &inner, Scope_Node *scope) override {
    return make_frame_context(scope, inner.program_object(), &thread);
  }
};

// The registrars hold references to other members of the same object. A copy would still point
// into the original, so there must be one instance that stays in place.
struct Services_Listeners {
  Thread_Stack_Dropper thread_dropper;
  Process_Stack_Dropper process_dropper;
  Thread_Event_Listener thread_events;
  Thread_Registrar thread_registrar{thread_events, thread_dropper};
  Process_Registrar process_registrar{thread_registrar, process_dropper};
  Model_Call_Stack_Source frames;
};

// The listeners only touch the process-wide cache; they live as long as the
// process, so a model that outlives the services block never calls a freed one.
Services_Listeners &listeners() {
  // Built on first use and at the same address ever after, which the search for an already added
  // observer in register_listeners depends on.
  static Services_Listeners held;
  return held;
}

// Registers the listeners with the model and everything already in it.
void register_listeners(Program_Model *model) {
  if (model == nullptr)
    return;
  const std::vector<Program_Model_Observer *> &observers = model->observers();
  // The observer is the same object for every services block, so a second block on the same model
  // finds it there and does not add it again.
  if (std::find(observers.begin(), observers.end(), &listeners().process_registrar) ==
      observers.end())
    model->add_observer(&listeners().process_registrar);
  // The observer hears only of processes added from now on; those already in the model are walked
  // here. Null programs and null processes are skipped.
  CUL_Pointer_List<Debuggee_Program> &programs = model->programs();
  for (uint32_t p = 0; p < programs.count(); ++p) {
    Debuggee_Program *program = programs.at(p);
    for (uint32_t i = 0; program != nullptr && i < program->processes().count(); ++i)
      if (Program_Process *process = program->processes().at(i))
        listeners().process_registrar.register_with(process);
  }
}

} // namespace

// Makes the manager the process-wide owner, fills the routine table, publishes the listeners,
// gives the cache its frame source and last hooks into the model. The owner, the cache source and
// the listeners are shared by the whole process, so a later block replaces the owner set by an
// earlier one.
Evaluator_Services::Evaluator_Services(Evaluator_Manager *manager, void *program_model_root)
    : manager_(manager), program_model_root_(program_model_root) {
  services::set_owner(manager);
  using namespace services;
  // The assignments go by slot name, so a new slot in the table needs its own line here.
  DbgExprServiceTable &r = block_.routines;
  r.DbgExprGetTypeEntry = get_type_entry;
  r.DbgExprFindRegister = find_register;
  r.DbgExprGetRegisterType = get_register_type;
  r.DbgExprReadRegister = read_register;
  r.DbgExprWriteRegister = write_register;
  r.DbgExprGetSectionAddress = get_section_address;
  r.DbgExprConvertAddress = convert_address;
  r.DbgExprGetSegmentedAddress = get_segmented_address;
  r.DbgExprReadMemory = read_memory;
  r.DbgExprWriteMemory = write_memory;
  r.DbgExprGetContextMode = get_context_mode;
  r.DbgExprGetContextType = get_context_type;
  r.DbgExprGetContainingContextInfo = get_containing_context;
  r.DbgExprGetModuleContext = get_module_context;
  r.DbgExprGetNumCallStackItems = get_call_stack_count;
  r.DbgExprGetCallStackEntry = get_call_stack_entry;
  r.DbgExprSearchForSymbolEntry = search_symbol;
  r.DbgExprSearchForTypeEntry = search_type;
  r.DbgExprGetContextSymbol = get_context_symbol;
  r.DbgExprSymbolEntryWithinContext = symbol_within_context;
  r.DbgExprGetObjectSymbolLocation = object_symbol_location;
  r.DbgExprGetObjectDataLocation = object_data_location;
  r.DbgExprTovIsObject = tov_is_object;
  r.DbgExprTovLocateWithValues = tov_locate_with_values;
  r.DbgExprTovLocateInObject = tov_locate_in_object;
  r.DbgExprTovLocate = tov_locate;
  r.DbgExprTovGetClassName = tov_class_name;
  r.DbgExprSearchForSymbolList = search_symbol_list;
  r.DbgExprGetBlockEntry = get_block_entry;
  r.DbgExprGetModuleBase = get_module_base;
  r.DbgExprSearchSymbolByAddress = search_symbol_by_address;
  r.DbgExprLocateVariable = locate_variable;
  Services_Listeners &held = listeners();
  // The block only borrows these pointers; the objects are static and must not be deleted through
  // it. The index of a listener is its place in the block.
  block_.listeners[0] = &held.thread_dropper;
  block_.listeners[1] = &held.process_dropper;
  block_.listeners[2] = &held.thread_events;
  block_.listeners[3] = &held.thread_registrar;
  block_.listeners[4] = &held.process_registrar;
  // The cache keeps a pointer to this source, which the static storage keeps valid after the
  // services block is gone.
  cache().set_source(&held.frames);
  // The root must be null or really point to a Program_Model, as the cast checks nothing; with
  // null no listener is registered.
  register_listeners(static_cast<Program_Model *>(program_model_root_));
}

Evaluator_Services::~Evaluator_Services() {
  // If block A is made, then block B with another manager, destroying A leaves B's manager as
  // owner. The listeners and the cache's source stay in place either way.
  if (services::owner() == manager_)
    services::set_owner(nullptr);
}

Evaluator_Manager *Evaluator_Services::owner() { return services::owner(); }

// The pointer must come from a Program_Thread; the untyped parameter lets callers pass it without
// knowing that class.
void Evaluator_Services::drop_thread_stack(void *thread) {
  cache().remove(static_cast<Program_Thread *>(thread));
}
