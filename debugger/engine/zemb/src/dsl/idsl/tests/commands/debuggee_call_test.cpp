// Calls into a scripted debuggee: the call code at the stub (judged by
// llvm-mc), the stop behind it, the frozen threads, the bytes and registers
// put back, the report block read at EAX, and no call without a stub.
#include "flat_selector.hpp"
#include "held_debuggee.hpp"

#include "cul/cul_exception.hpp"
#include "idsl/address_location.hpp"
#include "idsl/address_space.hpp"
#include "idsl/debuggee_call.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/process_listeners.hpp"
#include "nt/nt_heap_check_call.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using win32::script::Call;

// Makes a stopped debuggee run a routine by writing a near call over a stub and sending one thread
// there, then checks that everything is put back. The script supplies three threads and a few
// memory pages, the fixture holds a debuggee on them, and the tests build a call object that they
// drive themselves or hand to the process. Start and finish come in pairs, one pair for a
// candidate. Results are judged on both sides: by what the call object returns, and by the memory,
// registers, suspend counts and logged system calls of the scripted debuggee.
constexpr DWORD caller_tid = 401;
constexpr uint32_t caller_pc = 0x00401234;
// Lies 0xFF0 below routine_address, so a call from here to the routine has the displacement 0xFF0
// - 5 = 0xFEB.
constexpr uint32_t stub_address = 0x00402010;
constexpr uint32_t routine_address = 0x00403000;
// Two readable pages, 0x00404000 and 0x00405000, end right where unreadable_page begins. The start
// address alone decides whether a block crosses into readable or unreadable memory.
constexpr uint32_t block_page = 0x00404000;
constexpr uint32_t unreadable_page = 0x00406000;

// The general registers all differ, so a value put back into the wrong one shows in the
// comparison.
CONTEXT caller_context() {
  CONTEXT c{};
  c.ContextFlags = CONTEXT_ALL;
  c.Eip = caller_pc;
  c.Esp = 0x0012FF00;
  c.Ebp = 0x0012FF40;
  c.Eax = 0x11111111;
  c.Ebx = 0x22222222;
  c.Ecx = 0x33333333;
  c.Edx = 0x44444444;
  c.Esi = 0x55555555;
  c.Edi = 0x66666666;
  c.EFlags = 0x246;
  c.SegCs = 0x1B;
  c.SegSs = 0x23;
  c.SegDs = 0x23;
  c.SegEs = 0x23;
  c.SegFs = 0x3B;
  c.SegGs = 0;
  c.FloatSave.ControlWord = 0x37F;
  return c;
}

win32::script::Script script(bool stub_readable = true) {
  win32::script::Script s;
  s.program = "PROG.EXE";
  for (DWORD tid : {caller_tid, 402u, 403u}) {
    win32::script::Thread thread{tid, caller_context(), 0};
    // Gives the threads different program counters: thread 402 gets 0x00401234 + 0x192 =
    // 0x004013C6.
    thread.context.Eip = caller_pc + tid;
    s.threads.push_back(thread);
  }
  // Undoes that shift for the caller, because the tests expect it to stand at caller_pc exactly.
  s.threads[0].context = caller_context();
  win32::script::Event second, third;
  second.event.dwDebugEventCode = CREATE_THREAD_DEBUG_EVENT;
  second.event.dwThreadId = 402;
  third.event.dwDebugEventCode = CREATE_THREAD_DEBUG_EVENT;
  third.event.dwThreadId = 403;
  s.events = {second, third};
  // The selector must match SegCs in caller_context.
  s.selectors.push_back({0x1B, flat_selector()});
  win32::script::Page stub_page;
  stub_page.address = stub_address & ~0xFFFu;
  // The pattern runs from 0x40 to 0x46 and so holds neither 0xE8 nor 0xCC: a written call or stop
  // cannot pass for old bytes. At the stub, offset 16, it starts with 0x42 because 16 % 7 is 2.
  for (size_t i = 0; i < stub_page.bytes.size(); ++i)
    stub_page.bytes[i] = uint8_t(0x40 + i % 7);
  stub_page.readable = stub_readable;
  s.pages.push_back(stub_page);
  win32::script::Page routine;
  routine.address = routine_address;
  s.pages.push_back(routine);
  for (uint32_t page : {block_page, block_page + 0x1000}) {
    win32::script::Page block;
    block.address = page;
    // The page number shifts the pattern: page 0x404 starts with 0x04 and page 0x405 with 0x05.
    // Bytes taken from the same offset of the wrong page therefore differ.
    for (size_t i = 0; i < block.bytes.size(); ++i)
      block.bytes[i] = uint8_t(i * 13 + page / 0x1000);
    s.pages.push_back(block);
  }
  win32::script::Page closed;
  closed.address = unreadable_page;
  closed.readable = false;
  s.pages.push_back(closed);
  return s;
}

