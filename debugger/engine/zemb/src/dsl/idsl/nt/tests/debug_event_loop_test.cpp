// The debug-event thread's loop, its hand-shake with the queue thread and the
// halt, over the scripted back end.
#include "debuggee_test_support.hpp"

#include "cul/unsigned_bits.hpp"
#include "idsl/address_space.hpp"
#include "idsl/module_load_watch_list.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/process_description.hpp"
#include "idsl/watchpoint_manager.hpp"
#include "nt/debug_event_items.hpp"
#include "nt/nt_debug_thread.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"

#include <gtest/gtest.h>
#include <win32/process.h>
#include <win32/sync.h>
#include <win32/window.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <typeinfo>

// Feeds scripted Win32 debug events to the debug-event thread and checks which queue items it
// posts, when it continues the debuggee and how it ends. Each test installs its script before it
// starts or attaches, then plays the queue thread itself by taking items and either executing them
// or signalling GO. An event with a gate name stays back until the test releases that name. What
// happened, and in which order, is read from the script's call log. The start report comes first
// on the queue, then the create-process item, then one item for each further event.
extern char **environ;

namespace {

using win32::script::Call;
using win32::script::LogEntry;

constexpr DWORD main_tid = 301;

// Give a gate when the test has to change something before the event arrives; release with the
// same name then lets it through.
win32::script::Event event_of(DWORD code, DWORD tid = 0, const std::string &gate = {}) {
  win32::script::Event event;
  event.event.dwDebugEventCode = code;
  event.event.dwThreadId = tid;
  event.gate = gate;
  return event;
}

// Reports a first-chance exception on the main thread, so a script that uses it needs a thread
// with main_tid.
win32::script::Event exception_of(uint32_t code, uint32_t address = 0x401000,
                                  const std::string &gate = {}) {
  win32::script::Event event = event_of(EXCEPTION_DEBUG_EVENT, main_tid, gate);
  event.event.u.Exception.ExceptionRecord.ExceptionCode = code;
  event.event.u.Exception.ExceptionRecord.ExceptionAddress = address;
  event.event.u.Exception.dwFirstChance = 1;
  return event;
}

win32::script::Script script_with(std::vector<win32::script::Event> events) {
  win32::script::Script script;
  script.program = "PROG.EXE";
  script.threads.push_back(win32::script::Thread{main_tid});
  script.events = std::move(events);
  return script;
}

// Counts over all processes in the log, so the test with two processes expects one total for both.
size_t continues() { return logged("ContinueDebugEvent").size(); }

size_t events_delivered() {
  size_t n = 0;
  // A wait that returned without an event is logged with result 0 and must not be counted as a
  // delivery.
  for (const LogEntry &entry : logged("WaitForDebugEvent"))
    n += entry.result != 0;
  return n;
}

// Starts PROG.EXE; answers the create-process item (the start report is run).
std::unique_ptr<Create_Process_Item> start(Scripted_Services &s) {
  s.os().start(3, IString("PROG.EXE"), IString(), 0, 1);
  // The first item is the start report, run here so that the listeners hear of it. The second is
  // handed back without being executed, so the caller chooses between execute and signal_go to let
  // the process run.
  s.queue().take()->execute();
  std::unique_ptr<Queue_Work_Item> item = s.queue().take();
  auto *created = dynamic_cast<Create_Process_Item *>(item.get());
  EXPECT_NE(created, nullptr);
  // item and created point to the same object; without the release it would be deleted on return
  // and the caller would hold a dangling pointer.
  item.release();
  return std::unique_ptr<Create_Process_Item>(created);
}

// The first match wins, and dynamic_cast also matches derived classes. If one item class is ever
// derived from another, the derived one has to be tested first.
std::string class_of(const Queue_Work_Item &item) {
  if (dynamic_cast<const Create_Process_Item *>(&item))
    return "create process";
  if (dynamic_cast<const Create_Thread_Item *>(&item))
    return "create thread";
  if (dynamic_cast<const Exit_Thread_Item *>(&item))
    return "exit thread";
  if (dynamic_cast<const Exit_Process_Item *>(&item))
    return "exit process";
  if (dynamic_cast<const Load_Dll_Item *>(&item))
    return "load dll";
  if (dynamic_cast<const Unload_Dll_Item *>(&item))
    return "unload dll";
  if (dynamic_cast<const Output_String_Item *>(&item))
    return "output string";
  if (dynamic_cast<const Other_Event_Item *>(&item))
    return "other";
  if (dynamic_cast<const Exception_Item *>(&item))
    return "exception";
  if (dynamic_cast<const Single_Step_Item *>(&item))
    return "single step";
  if (dynamic_cast<const Breakpoint_Item *>(&item))
    return "breakpoint";
  if (dynamic_cast<const Halt_Item *>(&item))
    return "halt";
  // An unlisted class gives its type name, so a failed comparison still shows what was posted.
  return typeid(item).name();
}

TEST(Debug_Event_Loop, OneItemPerEventPostedBeforeItsContinue) {
  Scripted_Services s;
  win32::script::Event created_thread = event_of(CREATE_THREAD_DEBUG_EVENT, 302);
  win32::script::Event load = event_of(LOAD_DLL_DEBUG_EVENT);
  load.event.u.LoadDll.lpBaseOfDll = 0x10000000;
  win32::script::Event unload = event_of(UNLOAD_DLL_DEBUG_EVENT);
  unload.event.u.UnloadDll.lpBaseOfDll = 0x10000000;
  win32::script::Event exit_process = event_of(EXIT_PROCESS_DEBUG_EVENT);
  exit_process.event.u.ExitProcess.dwExitCode = 7;
  struct Step {
    win32::script::Event event;
    const char *item;
    bool halt_before; // a halt is pending when the event arrives
  };
  // A pending halt is used up by the next breakpoint only. The divide by zero arrives with a halt
  // pending and is still an exception, so the breakpoint after it becomes the halt although its
  // own flag is false. Codes 0 and 12 show that event codes with no item class of their own are
  // posted as other.
  std::vector<Step> steps{
      {exception_of(EXCEPTION_BREAKPOINT), "breakpoint", false},
      {exception_of(EXCEPTION_BREAKPOINT), "halt", true},
      {exception_of(EXCEPTION_BREAKPOINT), "breakpoint", false},
      {exception_of(EXCEPTION_SINGLE_STEP), "single step", false},
      {exception_of(EXCEPTION_ACCESS_VIOLATION), "exception", false},
      {exception_of(EXCEPTION_INT_DIVIDE_BY_ZERO), "exception", true},
      {exception_of(EXCEPTION_BREAKPOINT), "halt", false},
      {created_thread, "create thread", false},
      {event_of(EXIT_THREAD_DEBUG_EVENT, 302), "exit thread", false},
      {load, "load dll", false},
      {unload, "unload dll", false},
      {event_of(OUTPUT_DEBUG_STRING_EVENT), "output string", false},
      {event_of(RIP_EVENT), "other", false},
      {event_of(0), "other", false},
      {event_of(12), "other", false},
      {exit_process, "exit process", false},
  };
  std::vector<win32::script::Event> events;
  for (const Step &step : steps)
    events.push_back(step.event);
  win32::script::install(script_with(events));
  std::unique_ptr<Create_Process_Item> created = start(s);
  uint32_t pid = created->process_id();
  NT_Debug_Thread *thread = s.os().debug_threads().at(0);
  EXPECT_EQ(created->debug_thread(), thread);
  EXPECT_EQ(thread->initial_break_pending().load(), 1u);
  // The create-process event is held like the rest: no continue until GO is signalled.
  EXPECT_EQ(continues(), 0u);
  // Nothing executes the items: the test lets every event go by name.
  signal_go(pid);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i) + ": " + steps[i].item);
    std::unique_ptr<Queue_Work_Item> item = s.queue().take();
    EXPECT_EQ(class_of(*item), steps[i].item);
    auto *event_item = dynamic_cast<Debug_Event_Item *>(item.get());
    ASSERT_NE(event_item, nullptr);
    EXPECT_EQ(event_item->process_id(), pid);
    // Posted before its continue: only the earlier events were continued.
    EXPECT_EQ(continues(), i + 1);
    // Set while the thread still waits for GO, so the flag is in place before the next event can
    // be read.
    if (i + 1 < steps.size() && steps[i + 1].halt_before)
      thread->exchange_halt_pending(1);
    // No GO after the last step: the exit of the only process ends the loop, and its GO event is
    // closed.
    if (i + 1 < steps.size())
      signal_go(pid);
  }
  // The last exit ends the thread without a continue and closes its GO event.
  HANDLE handle = thread->thread_handle();
  ASSERT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(handle, &code));
  EXPECT_EQ(code, 1u);
  // Sixteen continues for sixteen steps: one for the create-process event and fifteen for all
  // steps but the last.
  EXPECT_EQ(continues(), steps.size());
  for (const LogEntry &entry : logged("ContinueDebugEvent"))
    EXPECT_EQ(entry.argument("status"), "0x10002");
  std::string go_name = "GO" + std::to_string(pid);
  // A named event is gone once its last handle is closed, so failing to open it shows that the
  // thread let go of it.
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, go_name.c_str()), nullptr);
  // The two extra items are the start report and the create-process item.
  EXPECT_EQ(s.queue().posted(), steps.size() + 2);
}

