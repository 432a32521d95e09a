// Debug-event items over the scripted back end and the debug thread: what
// they tell the listeners and the pending command, and whether the debuggee
// goes on.
#include "debuggee_test_support.hpp"
#include "test_images.hpp"

#include "idsl/address_space.hpp"
#include "idsl/exception_info.hpp"
#include "idsl/module.hpp"
#include "idsl/module_load_watch_list.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/process_description.hpp"
#include "idsl/process_listeners.hpp"
#include "idsl/thread_command.hpp"
#include "idsl/watchpoint_manager.hpp"
#include "nt/debug_event_items.hpp"
#include "nt/nt_debug_thread.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using win32::script::LogEntry;

// Default thread of the scripts: exception_event, exit_event and dll_event all stamp it on their
// events. Journal entries show it as the thread name "601".
constexpr DWORD tid = 601;

// Shared by the command, the listener and the watch manager below, so that one list shows the
// order between their calls. start() empties it, and tests empty it again just before the step
// they check.
std::vector<std::string> journal;

// Stands in for the run control. The overrides write to the journal and never call the base class,
// so an item that hands over to the command shows up as an entry and nothing more is done with the
// event.
class Recording_Command : public Thread_Command {
public:
  using Thread_Command::Thread_Command;
  void stopped_at_patch(Thread *thread, uint32_t word) override {
    // One digit for each thread of the process, taken at the moment of the call. With 601 armed
    // and 602 not, the entry would end in " while armed 10"; when no thread is armed the suffix is
    // left out, so a plain entry proves that all steps were cancelled before the command was
    // called.
    std::string armed;
    for (uint32_t i = 0; i < process()->threads().count(); ++i)
      armed += std::to_string(
          static_cast<NT_Thread *>(process()->threads().at(i))->is_single_step_armed());
    journal.push_back("stopped at patch " + thread->name().str() + " " + std::to_string(word) +
                      (armed.find('1') == std::string::npos ? "" : " while armed " + armed));
  }
  void module_loaded(Thread *, uint32_t, const CUL_Pointer_List<Module_Load_Record> &) override {
    journal.push_back("module loaded");
  }
  void exception_raised(Thread *thread, const Exception_Info &info) override {
    // Eight hex digits and the terminator fit with room to spare.
    char code[16];
    std::snprintf(code, sizeof code, "%08X", info.exception_code());
    journal.push_back("exception " + thread->name().str() + " " + code);
  }
  void single_stepped(Thread *, uint32_t) override { journal.push_back("single stepped"); }
};

// Hears one process, not the operating system layer. The number at the end of an entry is the
// reason byte as it was passed.
class Recording_Listener_ : public Process_Listener {
public:
  void module_added(Module *) override { journal.push_back("module added"); }
  void module_removed(Module *) override { journal.push_back("module removed"); }
  // Left out of the journal on purpose of the expectations: they list whole journals, and an entry
  // here would have to appear in them.
  void process_event(Process *) override {}
  void process_stopped(const IString &message, uint8_t reason) override {
    journal.push_back("process stopped '" + message.str() + "' " + std::to_string(reason));
  }
  void thread_added(Thread *thread, uint8_t reason) override {
    journal.push_back("thread added " + thread->name().str() + " " + std::to_string(reason));
  }
  void thread_removed(Thread *thread, uint8_t reason) override {
    journal.push_back("thread removed " + thread->name().str() + " " + std::to_string(reason));
  }
};

// Builds a first-chance exception of thread 601. For a breakpoint the address is that of the int3
// itself, which is what the item compares with the patches.
win32::script::Event exception_event(uint32_t code, uint32_t address) {
  win32::script::Event event;
  event.event.dwDebugEventCode = EXCEPTION_DEBUG_EVENT;
  event.event.dwThreadId = tid;
  event.event.u.Exception.ExceptionRecord.ExceptionCode = code;
  event.event.u.Exception.ExceptionRecord.ExceptionAddress = address;
  event.event.u.Exception.dwFirstChance = 1;
  return event;
}