// The stub is given instead of looked up by name.
class Stubbed_Call : public NT_Heap_Check_Call {
public:
  // The base constructor runs before stub_ exists and cannot reach the override below, so the
  // given stub counts only once the object is complete.
  Stubbed_Call(NT_Process *process, NT_Thread *thread,
               const std::vector<std::unique_ptr<Location>> &candidates, uint32_t stub)
      : NT_Heap_Check_Call(process, thread, candidates),
        stub_(process->address_space()->make_location(Unsigned_Bits(stub))) {}
  // The call keeps ownership; the pointer is good only while the call lives.
  const Location *stub_location() override { return stub_.get(); }

private:
  std::unique_ptr<Location> stub_;
};

class Debuggee_Call_Test : public ::testing::Test {
protected:
  explicit Debuggee_Call_Test(bool stub_readable = true) : debuggee_(script(stub_readable)) {}

  NT_Process *process() { return debuggee_.process(); }
  NT_Thread *caller() { return process()->thread_by_id(caller_tid); }
  // The addresses keep their order, which is the order in which the candidates are called.
  std::vector<std::unique_ptr<Location>> locations(const std::vector<uint32_t> &addresses) {
    std::vector<std::unique_ptr<Location>> out;
    for (uint32_t address : addresses)
      out.push_back(process()->address_space()->make_location(Unsigned_Bits(address)));
    return out;
  }
  // The candidate list is a temporary that ends with this statement, so nothing may keep a
  // reference to it.
  std::unique_ptr<Stubbed_Call> call(const std::vector<uint32_t> &candidates,
                                     uint32_t stub = stub_address) {
    return std::make_unique<Stubbed_Call>(process(), caller(), locations(candidates), stub);
  }
  // A failed read gives an empty vector, which then fails the comparison with the expected bytes.
  std::vector<uint8_t> memory(uint32_t address, size_t size) {
    return win32::script::memory(debuggee_.pid(), address, size).value_or(std::vector<uint8_t>{});
  }
  // Reads the scripted debuggee directly, past anything the NT_Thread object holds. The id must be
  // that of a scripted thread.
  CONTEXT context(DWORD tid) { return *win32::script::thread_context(debuggee_.pid(), tid); }
  DWORD suspends(DWORD tid) { return *win32::script::suspend_count(debuggee_.pid(), tid); }

  Held_Debuggee debuggee_;
};

class Unreadable_Stub_Test : public Debuggee_Call_Test {
protected:
  Unreadable_Stub_Test() : Debuggee_Call_Test(false) {}
};

// What llvm-mc prints for the bytes: "calll <displacement>".
std::string disassembled(const CUL_Buffer &code) {
  std::ostringstream command;
  command << "echo '";
  for (uint32_t i = 0; i < code.length(); ++i)
    command << (i ? " " : "") << "0x" << std::hex << unsigned(code.bytes()[i]);
  // Error output is merged in, so a missing or failing tool shows its message in the failed
  // comparison.
  command << "' | llvm-mc-14 --disassemble -triple=i386 2>&1";
  std::FILE *pipe = popen(command.str().c_str(), "r");
  if (pipe == nullptr)
    return "";
  std::string out;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    // Drops the section directive, which is not part of the instruction.
    if (text.find(".text") != std::string::npos)
      continue;
    out += text;
  }
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
    out.pop_back();
  // With nothing but blanks there is no start, and substr would throw on npos.
  const size_t start = out.find_first_not_of(" \t");
  return start == std::string::npos ? out : out.substr(start);
}

