/*
 * Checks the i386 register description as the engine builds it: register numbers, flags, nesting,
 * groups and the mapping of ST registers to physical ones. Most tests wrap the description shared
 * by the process in a machine and compare it with tables. Others build a second description, to
 * show that expressions are shared and that group names come from the message catalog. The last
 * test follows the same description through the host services to the program model.
 */
#include "epdc/session/program_model_root.hpp"
#include "fake_hsl_context.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/intel_instruction_set.hpp"
#include "model/registers/intel_register_description.hpp"
#include "model/registers/intel_registers.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

// Looks up a register for a test that needs a reference. A missing number is recorded as a
// failure, and a blank register is returned so that the remaining checks can run.
const HSL_Register &reg(const HSL_Machine &machine, uint32_t number) {
  const HSL_Register *found = machine.register_at(number);
  EXPECT_NE(found, nullptr) << number;
  // Static because the blank register keeps this descriptor's address and is itself returned by
  // reference.
  static const HSL_Register_Descriptor none{};
  static const HSL_Register missing(none, nullptr, nullptr);
  return found == nullptr ? missing : *found;
}

TEST(IntelRegisterDescriptionTest, OneI386DescriptionPerProcess) {
  const Intel_Processor_Description *first = intel_i386_description(nullptr);
  ASSERT_NE(first, nullptr);
  // A second call must give the same object, not an equal one.
  EXPECT_EQ(intel_i386_description(nullptr), first);
  EXPECT_EQ(first->name(), "i386");
  EXPECT_EQ(first->register_count(), 106u);
  ASSERT_NE(first->instruction_set(), nullptr);
  EXPECT_EQ(first->instruction_set()->name(), IString("Intel"));
  EXPECT_EQ(first->instruction_set()->value().low_word(), 16u);
  ASSERT_NE(first->program_counter(), nullptr);
  EXPECT_EQ(first->program_counter()->number(), uint32_t(reg_EIP));
  // Counts across the whole table, so a second register flagged as instruction pointer would be
  // noticed as well as a missing one.
  uint32_t instruction_pointers = 0;
  for (uint32_t p = 0; p < first->register_count(); ++p)
    if (first->register_at_position(p)->is_instruction_pointer()) {
      ++instruction_pointers;
      EXPECT_EQ(first->register_at_position(p)->flags(), 0x17);
    }
  EXPECT_EQ(instruction_pointers, 1u);
}

TEST(IntelRegisterDescriptionTest, NumbersAndPositions) {
  const HSL_Machine machine(intel_i386_description(nullptr));
  const HSL_Machine_Description &d = *machine.description();
  // In the table AH comes before AL, while their numbers run the other way.
  EXPECT_EQ(d.register_at_position(2)->name(), "AH");
  EXPECT_EQ(d.register_at_position(2)->number(), 3u);
  EXPECT_EQ(d.register_at_position(3)->name(), "AL");
  EXPECT_EQ(d.register_at_position(3)->number(), 2u);
  struct Case {
    uint32_t number;
    const char *name;
  };
  // SF and ES each appear twice: two registers may share a name while their numbers differ, so a
  // number is the reliable key.
  const Case cases[] = {{reg_AL, "AL"},      {reg_AH, "AH"},      {reg_BL, "BL"},    {reg_BH, "BH"},
                        {reg_CL, "CL"},      {reg_CH, "CH"},      {reg_DL, "DL"},    {reg_DH, "DH"},
                        {reg_EBP, "EBP"},    {reg_ESP, "ESP"},    {reg_EIP, "EIP"},  {reg_CS, "CS"},
                        {reg_SS, "SS"},      {reg_FPSW_SF, "SF"}, {reg_SF, "SF"},    {reg_ES, "ES"},
                        {reg_FPSW_ES, "ES"}, {reg_ST0, "ST0"},    {reg_LEN3, "LEN3"}};
  for (const Case &c : cases) {
    EXPECT_EQ(reg(machine, c.number).name(), c.name) << c.number;
    EXPECT_EQ(reg(machine, c.number).number(), c.number);
  }
  // Every number 0..105 has exactly one register.
  std::set<uint32_t> numbers;
  // Inserts the number each register reports about itself; a wrong or repeated one would leave the
  // set short of 106.
  for (uint32_t n = 0; n < 106; ++n)
    numbers.insert(reg(machine, n).number());
  EXPECT_EQ(numbers.size(), 106u);
  EXPECT_EQ(machine.register_at(106), nullptr);
  // The constant exists, but this description has no register for it.
  EXPECT_EQ(machine.register_at(reg_ID), nullptr);
}

