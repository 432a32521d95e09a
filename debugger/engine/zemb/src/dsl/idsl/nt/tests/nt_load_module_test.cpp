// Module loading of the Win32 process: the image name from the debuggee or
// the image file, the image looked up through a recording loader, and the
// module with its sections.
#include "held_debuggee.hpp"
#include "test_images.hpp"

#include "idsl/address_space.hpp"
#include "idsl/module.hpp"
#include "idsl/process_listeners.hpp"
#include "idsl/section.hpp"
#include "nt/nt_event_records.hpp"

#include <win32/file.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

constexpr uint32_t names = 0x00500000;
constexpr uint32_t base = 0x63000000;

// One thread without events and one page at NAMES. No other address is scripted, which lets a test
// use 0x00900000 as a pointer that cannot be read.
win32::script::Script script() {
  win32::script::Script s;
  s.program = "PROG.EXE";
  s.threads.push_back(win32::script::Thread{501, {}, 0});
  win32::script::Page page;
  page.address = names;
  s.pages.push_back(page);
  return s;
}

std::vector<uint8_t> narrow(const std::string &text) { return {text.begin(), text.end()}; }

// Low byte first with a zero high byte, so 'P' becomes 50 00. This holds for ASCII text only.
std::vector<uint8_t> utf16(const std::string &text) {
  std::vector<uint8_t> bytes;
  for (char c : text) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(0);
  }
  return bytes;
}

// The directory iterator's own descriptor is counted too. It is there on each call, so two counts
// can be compared, but one alone is one too high.
size_t open_descriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// Keeps the modules in the order they were announced. The pointers are not owned, and the pointer
// of a removed module stays in the list.
class Module_Counter : public Process_Listener {
public:
  void module_added(Module *module) override { added.push_back(module); }
  void module_removed(Module *) override {}
  void process_event(Process *) override {}
  void process_stopped(const IString &, uint8_t) override {}
  void thread_added(Thread *, uint8_t) override {}
  void thread_removed(Thread *, uint8_t) override {}
  std::vector<Module *> added;
};

class Load_Module_Test : public ::testing::Test {
protected:
  Load_Module_Test() : debuggee_(script()) {
    debuggee_.process()->add_listener(&listener_);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orx-load-module-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  ~Load_Module_Test() override { std::filesystem::remove_all(dir_); }

  Fake_Image_Loader &loader() { return debuggee_.services().loader(); }
  NT_Process *process() { return debuggee_.process(); }

  // The pointer at NAMES leads to the text at NAMES + 0x100.
  void put_name(const std::vector<uint8_t> &text) {
    // The room for text is 600 bytes, just what the longest cases fill: 600 narrow characters or
    // 300 UTF-16 units, with no NUL behind them in this buffer. Shorter text is followed by zeros,
    // which also wipe what the case before left.
    std::vector<uint8_t> bytes(0x100 + 600, 0);
    // Stored low byte first, as the debuggee would hold it: 0x00500100 becomes 00 01 50 00.
    const uint32_t at = names + 0x100;
    for (int i = 0; i < 4; ++i)
      bytes[i] = static_cast<uint8_t>(at >> (8 * i));
    std::copy(text.begin(), text.end(), bytes.begin() + 0x100);
    SIZE_T written = 0;
    ASSERT_TRUE(WriteProcessMemory(process()->process_handle(), names, bytes.data(), bytes.size(),
                                   &written));
  }
  std::string write_image(const std::string &file, const pefix::Bytes &bytes) {
    const std::string path = dir_ + "/" + file;
    EXPECT_TRUE(pefix::write_file(path, bytes));
    return path;
  }
  HANDLE open(const std::string &path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                       nullptr);
  }
  // Wraps one event in a list of one record and returns the result of load_module(), which the
  // tests expect to be 0 with a module added to MODULES and 1 with none. The record lives in this
  // stack frame, so it is valid for this call only.
  uint32_t load(const LOAD_DLL_DEBUG_INFO &details, CUL_Pointer_List<Module> &modules,
                uint32_t quiet = 0, const std::string &name = std::string()) {
    NT_Module_Load_Record record(details, IString(name));
    CUL_Pointer_List<Module_Load_Record> records(1);
    records.append(&record);
    return process()->load_module(modules, quiet, records);
  }

  // The listener outlives the debuggee, whose process tells it of the
  // modules that go with it.
  Module_Counter listener_;
  Held_Debuggee debuggee_;
  std::string dir_;
};

