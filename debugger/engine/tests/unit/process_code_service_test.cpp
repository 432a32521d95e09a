// The code service of a module over the program model's process wrapper and
// a scripted debuggee whose memory holds one page of code.
#include "model/parts/process_code_service.hpp"

#include "cul/cul_buffer.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/location.hpp"
#include "idsl/module.hpp"
#include "idsl/module_address.hpp"
#include "idsl/section.hpp"
#include "images/image_file.hpp"
#include "model_fixture.hpp"
#include "program/program_process.hpp"
#include "program_debuggee_fakes.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

namespace {

// The readable page is the first half of section 1 of the first m.exe, which SetUp gives 0x1000
// bytes at the same base. From 0x401800 on, an address can be placed in a module and still not be
// read.
constexpr uint32_t code_start = 0x401000;
constexpr uint32_t code_size = 0x800;

// Reads succeed only inside [code_start, code_start + code_size).
class Memory_Space : public Scripted_Space {
public:
  using Scripted_Space::Scripted_Space;
  uint32_t read_raw(CUL_Buffer &out, const Unsigned_Bits &address, uint32_t length) override {
    const uint32_t at = address.low_word();
    // A read is all or nothing: one byte past the end refuses the whole request and leaves the
    // buffer untouched. Four bytes at 0x4017FC end exactly at 0x401801 - 1 and pass, five do not.
    // The sums are made in 64 bits because at + length could wrap in 32 bits and seem to lie
    // inside.
    if (at < code_start || uint64_t{at} + length > uint64_t{code_start} + code_size)
      return 0;
    std::vector<uint8_t> bytes(length);
    for (uint32_t i = 0; i < length; ++i)
      bytes[i] = byte_at(at + i);
    out = CUL_Buffer(bytes.data(), length);
    return length;
  }
  std::unique_ptr<Location_Range> readable_range(const Location &location) override {
    const uint32_t at = location.address().low_word();
    // The first test must come first: below code_start the unsigned subtraction would wrap.
    if (at < code_start || at - code_start >= code_size)
      return nullptr;
    // The range is given as base and size, not as two bounds, and is the whole page whichever
    // address inside it was asked for.
    return make_range(Unsigned_Bits(code_start), Unsigned_Bits(code_size));
  }
  // The byte depends on its address, so a read from the wrong place shows up: 0x401000 gives 3,
  // 0x401001 gives 10. As 7 is odd, 256 neighbouring addresses all differ.
  static uint8_t byte_at(uint32_t address) { return static_cast<uint8_t>(address * 7 + 3); }
};

// A process whose modules live in the memory space.
class Memory_Process : public Scripted_Process {
public:
  Memory_Process() : Scripted_Process("12"), memory_(this) {}
  Address_Space *address_space() override { return &memory_; }
  void load_into_memory(const std::string &file,
                        const std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> &sections) {
    // The module keeps a plain pointer to its image file. Holding the files by unique_ptr keeps
    // them in place when the vector grows.
    files_.push_back(std::make_unique<Image_File>(IString(file), IString(), nullptr, nullptr));
    auto *module = new Module(&memory_, files_.back().get(), 0, 0);
    // The tuples hold number, base and size, but Section takes the size before the base.
    for (const auto &[number, base, size] : sections)
      module->add_section(new Section(&memory_, number, IString(".s" + std::to_string(number)), 1,
                                      0x20, size, base, 0));
    memory_.add_module(module);
    // Listeners are told last, when the module has its sections and is in the address space.
    notify_module_added(module);
  }

private:
  // Declared before memory_, so the image files outlive the space whose modules were built on
  // them.
  std::vector<std::unique_ptr<Image_File>> files_;
  Memory_Space memory_;
};

class Process_Code_Service_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    // m.exe is loaded twice at different bases, the second time without section 2. Its section 1
    // therefore has two places and its section 2 just one.
    process_.load_into_memory("m.exe", {{1, code_start, 0x1000}, {2, 0x402000, 0x100}});
    process_.load_into_memory("other.dll", {{1, 0x601000, 0x1000}});
    process_.load_into_memory("m.exe", {{1, 0x501000, 0x1000}});
    service_ = std::make_unique<Process_Code_Service>(&wrapper_, model);
  }
  // The service was built over the base fixture's model, so it goes before the base tears down.
  void TearDown() override {
    service_.reset();
    Model_Fixture::TearDown();
  }

  Memory_Process process_;
  Program_Process wrapper_{nullptr, &process_};
  std::unique_ptr<Process_Code_Service> service_;
};