// Replaces the planting and does not call the base class, so the test sees that planting was asked
// for and for which thread.
class Recording_Watches : public Watchpoint_Manager {
public:
  using Watchpoint_Manager::Watchpoint_Manager;
  void plant_on_thread(Thread *thread) override {
    journal.push_back("watches planted on " + thread->name().str());
  }
};

// Fills in only the event code and the thread, which is enough for thread creation and exit.
// dll_event builds on it.
win32::script::Event thread_event(DWORD code, DWORD thread) {
  win32::script::Event event;
  event.event.dwDebugEventCode = code;
  event.event.dwThreadId = thread;
  return event;
}

// The image-name pointer at NAMES leads to "A.DLL".
constexpr uint32_t names = 0x00500000;

// In a load event lpImageName is not the name but the address of a pointer to it, both in the
// debuggee's memory. The page that start() places at 0x00500000 supplies that pointer and the
// text. Unload events carry only the base.
win32::script::Event dll_event(DWORD code, uint32_t base) {
  win32::script::Event event = thread_event(code, tid);
  if (code == LOAD_DLL_DEBUG_EVENT) {
    event.event.u.LoadDll.lpBaseOfDll = base;
    event.event.u.LoadDll.lpImageName = names;
  } else {
    event.event.u.UnloadDll.lpBaseOfDll = base;
  }
  return event;
}

// The end of the process, reported by thread 601 with the given exit code.
win32::script::Event exit_event(uint32_t code) {
  win32::script::Event event;
  event.event.dwDebugEventCode = EXIT_PROCESS_DEBUG_EVENT;
  event.event.dwThreadId = tid;
  event.event.u.ExitProcess.dwExitCode = code;
  return event;
}

// Counts the ContinueDebugEvent calls in the log, whichever process they were for. The debug
// thread makes them, so a test that expects a new one has to wait for it before it compares the
// count.
size_t continues() { return logged("ContinueDebugEvent").size(); }

