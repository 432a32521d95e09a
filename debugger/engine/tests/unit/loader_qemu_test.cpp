// The loader and the model on a real i386 program run by qemu-i386: the
// starter reports the start and the process, the program's module, thread
// and initial stop reach the model through the debuggee listener, and the
// end of the program comes back as the stop of the ended process. The test
// thread plays the services' queue thread.
#include "debuggee_test_support.hpp"
#include "loader_fakes.hpp"
#include "qemu_test_support.h"

#include "epdc/session/loader_process_record.hpp"
#include "idsl/module.hpp"
#include "idsl/process_listeners.hpp"
#include "idsl/thread.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "nt/debug_event_items.hpp"
#include "nt/nt_process.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

std::string debuggee_dir() { return std::string(std::getenv("ORX_BIN_DIR")) + "/debuggees"; }

// The program model's wrapper of a real process, reduced to what the model
// hears: the process's news become the wrapper's listener calls.
// The wrapper base is itself the process's listener.
class Process_Wrapper : public Fake_Program_Process {
public:
  Process_Wrapper(Process *process, Call_Log *log) : Fake_Program_Process(process, log) {
    process->add_listener(this);
  }
  ~Process_Wrapper() override { process()->remove_listener(this); }

  void module_added(Module *module) override {
    for (Program_Process_Listener *listener : listeners)
      listener->module_loaded(this, reinterpret_cast<Module_Debug_Model *>(module), module);
  }
  void module_removed(Module *module) override {
    for (Program_Process_Listener *listener : listeners)
      listener->module_unloaded(this, reinterpret_cast<Module_Debug_Model *>(module), module);
  }
  void process_event(Process *) override {
    for (Program_Process_Listener *listener : listeners)
      listener->process_note(this);
  }
  void process_stopped(const IString &message, uint8_t reason) override {
    if (on_stop)
      on_stop(controller(process()->current_thread()));
    for (Program_Process_Listener *listener : listeners)
      listener->process_message(message, reason);
  }
  void thread_added(Thread *thread, uint8_t reason) override {
    for (Program_Process_Listener *listener : listeners)
      listener->thread_added(controller(thread), reason);
  }
  void thread_removed(Thread *thread, uint8_t reason) override {
    for (Program_Process_Listener *listener : listeners)
      listener->thread_removed(controller(thread), reason);
  }
  // The module-relative form of an address in the module loaded nearest
  // below it.
  void to_module_address(std::vector<Module_Address> &out, const Unsigned_Bits &address) override {
    CUL_Pointer_List<Module> &modules = process()->address_space()->modules();
    Module *holder = nullptr;
    for (uint32_t i = 0; i < modules.count(); ++i) {
      Module *module = modules.at(i);
      if (module->load_base() <= address.low_word() &&
          (holder == nullptr || module->load_base() > holder->load_base()))
        holder = module;
    }
    if (holder != nullptr)
      out.emplace_back(IString("PROGRAM"), 1,
                       Unsigned_Bits(address.low_word() - holder->load_base()));
  }
  Program_Thread *controller(Thread *thread) {
    std::unique_ptr<Fake_Program_Thread> &made = threads_made[thread];
    if (made == nullptr) {
      made = std::make_unique<Fake_Program_Thread>(nullptr, "thread", this);
      made->address = thread->location().address().low_word();
    }
    return made.get();
  }
  std::function<void(Program_Thread *)> on_stop;
  std::map<Thread *, std::unique_ptr<Fake_Program_Thread>> threads_made;
};

// Wraps each process it adopts; the wrapper goes with its release.
class Wrapping_Program : public Fake_Debuggee_Program {
public:
  explicit Wrapping_Program(Call_Log *log) : Fake_Debuggee_Program(log), log_(log) {}
  Program_Process *adopt_process(Process *process) override {
    wrapper = std::make_unique<Process_Wrapper>(process, log_);
    return wrapper.get();
  }
  int release_process(Program_Process *process) override {
    Fake_Debuggee_Program::release_process(process);
    wrapper.reset();
    return 1;
  }
  std::unique_ptr<Process_Wrapper> wrapper;

private:
  Call_Log *log_;
};

// Starts the program through the services the test owns.
class Starting_Model : public Loader_Program_Model {
public:
  Starting_Model(Engine_Host_Services *host, Debuggee_OS *system, Call_Log *log)
      : Loader_Program_Model(host, system, log) {}
  Debuggee_Program *start_program(uint32_t cookie, const IString &name, const IString &arguments,
                                  uint32_t reserved, uint8_t mode) override {
    system()->start(cookie, name, arguments, reserved, mode);
    return Loader_Program_Model::start_program(cookie, name, arguments, reserved, mode);
  }
};