// The displacement counts from the end of the five-byte call, so it is the distance less 5. A
// distance of 4096 gives 4091 = 0xFFB, stored low byte first as FB 0F 00 00, and a distance of 0
// gives -5, which calls the stub itself.
TEST_F(Debuggee_Call_Test, TheCallCodeIsANearCallFromTheStubToTheCandidate) {
  struct Case {
    int64_t distance; // candidate - stub
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {4096, {0xE8, 0xFB, 0x0F, 0x00, 0x00}},       {5, {0xE8, 0x00, 0x00, 0x00, 0x00}},
      {0, {0xE8, 0xFB, 0xFF, 0xFF, 0xFF}},          {-0x1000, {0xE8, 0xFB, 0xEF, 0xFF, 0xFF}},
      {0x10000000, {0xE8, 0xFB, 0xFF, 0xFF, 0x0F}},
  };
  for (const Case &c : cases) {
    // The sum is made in 64 bits so that negative distances work: -0x1000 leads to 0x00401010.
    const uint32_t candidate = uint32_t(int64_t(stub_address) + c.distance);
    auto made = call({routine_address, candidate});
    const Location *stub = made->stub_location();
    // Index 1 picks the second candidate. Code built for the first one would carry 0xFEB and fail
    // in every row.
    const CUL_Buffer *code = made->call_instruction(*stub, 1);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(made->call_code(), code);
    EXPECT_EQ(std::vector<uint8_t>(code->bytes(), code->bytes() + code->length()), c.bytes)
        << c.distance;
    EXPECT_EQ(disassembled(*code), "calll\t" + std::to_string(c.distance - 5)) << c.distance;
  }
}

TEST_F(Debuggee_Call_Test, AStartedCallRunsOnlyTheCallerIntoTheStopBehindTheCode) {
  // Five bytes for the call and one for the stop behind it.
  const std::vector<uint8_t> before = memory(stub_address, 6);
  auto made = call({routine_address});
  ASSERT_EQ(made->start(), 1u);

  // 0x00403000 - 0x00402010 - 5 = 0xFEB, so the code is E8 EB 0F 00 00.
  const uint32_t displacement = routine_address - stub_address - 5;
  const std::vector<uint8_t> code = {0xE8, uint8_t(displacement), uint8_t(displacement >> 8),
                                     uint8_t(displacement >> 16), uint8_t(displacement >> 24)};
  const std::vector<uint8_t> written = memory(stub_address, 6);
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 5), code);
  // The one-shot stop right behind the call.
  EXPECT_EQ(written[5], 0xCC);
  EXPECT_EQ(process()->patch_manager()->is_patched(Unsigned_Bits(stub_address + 5)), 1u);
  EXPECT_EQ(context(caller_tid).Eip, stub_address);
  // The caller must be free to run while the other two are held, or they could run into the
  // changed stub.
  EXPECT_EQ(suspends(caller_tid), 0u);
  EXPECT_EQ(suspends(402), 1u);
  EXPECT_EQ(suspends(403), 1u);
  ASSERT_NE(made->saved_location(), nullptr);
  // The place to return to is the program counter from before the start, not the stub.
  EXPECT_EQ(made->saved_location()->address(), Unsigned_Bits(caller_pc));
  ASSERT_NE(made->saved_bytes(), nullptr);
  EXPECT_EQ(std::vector<uint8_t>(made->saved_bytes()->bytes(), made->saved_bytes()->bytes() + 5),
            std::vector<uint8_t>(before.begin(), before.begin() + 5));

  made->finish();
  // Compares the five bytes of the call; the byte of the stop is not part of this check.
  EXPECT_EQ(memory(stub_address, 5), std::vector<uint8_t>(before.begin(), before.begin() + 5));
  EXPECT_EQ(context(caller_tid).Eip, caller_pc);
  // The thread object must agree with the debuggee and not go on answering with the stub's
  // address.
  EXPECT_EQ(caller()->current_pc(), Unsigned_Bits(caller_pc));
  EXPECT_EQ(suspends(402), 0u);
  EXPECT_EQ(suspends(403), 0u);
  EXPECT_EQ(made->saved_location(), nullptr);
  EXPECT_EQ(made->saved_bytes(), nullptr);
  // The index has moved past the only candidate, which is what makes the call exhausted.
  EXPECT_EQ(made->next_index(), 1u);
  EXPECT_EQ(made->exhausted(), 1u);
}

