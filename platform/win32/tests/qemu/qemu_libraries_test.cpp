// A dynamically linked program's shared libraries, as the debug events tell
// them: each object the dynamic linker loaded is a DLL load event with its
// load address and name, judged against the emulator's own mappings
// (/proc/PID/maps of the running qemu-i386, whose guest memory lies at a
// fixed distance from the host's), and a library opened and closed with
// dlopen and dlclose is loaded and unloaded when the program does so.
#include "qemu_test_support.h"

#include <filesystem>
#include <set>

using namespace qemu_test;

namespace {

const char *const program_source = R"(#include <dlfcn.h>
#include <stdio.h>
__attribute__((noinline)) void opened(void *handle) { __asm__ volatile("" ::"r"(handle)); }
__attribute__((noinline)) void closed(int result) { __asm__ volatile("" ::"r"(result)); }
int main(int argc, char **argv) {
  void *handle = dlopen(argv[1], RTLD_NOW);
  if (handle == NULL)
    return 2;
  int (*twice)(int) = (int (*)(int))dlsym(handle, "twice");
  opened(handle);
  int result = twice(21);
  dlclose(handle);
  closed(result);
  printf("%d\n", result);
  return 0;
}
)";

const char *const library_source = "int twice(int value) { return 2 * value; }\n";

struct Mapped {
  uint64_t start = 0;
  uint64_t offset = 0;
  std::string path;
};

// The file mappings of the process PID: start, file offset, path.
std::vector<Mapped> mappings(DWORD pid) {
  std::vector<Mapped> out;
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string range, mode, offset, device, inode, path;
    fields >> range >> mode >> offset >> device >> inode;
    std::getline(fields >> std::ws, path);
    if (path.empty() || path[0] != '/')
      continue;
    out.push_back({std::stoull(range.substr(0, range.find('-')), nullptr, 16),
                   std::stoull(offset, nullptr, 16), path});
  }
  return out;
}

// The guest's libraries as the emulator maps them: each file's lowest
// mapping at offset 0, by canonical path, at guest addresses (the host's less
// the distance the program's own mapping gives). qemu-i386's own files lie
// above the guest's 4 GB.
std::map<std::string, uint32_t> guest_libraries(DWORD pid, const std::string &program,
                                                uint32_t program_base) {
  const std::vector<Mapped> maps = mappings(pid);
  const std::string self = std::filesystem::canonical(program).string();
  uint64_t distance = ~uint64_t{0};
  for (const Mapped &m : maps)
    if (m.offset == 0 && std::filesystem::canonical(m.path).string() == self)
      distance = m.start - program_base;
  std::map<std::string, uint32_t> out;
  EXPECT_NE(distance, ~uint64_t{0}) << "the program is not mapped";
  if (distance == ~uint64_t{0})
    return out;
  for (const Mapped &m : maps) {
    if (m.offset != 0 || m.start < distance || m.start - distance >= (uint64_t{1} << 32))
      continue;
    const std::string path = std::filesystem::canonical(m.path).string();
    if (path == self || out.count(path))
      continue;
    out[path] = static_cast<uint32_t>(m.start - distance);
  }
  return out;
}

// The name a load event gives, read where the debuggee holds it.
std::string image_name(Debuggee &debuggee, const DEBUG_EVENT &event) {
  const uint32_t text = debuggee.read32(event.u.LoadDll.lpImageName);
  std::string name;
  for (uint32_t at = text; text != 0 && name.size() < 4096; ++at) {
    auto byte = debuggee.read(at, 1);
    if (byte.empty() || byte[0] == 0)
      break;
    name += static_cast<char>(byte[0]);
  }
  return name;
}