TEST(Debug_Event_Loop, WithTwoProcessesOnlyTheLastExitEndsTheThread) {
  Scripted_Services s;
  auto child = std::make_shared<win32::script::Script>();
  child->threads.push_back(win32::script::Thread{main_tid + 100});
  // The child's exit is gated so that it cannot arrive before both processes have been let go.
  child->events = {event_of(EXIT_PROCESS_DEBUG_EVENT, 0, "child exit")};
  win32::script::Event spawn;
  spawn.child = child;
  win32::script::install(
      script_with({spawn, event_of(EXIT_PROCESS_DEBUG_EVENT, 0, "parent exit")}));
  std::unique_ptr<Create_Process_Item> created = start(s);
  uint32_t parent = created->process_id();
  NT_Debug_Thread *thread = s.os().debug_threads().at(0);
  signal_go(parent);
  std::unique_ptr<Queue_Work_Item> item = s.queue().take();
  ASSERT_EQ(class_of(*item), "create process");
  uint32_t second = dynamic_cast<Debug_Event_Item &>(*item).process_id();
  ASSERT_NE(second, parent);
  signal_go(second);

  // The first exit is held until GO like any other event.
  win32::script::release("child exit");
  item = s.queue().take();
  ASSERT_EQ(class_of(*item), "exit process");
  EXPECT_EQ(dynamic_cast<Debug_Event_Item &>(*item).process_id(), second);
  // This message only serves as a mark in the call log, posted just before the GO, to tell calls
  // made before it from calls made after.
  constexpr UINT marker = 0x8000 + 18;
  PostMessageA(HWND_BROADCAST, marker, 0, 0);
  signal_go(second);
  // The third continue is the one wanted: the parent's creation, the child's creation, then the
  // child's exit.
  wait_for_log([&](const LogEntry &entry) {
    return entry.call == "ContinueDebugEvent" &&
           entry.argument("pid") == std::to_string(second) && continues() == 3;
  });
  std::vector<LogEntry> all = win32::script::log();
  auto marked = std::find_if(all.begin(), all.end(), [&](const LogEntry &entry) {
    return entry.call == "PostMessageA" && entry.argument("message") == std::to_string(marker);
  });
  // Searched from the end, to find the last continue rather than the first.
  auto continued = std::find_if(all.rbegin(), all.rend(), [](const LogEntry &entry) {
    return entry.call == "ContinueDebugEvent";
  });
  ASSERT_NE(marked, all.end());
  ASSERT_NE(continued, all.rend());
  EXPECT_EQ(continued->argument("pid"), std::to_string(second));
  // base() of a reverse iterator points one past the element found, hence the - 1. The continue
  // must stand after the mark, which shows that the exit was held until GO.
  EXPECT_GT(continued.base() - 1 - all.begin(), marked - all.begin());

  // The last exit ends the thread with code 1, without a continue, and
  // closes every GO event.
  win32::script::release("parent exit");
  item = s.queue().take();
  ASSERT_EQ(class_of(*item), "exit process");
  EXPECT_EQ(dynamic_cast<Debug_Event_Item &>(*item).process_id(), parent);
  HANDLE handle = thread->thread_handle();
  ASSERT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(handle, &code));
  EXPECT_EQ(code, 1u);
  // Still three: the parent's exit, the last one, gets no continue.
  EXPECT_EQ(continues(), 3u);
  for (uint32_t pid : {parent, second}) {
    std::string go_name = "GO" + std::to_string(pid);
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, go_name.c_str()), nullptr) << go_name;
  }
}

