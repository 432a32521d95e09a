// What the qemu back end makes up for: the x87 state in stack order, write
// watches, suspension of a running debuggee, faults, termination, thread
// events and a lost stub, judged by objdump, nm and /proc.
#include "qemu_test_support.h"

#include <chrono>
#include <cstring>
#include <set>
#include <vector>

using namespace qemu_test;

namespace {

// Starts NAME (the PE twin) with ARGUMENTS in a private folder and runs it to
// the loader's breakpoint.
struct Started {
  // The folder is declared before the debuggee so that it is destroyed after it: the program's
  // working directory and console file lie in there.
  TempFolder folder;
  Debuggee debuggee;
  // The thread named by the process's first event, which the tests use for contexts and
  // suspension.
  DWORD tid = 0;

  // gtest's fatal assertions cannot stand in a constructor, so a start that fails is recorded here
  // and the later checks of the test fail in turn.
  explicit Started(const std::string &name, const std::string &arguments = "") {
    // The function needs its namespace because the member debuggee hides it. With the name
    // dbg_fault and the argument null, the command is the quoted path of dbg_fault.exe, a space
    // and null.
    std::string command =
        "\"" + qemu_test::debuggee(name) + ".exe\"" + (arguments.empty() ? "" : " ") + arguments;
    EXPECT_TRUE(debuggee.start(command, {}, folder.path(), folder.path() + "/console"))
        << GetLastError();
    DEBUG_EVENT event = debuggee.next();
    EXPECT_EQ(event.dwDebugEventCode, static_cast<DWORD>(CREATE_PROCESS_DEBUG_EVENT));
    tid = event.dwThreadId;
    event = debuggee.go();
    EXPECT_EQ(exception_code(event), EXCEPTION_BREAKPOINT);
  }
  // Continues to a breakpoint planted at ADDRESS; Eip back on it, the byte
  // restored.
  void run_to(uint32_t address) {
    // The byte that the breakpoint replaces is kept, as lift needs it to restore the instruction.
    uint8_t original = debuggee.plant(address);
    DEBUG_EVENT event = debuggee.go();
    ASSERT_EQ(exception_code(event), EXCEPTION_BREAKPOINT);
    ASSERT_EQ(exception_address(event), address);
    // The int3 is one byte long and leaves Eip one past the address. Both the byte and Eip must be
    // put back, or the program would go on inside the instruction.
    debuggee.lift(event.dwThreadId, address, original);
  }
  // Ends the run: TerminateProcess and the exit events.
  void end() {
    // The debuggee is stopped at an event here, so its end is reported only once that event has
    // been continued.
    ASSERT_TRUE(TerminateProcess(debuggee.process(), 9));
    DEBUG_EVENT event = debuggee.go();
    // Threads may be reported as ended before the process is, and their number depends on the
    // program.
    while (event.dwDebugEventCode == EXIT_THREAD_DEBUG_EVENT)
      event = debuggee.go();
    EXPECT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
    EXPECT_EQ(event.u.ExitProcess.dwExitCode, 9u);
    // The exit event must be continued like the others to finish the debug session.
    EXPECT_TRUE(debuggee.resume());
  }
};

TEST(QemuGaps, X87StateInStackOrderWithTagsFromContents) {
  Started run("dbg_x87");
  auto table = symbols("dbg_x87");
  DEBUG_EVENT event = run.debuggee.go();
  ASSERT_EQ(exception_code(event), EXCEPTION_BREAKPOINT); // its own int3
  // The context holds only the group that was asked for, so Eip keeps its zero. The full context
  // two lines below has the real one.
  CONTEXT context = run.debuggee.context(run.tid, CONTEXT_FLOATING_POINT);
  EXPECT_EQ(context.Eip, 0u); // only the floating-point group was asked for
  EXPECT_EQ(exception_address(event) + 1, run.debuggee.context(run.tid).Eip);
  // The program saved its own x87 state here in the 32-bit FNSAVE layout: 28 bytes of environment,
  // then eight registers of 10 bytes, 108 in all.
  auto image = run.debuggee.read(table.at("fpu_image"), 108);
  ASSERT_EQ(image.size(), 108u);
  // Environment words are little-endian: the control word lies at 0, the status word at 4 and the
  // tag word at 8.
  auto word = [&](size_t at) { return static_cast<DWORD>(image[at] | image[at + 1] << 8); };
  const FLOATING_SAVE_AREA &fpu = context.FloatSave;
  EXPECT_EQ(fpu.ControlWord, word(0));
  EXPECT_EQ(fpu.StatusWord, word(4));
  // Bits 11 to 13 of the status word hold the top of the stack. It starts at 0 and goes down with
  // each push, so three pushes leave it at 5.
  unsigned top = (fpu.StatusWord >> 11) & 7;
  EXPECT_EQ(top, 5u);
  // Both sides hold the registers in stack order, ST(0) first, so they can be compared byte for
  // byte.
  EXPECT_EQ(0, std::memcmp(fpu.RegisterArea, image.data() + 28, 80));
  DWORD image_tags = word(8);
  // Tags go by physical register, unlike the register contents. With the top at 5, ST(0) to ST(2)
  // are registers 5, 6 and 7, whose tags are bits 10 to 15. The empty registers are not compared.
  for (unsigned i = 0; i < 3; ++i) {
    unsigned physical = (top + i) & 7;
    EXPECT_EQ((fpu.TagWord >> (2 * physical)) & 3, (image_tags >> (2 * physical)) & 3) << i;
  }
  // One of each kind: 1.0 valid, +0 zero, infinity special.
  EXPECT_EQ((fpu.TagWord >> 10) & 63, 0b10'01'00u);
  EXPECT_EQ(fpu.ErrorOffset, 0u);
  EXPECT_EQ(fpu.DataOffset, 0u);

  // Written back in stack order: ST(0) becomes 2.0, which the program keeps.
  CONTEXT changed = run.debuggee.context(run.tid, CONTEXT_FLOATING_POINT);
  // The last two of the ten bytes hold sign and exponent. 1.0 has the exponent 0x3FFF, so raising
  // it to 0x4000 doubles the value and the mantissa can stay.
  changed.FloatSave.RegisterArea[8] = 0x00;
  changed.FloatSave.RegisterArea[9] = 0x40; // exponent 0x4000: 2.0
  run.debuggee.set_context(run.tid, changed);
  CONTEXT again = run.debuggee.context(run.tid, CONTEXT_FLOATING_POINT);
  EXPECT_EQ(0, std::memcmp(again.FloatSave.RegisterArea, changed.FloatSave.RegisterArea, 80));
  // The status word contains the top of the stack, so this also shows that the write did not turn
  // the registers round.
  EXPECT_EQ(again.FloatSave.StatusWord, fpu.StatusWord);
  run.end();
}

TEST(QemuGaps, WriteWatchStopsAfterTheStore) {
  Started run("dbg_loop");
  auto table = symbols("dbg_loop");
  uint32_t watched = table.at("watched");
  run.run_to(table.at("main"));
  // The store comes when counter reaches a multiple of 2^20: two turns away.
  std::vector<uint8_t> near = {0xFE, 0xFF, 0x0F, 0x00};
  // These bytes are 0x000FFFFE in little-endian order. Two increments make 0x00100000, the value
  // expected in watched at the stop.
  ASSERT_TRUE(run.debuggee.write(table.at("counter"), near));
  // With only the debug registers in its flags, the context can be written back without touching
  // the others.
  CONTEXT context = run.debuggee.context(run.tid, CONTEXT_DEBUG_REGISTERS);
  context.Dr0 = watched;
  // The sum is 0xD0001: bit 0 switches on the watch, bits 16 and 17 choose writes, and bits 18 and
  // 19 give the length.
  context.Dr7 = 1 | 1u << 16 | 3u << 18; // L0, RW0 = 01 (write), LEN0 = 11 (4 bytes)
  run.debuggee.set_context(run.tid, context);
  EXPECT_EQ(run.debuggee.context(run.tid, CONTEXT_DEBUG_REGISTERS).Dr7, context.Dr7);

  // The instruction after the one that stores into watched.
  auto instructions = disassembly("dbg_loop", "main");
  // objdump writes the destination last, so a store into watched ends with a comma and its
  // address. For an address of 0x804c010 the text sought would be ",0x804c010".
  char target[16];
  std::snprintf(target, sizeof target, ",0x%x", watched);
  uint32_t after = 0;
  // The loop stops one short of the end because it takes the address of the following instruction.
  for (size_t i = 0; i + 1 < instructions.size(); ++i)
    if (instructions[i].text.ends_with(target))
      after = instructions[i + 1].address;
  ASSERT_NE(after, 0u) << "no store into watched";

  // A data watch on x86 is a trap: it reports once the store is done, so Eip is already on the
  // next instruction and the memory holds the new value.
  DEBUG_EVENT event = run.debuggee.go();
  ASSERT_EQ(exception_code(event), EXCEPTION_SINGLE_STEP);
  CONTEXT stopped = run.debuggee.context(run.tid);
  EXPECT_EQ(stopped.Eip, after);
  EXPECT_EQ(exception_address(event), after);
  EXPECT_TRUE(stopped.Dr6 & 1) << "B0";
  // A watch and a single step share one exception code, and only Dr6 tells them apart: B0 for the
  // watch, BS for the step.
  EXPECT_FALSE(stopped.Dr6 & DR6_BS);
  EXPECT_EQ(run.debuggee.read32(watched), 0x100000u);
  run.end();
}

TEST(QemuGaps, SuspendWhileRunningStopsTheProcessWithoutEvents) {
  Started run("dbg_loop");
  uint32_t counter = symbols("dbg_loop").at("counter");
  HANDLE thread = run.debuggee.thread(run.tid);
  HANDLE process = run.debuggee.process();
  ASSERT_TRUE(run.debuggee.resume()); // now it runs
  // Each result with a known answer starts with a different one, so a call that was never made
  // fails its check below.
  struct Seen {
    DWORD first_suspend = 99, resume = 99, second_suspend = 99;
    uint32_t before = 0, after = 0, grown = 0;
    BOOL read_running = TRUE;
    DWORD read_error = 0;
    BOOL terminated = FALSE;
  } seen;
  // Memory can be read only while the debuggee is stopped, so each use stands between a suspension
  // and the resumption after it.
  auto read_counter = [&] {
    uint32_t value = 0;
    SIZE_T done = 0;
    EXPECT_TRUE(ReadProcessMemory(process, counter, &value, 4, &done)) << GetLastError();
    return value;
  };
  // The calls come from a second thread because this one waits for events, which only the thread
  // that started the debuggee may do.
  std::thread other([&] {
    seen.first_suspend = SuspendThread(thread);
    seen.before = read_counter();
    // The process is stopped, so the counter must not move during this pause. Otherwise only the
    // suspension count would have changed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    seen.after = read_counter();
    seen.resume = ResumeThread(thread);
    // A loaded machine may give the thread little time: look again until it has moved.
    for (int turn = 0; turn < 2000; ++turn) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      seen.second_suspend = SuspendThread(thread);
      seen.grown = read_counter();
      // Once the counter has moved, the loop is left with the thread still suspended, and the
      // ResumeThread after the loop lets it go. If all turns are used up, that call finds a count
      // of zero and changes nothing.
      if (seen.second_suspend != 0 || seen.grown != seen.after)
        break;
      ResumeThread(thread);
    }
    ResumeThread(thread);
    uint32_t value = 0;
    SIZE_T done = 0;
    seen.read_running = ReadProcessMemory(process, counter, &value, 4, &done);
    // The last error belongs to the thread that made the call, so it must be kept here for the
    // checks in the other one.
    seen.read_error = GetLastError();
    seen.terminated = TerminateProcess(process, 2);
  });
  // The interruptions bring no event: the next one is the end.
  DEBUG_EVENT event = run.debuggee.next();
  // The results may be read only after the join, as the exit event can arrive before the other
  // thread has stored them all.
  other.join();
  EXPECT_EQ(seen.first_suspend, 0u);
  EXPECT_EQ(seen.before, seen.after);
  EXPECT_EQ(seen.resume, 1u);
  EXPECT_EQ(seen.second_suspend, 0u);
  EXPECT_GT(seen.grown, seen.after);
  EXPECT_FALSE(seen.read_running);
  EXPECT_EQ(seen.read_error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(seen.terminated);
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.ExitProcess.dwExitCode, 2u);
  EXPECT_TRUE(run.debuggee.resume());
  // Continuing the exit event must also have removed the emulator's process, leaving no child
  // behind.
  EXPECT_FALSE(process_exists(run.debuggee.info().dwProcessId));
  EXPECT_TRUE(qemu_children().empty());
}