TEST(IntelRegisterDescriptionTest, FlagsKindsAndFields) {
  const HSL_Machine machine(intel_i386_description(nullptr));
  struct Case {
    uint32_t number;
    bool writable;
    bool listed;
    uint32_t bits;
    uint8_t kind;
  };
  // Single flags and fields are not listed, as they are reached through their parent. Some
  // registers and flags, such as CS, TF and IF, are read-only.
  const Case cases[] = {
      {reg_CS, false, true, 16, 0},    {reg_DS, true, true, 16, 0},  {reg_TF, false, false, 1, 2},
      {reg_IF, false, false, 1, 2},    {reg_CF, true, false, 1, 2},  {reg_IOPL, false, false, 2, 0},
      {reg_EFLAGS, true, true, 32, 2}, {reg_AX, true, false, 16, 0}, {reg_ST3, true, true, 80, 1},
      {reg_TOP, true, false, 3, 0},    {reg_CC, true, false, 4, 0},  {reg_DR7, true, true, 32, 2},
      {reg_LEN3, true, false, 2, 2},   {reg_EIP, true, true, 32, 0},
  };
  for (const Case &c : cases) {
    const HSL_Register &r = reg(machine, c.number);
    EXPECT_EQ(r.is_writable(), c.writable) << r.name();
    EXPECT_EQ(r.is_listed(), c.listed) << r.name();
    EXPECT_EQ(r.bit_size(), c.bits) << r.name();
    EXPECT_EQ(r.kind(), c.kind) << r.name();
    // Just the eight ST registers are computed, because the physical register behind them depends
    // on TOP.
    EXPECT_EQ(r.is_computed(), c.number >= reg_ST0 && c.number <= reg_ST7) << r.name();
  }
  const HSL_Register &eflags = reg(machine, reg_EFLAGS);
  ASSERT_EQ(eflags.children().size(), 13u);
  const char *flags[] = {"CF", "PF", "AF",   "ZF", "SF", "TF", "IF",
                         "DF", "OF", "IOPL", "NT", "RF", "VM"};
  for (size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(eflags.children()[i]->name(), flags[i]);
    EXPECT_EQ(eflags.children()[i]->parent(), &eflags);
  }
  // The field count in the descriptor reserves room and does not limit or predict the children:
  // here there is space for at least 17 but 13 are added.
  EXPECT_EQ(eflags.children().capacity() >= 17u, true);
  const HSL_Register &eax = reg(machine, reg_EAX);
  const HSL_Register &ax = reg(machine, reg_AX);
  // The nesting goes level by level: EAX holds AX, and AX holds AH and AL.
  ASSERT_EQ(eax.children().size(), 1u);
  EXPECT_EQ(eax.children()[0], &ax);
  ASSERT_EQ(ax.children().size(), 2u);
  EXPECT_EQ(ax.children()[0], &reg(machine, reg_AH));
  EXPECT_EQ(ax.children()[1], &reg(machine, reg_AL));
  EXPECT_EQ(reg(machine, reg_DR6).children().size(), 7u);
  EXPECT_EQ(reg(machine, reg_DR7).children().size(), 18u);
  EXPECT_EQ(reg(machine, reg_FPSW).children().size(), 11u);
  EXPECT_EQ(reg(machine, reg_FPCW).children().size(), 8u);
}

