// Win32 threads over the scripted back end: a new thread, suspension, the
// threads frozen for a step, exceptions kept and dropped, the exception
// handler, frame instructions and the notification trace.
#include "held_debuggee.hpp"
#include "test_images.hpp"

#include "idsl/address_location.hpp"
#include "idsl/address_space.hpp"
#include "idsl/exception_registry.hpp"
#include "idsl/intel_instruction_set.hpp"
#include "idsl/module.hpp"
#include "idsl/thread_listeners.hpp"
#include "idsl/x86_instruction.hpp"
#include "nt/nt_event_records.hpp"
#include "nt/nt_thread.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using win32::script::Call;

constexpr DWORD first_tid = 401;
constexpr uint32_t fs_selector = 0x3B;
// Serves both as the base of the FS descriptor and as the address of the scripted page. The two
// must agree for reads through FS to find the block.
constexpr uint32_t tib_base = 0x7FFDE000;

// Flags2 supplies the top four limit bits and the page granularity, so the segment spans 4 GB from
// its base.
LDT_ENTRY flat(uint32_t base) {
  LDT_ENTRY entry{};
  entry.LimitLow = 0xFFFF;
  entry.BaseLow = WORD(base & 0xFFFF);
  entry.HighWord.Bytes.BaseMid = BYTE(base >> 16);
  entry.HighWord.Bytes.BaseHi = BYTE(base >> 24);
  entry.HighWord.Bytes.Flags1 = 0xF3;
  entry.HighWord.Bytes.Flags2 = 0xCF;
  return entry;
}

// Fills in just the event code and the thread id; the other fields keep their defaults.
win32::script::Event created_thread(DWORD tid) {
  win32::script::Event event;
  event.event.dwDebugEventCode = CREATE_THREAD_DEBUG_EVENT;
  event.event.dwThreadId = tid;
  return event;
}

// Threads 401 (FS = 0x3B), 402 and 403; code selector 0x1B is flat.
win32::script::Script three_threads(uint32_t fs = fs_selector) {
  win32::script::Script s;
  s.program = "PROG.EXE";
  for (DWORD tid : {401u, 402u, 403u}) {
    win32::script::Thread thread{tid, {}, 0};
    thread.context.ContextFlags = CONTEXT_ALL;
    thread.context.SegCs = 0x1B;
    thread.context.SegFs = fs;
    // Each thread gets its own instruction pointer, so a wrong thread's context is noticed: thread
    // 402 stands at 0x00401192.
    thread.context.Eip = 0x401000 + tid;
    s.threads.push_back(thread);
  }
  // Threads 402 and 403 become known through these events. Thread 401 needs none, so clearing the
  // list leaves a process of one thread.
  s.events = {created_thread(402), created_thread(403)};
  s.selectors.push_back({0x1B, flat(0)});
  // Registered for the default selector whatever the argument is. Passing another one, such as
  // 0x53, therefore gives threads whose FS has no descriptor.
  s.selectors.push_back({fs_selector, flat(tib_base)});
  win32::script::Page tib;
  tib.address = tib_base;
  // The chain runs from the block's first word to the record at 0x0012FFB0, then to the handler in
  // its second word at 0x0012FFB4.
  const uint32_t record = 0x0012FFB0;
  std::memcpy(tib.bytes.data(), &record, 4);
  s.pages.push_back(tib);
  win32::script::Page stack;
  stack.address = 0x0012F000;
  const uint32_t handler = 0x00401234;
  std::memcpy(stack.bytes.data() + 0xFB4, &handler, 4);
  s.pages.push_back(stack);
  return s;
}

EXCEPTION_DEBUG_INFO access_violation(uint32_t first_chance) {
  EXCEPTION_DEBUG_INFO info{};
  info.ExceptionRecord.ExceptionCode = 0xC0000005;
  // Differs from the instruction pointer of each scripted thread, so a test can tell whether the
  // thread was moved to the exception address.
  info.ExceptionRecord.ExceptionAddress = 0x00401800;
  info.ExceptionRecord.NumberParameters = 2;
  info.dwFirstChance = first_chance;
  return info;
}

// Counts over the whole log so far, so a caller takes a count before the step it wants to measure.
size_t count_of(const std::string &call) { return logged(call).size(); }