// The same stub is rewritten in each round, with the displacements 0xFEB, 0x102B and 0x106B. The
// finish in each round restores it before the next start saves its bytes again.
TEST_F(Debuggee_Call_Test, CandidatesAreCalledOneAfterTheOther) {
  auto made = call({routine_address, routine_address + 0x40, routine_address + 0x80});
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(made->exhausted(), 0u) << i;
    ASSERT_EQ(made->start(), 1u) << i;
    const std::vector<uint8_t> written = memory(stub_address + 1, 4);
    uint32_t displacement = 0;
    std::memcpy(&displacement, written.data(), 4);
    // Works back from the written code to the target: in round 1, 0x00402015 + 0x102B =
    // 0x00403040.
    EXPECT_EQ(stub_address + 5 + displacement, routine_address + 0x40 * i) << i;
    made->finish();
  }
  EXPECT_EQ(made->exhausted(), 1u);
}

TEST_F(Unreadable_Stub_Test, AStubThatCannotBeReadIsNotWritten) {
  auto made = call({routine_address});
  // Counted after the setup, so that only writes made by start and finish can change the number.
  const size_t writes = logged("WriteProcessMemory").size();
  // The old bytes must be read before anything is changed; without them the stub could not be
  // restored. The failure therefore has to leave the code, the registers and the other threads as
  // they were.
  EXPECT_EQ(made->start(), 0u);
  EXPECT_EQ(logged("WriteProcessMemory").size(), writes);
  EXPECT_EQ(context(caller_tid).Eip, caller_pc);
  EXPECT_EQ(suspends(402), 0u);
  EXPECT_EQ(process()->patch_manager()->is_patched(Unsigned_Bits(stub_address + 5)), 0u);
  // Nothing to put back either.
  made->finish();
  EXPECT_EQ(logged("WriteProcessMemory").size(), writes);
  EXPECT_EQ(context(caller_tid).Eip, caller_pc);
}

TEST_F(Debuggee_Call_Test, WithoutTheRunTimesStubNoCallIsMade) {
  // The real lookup: this debuggee has no "_zolt_stub".
  NT_Heap_Check_Call made(process(), caller(), locations({routine_address}));
  // Without a stub the call counts as exhausted although a candidate is left, so a caller that
  // asks first does not try to start it.
  EXPECT_EQ(made.stub_location(), nullptr);
  EXPECT_EQ(made.exhausted(), 1u);
  const std::vector<uint8_t> routine = memory(routine_address, 16);
  const size_t writes = logged("WriteProcessMemory").size();
  EXPECT_EQ(made.start(), 0u);
  EXPECT_EQ(logged("WriteProcessMemory").size(), writes);
  EXPECT_EQ(memory(routine_address, 16), routine);
  EXPECT_EQ(context(caller_tid).Eip, caller_pc);

  NT_Heap_Check_Call none(process(), caller(), {});
  EXPECT_EQ(none.exhausted(), 1u);
}