// Each test scripts the debug events that follow the creation of the process, and then takes the
// resulting items off the queue and executes them one at a time on its own thread. Between two
// items it can look at the journal, the continues and the scripted memory and contexts.
class Event_Items_Test : public ::testing::Test {
protected:
  // Brings a scripted process up to the point where its create-process item has been executed. The
  // events given here come after that one, and the optional function may change the script before
  // it is installed.
  void start(std::vector<win32::script::Event> events,
             const std::function<void(win32::script::Script &)> &more = {}) {
    journal.clear();
    win32::script::Script script;
    script.program = "PROG.EXE";
    script.threads.push_back(win32::script::Thread{tid, {}, 0});
    // The base parts of this descriptor are all zero, so an offset in the code segment equals the
    // linear address. That is why an event at 0x401040 can be matched with a patch at 0x401040.
    script.threads.back().context.SegCs = 0x1B;
    script.selectors.push_back({0x1B, LDT_ENTRY{0xFFFF, 0, {{0, 0xFB, 0xCF, 0}}}});
    win32::script::Page code;
    // The tests that stop at a patch or a step use addresses inside this page, and planting a
    // patch needs memory it can read and write.
    code.address = 0x401000;
    script.pages.push_back(code);
    win32::script::Page name_page;
    name_page.address = names;
    // Little-endian pointer: the bytes 10 00 50 and a zero give 0x00500010, which is where the
    // name is copied below. The fourth byte and the terminator of the name are not written here,
    // so the page relies on starting out zeroed.
    name_page.bytes[0] = 0x10;
    name_page.bytes[1] = 0x00;
    name_page.bytes[2] = 0x50;
    std::memcpy(name_page.bytes.data() + 0x10, "A.DLL", 5);
    script.pages.push_back(name_page);
    script.events = std::move(events);
    if (more)
      more(script);
    win32::script::install(script);
    services_.os().start(3, IString("PROG.EXE"), IString(), 0, 1);
    // Two items lead to a process: the one queued by the start request, executed here, and the
    // create-process item taken next.
    services_.queue().take()->execute();
    std::unique_ptr<Queue_Work_Item> created = services_.queue().take();
    // The script names no process id, so it is read from the item. This comes before execute(),
    // after which the process can be looked up by that id.
    pid_ = dynamic_cast<Debug_Event_Item &>(*created).process_id();
    created->execute();
    process_ = services_.os().find_process(pid_);
    ASSERT_NE(process_, nullptr);
    // Added only after the process exists, so nothing told during its creation is in the journal.
    // Thread 601 still appears later, because the initial breakpoint reports it.
    process_->add_listener(&listener_);
    // Made but not yet pending. A test that wants events to reach the command sets it with
    // set_pending_command_for_testing.
    command_ = std::make_unique<Recording_Command>(process_);
  }
  // Executes the next item; answers how many continues it caused once the
  // debug thread had the chance to act on a release.
  std::unique_ptr<Queue_Work_Item> next() { return services_.queue().take(); }
  // Null once the thread has ended, which last_thread_ends relies on.
  NT_Thread *thread(DWORD id) { return process_->thread_by_id(id); }
  void last_thread_ends(bool other_frozen);
  void single_step_with(uint32_t dr6, uint32_t dr7);
  // The loader makes "A.DLL" from an image file in a folder of the test's own.
  bool knows_a_dll() {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string of its
    // own.
    std::string pattern = (std::filesystem::temp_directory_path() / "orx-items-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    // Maps the name found in the debuggee's memory to the file written below. Call this before
    // start(), since the load event may be fetched as soon as the create-process item lets the
    // debuggee go.
    services_.loader().images["A.DLL"] = dir_ + "/a.dll";
    return pefix::write_file(dir_ + "/a.dll", test_images::image("", {}));
  }
  // dir_ stays empty in tests that never called knows_a_dll(), and then there is nothing to
  // remove.
  void TearDown() override {
    if (!dir_.empty())
      std::filesystem::remove_all(dir_);
  }
  // Waits for at least n continues, not exactly n. The log entry passed in is ignored and the
  // whole log is counted again each time. Tests that must rule out an extra continue compare the
  // count as well.
  void wait_for_continues(size_t n) {
    wait_for_log([&](const LogEntry &) { return continues() >= n; });
  }

  // Outlives the services, whose processes still tell it of their end.
  Recording_Listener_ listener_;
  // Members are destroyed in reverse order, so this must stay below listener_.
  Scripted_Services services_;
  uint32_t pid_ = 0;
  // Not owned. It dangles once an exit item has removed the process, so the exit tests look the
  // process up again by pid_.
  NT_Process *process_ = nullptr;
  std::unique_ptr<Recording_Command> command_;
  std::string dir_;
};

TEST_F(Event_Items_Test, EarlyFaultsPassAndTheInitialBreakpointReports) {
  start({exception_event(0xC0000005, 0x401010), exception_event(0x80000003, 0x401020),
         exception_event(0x80000003, 0x401030)});
  // The create-process item let the debuggee go.
  wait_for_continues(1);
  next()->execute();
  wait_for_continues(2);
  // Entry 0 is the continue of the create-process event, entry 1 that of the fault. The status is
  // DBG_EXCEPTION_NOT_HANDLED, which leaves the fault to the debuggee's own handlers.
  EXPECT_EQ(logged("ContinueDebugEvent")[1].argument("status"), "0x80010001");
  EXPECT_TRUE(journal.empty());
  // Pending before the initial breakpoint, to show that this breakpoint goes to the listeners and
  // not to the command: the journal below has no "exception" entry.
  process_->set_pending_command_for_testing(command_.get());
  next()->execute();
  EXPECT_EQ(journal, (std::vector<std::string>{"thread added 601 1", "process stopped '' 0"}));
  EXPECT_EQ(process_->current_thread(), process_->thread_by_id(tid));
  // Held: nothing continues the initial breakpoint.
  EXPECT_EQ(continues(), 2u);
  EXPECT_EQ(process_->debug_thread()->initial_break_pending().load(), 0u);

  // The debuggee's own int3 is an exception for the run control.
  journal.clear();
  // The debuggee is held at the initial breakpoint, so the second int3 cannot arrive until go()
  // lets it run.
  process_->go();
  next()->execute();
  EXPECT_EQ(journal, (std::vector<std::string>{"exception 601 80000003"}));
}

// Lets every process it hears of go, as the loader lets go one it does not debug.
class Letting_Go_Listener : public Debuggee_OS_Listener {
public:
  void os_start_done(uint32_t) override {}
  void os_start_failed(uint32_t, uint16_t, const IString &) override {}
  // Runs inside the creation of the process, long before its initial breakpoint arrives.
  void os_process_added(Process *process, uint8_t, uint32_t) override { process->let_go(); }
  void os_process_removed(Process *, uint8_t) override {}
};

TEST_F(Event_Items_Test, AProcessLetGoWhenItIsMadeRunsPastItsInitialBreakpointToItsEnd) {
  Letting_Go_Listener letting_go;
  // Must be added before start(), which executes the create-process item that tells of the new
  // process.
  services_.os().add_listener(&letting_go);
  start({exception_event(0x80000003, 0x401020), exit_event(0)});
  wait_for_continues(1);
  next()->execute(); // the initial breakpoint: nothing reported, nothing held
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(process_->debug_thread()->initial_break_pending().load(), 0u);
  wait_for_continues(2);
  std::unique_ptr<Queue_Work_Item> exit = next();
  // The exit event can only arrive if the initial breakpoint was continued without anyone calling
  // go().
  ASSERT_NE(dynamic_cast<Exit_Process_Item *>(exit.get()), nullptr);
  exit->execute();
  EXPECT_EQ(services_.listener().calls.back().text, "removed 1");
  EXPECT_EQ(services_.os().find_process(pid_), nullptr);
  // The listener is a local and the services belong to the fixture, so it has to be taken out
  // before it goes out of scope.
  services_.os().remove_listener(&letting_go);
}

TEST_F(Event_Items_Test, ABreakpointAtAPatchStopsThere) {
  start({exception_event(0x80000003, 0x401020), exception_event(0x80000003, 0x401040),
         exception_event(0x80000003, 0x401051)});
  next()->execute(); // the initial breakpoint
  process_->set_pending_command_for_testing(command_.get());
  // Added while the debuggee is held. The check below shows that the int3 byte is in memory at
  // once, before go().
  process_->patch_manager()->add_patch(Patch_Manager::control, Unsigned_Bits(0x401040u));
  EXPECT_EQ(win32::script::memory(pid_, 0x401040, 1), std::vector<uint8_t>{0xCC});
  journal.clear();
  process_->go();
  next()->execute();
  // The word is 0 for a breakpoint; the single-step tests get 1 from the same call.
  EXPECT_EQ(journal, (std::vector<std::string>{"stopped at patch 601 0"}));
  // An int3 leaves Eip one past itself. It has to stand on the patched byte again, so that the
  // original instruction can run from its start.
  EXPECT_EQ(win32::script::thread_context(pid_, tid)->Eip, 0x401040u);
  // No patch there: the debuggee's own breakpoint.
  journal.clear();
  process_->go();
  next()->execute();
  EXPECT_EQ(journal, (std::vector<std::string>{"exception 601 80000003"}));
}

TEST_F(Event_Items_Test, AnExitOfItsOwnIsNotATermination) {
  // A nonzero and a zero exit code must both end in the same report.
  for (uint32_t code : {2u, 0u}) {
    SCOPED_TRACE(code);
    start({exit_event(code)});
    std::unique_ptr<Queue_Work_Item> exit = next();
    ASSERT_NE(dynamic_cast<Exit_Process_Item *>(exit.get()), nullptr);
    exit->execute();
    ASSERT_FALSE(services_.listener().calls.empty());
    EXPECT_EQ(services_.listener().calls.back().text, "removed 1");
    EXPECT_EQ(services_.os().find_process(pid_), nullptr);
    // Emptied so that the next round cannot pass on the report left by this one.
    services_.listener().calls.clear();
  }
}

TEST_F(Event_Items_Test, EventsOfUnknownThreadsAreLetGo) {
  start({exception_event(0x80000003, 0x401020), exception_event(0x80000003, 0x401030)});
  next()->execute(); // the initial breakpoint: held
  // Taken while the debuggee is held, so the one further continue below can only come from the
  // item made by hand.
  const size_t held = continues();
  EXCEPTION_DEBUG_INFO details{};
  details.ExceptionRecord.ExceptionCode = 0x80000003;
  // Thread 999 is not in the process. With no thread to report on, the item must still release the
  // debuggee, or it would stay stopped for good.
  Breakpoint_Item stranger(&services_.os(), pid_, 999, details);
  stranger.execute();
  wait_for_continues(held + 1);
  // The wait accepts more than one new continue; this check does not.
  EXPECT_EQ(continues(), held + 1);
  EXPECT_TRUE(std::find(journal.begin(), journal.end(), "exception 601 80000003") == journal.end());
}

TEST_F(Event_Items_Test, DllsBeforeTheInitialBreakpointAreRegisteredSilently) {
  ASSERT_TRUE(knows_a_dll());
  start({dll_event(LOAD_DLL_DEBUG_EVENT, 0x63000000), exception_event(0x80000003, 0x401020),
         dll_event(LOAD_DLL_DEBUG_EVENT, 0x64000000)});
  // The first continue belongs to the create-process event, the second to the DLL load.
  wait_for_continues(1);
  next()->execute();
  wait_for_continues(2);
  EXPECT_TRUE(journal.empty());
  // The module is already in the address space although no listener has heard of it. The "module
  // added" entry comes only with the initial breakpoint.
  ASSERT_EQ(process_->address_space()->modules().count(), 1u);
  EXPECT_EQ(process_->address_space()->modules().at(0)->load_base(), 0x63000000u);

  // The initial breakpoint, at an address with a patch, reports the state
  // and signals the attach event; the debuggee stays held.
  process_->set_pending_command_for_testing(command_.get());
  // The same address as the scripted initial breakpoint. With a command pending as well, a
  // "stopped at patch" entry would appear if the patch were looked at first.
  process_->patch_manager()->add_patch(Patch_Manager::control, Unsigned_Bits(0x401020u));
  HANDLE attached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The event is handed over as a 32-bit number, so the handle value has to fit in 32 bits.
  services_.os().set_attach_event(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(attached)));
  next()->execute();
  // The order matters: the modules loaded so far, then the thread, and the stop last, when
  // listeners already know both.
  EXPECT_EQ(journal, (std::vector<std::string>{"module added", "thread added 601 1",
                                               "process stopped '' 0"}));
  // A timeout of zero means the event must have been set by the time execute() returned.
  EXPECT_EQ(WaitForSingleObject(attached, 0), WAIT_OBJECT_0);
  EXPECT_EQ(continues(), 2u);

