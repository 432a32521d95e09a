// A debugged run of dbg_basic under qemu-i386 through the Win32 calls, judged
// by readelf, llvm-readobj, nm, objdump, gdb against a second qemu, and a
// plain run of qemu-i386.
#include "qemu_test_support.h"

using namespace qemu_test;

namespace {

// The same two arguments the first test writes into its command line as "a b" and c. The gdb run
// and the plain run get this list, so the two spellings must stay equal or stack addresses and
// exit codes stop being comparable.
const std::vector<std::string> kArguments{"a b", "c"};

TEST(QemuRun, BasicRunFromThePeTwin) {
  TempFolder folder;
  std::string console = folder.path() + "/console.txt";
  std::string elf = debuggee("dbg_basic");
  std::string twin = elf + ".exe";
  // Passed to both the debuggee and the gdb run: environment strings lie on the initial stack, so
  // a difference between the two would shift Esp and Ebp in the register comparison.
  auto entries = environment_with("VRQ4ZOLT=on");
  auto table = symbols("dbg_basic");
  uint32_t add = table.at("add");
  uint32_t entry =
      hex_field(output_of("readelf -h '" + elf + "'"), R"(Entry point address: +0x([0-9a-f]+))");
  uint32_t image_base = hex_field(output_of("llvm-readobj-14 --file-headers '" + twin + "'"),
                                  R"(ImageBase: 0x([0-9A-F]+))");
  ASSERT_NE(entry, 0u);
  // With the image at its link address, the values from nm and readelf serve below as run-time
  // addresses with no rebasing.
  ASSERT_EQ(image_base, 0x08048000u);

  Debuggee debuggee;
  ASSERT_TRUE(debuggee.start("\"" + twin + "\" \"a b\" c", entries, "", console));
  DEBUG_EVENT event = debuggee.next();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(CREATE_PROCESS_DEBUG_EVENT));
  DWORD tid = event.dwThreadId;
  EXPECT_EQ(event.dwProcessId, debuggee.info().dwProcessId);
  EXPECT_EQ(tid, debuggee.info().dwThreadId);
  EXPECT_EQ(event.u.CreateProcessInfo.lpBaseOfImage, image_base);
  EXPECT_EQ(event.u.CreateProcessInfo.lpStartAddress, entry);
  char magic[2] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(event.u.CreateProcessInfo.hFile, magic, 2, &got, nullptr));
  EXPECT_EQ(std::string(magic, got), "MZ");
  // The handle of the create event is for reading only, so a write through it has to fail.
  EXPECT_FALSE(WriteFile(event.u.CreateProcessInfo.hFile, magic, 2, &got, nullptr));

  // The loader's breakpoint, at the entry with Eip on it.
  event = debuggee.go();
  ASSERT_EQ(exception_code(event), EXCEPTION_BREAKPOINT);
  EXPECT_EQ(event.u.Exception.dwFirstChance, 1u);
  EXPECT_EQ(exception_address(event), entry);
  EXPECT_EQ(debuggee.context(tid).Eip, entry);

  // An int3 written into code reads back; another byte there cannot be.
  uint8_t original = debuggee.read(add, 1).at(0);
  // This push is a single byte, so the int3 replaces the whole instruction, and stepping over it
  // later moves Esp by exactly 4.
  EXPECT_EQ(original, 0x55); // push %ebp, as nm and objdump show add
  EXPECT_TRUE(debuggee.write(add, {0xCC}));
  EXPECT_EQ(debuggee.read(add, 4).at(0), 0xCC);
  EXPECT_FALSE(debuggee.write(add, {0x90}));
  // Read straight after the refused write, before another call can replace the thread's last
  // error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOACCESS));
  EXPECT_EQ(debuggee.read(add, 1).at(0), 0xCC);
  uint8_t through_start = 0;
  SIZE_T done = 0;
  EXPECT_TRUE(ReadProcessMemory(debuggee.info().hProcess, add, &through_start, 1, &done));
  EXPECT_EQ(through_start, 0xCC); // the handle CreateProcessA gave works alike

  event = debuggee.go();
  ASSERT_EQ(exception_code(event), EXCEPTION_BREAKPOINT);
  EXPECT_EQ(exception_address(event), add);
  CONTEXT at_add = debuggee.context(tid);
  // The int3 has executed, so Eip is one byte past it, while the exception address above names the
  // int3 itself.
  EXPECT_EQ(at_add.Eip, add + 1);

  // The same stop as gdb sees it against a second qemu.
  auto gdb = gdb_registers(elf, kArguments, entries, add);
  ASSERT_TRUE(gdb.count("eip")) << "gdb gave no registers";
  EXPECT_EQ(gdb["eip"], at_add.Eip - 1);
  // Eip is left out here because gdb reports the breakpoint's own address, which the check above
  // allows for by taking 1 off.
  const std::pair<const char *, DWORD> mine[] = {
      {"eax", at_add.Eax},       {"ecx", at_add.Ecx},  {"edx", at_add.Edx},  {"ebx", at_add.Ebx},
      {"esp", at_add.Esp},       {"ebp", at_add.Ebp},  {"esi", at_add.Esi},  {"edi", at_add.Edi},
      {"eflags", at_add.EFlags}, {"cs", at_add.SegCs}, {"ss", at_add.SegSs}, {"ds", at_add.SegDs},
      {"es", at_add.SegEs},      {"fs", at_add.SegFs}, {"gs", at_add.SegGs}};
  for (const auto &[name, value] : mine) {
    // Checked before the lookup because operator[] would insert a zero for a missing register, and
    // a zero would pass for a null selector such as FS.
    ASSERT_TRUE(gdb.count(name)) << name;
    EXPECT_EQ(gdb[name], value) << name;
  }

  // Selectors: the flat ones, GS at the stub's gs_base, FS null.
  const uint32_t flat[] = {at_add.SegCs, at_add.SegDs, at_add.SegEs, at_add.SegSs};
  for (uint32_t selector : flat) {
    LDT_ENTRY descriptor{};
    ASSERT_TRUE(GetThreadSelectorEntry(debuggee.thread(tid), selector, &descriptor)) << selector;
    // The base is scattered over the descriptor: bits 0-15 in BaseLow, 16-23 in BaseMid, 24-31 in
    // BaseHi. Flat means that all of them are zero.
    EXPECT_EQ(descriptor.BaseLow | descriptor.HighWord.Bytes.BaseMid << 16 |
                  descriptor.HighWord.Bytes.BaseHi << 24,
              0);
    // The limit has 20 bits: 16 in LimitLow and the top 4 in the low half of Flags2, so 0xFFFF and
    // 0xF give 0xFFFFF. With the granularity bit it counts 4 KiB pages: 0x100000 pages of 0x1000
    // bytes cover the full 4 GB.
    EXPECT_EQ(descriptor.LimitLow | (descriptor.HighWord.Bytes.Flags2 & 0xF) << 16, 0xFFFFF);
    EXPECT_TRUE(descriptor.HighWord.Bytes.Flags2 & 0x80) << "granularity";
  }
  LDT_ENTRY gs{};
  ASSERT_TRUE(GetThreadSelectorEntry(debuggee.thread(tid), at_add.SegGs, &gs));
  // The shifts are done in int, where a BaseHi of 0x80 or more gives a negative number; the cast
  // brings it back to an unsigned address.
  EXPECT_EQ(static_cast<uint32_t>(gs.BaseLow | gs.HighWord.Bytes.BaseMid << 16 |
                                  gs.HighWord.Bytes.BaseHi << 24),
            gdb["gs_base"]);
  LDT_ENTRY fs{};
  // A null selector describes no segment, so the call must fail rather than return an empty
  // descriptor.
  EXPECT_FALSE(GetThreadSelectorEntry(debuggee.thread(tid), at_add.SegFs, &fs));

  // Back on add with TF: one instruction, reported as a single step.
  auto instructions = disassembly("dbg_basic", "add");
  // The second instruction's address is where the single step must end, so at least two are
  // needed.
  ASSERT_GE(instructions.size(), 2u);
  debuggee.lift(tid, add, original);
  EXPECT_EQ(debuggee.read(add, 1).at(0), original);
  // Fetched anew after the lift: at_add still holds Eip at add + 1, and setting it would resume in
  // the wrong place. CONTEXT_CONTROL limits the write to the control registers, Eip and EFlags
  // among them.
  CONTEXT trace = debuggee.context(tid, CONTEXT_CONTROL);
  trace.EFlags |= EFLAGS_TF;
  debuggee.set_context(tid, trace);
  event = debuggee.go();
  ASSERT_EQ(exception_code(event), EXCEPTION_SINGLE_STEP);
  EXPECT_EQ(exception_address(event), instructions[1].address);
  CONTEXT stepped = debuggee.context(tid);
  EXPECT_EQ(stepped.Eip, instructions[1].address);
  // TF has to be gone by the time the step is reported; otherwise the next go would step again
  // instead of running on to the exit.
  EXPECT_EQ(stepped.EFlags & EFLAGS_TF, 0u);
  // BS marks a trap caused by TF, as opposed to a debug register hit, which raises the same
  // exception code.
  EXPECT_TRUE(stepped.Dr6 & DR6_BS);
  EXPECT_EQ(stepped.Esp, at_add.Esp - 4); // push %ebp ran

  event = debuggee.go();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.ExitProcess.dwExitCode,
            static_cast<DWORD>(plain_run_exit_code(elf, kArguments)));
  // The exit event still holds the process, so it is continued before the output is read and the
  // process is looked for.
  EXPECT_TRUE(debuggee.resume());
  std::string printed = read_text(console);
  EXPECT_NE(printed.find("argument 1: [a b]"), std::string::npos) << printed;
  EXPECT_NE(printed.find("argument 2: [c]"), std::string::npos) << printed;
  EXPECT_NE(printed.find("VRQ4ZOLT=on"), std::string::npos) << printed;
  // The variable was meant for the debuggee alone; the test's own environment must not have gained
  // it.
  EXPECT_EQ(std::getenv("VRQ4ZOLT"), nullptr);
  EXPECT_FALSE(process_exists(debuggee.info().dwProcessId));
}