TEST(Debug_Event_Loop, TheContinueStatusLastsOneEvent) {
  Scripted_Services s;
  win32::script::install(
      script_with({exception_of(EXCEPTION_ACCESS_VIOLATION), exception_of(EXCEPTION_BREAKPOINT),
                   exception_of(EXCEPTION_SINGLE_STEP)}));
  std::unique_ptr<Create_Process_Item> created = start(s);
  // Executing the item registers the process, so that find_process below succeeds, and also lets
  // the create-process event go.
  created->execute();
  NT_Process *process = s.os().find_process(created->process_id());
  ASSERT_NE(process, nullptr);
  std::unique_ptr<Queue_Work_Item> fault = s.queue().take();
  ASSERT_EQ(class_of(*fault), "exception");
  // Applies to the fault being held now. The breakpoint after it must go out with the usual status
  // again, without anyone resetting it.
  process->set_continue_status(DBG_EXCEPTION_NOT_HANDLED);
  process->go();
  ASSERT_EQ(class_of(*s.queue().take()), "breakpoint");
  process->go();
  ASSERT_EQ(class_of(*s.queue().take()), "single step");
  std::vector<LogEntry> continued = logged("ContinueDebugEvent");
  // Creation, fault and breakpoint were continued; the single step is still held. So index 1 is
  // the fault, the only one with the changed status.
  ASSERT_EQ(continued.size(), 3u);
  EXPECT_EQ(continued[0].argument("status"), "0x10002");
  EXPECT_EQ(continued[1].argument("status"), "0x80010001");
  EXPECT_EQ(continued[2].argument("status"), "0x10002");
}