  // A later DLL is the run control's; the debuggee waits.
  journal.clear();
  process_->go();
  next()->execute();
  EXPECT_EQ(journal, (std::vector<std::string>{"module loaded"}));
  // Still one: the item passed the load to the command and registered nothing itself.
  EXPECT_EQ(process_->address_space()->modules().count(), 1u);
  // Create-process, first DLL and go(). There is no fourth, because the second load waits for the
  // command.
  EXPECT_EQ(continues(), 3u);
  // Forget the handle before it is closed, so that no later item can signal it.
  services_.os().set_attach_event(0);
  CloseHandle(attached);
}

TEST_F(Event_Items_Test, UnloadsAtKnownAndUnknownBasesAreContinued) {
  ASSERT_TRUE(knows_a_dll());
  start({dll_event(LOAD_DLL_DEBUG_EVENT, 0x63000000), exception_event(0x80000003, 0x401020),
         dll_event(UNLOAD_DLL_DEBUG_EVENT, 0x77000000),
         dll_event(UNLOAD_DLL_DEBUG_EVENT, 0x63000000)});
  next()->execute();
  next()->execute(); // the initial breakpoint: held
  wait_for_continues(2);
  journal.clear();
  process_->go();
  next()->execute();
  // Create-process, load, go() and the unload at 0x77000000 make four. No module has that base, so
  // nobody is told, but the debuggee goes on all the same.
  wait_for_continues(4);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(process_->address_space()->modules().count(), 1u);
  next()->execute();
  wait_for_continues(5);
  EXPECT_EQ(journal, (std::vector<std::string>{"module removed"}));
  EXPECT_EQ(process_->address_space()->modules().count(), 0u);
}