TEST(NT_Thread_Test, ANewThread) {
  Held_Debuggee debuggee(three_threads());
  NT_Thread *thread = debuggee.process()->thread_by_id(402);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(thread->name(), IString("402"));
  EXPECT_EQ(thread->state(), 5);
  EXPECT_EQ(thread->is_thawed(), 1);
  EXPECT_EQ(thread->thread_word(), 0xFFFFFFFFu);
  EXPECT_EQ(thread->process(), debuggee.process());
  const size_t gets = count_of("GetThreadContext");
  EXPECT_EQ(thread->current_pc().low_word(), 0x401000u + 402);
  EXPECT_EQ(thread->current_pc().low_word(), 0x401000u + 402);
  // No new fetch at all: the context was already held before the first of the two reads.
  EXPECT_EQ(count_of("GetThreadContext"), gets);
  thread->set_pc(Unsigned_Bits(0x402000u));
  const size_t after_set = count_of("GetThreadContext");
  EXPECT_EQ(thread->current_pc().low_word(), 0x402000u);
  EXPECT_EQ(thread->current_pc().low_word(), 0x402000u);
  // Setting the instruction pointer drops the held copy. The first read afterwards fetches once
  // and the second uses that result.
  EXPECT_EQ(count_of("GetThreadContext"), after_set + 1);
  EXPECT_EQ(thread->location().address().low_word(), 0x402000u);
  EXPECT_EQ(thread->location().address_space(), debuggee.process()->address_space());
  EXPECT_EQ(thread->tls_block(nullptr), nullptr);
  Unsigned_Bits esp(1u);
  // The preset 1 must be replaced by the scripted ESP, which is zero.
  EXPECT_EQ(thread->stack_pointer(esp).low_word(), 0u);
}

TEST(NT_Thread_Test, FreezingAndThawing) {
  Held_Debuggee debuggee(three_threads());
  NT_Process *process = debuggee.process();
  ASSERT_EQ(process->threads().count(), 3u);
  NT_Thread *first = process->thread_by_id(401);
  NT_Thread *second = process->thread_by_id(402);
  NT_Thread *third = process->thread_by_id(403);
  // A refused suspension must not mark the thread as frozen, or a later thaw would resume a thread
  // that was never suspended.
  win32::script::fail({Call::SuspendThread, ERROR_ACCESS_DENIED, 1, std::nullopt});
  EXPECT_EQ(third->freeze(), 1);
  EXPECT_EQ(third->is_thawed(), 1);
  EXPECT_EQ(third->freeze(), 0);
  EXPECT_EQ(third->is_thawed(), 0);
  // The second thread still runs, so the others are not all frozen.
  EXPECT_EQ(first->others_all_frozen(), 0u);

  first->freeze_other_threads();
  // The third thread was frozen beforehand and is not listed. The list holds only what this call
  // froze, so the release can leave the third one as it was.
  ASSERT_EQ(first->frozen_for_step().count(), 1u);
  EXPECT_EQ(first->frozen_for_step().at(0), second);
  EXPECT_EQ(second->is_thawed(), 0);
  EXPECT_EQ(*win32::script::suspend_count(debuggee.pid(), 402), 1u);
  EXPECT_EQ(first->others_all_frozen(), 1u);
  // Seen from the second thread, the first is still running.
  EXPECT_EQ(second->others_all_frozen(), 0u);
  first->release_frozen_threads();
  EXPECT_EQ(first->frozen_for_step().count(), 0u);
  EXPECT_EQ(second->is_thawed(), 1);
  EXPECT_EQ(third->is_thawed(), 0);
  EXPECT_EQ(*win32::script::suspend_count(debuggee.pid(), 402), 0u);

  // A listed thread that has left the process is skipped.
  first->freeze_other_threads();
  ASSERT_EQ(first->frozen_for_step().count(), 1u);
  // Taken out of the process before the delete, so that the process's list never holds a dead
  // pointer.
  for (uint32_t i = 0; i < process->threads().count(); ++i)
    if (process->threads().at(i) == second)
      process->threads().remove_at(i);
  delete second;
  const size_t resumes = count_of("ResumeThread");
  first->release_frozen_threads();
  // The first thread's list still names the deleted thread. The release has to check it against
  // the process's threads before using it, and makes no system call for it.
  EXPECT_EQ(count_of("ResumeThread"), resumes);
  EXPECT_EQ(first->frozen_for_step().count(), 0u);
}

TEST(NT_Thread_Test, OneThreadIsNeverAllFrozen) {
  win32::script::Script s = three_threads();
  s.events.clear();
  Held_Debuggee debuggee(s);
  ASSERT_EQ(debuggee.process()->threads().count(), 1u);
  // With no other thread there is nothing frozen to report, so the answer is 0 and not a trivially
  // true 1.
  EXPECT_EQ(debuggee.process()->thread_by_id(401)->others_all_frozen(), 0u);
}

enum class Step { drop, keep };

// The steps are applied in order after the stop; pc and status are what must hold after them.
struct Exception_Case {
  const char *name;
  std::vector<Step> steps;
  uint32_t pc;
  const char *status;
};