TEST(QemuRun, TheElfNamedDirectlyStartsTheSameWay) {
  TempFolder folder;
  std::string elf = debuggee("dbg_basic");
  uint32_t entry =
      hex_field(output_of("readelf -h '" + elf + "'"), R"(Entry point address: +0x([0-9a-f]+))");
  // PT_LOAD headers stand in ascending address order, so the first LOAD line gives the lowest one.
  // The pattern skips the file offset and captures the virtual address; -W keeps each header on
  // one line.
  uint32_t lowest =
      hex_field(output_of("readelf -lW '" + elf + "'"), R"(LOAD +0x[0-9a-f]+ 0x([0-9a-f]+))");
  // The image is the twin made from the ELF, at its lowest PT_LOAD: with
  // debug data from its DWARF, and without them when it has none (it is
  // debugged at machine level); with a twin beside it, a name without
  // extension finds the twin first.
  std::string alone = folder.path() + "/alone";
  std::string stripped = folder.path() + "/stripped";
  ASSERT_EQ(std::system(("cp '" + elf + "' '" + alone + "'").c_str()), 0);
  ASSERT_EQ(std::system(("objcopy --strip-debug '" + elf + "' '" + stripped + "'").c_str()), 0);
  struct Case {
    std::string program;
    std::string magic;
  };
  const Case cases[] = {{stripped, "MZ"}, {alone, "MZ"}, {elf, "MZ"}};
  for (const auto &c : cases) {
    std::string console = folder.path() + "/console.txt";
    // Each case uses the same console path, so an earlier case's output is removed lest it satisfy
    // the text check of a later one.
    std::remove(console.c_str());
    Debuggee debuggee;
    // The argument makes the program exit with 3, so the exit code also proves that the command
    // line arrived.
    ASSERT_TRUE(debuggee.start("\"" + c.program + "\" exit=3", {}, folder.path(), console))
        << GetLastError();
    DEBUG_EVENT event = debuggee.next();
    ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(CREATE_PROCESS_DEBUG_EVENT));
    EXPECT_EQ(event.dwProcessId, debuggee.info().dwProcessId);
    EXPECT_EQ(event.u.CreateProcessInfo.lpBaseOfImage, lowest) << c.program;
    EXPECT_EQ(event.u.CreateProcessInfo.lpStartAddress, entry) << c.program;
    char magic[4] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(event.u.CreateProcessInfo.hFile, magic, 4, &got, nullptr));
    // Up to four bytes are read, but only as many as the expected magic has are compared; got
    // keeps a short read from counting the buffer's zeros.
    EXPECT_EQ(std::string(magic, got).substr(0, c.magic.size()), c.magic) << c.program;
    event = debuggee.go();
    EXPECT_EQ(exception_code(event), EXCEPTION_BREAKPOINT);
    EXPECT_EQ(exception_address(event), entry);
    event = debuggee.go();
    ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
    EXPECT_EQ(event.u.ExitProcess.dwExitCode, 3u);
    EXPECT_TRUE(debuggee.resume());
    EXPECT_NE(read_text(console).find("argument 1: [exit=3]"), std::string::npos) << c.program;
  }
}