TEST_F(Debuggee_Call_Test, TheProcessPutsTheRegistersBackWhenItReportsTheStop) {
  // Taken before the call is built, as the values that must be back at the end.
  const CONTEXT before = context(caller_tid);
  auto made = call({routine_address});
  // The registers are saved when the call is built, before start moves Eip to the stub.
  ASSERT_EQ(made->context_saved(), 1u);
  ASSERT_EQ(made->start(), 1u);
  // The process now owns the call, and made is null from here on.
  process()->set_active_call(std::move(made));
  // The routine ran and changed every register.
  CONTEXT after = before;
  // Where the one-shot stop behind the call would leave the thread.
  after.Eip = stub_address + 5;
  after.Esp -= 0x40;
  after.Ebp = 0x0012F000;
  after.Eax = 0x00404F00;
  after.Ebx = after.Ecx = after.Edx = after.Esi = after.Edi = 0x01010101;
  after.EFlags = 0x203;
  after.SegDs = after.SegEs = after.SegFs = after.SegGs = 0x2B;
  after.Dr0 = 0x00400000;
  after.Dr7 = 1;
  after.FloatSave.ControlWord = 0x27F;
  ASSERT_TRUE(win32::script::set_thread_context(debuggee_.pid(), caller_tid, after));
  // The registers were changed behind the thread object's back, so what it holds of them must be
  // dropped.
  caller()->invalidate_context();

  process()->report_stop_quietly();
  // Reporting the stop also ends the call.
  EXPECT_EQ(process()->active_call(), nullptr);
  const CONTEXT restored = context(caller_tid);
  struct Field {
    const char *name;
    DWORD now, then;
  };
  const Field fields[] = {
      {"Eip", restored.Eip, before.Eip},       {"Esp", restored.Esp, before.Esp},
      {"Ebp", restored.Ebp, before.Ebp},       {"Eax", restored.Eax, before.Eax},
      {"Ebx", restored.Ebx, before.Ebx},       {"Ecx", restored.Ecx, before.Ecx},
      {"Edx", restored.Edx, before.Edx},       {"Esi", restored.Esi, before.Esi},
      {"Edi", restored.Edi, before.Edi},       {"EFlags", restored.EFlags, before.EFlags},
      {"SegCs", restored.SegCs, before.SegCs}, {"SegSs", restored.SegSs, before.SegSs},
      {"SegDs", restored.SegDs, before.SegDs}, {"SegEs", restored.SegEs, before.SegEs},
      {"SegFs", restored.SegFs, before.SegFs}, {"SegGs", restored.SegGs, before.SegGs},
  };
  for (const Field &f : fields)
    EXPECT_EQ(f.now, f.then) << f.name;
  // Floating-point and debug registers are not put back.
  EXPECT_EQ(restored.Dr0, after.Dr0);
  EXPECT_EQ(restored.Dr7, after.Dr7);
  EXPECT_EQ(restored.FloatSave.ControlWord, after.FloatSave.ControlWord);
  EXPECT_EQ(caller()->current_pc(), Unsigned_Bits(caller_pc));
}

TEST_F(Debuggee_Call_Test, RegistersThatCouldNotBeSavedAreNotWrittenBack) {
  // Must be set before the call is built, since that is when the registers are read.
  win32::script::fail({Call::GetThreadContext, ERROR_ACCESS_DENIED, 1, caller_tid});
  auto made = call({routine_address});
  EXPECT_EQ(made->context_saved(), 0u);
  const size_t sets = logged("SetThreadContext").size();
  // Destroying the call must not write registers that were never saved.
  made.reset();
  EXPECT_EQ(logged("SetThreadContext").size(), sets);
}