TEST(Debug_Event_Loop, AnEventWaitsWhileHaltIsReset) {
  Scripted_Services s;
  // The gate keeps the breakpoint back until HALT has been reset below.
  win32::script::install(script_with({exception_of(EXCEPTION_BREAKPOINT, 0x401000, "bp")}));
  std::unique_ptr<Create_Process_Item> created = start(s);
  created->execute();
  std::string halt_name = "HALT" + std::to_string(created->process_id());
  HANDLE halt = OpenEventA(EVENT_ALL_ACCESS, FALSE, halt_name.c_str());
  ASSERT_NE(halt, nullptr);
  ResetEvent(halt);
  size_t posted = s.queue().posted();
  // Deliveries are counted apart from posts, because the test needs the moment when the thread has
  // the event in hand but has not posted it.
  size_t delivered = events_delivered();
  win32::script::release("bp");
  wait_for_log([&](const LogEntry &) { return events_delivered() > delivered; });
  EXPECT_EQ(s.queue().posted(), posted);
  // Setting HALT is all that is needed to get the waiting event posted; no new event and no GO is
  // involved.
  SetEvent(halt);
  EXPECT_EQ(class_of(*s.queue().take()), "breakpoint");
  CloseHandle(halt);
}

// Records the state of HALT whenever a halt stop is planted.
class Halt_Checking_Patches : public Patch_Manager {
public:
  Halt_Checking_Patches(Address_Space *space, std::string halt_name)
      : Patch_Manager(space, CUL_Buffer(1, 0xCC)), halt_name_(std::move(halt_name)) {}
  // The state is noted before the base class writes the stop, so it shows HALT as it was when the
  // stop was planted. The wait has timeout 0 and only polls.
  void add_patch(uint8_t category, const Unsigned_Bits &address) override {
    HANDLE halt = OpenEventA(EVENT_ALL_ACCESS, FALSE, halt_name_.c_str());
    halt_signalled.push_back(WaitForSingleObject(halt, 0) == WAIT_OBJECT_0);
    CloseHandle(halt);
    categories.push_back(category);
    Patch_Manager::add_patch(category, address);
  }
  std::vector<bool> halt_signalled;
  std::vector<uint8_t> categories;

private:
  std::string halt_name_;
};