// With no image registered each load gives 1, and the loader's record of requests shows which name
// was worked out. Names are cut at 259 characters in both encodings, so 600 narrow bytes and 300
// UTF-16 units both end up at 259.
TEST_F(Load_Module_Test, TheNameInTheDebuggee) {
  struct Case {
    const char *what;
    std::vector<uint8_t> text;
    uint16_t unicode;
    std::string name;
  };
  const Case cases[] = {
      {"narrow", narrow("PROG.DLL"), 0, "PROG.DLL"},
      {"UTF-16", utf16("PROG.DLL"), 1, "PROG.DLL"},
      {"520 bytes without a NUL", narrow(std::string(600, 'A')), 0, std::string(259, 'A')},
      {"260 units without a NUL", utf16(std::string(300, 'B')), 1, std::string(259, 'B')},
      {"an empty text", {}, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    put_name(c.text);
    loader().asked.clear();
    LOAD_DLL_DEBUG_INFO details{};
    details.lpBaseOfDll = base;
    details.lpImageName = names;
    details.fUnicode = c.unicode;
    CUL_Pointer_List<Module> modules;
    EXPECT_EQ(load(details, modules), 1u) << "the loader knows no image";
    // An empty text counts as no name and, without a file to turn to, the loader is not asked.
    if (c.name.empty())
      EXPECT_TRUE(loader().asked.empty());
    else
      EXPECT_EQ(loader().asked, (std::vector<std::pair<std::string, bool>>{{c.name, false}}));
    EXPECT_EQ(modules.count(), 0u);
  }
  // Neither a name nor a file: nothing is asked.
  loader().asked.clear();
  // The first pointer is null and the second lies outside the scripted page.
  for (uint32_t pointer_at : {0u, 0x00900000u}) {
    LOAD_DLL_DEBUG_INFO details{};
    details.lpImageName = pointer_at;
    CUL_Pointer_List<Module> modules;
    EXPECT_EQ(load(details, modules), 1u);
  }
  EXPECT_TRUE(loader().asked.empty());
  EXPECT_TRUE(listener_.added.empty());
}

TEST_F(Load_Module_Test, AFoundImageBecomesAModuleAtTheLoadBase) {
  loader().images["PROG.DLL"] = write_image("prog.dll", test_images::image("", {}));
  put_name(narrow("PROG.DLL"));
  // The second round loads 0x100000 higher, at 0x63100000, since the first module stays in the
  // address space. That is why two modules are counted at the end.
  for (uint32_t quiet : {0u, 1u}) {
    SCOPED_TRACE(quiet);
    listener_.added.clear();
    LOAD_DLL_DEBUG_INFO details{};
    details.lpBaseOfDll = base + quiet * 0x100000;
    details.lpImageName = names;
    CUL_Pointer_List<Module> modules;
    ASSERT_EQ(load(details, modules, quiet), 0u);
    ASSERT_EQ(modules.count(), 1u);
    Module *module = modules.at(0);
    EXPECT_EQ(module->load_base(), details.lpBaseOfDll);
    EXPECT_EQ(module->image_flag(), 0u) << "a DLL";
    ASSERT_EQ(module->sections().count(), 2u);
    const Section *text = module->sections().at(0);
    EXPECT_EQ(text->number(), 1u);
    EXPECT_EQ(text->name().str(), ".text");
    EXPECT_EQ(text->is_code(), 1u);
    EXPECT_EQ(text->start().address(), Unsigned_Bits(details.lpBaseOfDll + 0x1000));
    EXPECT_EQ(text->size(), Unsigned_Bits(0x30u));
    EXPECT_EQ(module->sections().at(1)->start().address(),
              Unsigned_Bits(details.lpBaseOfDll + 0x2000));
    // The section covers 0x1000 up to 0x1030, size 0x30, so 0x102F is its last byte.
    EXPECT_EQ(process()->address_space()->find_section(Unsigned_Bits(details.lpBaseOfDll + 0x102F)),
              text);
    // A quiet load adds the module to the address space without telling the listener.
    EXPECT_EQ(listener_.added,
              quiet == 0 ? std::vector<Module *>{module} : std::vector<Module *>{});
  }
  EXPECT_EQ(process()->address_space()->modules().count(), 2u);
}

// Without a name pointer the name comes from the image file behind hFile: its export name in upper
// case, or "?" when it has none. The request's flag is true here, while it is false for names read
// from the debuggee.
TEST_F(Load_Module_Test, TheImageFileNamesTheModuleWhenTheDebuggeeDoesNot) {
  struct Case {
    const char *what;
    std::string export_name;
    std::string asked;
  };
  const Case cases[] = {
      {"the image's own name", "dname.dll", "DNAME.DLL"},
      {"no name in the image", "", "?"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = write_image(
        "lib.dll", c.export_name.empty() ? test_images::image("", {})
                                         : test_images::image(c.export_name, {{"f", 0, 0x10}}));
    loader().images.clear();
    loader().images[c.asked] = path;
    loader().asked.clear();
    LOAD_DLL_DEBUG_INFO details{};
    details.hFile = open(path);
    ASSERT_NE(details.hFile, INVALID_HANDLE_VALUE);
    details.lpBaseOfDll = base;
    CUL_Pointer_List<Module> modules;
    ASSERT_EQ(load(details, modules), 0u);
    EXPECT_EQ(loader().asked, (std::vector<std::pair<std::string, bool>>{{c.asked, true}}));
    ASSERT_EQ(modules.count(), 1u);
    EXPECT_EQ(modules.at(0)->sections().count(), 2u);
    EXPECT_FALSE(CloseHandle(details.hFile)) << "the event's handle is closed";
    // The next case loads at the same base, so this module has to make room first.
    process()->address_space()->remove_module(modules.at(0));
  }
}

// Both cases fail after the event's file was opened: one lookup finds nothing, the other leads to
// 64 bytes of 'x'. The event's handle must be closed either way.
TEST_F(Load_Module_Test, NoImageLeavesNoStreamOpen) {
  const std::string pe = write_image("known.dll", test_images::image("", {}));
  const std::string junk = write_image("junk.dll", pefix::Bytes(64, 'x'));
  struct Case {
    const char *what;
    std::string path;
    bool known;
  };
  const Case cases[] = {
      {"the loader does not know the image", pe, false},
      {"the file is no image", junk, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    loader().images.clear();
    if (c.known)
      loader().images["LIB.DLL"] = c.path;
    // Counted before the file is opened, so an equal count afterwards means that the event's
    // handle and any stream opened for the image are gone.
    const size_t before = open_descriptors();
    LOAD_DLL_DEBUG_INFO details{};
    details.hFile = open(c.path);
    ASSERT_NE(details.hFile, INVALID_HANDLE_VALUE);
    CUL_Pointer_List<Module> modules;
    EXPECT_EQ(load(details, modules, 0, "LIB.DLL"), 1u);
    EXPECT_EQ(modules.count(), 0u);
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_FALSE(CloseHandle(details.hFile));
  }
  EXPECT_TRUE(listener_.added.empty());
}

} // namespace