TEST_F(Process_Code_Service_Test, ModuleAddressesArePlacedByTheProcess) {
  struct Case {
    const char *module;
    uint32_t section, offset;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"m.exe", 1, 0x10, {0x401010, 0x501010}},
      {"m.exe", 2, 0x4, {0x402004}},
      {"other.dll", 1, 0x20, {0x601020}},
      {"m.exe", 3, 0, {}},
      {"none.dll", 1, 0, {}},
  };
  for (const Case &c : cases) {
    const Module_Address address(c.module, c.section, Unsigned_Bits(c.offset));
    std::vector<uint32_t> found;
    service_->machine_addresses(found, address);
    // The vectors are compared in order, so the places must come in load order: offset 0x10 gives
    // 0x401010, then 0x501010.
    EXPECT_EQ(found, c.expected) << c.module << " " << c.section;
    std::unique_ptr<Location> location = service_->machine_location(address);
    // A single location is given for exactly one match; two matches yield null just as none does.
    if (c.expected.size() != 1) {
      EXPECT_EQ(location, nullptr) << "none or several";
      continue;
    }
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->address().low_word(), c.expected.front());
  }
  std::vector<Module_Address> forms;
  // The way back: 0x402010 less the section base 0x402000 is offset 0x10 in section 2.
  service_->module_addresses(forms, 0x402010);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].module_name().str(), "m.exe");
  EXPECT_EQ(forms[0].section(), 2u);
  EXPECT_EQ(forms[0].offset().low_word(), 0x10u);
  forms.clear();
  service_->module_addresses(forms, 0x300000);
  EXPECT_TRUE(forms.empty());
}

TEST_F(Process_Code_Service_Test, CodeIsReadOnlyWhereAllOfItCanBe) {
  struct Case {
    uint32_t address, length;
    bool read;
  } cases[] = {
      {code_start, 16, true},
      {code_start + code_size - 4, 4, true},
      {code_start + code_size - 4, 5, false},
      {code_start - 1, 2, false},
      {0x601000, 1, false},
  };
  for (const Case &c : cases) {
    CUL_Buffer out;
    EXPECT_EQ(service_->read_code(out, c.address, c.length), c.read) << std::hex << c.address;
    if (!c.read)
      continue;
    // The buffer may be longer than asked for; the bytes requested are the ones compared.
    ASSERT_GE(out.length(), c.length);
    for (uint32_t i = 0; i < c.length; ++i)
      EXPECT_EQ(out.bytes()[i], Memory_Space::byte_at(c.address + i)) << i;
  }
  uint32_t start = 0, length = 0;
  ASSERT_TRUE(service_->readable_range(code_start + 0x123, start, length));
  EXPECT_EQ(start, code_start);
  EXPECT_EQ(length, code_size);
  EXPECT_FALSE(service_->readable_range(0x601000, start, length));
}

TEST_F(Process_Code_Service_Test, WithoutAProcessNothingIsPlacedOrRead) {
  Process_Code_Service none(nullptr, nullptr);
  std::vector<uint32_t> found;
  none.machine_addresses(found, Module_Address("m.exe", 1, Unsigned_Bits(0u)));
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(none.machine_location(Module_Address("m.exe", 1, Unsigned_Bits(0u))), nullptr);
  std::vector<Module_Address> forms;
  none.module_addresses(forms, code_start);
  EXPECT_TRUE(forms.empty());
  CUL_Buffer out;
  EXPECT_FALSE(none.read_code(out, code_start, 1));
  uint32_t start = 0, length = 0;
  EXPECT_FALSE(none.readable_range(code_start, start, length));
  EXPECT_EQ(none.session(), nullptr);
  EXPECT_EQ(none.os_services(), nullptr);
  EXPECT_TRUE(none.message_text(158).str().empty());
  EXPECT_TRUE(none.setting(IString("dbg")).str().empty());
}

TEST_F(Process_Code_Service_Test, SessionServicesComeFromTheModel) {
  ASSERT_NE(service_->session(), nullptr);
  CUL_OS_Services *os = service_->os_services();
  ASSERT_NE(os, nullptr);
  EXPECT_NE(service_->disassembler(), nullptr);
  IString expected;
  os->message_text(expected, 158);
  EXPECT_EQ(expected.str(), "The code at this location cannot be used.");
  EXPECT_EQ(service_->message_text(158).str(), expected.str());
  ::unsetenv("DEBUG_dbg");
  EXPECT_TRUE(service_->setting(IString("dbg")).str().empty());
  ::setenv("DEBUG_dbg", "mydbg", 1);
  // The same service answered empty a moment ago, so the environment is read at each call and not
  // kept.
  EXPECT_EQ(service_->setting(IString("dbg")).str(), "mydbg");
  ::unsetenv("DEBUG_dbg");
}

} // namespace