TEST(QemuGaps, ContinuedWithEveryThreadSuspendedItStaysStopped) {
  Started run("dbg_loop");
  auto table = symbols("dbg_loop");
  run.run_to(disassembly("dbg_loop", "main").at(2).address); // inside the loop
  HANDLE thread = run.debuggee.thread(run.tid);
  EXPECT_EQ(SuspendThread(thread), 0u);
  // SuspendThread answers the count before the call, so the answers are 0 and 1 and the count is
  // now 2.
  EXPECT_EQ(SuspendThread(thread), 1u);
  // The event is continued, but the only thread is suspended, so nothing runs. Memory can still be
  // read, which the two looks at the counter rely on.
  ASSERT_TRUE(run.debuggee.resume());
  uint32_t before = run.debuggee.read32(table.at("counter"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(run.debuggee.read32(table.at("counter")), before);
  // The three answers are 2, 1 and 0. The second call brings the count to zero and starts the
  // thread; the third finds nothing to undo.
  EXPECT_EQ(ResumeThread(thread), 2u);
  EXPECT_EQ(ResumeThread(thread), 1u); // runs from here
  EXPECT_EQ(ResumeThread(thread), 0u);
  // A loaded machine may give it little time: stopped again until it has moved.
  uint32_t grown = before;
  for (int turn = 0; turn < 2000 && grown == before; ++turn) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Every turn begins with the thread running. The loop ends with it suspended once the counter
    // has grown, and it is not resumed again before its termination.
    ASSERT_EQ(SuspendThread(thread), 0u);
    grown = run.debuggee.read32(table.at("counter"));
    if (grown == before)
      ASSERT_EQ(ResumeThread(thread), 1u);
  }
  EXPECT_GT(grown, before);
  // Attaching is not something qemu can do, to this program or any other.
  EXPECT_FALSE(DebugActiveProcess(run.debuggee.info().dwProcessId));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_FALSE(DebugActiveProcess(static_cast<DWORD>(::getppid())));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  ASSERT_TRUE(TerminateProcess(run.debuggee.process(), 2));
  // No event is pending, as the last one was continued long before, so the exit is waited for
  // without continuing anything.
  DEBUG_EVENT event = run.debuggee.next();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.ExitProcess.dwExitCode, 2u);
  EXPECT_TRUE(run.debuggee.resume());
}