TEST(NT_Thread_Test, ExceptionsKeptAndDropped) {
  // Dropping moves the thread to the exception address and continues with DBG_CONTINUE. Keeping
  // puts back 0x00401191, the place of the stop, and continues with DBG_EXCEPTION_NOT_HANDLED. A
  // second drop changes nothing more.
  const Exception_Case cases[] = {
      {"continued as it is", {}, 0x401000 + 401, "0x80010001"},
      {"dropped", {Step::drop}, 0x401800, "0x10002"},
      {"dropped and kept", {Step::drop, Step::keep}, 0x401000 + 401, "0x80010001"},
      {"dropped twice", {Step::drop, Step::drop}, 0x401800, "0x10002"},
  };
  for (const Exception_Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new debuggee for each case, so no pending exception or moved instruction pointer carries
    // over.
    Held_Debuggee debuggee(three_threads());
    NT_Thread *thread = debuggee.process()->thread_by_id(401);
    thread->record_stop(access_violation(1));
    EXPECT_EQ(thread->exception_pending(), 1u);
    EXPECT_EQ(thread->handler_address(), 0x00401234u);
    for (Step step : c.steps)
      step == Step::drop ? thread->drop_exception() : thread->keep_exception();
    EXPECT_EQ(thread->current_pc().low_word(), c.pc);
    // Counted before continuing, because the wait below looks for one more entry than this.
    const size_t continues = count_of("ContinueDebugEvent");
    thread->continue_execution();
    EXPECT_EQ(thread->exception_pending(), 0u);
    // The call may reach the log only after continue_execution has returned, so its status is read
    // after the wait.
    wait_for_log([&](const win32::script::LogEntry &) {
      return count_of("ContinueDebugEvent") > continues;
    });
    EXPECT_EQ(logged("ContinueDebugEvent").back().argument("status"), c.status);
  }
}

TEST(NT_Thread_Test, ExceptionHandlerThroughTheInformationBlock) {
  {
    Held_Debuggee debuggee(three_threads());
    NT_Thread *thread = debuggee.process()->thread_by_id(401);
    // Goes from the FS base to the record and then to the handler, the chain laid out in the
    // script.
    EXPECT_EQ(thread->first_exception_handler(), 0x00401234u);
    EXPECT_EQ(thread->tib_word(0), 0x0012FFB0u);
    // Not a first chance, so no handler address is kept although the chain still leads to one.
    thread->record_stop(access_violation(0));
    EXPECT_EQ(thread->handler_address(), 0u);
  }
  // No descriptor for FS, as under qemu.
  Held_Debuggee debuggee(three_threads(0x53));
  NT_Thread *thread = debuggee.process()->thread_by_id(401);
  // The block cannot be found without a base for FS, and the answers are then zero instead of an
  // error.
  EXPECT_EQ(thread->first_exception_handler(), 0u);
  EXPECT_EQ(thread->tib_word(4), 0u);
  thread->record_stop(access_violation(1));
  EXPECT_EQ(thread->handler_address(), 0u);
}

// The storage array at TIB + 0x2C is at 0x0012F100; "_tls_index" of the
// module at 0x10000000 sits in its .data at + 8 and holds 3.
win32::script::Script with_storage(uint32_t fs) {
  win32::script::Script s = three_threads(fs);
  const uint32_t array = 0x0012F100;
  // Relies on the order in which three_threads adds its pages: the information block first, then
  // the stack.
  std::memcpy(s.pages[0].bytes.data() + 0x2C, &array, 4);
  const uint32_t block = 0x00AB0000;
  // Slot 3 of the array: 0x0012F100 + 4 * 3 = 0x0012F10C, which is offset 0x10C in the stack page.
  std::memcpy(s.pages[1].bytes.data() + 0x100 + 4 * 3, &block, 4);
  win32::script::Page data;
  data.address = 0x10002000;
  data.bytes[8] = 3;
  s.pages.push_back(data);
  return s;
}