TEST_F(Event_Items_Test, ASingleStepCancelsEveryArmedStepFirst) {
  start({thread_event(CREATE_THREAD_DEBUG_EVENT, 602), exception_event(0x80000003, 0x401020),
         exception_event(0x80000004, 0x401005)});
  next()->execute();
  next()->execute(); // the initial breakpoint: held
  process_->set_pending_command_for_testing(command_.get());
  // Both threads armed, the stepping one running.
  thread(602)->arm_single_step();
  // The scripted step comes from 601, so that thread has to be running when go() is called.
  ASSERT_EQ(thread(601)->thaw(), 0);
  thread(601)->arm_single_step();
  ASSERT_EQ(thread(601)->is_single_step_armed(), 1u);
  ASSERT_EQ(thread(602)->is_single_step_armed(), 1u);
  journal.clear();
  process_->go();
  next()->execute();
  // No " while armed" suffix: both threads were disarmed before the command heard of the step.
  EXPECT_EQ(journal, (std::vector<std::string>{"stopped at patch 601 1"}));
  // 0x100 is the trap flag. It is read from the scripted contexts, so the cancelling must have
  // reached the debuggee and not just the thread objects.
  for (DWORD id : {tid, DWORD{602}})
    EXPECT_EQ(win32::script::thread_context(pid_, id)->EFlags & 0x100, 0u) << id;
}