TEST(QemuGaps, FaultsAndTheirEnds) {
  struct Case {
    const char *mode;
    const char *function;
    const char *mnemonic; // the faulting instruction in FUNCTION
    uint32_t code;
    uint32_t parameters; // of the record: an access, read (0) or written (1) at 0
    uint32_t access;
  };
  // Division by zero and an overflowing quotient raise the same processor exception at an idiv, so
  // the back end has to tell these two rows apart itself. Mnemonics are spelled as objdump prints
  // them, spaces included.
  const Case cases[] = {
      {"null", "fault_null", "movl   $0x1,(%eax)", EXCEPTION_ACCESS_VIOLATION, 2, 1},
      {"read", "fault_read", "mov    (%eax),%eax", EXCEPTION_ACCESS_VIOLATION, 2, 0},
      {"divide", "fault_divide", "idiv", EXCEPTION_INT_DIVIDE_BY_ZERO, 0, 0},
      {"overflow", "fault_overflow", "idiv", EXCEPTION_INT_OVERFLOW, 0, 0},
      {"ud2", "fault_ud2", "ud2", EXCEPTION_ILLEGAL_INSTRUCTION, 0, 0},
      {"int3", "fault_int3", "int3", EXCEPTION_BREAKPOINT, 0, 0},
  };
  for (const auto &c : cases) {
    // Zero means not found yet, so the first matching instruction of the function is kept and
    // later ones are passed over.
    uint32_t at = 0;
    for (const auto &instruction : disassembly("dbg_fault", c.function))
      if (!at && instruction.text.starts_with(c.mnemonic))
        at = instruction.address;
    ASSERT_NE(at, 0u) << c.mode;
    // Each case needs a debuggee of its own, since the fault ends the program.
    Started run("dbg_fault", c.mode);
    DEBUG_EVENT event = run.debuggee.go();
    ASSERT_EQ(exception_code(event), c.code) << c.mode;
    EXPECT_EQ(exception_address(event), at) << c.mode;
    EXPECT_EQ(event.u.Exception.dwFirstChance, 1u) << c.mode;
    const EXCEPTION_RECORD &record = event.u.Exception.ExceptionRecord;
    ASSERT_EQ(record.NumberParameters, c.parameters) << c.mode;
    if (c.parameters == 2) {
      EXPECT_EQ(record.ExceptionInformation[0], c.access) << c.mode;
      EXPECT_EQ(record.ExceptionInformation[1], 0u) << c.mode; // the null pointer
    }
    // An int3 is reported at its own address, but Eip has already passed its one byte. The other
    // faults leave Eip on the instruction that failed.
    const uint32_t eip = c.code == EXCEPTION_BREAKPOINT ? at + 1 : at;
    EXPECT_EQ(run.debuggee.context(run.tid).Eip, eip) << c.mode;
    // Not handled: the program has no handler of the signal, so the same
    // exception comes at its last chance, in the same place.
    event = run.debuggee.go(DBG_EXCEPTION_NOT_HANDLED);
    ASSERT_EQ(exception_code(event), c.code) << c.mode;
    EXPECT_EQ(exception_address(event), at) << c.mode;
    EXPECT_EQ(event.u.Exception.dwFirstChance, 0u) << c.mode;
    EXPECT_EQ(run.debuggee.context(run.tid).Eip, eip) << c.mode;
    // Not handled again: the program gets the signal and dies of it.
    event = run.debuggee.go(DBG_EXCEPTION_NOT_HANDLED);
    ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT)) << c.mode;
    // The program dies of a signal, yet its exit code is the exception's: the null row ends with
    // EXCEPTION_ACCESS_VIOLATION.
    EXPECT_EQ(event.u.ExitProcess.dwExitCode, c.code) << c.mode;
    EXPECT_TRUE(run.debuggee.resume());
  }
}