// The base stays 0 and the limit of 0xFFFFF pages covers 4 GB, so an address in this segment is
// the same as the linear address.
LDT_ENTRY flat_code() {
  LDT_ENTRY entry{};
  entry.LimitLow = 0xFFFF;
  entry.HighWord.Bytes.Flags1 = 0xFB;
  entry.HighWord.Bytes.Flags2 = 0xCF;
  return entry;
}

TEST(Halt, FreezesWhatItCanPlantsAStopAndLetsTheEventsGoOn) {
  Scripted_Services s;
  constexpr DWORD frozen_tid = 302;
  constexpr DWORD refusing_tid = 303;
  win32::script::Script script =
      script_with({event_of(CREATE_THREAD_DEBUG_EVENT, frozen_tid),
                   event_of(CREATE_THREAD_DEBUG_EVENT, refusing_tid),
                   exception_of(EXCEPTION_BREAKPOINT, 0x401010, "first"),
                   exception_of(EXCEPTION_BREAKPOINT, 0x401040, "second")});
  script.threads = {{main_tid}, {frozen_tid}, {refusing_tid}};
  // Each thread stands at its own address, so the byte that changes in memory tells which thread
  // got the stop.
  uint32_t eips[] = {0x401010, 0x401020, 0x401030};
  for (size_t i = 0; i < 3; ++i) {
    script.threads[i].context.Eip = eips[i];
    script.threads[i].context.SegCs = 0x1B;
  }
  win32::script::Page page;
  page.address = 0x401000;
  // Filled with one value so that a planted 0xCC stands out.
  for (size_t i = 0; i < page.bytes.size(); ++i)
    page.bytes[i] = 0x90;
  script.pages.push_back(page);
  script.selectors.push_back({0x1B, flat_code()});
  win32::script::install(script);

  std::unique_ptr<Create_Process_Item> created = start(s);
  uint32_t pid = created->process_id();
  created->execute();
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<Queue_Work_Item> item = s.queue().take();
    ASSERT_EQ(class_of(*item), "create thread");
    // Executing the item adds the thread to the process and lets its event go, so the process then
    // knows three threads.
    item->execute();
  }
  NT_Process *process = s.os().find_process(pid);
  ASSERT_NE(process, nullptr);
  ASSERT_EQ(process->threads().count(), 3u);
  NT_Thread *frozen = process->thread_by_id(frozen_tid);
  ASSERT_NE(frozen, nullptr);
  // The 0 is the suspend count before the call. The thread now has count 1, which the halt must
  // neither raise nor lower.
  ASSERT_EQ(frozen->freeze(), 0);
  // Every event so far was let go; the debuggee runs.
  wait_for_log([&](const LogEntry &) { return continues() == 3; });

  Address_Space *space = process->address_space();
  std::unique_ptr<Patch_Manager> patches =
      std::make_unique<Halt_Checking_Patches>(space, "HALT" + std::to_string(pid));
  // The plain pointer is kept because the exchange below hands the object over to the address
  // space, while the test still has to read its records.
  auto *checking = static_cast<Halt_Checking_Patches *>(patches.get());
  std::unique_ptr<Module_Load_Watch_List> no_watches;
  std::unique_ptr<Watchpoint_Manager> no_watchpoints;
  space->exchange_parts_for_testing(patches, no_watches, no_watchpoints);
  // Suspending the third thread is denied on each of the five tries counted below.
  win32::script::fail({Call::SuspendThread, ERROR_ACCESS_DENIED, -1, refusing_tid});
  // Only calls logged from here on belong to the halt; the freeze above also called into the
  // script.
  size_t log_start = win32::script::log().size();

  auto began = std::chrono::steady_clock::now();
  process->halt();
  auto took = std::chrono::steady_clock::now() - began;

  std::vector<LogEntry> calls = win32::script::log();
  calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(log_start));
  int refused = 0;
  int main_suspends = 0;
  int main_resumes = 0;
  int broadcasts = 0;
  for (const LogEntry &entry : calls) {
    if (entry.call == "SuspendThread" && entry.argument("tid") == std::to_string(refusing_tid)) {
      ++refused;
      EXPECT_EQ(static_cast<DWORD>(entry.result), static_cast<DWORD>(-1));
    }
    if (entry.call == "SuspendThread" && entry.argument("tid") == std::to_string(main_tid))
      ++main_suspends;
    if (entry.call == "ResumeThread" && entry.argument("tid") == std::to_string(main_tid))
      ++main_resumes;
    // A thread that is already frozen cannot run, so the halt must leave it alone.
    EXPECT_FALSE(entry.call == "SuspendThread" &&
                 entry.argument("tid") == std::to_string(frozen_tid));
    if (entry.call == "PostMessageA") {
      ++broadcasts;
      EXPECT_EQ(entry.argument("message"), "0");
    }
  }
  // The halt gives up on a refusing thread after five tries and goes on with the others.
  EXPECT_EQ(refused, 5);
  // One suspend and one resume balance out, which is why the main thread's count is 0 again below.
  EXPECT_EQ(main_suspends, 1);
  EXPECT_EQ(main_resumes, 1);
  EXPECT_EQ(broadcasts, 1);
  // Four pauses of 20 ms at least between the five tries.
  EXPECT_GE(took, std::chrono::milliseconds(80));
  EXPECT_EQ(checking->categories, std::vector<uint8_t>{Patch_Manager::halt});
  // HALT is reset while the stop is written, so no debug event can be posted half way through; it
  // is signalled again once halt returns, as checked below.
  EXPECT_EQ(checking->halt_signalled, std::vector<bool>{false});
  // Only the main thread's address is patched. The frozen thread at 0x401020 and the refusing one
  // at 0x401030 keep their 0x90.
  EXPECT_EQ(*win32::script::memory(pid, 0x401010, 1), std::vector<uint8_t>{0xCC});
  EXPECT_EQ(*win32::script::memory(pid, 0x401020, 1), std::vector<uint8_t>{0x90});
  EXPECT_EQ(*win32::script::memory(pid, 0x401030, 1), std::vector<uint8_t>{0x90});
  EXPECT_EQ(win32::script::suspend_count(pid, main_tid), 0u);
  EXPECT_EQ(win32::script::suspend_count(pid, frozen_tid), 1u);
  HANDLE halt = OpenEventA(EVENT_ALL_ACCESS, FALSE, ("HALT" + std::to_string(pid)).c_str());
  EXPECT_EQ(WaitForSingleObject(halt, 0), WAIT_OBJECT_0);
  CloseHandle(halt);

  // A second halt before any breakpoint: one halt item, then breakpoints.
  process->halt();
  // A pending halt is a flag, not a count: after two halts the first breakpoint is posted as a
  // halt and the second as a plain breakpoint.
  win32::script::release("first");
  EXPECT_EQ(class_of(*s.queue().take()), "halt");
  signal_go(pid);
  win32::script::release("second");
  EXPECT_EQ(class_of(*s.queue().take()), "breakpoint");
  // Puts back the parts taken out earlier, so the space ends the test with its own patch manager.
  process->address_space()->exchange_parts_for_testing(patches, no_watches, no_watchpoints);
}

