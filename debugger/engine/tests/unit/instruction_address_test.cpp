// A new instruction address typed into the instruction-pointer row: checked
// against the parts, completed with the selector in 16-bit code, and given
// to the debuggee thread.
#include "model/registers/epdc_registers.hpp"

#include "change_item_fakes.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/register_context.hpp"
#include "loader_fakes.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/registers/intel_register_description.hpp"
#include "model/registers/register_item.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model/views/part_listing.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Registers read as 0; the new instruction addresses are recorded.
class Jump_Thread : public Item_Thread, public Register_Context {
public:
  explicit Jump_Thread(HSL_Machine *machine) : Item_Thread("1", machine) {}
  Register_Context *register_context() override { return this; }
  uint16_t read_register(const HSL_Register &, Unsigned_Bits &value, uint8_t &tag) override {
    value = Unsigned_Bits(0u);
    tag = 0;
    return 0;
  }
  uint16_t write_register(const HSL_Register &, const Unsigned_Bits &) override { return 1; }
  uint16_t set_pc_register(const Unsigned_Bits &address) override {
    jumps.push_back(address.low_word());
    return answer;
  }
  std::vector<uint32_t> jumps;
  uint16_t answer = 0;
};

class Positioned_Thread : public Item_Program_Thread {
public:
  using Item_Program_Thread::Item_Program_Thread;
  Unsigned_Bits current_address() override { return Unsigned_Bits(address); }
  uint32_t address = 0;
};

// Texts become addresses in one space: the offset after a selector, or the
// whole text, read as hexadecimal.
class Text_Process : public Fake_Program_Process {
public:
  std::unique_ptr<Location> address_from_text(const IString &text, uint32_t radix) override {
    queries.emplace_back(text.str(), radix);
    std::string digits = text.str();
    if (size_t colon = digits.find(':'); colon != std::string::npos)
      digits = digits.substr(colon + 1);
    if (digits.empty() || digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
      return nullptr;
    return space.make_location(Unsigned_Bits(uint32_t(std::stoul(digits, nullptr, 16))));
  }
  Fake_Address_Space space{nullptr};
};

// A part whose listing shows its addresses in selector:offset form when it
// is 16-bit code.
class Listed_Part : public Fake_Part, public Listing_Source {
public:
  Listed_Part(uint32_t identifier, EPDC_Module *module) : Fake_Part(identifier, module, nullptr) {}
  const Unsigned_Bits_Holder *disassembler() override { return nullptr; }
  std::vector<Code_Range> code_ranges() override { return {}; }
  bool read_code(CUL_Buffer &, uint32_t, uint32_t) override { return false; }
  bool segmented_text(uint32_t address, IString &text) override {
    if (!sixteen_bit)
      return false;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0047:%4.4X", address & 0xFFFF);
    text = buffer;
    return true;
  }
  std::vector<Entry_Start> entry_starts() override { return {}; }
  IString function_name_at(uint32_t) override { return IString(); }
  IString code_name_at(uint32_t) override { return IString(); }
  IString message_text(uint32_t) override { return IString(); }
  bool sixteen_bit = false;
};

class Instruction_Address_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    machine = std::make_unique<HSL_Machine>(intel_i386_description(session->os_services()));
    debuggee = std::make_unique<Jump_Thread>(machine.get());
    controller = std::make_unique<Positioned_Thread>(debuggee.get());
    thread = std::make_unique<EPDC_Thread>(controller.get(), 7, model);
    model->set_debuggee(&process);
    auto module = std::make_unique<Fake_Module>(1, nullptr);
    auto made = std::make_unique<Listed_Part>(1, module.get());
    part = made.get();
    part->no_debug = true;
    part->low = 0x401000;
    part->high = 0x402000;
    module->add_part_without_debug_info(std::move(made));
    model->part_table()->add_module(std::move(module));
    thread->location().part = 1;
    controller->address = 0x401010;
    thread->registers()->open_groups(0, 0);
    for (const auto &row : thread->registers()->rows())
      if (std::string(row->hsl_register()->name()) == "EIP")
        eip = row.get();
  }
  void TearDown() override {
    model->set_debuggee(nullptr);
    thread.reset();
    Model_Fixture::TearDown();
  }

  Text_Process process;
  std::unique_ptr<HSL_Machine> machine;
  std::unique_ptr<Jump_Thread> debuggee;
  std::unique_ptr<Positioned_Thread> controller;
  std::unique_ptr<EPDC_Thread> thread;
  Listed_Part *part = nullptr;
  Register_Item *eip = nullptr;
};

} // namespace

TEST_F(Instruction_Address_Test, AnAddressInsideAPartMovesTheThread) {
  ASSERT_NE(eip, nullptr);
  EXPECT_EQ(eip->set_value("401020"), 0u);
  EXPECT_EQ(debuggee->jumps, (std::vector<uint32_t>{0x401020}));
  EXPECT_EQ(process.queries.back(), (std::pair<std::string, uint32_t>{"00401020", 16}));
  EXPECT_EQ(eip->write_pending(), 0u) << "the thread was moved, no register written";
  // The thread refuses the new address.
  debuggee->answer = 1;
  EXPECT_EQ(eip->set_value("401030"), 1u);
  EXPECT_EQ(debuggee->jumps.size(), 2u);
}

TEST_F(Instruction_Address_Test, RefusedWithoutPartOrOutsideEveryPart) {
  ASSERT_NE(eip, nullptr);
  // Outside every part: this session allows no addresses outside parts.
  EXPECT_EQ(eip->set_value("501000"), 1u);
  // A text that names no address.
  EXPECT_EQ(eip->set_value("0x"), 1u);
  // The thread's position is in no known part.
  thread->location().part = 9;
  EXPECT_EQ(eip->set_value("401020"), 1u);
  EXPECT_TRUE(debuggee->jumps.empty());
}

TEST_F(Instruction_Address_Test, SixteenBitCodeTakesTheSelectorOfTheCurrentAddress) {
  part->sixteen_bit = true;
  part->low = 0x1000;
  part->high = 0x2000;
  controller->address = 0x1234;
  const HSL_Register &reg = *eip->hsl_register();
  struct Case {
    const char *typed;
    uint32_t answer;
    const char *queried;
  };
  const Case cases[] = {
      // A short offset: the current selector and the last four digits.
      {"00001020", 0, "0047:1020"},
      {"000000001FFE", 0, "0047:1FFE"},
      // A selector given, or a value of 0x10000 and more: as typed.
      {"0047:1030", 0, "0047:1030"},
      {"00011020", 1, "00011020"},
      // Four characters or fewer cannot be completed.
      {"1020", 1, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    process.queries.clear();
    EXPECT_EQ(thread->registers()->set_instruction_address(IString(c.typed), reg), c.answer);
    if (c.queried == nullptr)
      EXPECT_TRUE(process.queries.empty());
    else
      EXPECT_EQ(process.queries, (std::vector<std::pair<std::string, uint32_t>>{{c.queried, 16}}));
  }
  EXPECT_EQ(debuggee->jumps, (std::vector<uint32_t>{0x1020, 0x1FFE, 0x1030}));
}