// SIGBUS, a read of a mapped page its file no longer holds: an in-page error
// at the read, with the address read, then the program's death of it. The
// stub ends when it reads such a page, so the stop must not read it.
TEST(QemuGaps, ABusErrorIsAnInPageError) {
  Started run("dbg_fault", "bus");
  DEBUG_EVENT event = run.debuggee.go();
  ASSERT_EQ(exception_code(event), EXCEPTION_IN_PAGE_ERROR) << "event " << event.dwDebugEventCode;
  EXPECT_EQ(event.u.Exception.dwFirstChance, 1u);
  const EXCEPTION_RECORD &record = event.u.Exception.ExceptionRecord;
  ASSERT_EQ(record.NumberParameters, 2u);
  EXPECT_EQ(record.ExceptionInformation[0], 0u); // a read
  // The second parameter is the address that was read. The program chooses the page at run time,
  // so only its alignment can be checked, not its value.
  const uint32_t page = static_cast<uint32_t>(record.ExceptionInformation[1]);
  EXPECT_NE(page, 0u);
  EXPECT_EQ(page % 4096, 0u); // the page's first word
  // The place of the read is not looked up in the disassembly. It is only bounded by the two
  // symbols around it, then kept to compare with the last chance.
  const uint32_t at = exception_address(event);
  // In fault_bus, which the one after it in the source follows.
  EXPECT_GT(at, symbols("dbg_fault").at("fault_bus")) << std::hex << at;
  EXPECT_LT(at, symbols("dbg_fault").at("fault_ud2")) << std::hex << at;
  EXPECT_EQ(run.debuggee.context(run.tid).Eip, at);
  event = run.debuggee.go(DBG_EXCEPTION_NOT_HANDLED);
  ASSERT_EQ(exception_code(event), EXCEPTION_IN_PAGE_ERROR);
  EXPECT_EQ(event.u.Exception.dwFirstChance, 0u);
  EXPECT_EQ(exception_address(event), at);
  event = run.debuggee.go(DBG_EXCEPTION_NOT_HANDLED);
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.ExitProcess.dwExitCode, static_cast<DWORD>(EXCEPTION_IN_PAGE_ERROR));
  EXPECT_TRUE(run.debuggee.resume());
}