TEST(IntelRegisterDescriptionTest, GroupsListTopLevelRegisters) {
  const HSL_Machine machine(intel_i386_description(nullptr));
  const auto &groups = *machine.register_groups();
  ASSERT_EQ(groups.size(), 5u);
  struct Case {
    const char *name;
    uint8_t kind;
    // Names in the order the group must list them, which is table order.
    std::vector<const char *> listed;
  };
  const Case cases[] = {
      {"General Purpose", 1, {"EAX", "EBX", "ECX", "EDX", "EBP", "ESP", "ESI", "EDI"}},
      {"Status and Instruction", 2, {"EIP", "EFLAGS"}},
      {"Segment", 2, {"CS", "DS", "ES", "FS", "GS", "SS"}},
      {"Floating Point",
       0,
       {"FPCW", "FPSW", "FPTW", "FPEIP", "FPCS", "FPEDP", "FPDS", "ST0", "ST1", "ST2", "ST3", "ST4",
        "ST5", "ST6", "ST7"}},
      {"Debug", 2, {"DR0", "DR1", "DR2", "DR3", "DR6", "DR7"}},
  };
  for (size_t g = 0; g < 5; ++g) {
    // A group's number equals its place in the list.
    EXPECT_EQ(groups[g]->number(), g);
    EXPECT_EQ(groups[g]->name(), cases[g].name);
    EXPECT_EQ(groups[g]->kind(), cases[g].kind);
    ASSERT_EQ(groups[g]->registers().size(), cases[g].listed.size()) << cases[g].name;
    for (size_t i = 0; i < cases[g].listed.size(); ++i) {
      EXPECT_EQ(groups[g]->registers()[i]->name(), cases[g].listed[i]);
      // The link must hold both ways: the group lists the register and the register points back to
      // the group.
      EXPECT_EQ(groups[g]->registers()[i]->group(), groups[g].get());
    }
  }
}

TEST(IntelRegisterDescriptionTest, FindRegister) {
  const HSL_Machine machine(intel_i386_description(nullptr));
  EXPECT_EQ(machine.find_register(" eax "), &reg(machine, reg_EAX));
  // Two registers carry this name, and the search must stop at the first one in the table. The
  // same goes for ES below.
  EXPECT_EQ(machine.find_register("SF")->number(), 26u);
  EXPECT_EQ(machine.find_register("ES")->number(), 37u);
  EXPECT_EQ(machine.find_register("st7")->number(), 74u);
  EXPECT_EQ(machine.find_register("XYZ"), nullptr);
}

TEST(IntelRegisterDescriptionTest, PhysicalEntriesFollowTop) {
  const HSL_Machine machine(intel_i386_description(nullptr));
  struct Case {
    uint32_t top;
    uint32_t st;
    const char *physical;
  };
  // The physical number is (TOP + ST) & 7: 6 + 3 is 9, which wraps to R1, and 7 + 1 is 8, which
  // wraps to R0. Without wrapping, 5 + 0 gives R5.
  const Case cases[] = {{6, 3, "R1"}, {5, 0, "R5"}, {7, 1, "R0"}, {0, 7, "R7"}, {3, 4, "R7"}};
  for (const Case &c : cases) {
    Fake_HSL_Context context;
    // 0x4101 sets bits 0, 8 and 14, all outside TOP in bits 11 to 13. Bits 0 and 8 are lost in the
    // shift; bit 14 lands on bit 3, where the mask removes it.
    context.registers[reg_FPSW] = (c.top << 11) | 0x4101; // other status bits stay out
    const char *const *entry = reg(machine, reg_ST0 + c.st).physical_entry(context);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(*entry, c.physical) << "TOP " << c.top << " ST" << c.st;
  }
  Fake_HSL_Context context;
  // EAX is not computed, so it has no physical entry and the context must not be asked for any
  // register.
  EXPECT_EQ(reg(machine, reg_EAX).physical_entry(context), nullptr);
  EXPECT_EQ(context.register_reads, 0);
}