// What dbg_fds prints when `qemu-i386 -g SOCKET` runs it under gdb, with
// its output to a file of FOLDER.
std::string descriptors_under_gdb(const std::string &elf, const std::string &folder) {
  std::string socket = folder + "/stub";
  std::string printed = folder + "/gdb-run.txt";
  std::vector<std::string> args{"qemu-i386", "-g", socket, elf};
  // These pointers borrow the strings in args, which must therefore stay unchanged until the
  // spawn. The list ends with a null pointer, as exec requires.
  std::vector<char *> argv;
  for (auto &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // File actions run in the order they were added, so standard error joins the file only because
  // descriptor 1 was opened first.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error instead of setting errno. The empty result then fails the
  // caller's search for "lowest free".
  if (rc != 0)
    return {};
  struct stat info {};
  // The socket's appearance shows that the stub is there for gdb to connect to. A child that ends
  // before creating it breaks the wait as well.
  while (::stat(socket.c_str(), &info) != 0 && ::waitpid(pid, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // In batch mode gdb leaves once its commands are done, so this call blocks until the continued
  // program has stopped or ended.
  output_of("gdb -batch -nx -ex 'set remotetimeout 60' -ex 'target remote " + socket +
            "' -ex continue '" + elf + "' </dev/null 2>&1");
  ::kill(pid, SIGKILL);
  // The kill comes first so that this wait ends even if qemu is still running.
  wait_status(pid);
  return read_text(printed);
}

// The program sees the descriptors qemu-i386 and the standard ones give it,
// none that the debugger opened to start it.
TEST(QemuRun, TheProgramGetsNoDescriptorOfTheDebugger) {
  TempFolder folder;
  std::string elf = debuggee("dbg_fds");
  std::string console = folder.path() + "/console.txt";
  Debuggee debuggee;
  ASSERT_TRUE(debuggee.start("\"" + elf + "\"", {}, folder.path(), console)) << GetLastError();
  DEBUG_EVENT event = debuggee.next();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(CREATE_PROCESS_DEBUG_EVENT));
  event = debuggee.go();
  EXPECT_EQ(exception_code(event), EXCEPTION_BREAKPOINT);
  event = debuggee.go();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.ExitProcess.dwExitCode, 0u);
  EXPECT_TRUE(debuggee.resume());
  std::string engine = read_text(console);
  std::string gdb = descriptors_under_gdb(elf, folder.path());
  // Shows that the reference run really printed its report; without this, two empty outputs would
  // compare equal.
  ASSERT_NE(gdb.find("lowest free"), std::string::npos) << gdb;
  // The whole text is compared, so one extra descriptor open in the debuggee is enough to make the
  // two reports differ.
  EXPECT_EQ(engine, gdb);
}

} // namespace