TEST(QemuGaps, ASignalTheProgramHandlesHasNoLastChance) {
  Started run("dbg_fault", "handled");
  DEBUG_EVENT event = run.debuggee.go();
  ASSERT_EQ(exception_code(event), EXCEPTION_ACCESS_VIOLATION);
  EXPECT_EQ(event.u.Exception.dwFirstChance, 1u);
  // Passed on, the signal reaches the program's own handler. The very next event is the exit, with
  // no second exception between them.
  event = run.debuggee.go(DBG_EXCEPTION_NOT_HANDLED);
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.ExitProcess.dwExitCode, 7u); // its handler's
  EXPECT_TRUE(run.debuggee.resume());
  EXPECT_NE(read_text(run.folder.path() + "/console").find("handled"), std::string::npos);
}

TEST(QemuGaps, AbortIsTheHostSignalsException) {
  Started run("dbg_fault", "abort");
  DEBUG_EVENT event = run.debuggee.go();
  // SIGABRT has no exception of its own among the Win32 codes used here, so its number is added to
  // a base: 6 above EXCEPTION_HOST_SIGNAL_BASE.
  ASSERT_EQ(exception_code(event), EXCEPTION_HOST_SIGNAL_BASE + SIGABRT);
  EXPECT_EQ(event.u.Exception.dwFirstChance, 1u);
  // The address is not judged by itself, only kept to show that the last chance comes from the
  // same place.
  const uint32_t at = exception_address(event);
  event = run.debuggee.go(DBG_EXCEPTION_NOT_HANDLED);
  ASSERT_EQ(exception_code(event), EXCEPTION_HOST_SIGNAL_BASE + SIGABRT);
  EXPECT_EQ(event.u.Exception.dwFirstChance, 0u);
  EXPECT_EQ(exception_address(event), at);
  event = run.debuggee.go(DBG_EXCEPTION_NOT_HANDLED);
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.ExitProcess.dwExitCode, EXCEPTION_HOST_SIGNAL_BASE + SIGABRT);
  EXPECT_TRUE(run.debuggee.resume());
}