TEST(IntelRegisterDescriptionTest, ExpressionsAreBuiltOnce) {
  // Makes sure the shared description exists before the second one is built.
  intel_i386_description(nullptr);
  auto second = build_intel_description("i386", 106, nullptr);
  const HSL_Machine machine(intel_i386_description(nullptr));
  // ST0 needs no offset: push the status word, push 11, shift, push 7, and. The other seven also
  // push their index and add it, which makes seven operators.
  EXPECT_EQ(reg(machine, reg_ST0).expression()->size(), 5u);
  for (uint32_t i = 1; i < 8; ++i)
    EXPECT_EQ(reg(machine, reg_ST0 + i).expression()->size(), 7u);
  // Compares addresses: both descriptions must use one and the same expression object.
  EXPECT_EQ(second->register_numbered(reg_ST1)->expression(), reg(machine, reg_ST1).expression());
  // A description built later and then destroyed leaves the expressions working.
  second.reset();
  Fake_HSL_Context context;
  context.registers[reg_FPSW] = 6u << 11;
  // An expression holds a plain pointer to the register it reads. If building the second
  // description had redirected that pointer to its own status word, this evaluation would use a
  // destroyed register. With TOP 6, ST3 is again R1.
  EXPECT_STREQ(*reg(machine, reg_ST3).physical_entry(context), "R1");
}

// Message texts from the engine's catalog, with one text taken away.
class Catalog_Names : public Host_OS_Services {
public:
  using Host_OS_Services::Host_OS_Services;
  IString &message_text(IString &result, uint32_t number) override {
    // An empty text imitates a message the catalog lacks, which must make the description fall
    // back to its built-in name.
    if (number == missing)
      return result = IString();
    return Host_OS_Services::message_text(result, number);
  }
  // 0 matches none of the message numbers used here, so the catalog is left whole.
  uint32_t missing = 0;
};

TEST(IntelRegisterDescriptionTest, GroupNamesComeFromTheCatalog) {
  Engine_Host_Services host(nullptr);
  const char *bin = std::getenv("ORX_BIN_DIR");
  // The catalog is looked for under this directory, so the test fails at once if the variable is
  // not set.
  ASSERT_NE(bin, nullptr);
  Catalog_Names names(&host, IString(bin));
  // In group order, not numeric order: 103 belongs to the second group and 102 to the third.
  const uint32_t messages[] = {101, 103, 102, 104, 123};
  const char *defaults[] = {"General Purpose", "Status and Instruction", "Segment",
                            "Floating Point", "Debug"};
  // The first round takes nothing away; the second removes the text for the Segment group.
  for (uint32_t missing : {0u, 102u}) {
    names.missing = missing;
    // Built anew in each round, because the shared description is made once and could not pick up
    // changed names.
    auto description = build_intel_description("i386", 106, &names);
    for (size_t g = 0; g < 5; ++g) {
      IString text;
      // Reads the text through the plain services class, so the expected name comes from the
      // catalog even when the override hides it.
      Host_OS_Services(&host, IString(bin)).message_text(text, messages[g]);
      // An empty catalog text would make the comparison below meaningless.
      ASSERT_FALSE(text.isEmpty()) << messages[g];
      const std::string expected = messages[g] == missing ? defaults[g] : text.str();
      EXPECT_EQ(description->groups()[g]->name(), expected) << messages[g];
    }
  }
}

// The smallest model root the test can create: it passes the host on and has no debuggee system.
struct Model_Root : Program_Model_Root {
  explicit Model_Root(Engine_Host_Services *host) : Program_Model_Root(host, nullptr) {}
  Debuggee_OS *system() override { return nullptr; }
};

TEST(IntelRegisterDescriptionTest, TheHostMachineIsTheI386Description) {
  Engine_Host_Services host(nullptr);
  HSL_Machine *machine = host.machine();
  ASSERT_NE(machine, nullptr);
  // Asking again must give the same machine, not a new one.
  EXPECT_EQ(host.machine(), machine);
  // The host must use the shared description, so that register pointers from either source can be
  // compared.
  EXPECT_EQ(machine->description(), intel_i386_description(nullptr));
  const Intel_Instruction_Set *set = machine->instruction_set();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set, intel_i386_description(nullptr)->instruction_set());
  Model_Root root(&host);
  EXPECT_EQ(root.instruction_set(), set);
  Model_Root without_host(nullptr);
  // With no host there is no machine to ask, and the answer must be nullptr.
  EXPECT_EQ(without_host.instruction_set(), nullptr);
}

} // namespace