TEST_F(Debuggee_Call_Test, TheReportBlockIsReadAtEax) {
  auto made = call({routine_address});
  struct Case {
    uint32_t eax;
    bool fail_context;
    uint32_t answer;
  };
  const Case cases[] = {
      {block_page + 0xF00, false, 1}, // across two readable pages
      {block_page, false, 1},
      {unreadable_page - 0x100, false, 0}, // runs into an unreadable page
      {block_page, true, 0},               // EAX cannot be read
  };
  // One call that was never started serves all rows, since read_report needs only the caller's EAX
  // and the memory behind it.
  for (const Case &c : cases) {
    CONTEXT regs = context(caller_tid);
    regs.Eax = c.eax;
    ASSERT_TRUE(win32::script::set_thread_context(debuggee_.pid(), caller_tid, regs));
    caller()->invalidate_context();
    // Set after the registers are in place, so the failure meets read_report. The row before reads
    // the same address with success, which leaves the register read as the only cause.
    if (c.fail_context)
      win32::script::fail({Call::GetThreadContext, ERROR_ACCESS_DENIED, 1, caller_tid});
    CUL_Buffer block;
    EXPECT_EQ(made->read_report(block), c.answer) << std::hex << c.eax;
    if (c.answer == 0)
      continue;
    ASSERT_EQ(block.length(), heap_report::block_size);
    EXPECT_EQ(std::vector<uint8_t>(block.bytes(), block.bytes() + block.length()),
              memory(c.eax, heap_report::block_size));
  }
}

TEST_F(Debuggee_Call_Test, OnlyABlockOfHeapErrorsGivesText) {
  auto made = call({routine_address});
  struct Case {
    uint32_t word40, word44, kind;
  };
  // The first word that is not 0 decides: word40 gives kind 0, otherwise word44 gives kind 1, and
  // kind 2 needs both to be 0. The row with 7 in both shows that word40 goes first.
  const Case cases[] = {{1, 0, 0}, {0, 5, 1}, {0, 0, 2}, {7, 7, 0}};
  for (const Case &c : cases) {
    CUL_Buffer block(heap_report::block_size, 0);
    // Every row carries one valid record, number 900, so an empty text can only come from the
    // kind.
    const uint32_t words[][2] = {{heap_report::kind0_offset, c.word40},
                                 {heap_report::kind1_offset, c.word44},
                                 {heap_report::count_offset, 1},
                                 {heap_report::records_offset, 900}};
    for (const auto &w : words)
      std::memcpy(block.bytes() + w[0], &w[1], 4);
    EXPECT_EQ(made->report_kind(block), c.kind) << c.word40 << " " << c.word44;
    IString text;
    made->format_report(block, text);
    EXPECT_EQ(text.str(), c.kind == 2 ? "A " : "") << c.word40 << " " << c.word44;
  }
}

// Keeps the messages of plain stops in order and marks quiet ones with a word; stops at a location
// leave no entry.
class Stop_Texts : public Stop_Listener {
public:
  void stopped(Process *, const IString &message) override { texts.push_back(message.str()); }
  void stopped_at(Process *, const Location &, Module *, const IString &) override {}
  void stopped_quietly(Process *) override { texts.push_back("quietly"); }
  std::vector<std::string> texts;
};

TEST_F(Debuggee_Call_Test, AHeapCheckNeedsACurrentThreadAndTheRunTimesRoutine) {
  Stop_Texts stops;
  process()->add_stop_listener(&stops);
  // No stop has been reported yet: there is no current thread.
  ASSERT_EQ(process()->current_thread(), nullptr);
  // Without a current thread the check must throw before it does anything else; getting past the
  // call is a failure.
  try {
    process()->heap_check();
    ADD_FAILURE() << "nothing thrown";
  } catch (const CUL_Exception &e) {
    EXPECT_EQ(e.code(), 999);
    EXPECT_EQ(e.file(), "zemb/src/dsl/idsl/nt/idtpros");
    EXPECT_EQ(e.line(), 362u);
  }
  // Makes the caller the current thread. It adds no entry to the texts, as the comparison below
  // expects a single one.
  process()->stopped_by(caller(), IString());
  ASSERT_EQ(process()->current_thread(), caller());
  // This debuggee has no "_zolt_heap_check": nothing runs.
  const size_t writes = logged("WriteProcessMemory").size();
  process()->heap_check();
  EXPECT_EQ(stops.texts, (std::vector<std::string>{debuggee_.services().message(119)}));
  EXPECT_EQ(process()->active_call(), nullptr);
  EXPECT_EQ(logged("WriteProcessMemory").size(), writes);
  // The listener is local to this test while the process belongs to the fixture and lives longer.
  process()->remove_stop_listener(&stops);
}

} // namespace