TEST(QemuGaps, ALastChanceContinuedAsHandledFaultsAgain) {
  Started run("dbg_fault", "null");
  DEBUG_EVENT event = run.debuggee.go();
  ASSERT_EQ(exception_code(event), EXCEPTION_ACCESS_VIOLATION);
  const uint32_t at = exception_address(event);
  event = run.debuggee.go(DBG_EXCEPTION_NOT_HANDLED);
  ASSERT_EQ(event.u.Exception.dwFirstChance, 0u);
  // Handled: the instruction runs again, and faults again.
  event = run.debuggee.go();
  ASSERT_EQ(exception_code(event), EXCEPTION_ACCESS_VIOLATION);
  EXPECT_EQ(exception_address(event), at);
  // This counts as a new exception, so it starts again at the first chance.
  EXPECT_EQ(event.u.Exception.dwFirstChance, 1u);
  // Continued as handled, the fault would come back each time, so the program has to be ended from
  // outside.
  ASSERT_TRUE(TerminateProcess(run.debuggee.process(), 2));
  event = run.debuggee.go();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_TRUE(run.debuggee.resume());
}

TEST(QemuGaps, OwnInt3ContinuesPastIt) {
  Started run("dbg_fault", "int3");
  DEBUG_EVENT event = run.debuggee.go();
  ASSERT_EQ(exception_code(event), EXCEPTION_BREAKPOINT);
  // Eip already stands after the int3, so unlike a planted breakpoint nothing has to be restored
  // before going on.
  event = run.debuggee.go(); // handled: on after the int3
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.ExitProcess.dwExitCode, 0u);
  EXPECT_TRUE(run.debuggee.resume());
  EXPECT_NE(read_text(run.folder.path() + "/console").find("after int3"), std::string::npos);
}