TEST(NT_Thread_Test, StorageBlockOfAModule) {
  std::string pattern = (std::filesystem::temp_directory_path() / "orx-tls-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable string that outlives the
  // call.
  const std::string dir = mkdtemp(pattern.data());
  struct Case {
    const char *what;
    uint32_t fs;
    const char *symbol;
    bool found;
  };
  // The last two rows break one link each, the symbol or the FS descriptor, and either is enough
  // to give no block.
  const Case cases[] = {
      {"the module's index", fs_selector, "_tls_index", true},
      {"no index in the module", fs_selector, "_tls_other", false},
      {"no descriptor for FS", 0x53, "_tls_index", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Held_Debuggee debuggee(with_storage(c.fs));
    const std::string path = dir + "/tls.dll";
    ASSERT_TRUE(pefix::write_file(path, test_images::image("TLS.DLL", {{c.symbol, 1, 8}})));
    // Ties the module's name to the image just written, which holds the symbol.
    debuggee.services().loader().images["TLS.DLL"] = path;
    LOAD_DLL_DEBUG_INFO details{};
    // Must match the scripted data page: with this base, the index is read from 0x10002008.
    details.lpBaseOfDll = 0x10000000;
    NT_Module_Load_Record record(details, IString("TLS.DLL"));
    CUL_Pointer_List<Module_Load_Record> records(1);
    records.append(&record);
    CUL_Pointer_List<Module> modules;
    ASSERT_EQ(debuggee.process()->load_module(modules, 1, records), 0u);
    NT_Thread *thread = debuggee.process()->thread_by_id(401);
    std::unique_ptr<Location> block = thread->tls_block(modules.at(0));
    if (!c.found) {
      EXPECT_EQ(block, nullptr);
      continue;
    }
    ASSERT_NE(block, nullptr);
    // The index 3 from the module's data selects the word at 0x0012F10C, and the block's address
    // is the value found there.
    EXPECT_EQ(block->address(), Unsigned_Bits(0x00AB0000u));
    EXPECT_EQ(block->address_space(), debuggee.process()->address_space());
  }
  std::filesystem::remove_all(dir);
}

TEST(NT_Thread_Test, FrameInstructions) {
  Held_Debuggee debuggee(three_threads());
  NT_Thread *thread = debuggee.process()->thread_by_id(401);
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t frame;
  };
  // The rows 83 C4 10 and 83 C0 10 differ only in the byte that names the register, ESP or EAX.
  // The answer thus depends on the operand and not on the opcode alone.
  const Case cases[] = {
      {{0x5D}, 1},
      {{0xC9}, 1},
      {{0x83, 0xC4, 0x10}, 1},
      {{0x81, 0xEC, 0x00, 0x01, 0x00, 0x00}, 1},
      {{0x83, 0xC0, 0x10}, 0},
      {{0x55}, 0},
      {{0x89, 0xE5}, 0},
  };
  for (const Case &c : cases) {
    X86_Instruction instruction(c.bytes.data(), uint32_t(c.bytes.size()), 0x401000,
                                x86_mode_flags_for(0), false, 0);
    // Shows that all the bytes were taken as one instruction, so the answer below is about the
    // whole sequence.
    EXPECT_EQ(instruction.length(), c.bytes.size());
    EXPECT_EQ(thread->is_frame_instruction(instruction), c.frame) << int(c.bytes[0]);
  }
}

// Both recorded notifications go into one list, so a test can check their order as well as their
// arguments. The others are ignored.
struct Stop_Recorder : Thread_Stop_Listener {
  void stopped_with(Thread *, uint32_t) override {}
  void stopped(Thread *) override {}
  void signaled(Thread *, uint32_t first, uint32_t second) override {
    calls.push_back(std::to_string(first) + " " + std::to_string(second));
  }
  void process_stopped(Thread *) override { calls.push_back("process stopped"); }
  void stopped_for_report(Thread *) override {}
  std::vector<std::string> calls;
};

TEST(NT_Thread_Test, SignaledTraceAndJumps) {
  Held_Debuggee debuggee(three_threads());
  NT_Thread *thread = debuggee.process()->thread_by_id(401);
  debuggee.services().os().exception_registry()->set_trace_switch(1);
  testing::internal::CaptureStderr();
  thread->notify_signaled(3, 4);
  // The trace line does not depend on listeners: it is written once without any, and once again
  // with one added.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "-----Thread::notify_signaled\n");
  Stop_Recorder recorder;
  thread->add_stop_listener(&recorder);
  testing::internal::CaptureStderr();
  thread->notify_signaled(5, 6);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "-----Thread::notify_signaled\n");
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"5 6"}));
  debuggee.services().os().exception_registry()->set_trace_switch(0);
  testing::internal::CaptureStderr();
  thread->notify_signaled(7, 8);
  // The switch alone silences the trace, though the listener is still registered.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // A jump within the address space reports a stop there; another space's
  // location is refused.
  recorder.calls.clear();
  Address_Location target(debuggee.process()->address_space(), Unsigned_Bits(0x401100u));
  // The jump sets the instruction pointer and then makes listeners see a stop, without the
  // debuggee having run.
  EXPECT_EQ(thread->jump_to(target), 0);
  EXPECT_EQ(thread->current_pc().low_word(), 0x401100u);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"process stopped"}));
  // A second process with the same layout, so the address alone would look valid and just the
  // address space differs.
  Held_Debuggee other(three_threads());
  Address_Location foreign(other.process()->address_space(), Unsigned_Bits(0x401200u));
  EXPECT_EQ(thread->jump_to(foreign), 1);
  // The refusal leaves the thread at the target of the earlier jump.
  EXPECT_EQ(thread->current_pc().low_word(), 0x401100u);
  // The recorder was declared after the debuggee and is destroyed first, so it is taken off before
  // that.
  thread->remove_stop_listener(&recorder);
}

} // namespace