TEST(Debug_Event_Loop, AnAttachWithoutANameTakesItFromTheProcessList) {
  Scripted_Services s;
  pid_t child = 0;
  const char *argv[] = {"sleep", "30", nullptr};
  // A real process is needed, because the name is looked up in the system's process list.
  // posix_spawnp returns 0 on success and an error number otherwise.
  ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char **>(argv), environ), 0);
  win32::script::Script script = script_with({});
  // With no program name in the script, the name checked below can only come from the process
  // list; the pid has to be the child's for the lookup to match.
  script.program.clear();
  script.pid = static_cast<DWORD>(child);
  win32::script::install(script);
  s.os().attach(Process_Description(nullptr, IString(std::to_string(child)), IString("0"),
                                    IString(), IString(), IString()),
                0);
  s.queue().take()->execute();
  ASSERT_EQ(s.listener().calls.size(), 1u);
  EXPECT_EQ(s.listener().calls[0].text, "started 1");
  std::unique_ptr<Queue_Work_Item> item = s.queue().take();
  auto *created = dynamic_cast<Create_Process_Item *>(item.get());
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->process_id(), static_cast<uint32_t>(child));
  // The list gives "sleep", and the extension .EXE is added to it.
  EXPECT_EQ(created->program_name().str(), "sleep.EXE");
  // Ends the sleep at once instead of after its 30 seconds; waitpid then collects the child so
  // that no zombie is left.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

} // namespace