// The kernel keeps a directory named by its id for each thread of a process. A process that is
// gone has none, and the answer is an empty set.
std::set<DWORD> tasks_of(DWORD pid) {
  std::set<DWORD> tasks;
  if (DIR *dir = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str())) {
    while (dirent *entry = ::readdir(dir))
      if (entry->d_name[0] != '.')
        tasks.insert(static_cast<DWORD>(std::stoul(entry->d_name)));
    ::closedir(dir);
  }
  return tasks;
}

TEST(QemuGaps, ThreadEventsBeforeTheStopThatFollows) {
  Started run("dbg_threads");
  auto table = symbols("dbg_threads");
  DWORD pid = run.debuggee.info().dwProcessId;
  // Both breakpoints are planted before the program runs on, so it cannot pass either place
  // unseen.
  uint8_t started = run.debuggee.plant(table.at("threads_started"));
  uint8_t ended = run.debuggee.plant(table.at("threads_ended"));
  std::set<DWORD> created;
  DEBUG_EVENT event = run.debuggee.go();
  // Each new thread is an event of its own and the debuggee waits at each. The breakpoint that
  // made the program stop is told only after them.
  while (event.dwDebugEventCode == CREATE_THREAD_DEBUG_EVENT) {
    EXPECT_EQ(event.u.CreateThread.lpStartAddress, 0u);
    EXPECT_NE(run.debuggee.thread(event.dwThreadId), nullptr);
    created.insert(event.dwThreadId);
    event = run.debuggee.go();
  }
  ASSERT_EQ(created.size(), 2u);
  EXPECT_FALSE(created.count(run.tid));
  auto tasks = tasks_of(pid);
  // The ids in the events are the host's own thread ids, so /proc must list them too.
  for (DWORD tid : created)
    EXPECT_TRUE(tasks.count(tid)) << tid;
  ASSERT_EQ(exception_code(event), EXCEPTION_BREAKPOINT);
  EXPECT_EQ(exception_address(event), table.at("threads_started"));
  EXPECT_EQ(event.dwThreadId, run.tid);
  run.debuggee.lift(run.tid, table.at("threads_started"), started);

  std::set<DWORD> exited;
  event = run.debuggee.go();
  while (event.dwDebugEventCode == EXIT_THREAD_DEBUG_EVENT) {
    EXPECT_EQ(event.u.ExitThread.dwExitCode, 0u);
    exited.insert(event.dwThreadId);
    event = run.debuggee.go();
  }
  // Comparing the sets shows that each created thread ended and was told once its turn came, in
  // whatever order.
  EXPECT_EQ(exited, created);
  ASSERT_EQ(exception_code(event), EXCEPTION_BREAKPOINT);
  EXPECT_EQ(exception_address(event), table.at("threads_ended"));
  run.debuggee.lift(run.tid, table.at("threads_ended"), ended);
  event = run.debuggee.go();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.ExitProcess.dwExitCode, 0u);
  EXPECT_TRUE(run.debuggee.resume());
}

// A thread that ended and another that started between two stops of as many
// threads are both told before the second stop.
TEST(QemuGaps, ThreadEventsOfAsManyThreadsAsBefore) {
  Started run("dbg_threads", "turns");
  auto table = symbols("dbg_threads");
  DWORD pid = run.debuggee.info().dwProcessId;
  uint8_t one = run.debuggee.plant(table.at("one_waits"));
  uint8_t another = run.debuggee.plant(table.at("another_waits"));
  // A vector keeps the order of arrival, so created[0] is the first thread and created[1] the one
  // that follows it.
  std::vector<DWORD> created;
  DEBUG_EVENT event = run.debuggee.go();
  for (; event.dwDebugEventCode == CREATE_THREAD_DEBUG_EVENT; event = run.debuggee.go())
    created.push_back(event.dwThreadId);
  ASSERT_EQ(created.size(), 1u);
  ASSERT_EQ(exception_address(event), table.at("one_waits"));
  EXPECT_EQ(event.dwThreadId, run.tid);
  run.debuggee.lift(run.tid, table.at("one_waits"), one);

  std::vector<DWORD> exited;
  // The end of the first thread and the start of the second may be told in either order, so each
  // event is sorted by its kind.
  for (event = run.debuggee.go(); event.dwDebugEventCode == EXIT_THREAD_DEBUG_EVENT ||
                                  event.dwDebugEventCode == CREATE_THREAD_DEBUG_EVENT;
       event = run.debuggee.go())
    (event.dwDebugEventCode == EXIT_THREAD_DEBUG_EVENT ? exited : created)
        .push_back(event.dwThreadId);
  ASSERT_EQ(exception_address(event), table.at("another_waits"));
  EXPECT_EQ(event.dwThreadId, run.tid);
  EXPECT_EQ(exited, std::vector<DWORD>{created.front()});
  // There is one thread beside the main one at both stops. A back end that compared only the
  // number of threads would see no change, so the ids must be compared.
  ASSERT_EQ(created.size(), 2u);
  auto tasks = tasks_of(pid);
  EXPECT_FALSE(tasks.count(created[0]));
  EXPECT_TRUE(tasks.count(created[1]));
  run.debuggee.lift(run.tid, table.at("another_waits"), another);
  event = run.debuggee.go();
  // The second thread may still be alive at the last breakpoint, and its end can be told before
  // the process's.
  while (event.dwDebugEventCode == EXIT_THREAD_DEBUG_EVENT)
    event = run.debuggee.go();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.ExitProcess.dwExitCode, 0u);
  EXPECT_TRUE(run.debuggee.resume());
}

