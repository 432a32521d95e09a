// A debugged start of a position-independent gcc -m32 -g program named by
// its ELF file: the events carry the address qemu-i386 loaded it at (gdb
// attached to a second qemu judges it) and the PE twin made from its DWARF.
#include "qemu_test_support.h"

using namespace qemu_test;

namespace {

std::string corpus(const std::string &name) {
  return std::string(std::getenv("ORX_DWARF_CORPUS_DIR")) + "/" + name;
}

// The address gdb gives main once the program runs under a second qemu.
uint32_t gdb_main(const std::string &elf) {
  TempFolder folder;
  std::string socket = folder.path() + "/stub";
  pid_t pid = spawn({"qemu-i386", "-g", socket, elf}, environment_with("VRQ4ZOLT=on"));
  struct stat info {};
  while (::stat(socket.c_str(), &info) != 0 && ::waitpid(pid, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::string text = output_of("gdb -batch -nx -ex 'set remotetimeout 60' -ex 'target remote " +
                               socket + "' -ex 'info address main' '" + elf + "' </dev/null 2>&1");
  ::kill(pid, SIGKILL);
  wait_status(pid);
  return hex_field(text, R"(at address 0x([0-9a-f]+))");
}

TEST(QemuTwin, APositionIndependentProgramRunsWhereQemuLoadsItWithItsTwin) {
  TempFolder folder;
  const std::string elf = folder.path() + "/list_O0";
  ASSERT_EQ(std::system(("cp '" + corpus("list_O0") + "' '" + elf + "'").c_str()), 0);
  const uint32_t linked_main = hex_field(output_of("nm '" + elf + "'"), R"(([0-9a-f]+) T main\n)");
  const uint32_t entry =
      hex_field(output_of("readelf -h '" + elf + "'"), R"(Entry point address: +0x([0-9a-f]+))");
  const uint32_t loaded_main = gdb_main(elf);
  ASSERT_NE(linked_main, 0u);
  ASSERT_GT(loaded_main, linked_main) << "gdb relocates main";
  const uint32_t bias = loaded_main - linked_main;

  Debuggee debuggee;
  ASSERT_TRUE(debuggee.start("\"" + elf + "\"", environment_with("VRQ4ZOLT=on"), "",
                             folder.path() + "/console.txt"));
  DEBUG_EVENT event = debuggee.next();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(CREATE_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.CreateProcessInfo.lpBaseOfImage, bias);
  EXPECT_EQ(event.u.CreateProcessInfo.lpStartAddress, bias + entry);
  // The image file is the twin: a PE image with its debug data.
  char head[2] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(event.u.CreateProcessInfo.hFile, head, 2, &got, nullptr));
  EXPECT_EQ(std::string(head, got), "MZ");

  event = debuggee.go();
  ASSERT_EQ(exception_code(event), EXCEPTION_BREAKPOINT);
  const uint8_t original = debuggee.read(loaded_main, 1).at(0);
  ASSERT_TRUE(debuggee.write(loaded_main, {0xCC}));
  event = debuggee.go();
  ASSERT_EQ(exception_code(event), EXCEPTION_BREAKPOINT);
  EXPECT_EQ(exception_address(event), loaded_main);
  debuggee.lift(event.dwThreadId, loaded_main, original);
  event = debuggee.go();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.ExitProcess.dwExitCode, 0u);
  EXPECT_TRUE(debuggee.resume());
  EXPECT_EQ(read_text(folder.path() + "/console.txt"), "200 42 3\n");
}

} // namespace