TEST(Loader_Qemu, ARealProgramFromItsStartToItsEnd) {
  qemu_test::TempFolder folder;
  setenv("ORX_DEBUGGEE_DIR", debuggee_dir().c_str(), 1);
  const std::string console = folder.path() + "/console.txt";
  setenv("ORX_CONSOLE_FILE", console.c_str(), 1);
  const std::string elf = debuggee_dir() + "/dbg_basic";
  const std::string twin = elf + ".exe";
  const uint32_t image_base =
      qemu_test::hex_field(qemu_test::output_of("llvm-readobj-14 --file-headers '" + twin + "'"),
                           R"(ImageBase: 0x([0-9A-F]+))");
  const uint32_t entry = qemu_test::hex_field(qemu_test::output_of("readelf -h '" + elf + "'"),
                                              R"(Entry point address: +0x([0-9a-f]+))");

  Call_Log log;
  auto services = std::make_unique<Scripted_Services>(true, std::set<std::string>{twin}, true);
  services->loader().images[twin] = twin;
  {
    model_fakes() = Model_Fake_Factories();
    model_fakes().log = &log;
    // The program's one module with one part that holds the entry.
    auto module = std::make_unique<Fake_Module>(1, &log);
    Fake_Part *part = module->add_part(1);
    module->unit_parts[entry - image_base] = part;
    model_fakes().modules.push_back(std::move(module));

    Request_Queue queue;
    Engine_Host_Services host{&queue};
    Starting_Model root{&host, &services->os(), &log};
    Wrapping_Program program{&log};
    root.started = &program;
    Loader_Session session{&root, &queue};
    EPDC_Model *model = session.create_model();
    Program_Loader *loader = session.program_loader();
    loader->set_starter(&services->os());

    win32::script::install(win32::script::Script{"NOTHING.EXE"});
    ASSERT_EQ(loader->start_program(1, IString(twin), IString("exit=2"), 0, 0), 0u);
    services->queue().take()->execute();
    EXPECT_TRUE(session.capabilities()->text().isEmpty());
    std::unique_ptr<Queue_Work_Item> created = services->queue().take();
    ASSERT_NE(dynamic_cast<Create_Process_Item *>(created.get()), nullptr);
    const uint32_t pid = static_cast<Create_Process_Item &>(*created).process_id();
    created->execute();
    NT_Process *process = services->os().find_process(pid);
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(loader->current_record(), loader->record_for(process));
    ASSERT_NE(program.wrapper, nullptr);
    EXPECT_EQ(model->debuggee(), program.wrapper.get());

    // The initial breakpoint: the module, the thread and the stop.
    program.wrapper->on_stop = [&](Program_Thread *thread) {
      model->program()->thread_stopped(model->program()->thread_of_controller(thread));
    };
    model->clear_execution_state();
    const uint32_t waiting = queue.waiting();
    std::unique_ptr<Queue_Work_Item> initial = services->queue().take();
    ASSERT_NE(dynamic_cast<Breakpoint_Item *>(initial.get()), nullptr);
    initial->execute();
    EXPECT_EQ(queue.waiting(), waiting + 1);
    ASSERT_EQ(session.module_list->noted.size(), 1u);
    EXPECT_EQ(session.part_list->noted, std::vector<EPDC_Part *>{part});
    EPDC_Thread *stopped = model->program()->current_thread();
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(stopped->controller()->current_address().low_word(), entry);
    EXPECT_EQ(stopped->location().part, 1u);
    EXPECT_EQ(session.thread_list->noted, std::vector<EPDC_Thread *>{stopped});

    // The end, as a new request asks it: every process goes, and the reply
    // follows the exit.
    model->clear_execution_state();
    loader->end_all();
    EXPECT_EQ(loader->pending_ends(), 1u);
    for (;;) {
      std::unique_ptr<Queue_Work_Item> item = services->queue().take();
      if (dynamic_cast<Exit_Process_Item *>(item.get()) != nullptr) {
        item->execute();
        break;
      }
      signal_go(pid);
    }
    EXPECT_TRUE(loader->records().empty());
    EXPECT_EQ(loader->pending_ends(), 0u);
    EXPECT_EQ(program.wrapper, nullptr);
    EXPECT_EQ(queue.waiting(), waiting + 2);
    EXPECT_EQ(model->program()->stop_reason(), 3u);
    EXPECT_TRUE(model->start_failed());
    queue.flush();
  }
  services.reset();
  unsetenv("ORX_CONSOLE_FILE");
}

} // namespace