// A single step with debug status DR6 and control DR7 as the thread's
// context holds them: a watch fired only when its status bit and its local
// enable are both set.
void Event_Items_Test::single_step_with(uint32_t dr6, uint32_t dr7) {
  start({exception_event(0x80000003, 0x401020), exception_event(0x80000004, 0x401005)},
        [&](win32::script::Script &script) {
          // back() is thread 601, which start() has already put in the script.
          script.threads.back().context.Dr6 = dr6;
          script.threads.back().context.Dr7 = dr7;
        });
  next()->execute(); // the initial breakpoint: held
  process_->set_pending_command_for_testing(command_.get());
  journal.clear();
  process_->go();
  next()->execute();
}

TEST_F(Event_Items_Test, ASingleStepOfAFiredWatchGoesToTheWatches) {
  // Status bit n in DR6 belongs to slot n, whose local enable is bit 2n of DR7. So 0x4 with 0x10
  // is slot 2 fired and enabled, while 0x4 with 0x1 is slot 2 fired with only slot 0 enabled.
  // 0x4000 is the processor's single-step flag and names no slot, so even 0x55, all four local
  // enables, does not make it a watch.
  const struct {
    uint32_t dr6, dr7;
    const char *handed;
  } rows[] = {{0x1, 0x1, "single stepped"},
              {0x4, 0x10, "single stepped"},
              {0x4, 0x1, "stopped at patch 601 1"},
              {0x4000, 0x55, "stopped at patch 601 1"},
              {0x0, 0x55, "stopped at patch 601 1"}};
  for (const auto &row : rows) {
    single_step_with(row.dr6, row.dr7);
    EXPECT_EQ(journal, std::vector<std::string>{row.handed}) << row.dr6 << " " << row.dr7;
  }
}