TEST(QemuGaps, CallsWhileRunningFailAtOnce) {
  Started run("dbg_loop");
  HANDLE thread = run.debuggee.thread(run.tid);
  ASSERT_TRUE(run.debuggee.resume());
  // The context is only a buffer with valid flags, so the refusals below come from the running
  // state and not from the request.
  CONTEXT context{};
  context.ContextFlags = CONTEXT_FULL;
  EXPECT_FALSE(GetThreadContext(thread, &context));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(SetThreadContext(thread, &context));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  uint8_t byte = 0;
  SIZE_T done = 0;
  EXPECT_FALSE(WriteProcessMemory(run.debuggee.process(), symbols("dbg_loop").at("counter"), &byte,
                                  1, &done));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Unlike the calls above, termination is allowed while the debuggee runs.
  ASSERT_TRUE(TerminateProcess(run.debuggee.process(), 5));
  DEBUG_EVENT event = run.debuggee.next();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.ExitProcess.dwExitCode, 5u);
  // Ended: the calls fail the same way.
  EXPECT_FALSE(ReadProcessMemory(run.debuggee.process(), symbols("dbg_loop").at("counter"), &byte,
                                 1, &done));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The exit event has been received but not yet continued. The thread handle is still there, and
  // the call reports failure by -1 instead of a count.
  EXPECT_EQ(SuspendThread(thread), static_cast<DWORD>(-1));
  EXPECT_TRUE(run.debuggee.resume());
}

TEST(QemuGaps, LostStubGivesTheExitEventsWithTheWaitStatus) {
  Started run("dbg_loop");
  ASSERT_TRUE(run.debuggee.resume());
  // The signal goes to the emulator's process directly, past TerminateProcess, so the back end
  // learns of the end only from the lost connection and the wait status.
  ASSERT_EQ(::kill(static_cast<pid_t>(run.debuggee.info().dwProcessId), SIGKILL), 0);
  DEBUG_EVENT event = run.debuggee.next();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  // For a process killed by signal 9 the code is the base plus 9, the same scheme as for a fatal
  // abort.
  EXPECT_EQ(event.u.ExitProcess.dwExitCode, EXCEPTION_HOST_SIGNAL_BASE + SIGKILL);
  EXPECT_TRUE(run.debuggee.resume());
  EXPECT_FALSE(process_exists(run.debuggee.info().dwProcessId));
}

TEST(QemuGaps, TheDebuggeeEndsWithItsDebuggerThread) {
  DWORD pid = 0;
  // A debuggee belongs to the thread that started it, as on Windows. This thread leaves it running
  // and returns without ending it.
  std::thread debugger([&] {
    Started run("dbg_loop");
    pid = run.debuggee.info().dwProcessId;
    ASSERT_TRUE(run.debuggee.resume());
  });
  debugger.join();
  // A pid of zero would mean that the start failed, and the check for a vanished process would
  // then prove nothing.
  ASSERT_NE(pid, 0u);
  EXPECT_FALSE(process_exists(pid));
  EXPECT_TRUE(qemu_children().empty());
}

} // namespace