// Runs the debuggee to the breakpoint at ADDRESS, taking the library events
// on the way; the event of the stop.
DEBUG_EVENT run_to(Debuggee &debuggee, uint32_t address) {
  const uint8_t original = debuggee.plant(address);
  DEBUG_EVENT event = debuggee.go();
  EXPECT_EQ(exception_code(event), EXCEPTION_BREAKPOINT);
  EXPECT_EQ(exception_address(event), address);
  debuggee.lift(event.dwThreadId, address, original);
  return event;
}

TEST(QemuLibraries, EveryMappedLibraryIsLoadedAtItsAddressAndDlcloseUnloadsIt) {
  TempFolder folder;
  const std::string program = folder.path() + "/opener";
  const std::string library = folder.path() + "/libtwice.so";
  std::ofstream(folder.path() + "/opener.c") << program_source;
  std::ofstream(folder.path() + "/twice.c") << library_source;
  ASSERT_EQ(std::system(("cd '" + folder.path() +
                         "' && gcc -m32 -g -O0 -o opener opener.c -ldl && gcc -m32 -g -O0 "
                         "-shared -fPIC -o libtwice.so twice.c")
                            .c_str()),
            0);
  const std::string listing = output_of("nm '" + program + "'");
  const uint32_t opened = hex_field(listing, R"(([0-9a-f]+) T opened\n)");
  const uint32_t closed = hex_field(listing, R"(([0-9a-f]+) T closed\n)");
  ASSERT_NE(opened, 0u);

  Debuggee debuggee;
  ASSERT_TRUE(debuggee.start("\"" + program + "\" \"" + library + "\"", {}, folder.path(),
                             folder.path() + "/console.txt"));
  DEBUG_EVENT event = debuggee.next();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(CREATE_PROCESS_DEBUG_EVENT));
  const uint32_t base = event.u.CreateProcessInfo.lpBaseOfImage; // a PIE links at 0
  const DWORD pid = event.dwProcessId;
  event = debuggee.go();
  ASSERT_EQ(exception_code(event), EXCEPTION_BREAKPOINT);

  run_to(debuggee, base + opened);
  std::map<std::string, uint32_t> told;
  for (const DEBUG_EVENT &load : debuggee.libraries) {
    ASSERT_EQ(load.dwDebugEventCode, static_cast<DWORD>(LOAD_DLL_DEBUG_EVENT));
    const std::string name = image_name(debuggee, load);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(
        told.emplace(std::filesystem::canonical(name).string(), load.u.LoadDll.lpBaseOfDll).second)
        << name << " told twice";
    // The image is the library's twin: a PE image.
    char head[2] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(load.u.LoadDll.hFile, head, 2, &got, nullptr)) << name;
    EXPECT_EQ(std::string(head, got), "MZ") << name;
  }
  const std::map<std::string, uint32_t> mapped = guest_libraries(pid, program, base);
  EXPECT_EQ(told, mapped);
  const std::string twice = std::filesystem::canonical(library).string();
  ASSERT_TRUE(mapped.count(twice)) << "the library opened is mapped";
  EXPECT_TRUE(mapped.count(std::filesystem::canonical("/lib/ld-linux.so.2").string()));
  EXPECT_GE(mapped.size(), 3u) << "the dynamic linker, the C library and the library opened";

  debuggee.libraries.clear();
  run_to(debuggee, base + closed);
  ASSERT_EQ(debuggee.libraries.size(), 1u);
  EXPECT_EQ(debuggee.libraries[0].dwDebugEventCode, static_cast<DWORD>(UNLOAD_DLL_DEBUG_EVENT));
  EXPECT_EQ(debuggee.libraries[0].u.UnloadDll.lpBaseOfDll, told[twice]);
  std::map<std::string, uint32_t> left = told;
  left.erase(twice);
  EXPECT_EQ(guest_libraries(pid, program, base), left);

  event = debuggee.go();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.ExitProcess.dwExitCode, 0u);
  EXPECT_TRUE(debuggee.resume());
  EXPECT_EQ(read_text(folder.path() + "/console.txt"), "42\n");
}

} // namespace