TEST_F(Event_Items_Test, AThreadMadeDuringAStepIsFrozenAndWatched) {
  start({exception_event(0x80000003, 0x401020), thread_event(CREATE_THREAD_DEBUG_EVENT, 603)});
  next()->execute(); // the initial breakpoint: held
  std::unique_ptr<Watchpoint_Manager> watches =
      std::make_unique<Recording_Watches>(process_->address_space());
  std::unique_ptr<Patch_Manager> no_patches;
  std::unique_ptr<Module_Load_Watch_List> no_load_watches;
  process_->address_space()->exchange_parts_for_testing(no_patches, no_load_watches, watches);
  // The step must be under way before go(), since the new thread is treated according to whether
  // another thread is stepping.
  thread(601)->arm_single_step();
  const size_t held = continues();
  journal.clear();
  process_->go();
  next()->execute();
  // One continue for go() and one for the create-thread item, which does not hold the debuggee.
  wait_for_continues(held + 2);
  // The listeners hear of the thread before the watches are planted on it.
  EXPECT_EQ(journal, (std::vector<std::string>{"thread added 603 1", "watches planted on 603"}));
  ASSERT_NE(thread(603), nullptr);
  EXPECT_EQ(thread(603)->is_thawed(), 0);
  EXPECT_EQ(win32::script::suspend_count(pid_, 603), 1u);
  // The stepping thread lists the new one, so the freeze can be traced back to this step.
  ASSERT_EQ(thread(601)->frozen_for_step().count(), 1u);
  EXPECT_EQ(thread(601)->frozen_for_step().at(0), thread(603));
}

// Thread 602 is made before the initial breakpoint; then 601 ends.
void Event_Items_Test::last_thread_ends(bool other_frozen) {
  start({thread_event(CREATE_THREAD_DEBUG_EVENT, 602), exception_event(0x80000003, 0x401020),
         thread_event(EXIT_THREAD_DEBUG_EVENT, tid)});
  next()->execute();
  // Create-process and the creation of 602.
  wait_for_continues(2);
  next()->execute(); // the initial breakpoint: held
  // With 602 frozen and 601 gone, no thread could run. The item must then stop and report instead
  // of continuing.
  if (other_frozen)
    ASSERT_EQ(thread(602)->freeze(), 0);
  journal.clear();
  process_->go();
  next()->execute();
  if (other_frozen) {
    EXPECT_EQ(journal,
              (std::vector<std::string>{"thread removed 601 1",
                                        "process stopped '" + services_.message(116) + "' 0"}));
    // The ended thread cannot stay current, so the frozen survivor takes its place.
    EXPECT_EQ(process_->current_thread(), thread(602));
    // The third continue is that of go(); the exit event itself gets none.
    EXPECT_EQ(continues(), 3u);
  } else {
    // The fourth continue is the item's own, and no stop is reported.
    wait_for_continues(4);
    EXPECT_EQ(journal, (std::vector<std::string>{"thread removed 601 1"}));
  }
  EXPECT_EQ(thread(tid), nullptr);
}

TEST_F(Event_Items_Test, TheLastThawedThreadEndingStopsWith116) { last_thread_ends(true); }

TEST_F(Event_Items_Test, AThreadEndingBesideAThawedOneIsLetGo) { last_thread_ends(false); }

// Runs a started and an attached process side by side, to show that the wait for the initial
// breakpoint is kept for each process and not once for all.
TEST(Event_Items_Two_Processes, EachInitialBreakpointIsItsOwn) {
  journal.clear();
  Scripted_Services services;
  win32::script::Script started;
  started.program = "PROG.EXE";
  started.threads.push_back(win32::script::Thread{tid, {}, 0});
  started.events = {exception_event(0x80000003, 0x401020)};
  // A gated event is held back until release() is called with its name, so the test decides which
  // process reports next.
  started.events[0].gate = "a bp";
  constexpr DWORD other_pid = 4000300;
  constexpr DWORD other_tid = 701;
  win32::script::Script attached;
  attached.program = "SLEEP.EXE";
  attached.pid = other_pid;
  attached.threads.push_back(win32::script::Thread{other_tid, {}, 0});
  attached.events = {exception_event(0xC0000005, 0x402000), exception_event(0x80000003, 0x402010)};
  attached.events[0].gate = "b fault";
  attached.events[1].gate = "b bp";
  // exception_event stamps thread 601, which belongs to the other process.
  for (win32::script::Event &event : attached.events)
    event.event.dwThreadId = other_tid;
  win32::script::install(started);
  win32::script::install(attached);

  services.os().start(3, IString("PROG.EXE"), IString(), 0, 1);
  for (int i = 0; i < 2; ++i)
    services.queue().take()->execute();
  ASSERT_EQ(services.os().attach(Process_Description(nullptr, IString(std::to_string(other_pid)),
                                                     IString("0"), IString("SLEEP"), IString(),
                                                     IString()),
                                 0),
            0);
  for (int i = 0; i < 2; ++i)
    services.queue().take()->execute();
  ASSERT_EQ(services.os().processes().count(), 2u);
  NT_Process *other = services.os().find_process(other_pid);
  ASSERT_NE(other, nullptr);
  // The id of the started process is not known here, so it is taken by position: it was made
  // first.
  NT_Process *first = static_cast<NT_Process *>(services.os().processes().at(0));
  Recording_Listener_ listener;
  first->add_listener(&listener);
  other->add_listener(&listener);
  Recording_Command first_command(first), other_command(other);
  first->set_pending_command_for_testing(&first_command);
  // Both commands are pending, so a fault wrongly treated as past the initial breakpoint would
  // leave an "exception 701 C0000005" entry.
  other->set_pending_command_for_testing(&other_command);

  win32::script::release("a bp");
  services.queue().take()->execute();
  EXPECT_EQ(journal, (std::vector<std::string>{"thread added 601 1", "process stopped '' 0"}));
  EXPECT_EQ(first->debug_thread()->initial_break_pending().load(), 0u);
  // The first process reaching its breakpoint must leave the flag of the second alone.
  EXPECT_EQ(other->debug_thread()->initial_break_pending().load(), 1u);

  // The attached process has not reached its own initial breakpoint: its
  // fault goes back to it unreported.
  journal.clear();
  win32::script::release("b fault");
  services.queue().take()->execute();
  // The entry must match process and status together, since the other process also has continues
  // in the log.
  wait_for_log([&](const LogEntry &entry) {
    return entry.call == "ContinueDebugEvent" &&
           entry.argument("pid") == std::to_string(other_pid) &&
           entry.argument("status") == "0x80010001";
  });
  EXPECT_TRUE(journal.empty());
  win32::script::release("b bp");
  services.queue().take()->execute();
  EXPECT_EQ(journal, (std::vector<std::string>{"thread added 701 1", "process stopped '' 0"}));
  EXPECT_EQ(other->debug_thread()->initial_break_pending().load(), 0u);
  // The listener is destroyed before the services, whose processes would otherwise still point to
  // it.
  first->remove_listener(&listener);
  other->remove_listener(&listener);
}

} // namespace
