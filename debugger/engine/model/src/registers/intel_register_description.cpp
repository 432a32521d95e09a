/*
 * Describes the 32-bit Intel registers in static tables and wraps them in a machine description.
 * Building a description names its groups from the message texts and makes sure that the
 * expressions locating the floating point stack registers exist. Those expressions and the
 * register table are shared by all descriptions, while each description owns its instruction set.
 * The i386 description is a single object, created on first request and then handed out again.
 */
#include "model/registers/intel_register_description.hpp"

#include "host/cul_os_services.hpp"
#include "hsl/hsl_machine_expression.hpp"
#include "idsl/intel_instruction_set.hpp"
#include "model/registers/intel_registers.hpp"

#include <array>
#include <mutex>

namespace {

// TOP occupies bits 11 to 13 of the x87 status word, so this shift brings it down to bit 0.
constexpr uint32_t fpsw_top_shift = 11;

// Indexed by the result of a stack register's expression, which the final mask keeps within 0 to
// 7.
const char *const physical_registers[8] = {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"};

// Pairs a group with the number of the message that holds its display name. The name inside the
// descriptor remains in use when that message gives no text.
struct Group_Text {
  HSL_Register_Group_Descriptor descriptor;
  uint32_t message;
};

// The position in this table must equal the group number, the second value of each descriptor.
// Registers refer to their group by that number, and build_intel_description matches messages to
// groups by position.
const Group_Text intel_groups[] = {
    {{8, 0, "General Purpose", 1}, 101}, {{2, 1, "Status and Instruction", 2}, 103},
    {{12, 2, "Segment", 2}, 102},        {{15, 3, "Floating Point", 0}, 104},
    {{6, 4, "Debug", 2}, 123},
};
constexpr uint32_t intel_group_count = sizeof intel_groups / sizeof intel_groups[0];

// The base class takes a plain array of descriptors, so they are copied here without their message
// numbers. The array is a function static: it is filled on the first call, and the returned
// pointer stays valid after the call and can be shared by every description.
const HSL_Register_Group_Descriptor *group_descriptors() {
  static const auto table = [] {
    std::array<HSL_Register_Group_Descriptor, intel_group_count> groups{};
    for (uint32_t i = 0; i < intel_group_count; ++i)
      groups[i] = intel_groups[i].descriptor;
    return groups;
  }();
  return table.data();
}

// Flags, parent, group, number, name, expression, mapping, bits, fields, kind.
HSL_Register_Descriptor intel_registers[intel_i386_register_count] = {
    {7, 0xFFFF, 0, 0, "EAX", nullptr, nullptr, 32, 1, 0},
    {3, 0, 0, 1, "AX", nullptr, nullptr, 16, 2, 0},
    {3, 1, 0, 3, "AH", nullptr, nullptr, 8, 0, 0},
    {3, 1, 0, 2, "AL", nullptr, nullptr, 8, 0, 0},
    {7, 0xFFFF, 0, 4, "EBX", nullptr, nullptr, 32, 1, 0},
    {3, 4, 0, 5, "BX", nullptr, nullptr, 16, 2, 0},
    {3, 5, 0, 7, "BH", nullptr, nullptr, 8, 0, 0},
    {3, 5, 0, 6, "BL", nullptr, nullptr, 8, 0, 0},
    {7, 0xFFFF, 0, 8, "ECX", nullptr, nullptr, 32, 1, 0},
    {3, 8, 0, 9, "CX", nullptr, nullptr, 16, 2, 0},
    {3, 9, 0, 11, "CH", nullptr, nullptr, 8, 0, 0},
    {3, 9, 0, 10, "CL", nullptr, nullptr, 8, 0, 0},
    {7, 0xFFFF, 0, 12, "EDX", nullptr, nullptr, 32, 1, 0},
    {3, 12, 0, 13, "DX", nullptr, nullptr, 16, 2, 0},
    {3, 13, 0, 15, "DH", nullptr, nullptr, 8, 0, 0},
    {3, 13, 0, 14, "DL", nullptr, nullptr, 8, 0, 0},
    {7, 0x7FFFFFFF, 0, 16, "EBP", nullptr, nullptr, 32, 0, 0},
    {7, 0x7FFFFFFF, 0, 17, "ESP", nullptr, nullptr, 32, 0, 0},
    {7, 0x7FFFFFFF, 0, 18, "ESI", nullptr, nullptr, 32, 0, 0},
    {7, 0x7FFFFFFF, 0, 19, "EDI", nullptr, nullptr, 32, 0, 0},
    {0x17, 0x7FFFFFFF, 1, 20, "EIP", nullptr, nullptr, 32, 0, 0},
    {7, 0xFFFF, 1, 21, "EFLAGS", nullptr, nullptr, 32, 17, 2},
    {3, 21, 1, 22, "CF", nullptr, nullptr, 1, 0, 2},
    {3, 21, 1, 23, "PF", nullptr, nullptr, 1, 0, 2},
    {3, 21, 1, 24, "AF", nullptr, nullptr, 1, 0, 2},
    {3, 21, 1, 25, "ZF", nullptr, nullptr, 1, 0, 2},
    {3, 21, 1, 26, "SF", nullptr, nullptr, 1, 0, 2},
    {1, 21, 1, 27, "TF", nullptr, nullptr, 1, 0, 2},
    {1, 21, 1, 28, "IF", nullptr, nullptr, 1, 0, 2},
    {3, 21, 1, 29, "DF", nullptr, nullptr, 1, 0, 2},
    {3, 21, 1, 30, "OF", nullptr, nullptr, 1, 0, 2},
    {1, 21, 1, 31, "IOPL", nullptr, nullptr, 2, 0, 0},
    {1, 21, 1, 32, "NT", nullptr, nullptr, 1, 0, 2},
    {1, 21, 1, 33, "RF", nullptr, nullptr, 1, 0, 2},
    {1, 21, 1, 34, "VM", nullptr, nullptr, 1, 0, 2},
    {5, 0x7FFFFFFF, 2, 35, "CS", nullptr, nullptr, 16, 0, 0},
    {7, 0x7FFFFFFF, 2, 36, "DS", nullptr, nullptr, 16, 0, 0},
    {7, 0x7FFFFFFF, 2, 37, "ES", nullptr, nullptr, 16, 0, 0},
    {7, 0x7FFFFFFF, 2, 38, "FS", nullptr, nullptr, 16, 0, 0},
    {7, 0x7FFFFFFF, 2, 39, "GS", nullptr, nullptr, 16, 0, 0},
    {7, 0x7FFFFFFF, 2, 40, "SS", nullptr, nullptr, 16, 0, 0},
    {7, 0xFFFF, 3, 41, "FPCW", nullptr, nullptr, 16, 10, 2},
    {3, 41, 3, 42, "IM", nullptr, nullptr, 1, 0, 2},
    {3, 41, 3, 43, "DM", nullptr, nullptr, 1, 0, 2},
    {3, 41, 3, 44, "ZM", nullptr, nullptr, 1, 0, 2},
    {3, 41, 3, 45, "OM", nullptr, nullptr, 1, 0, 2},
    {3, 41, 3, 46, "UM", nullptr, nullptr, 1, 0, 2},
    {3, 41, 3, 47, "PM", nullptr, nullptr, 1, 0, 2},
    {3, 41, 3, 48, "PC", nullptr, nullptr, 2, 0, 0},
    {3, 41, 3, 49, "RC", nullptr, nullptr, 2, 0, 0},
    {7, 0xFFFF, 3, 50, "FPSW", nullptr, nullptr, 16, 16, 2},
    {3, 50, 3, 51, "IE", nullptr, nullptr, 1, 0, 2},
    {3, 50, 3, 52, "DE", nullptr, nullptr, 1, 0, 2},
    {3, 50, 3, 53, "ZE", nullptr, nullptr, 1, 0, 2},
    {3, 50, 3, 54, "OE", nullptr, nullptr, 1, 0, 2},
    {3, 50, 3, 55, "UE", nullptr, nullptr, 1, 0, 2},
    {3, 50, 3, 56, "PE", nullptr, nullptr, 1, 0, 2},
    {3, 50, 3, 57, "SF", nullptr, nullptr, 1, 0, 2},
    {3, 50, 3, 58, "ES", nullptr, nullptr, 1, 0, 2},
    {3, 50, 3, 59, "CC", nullptr, nullptr, 4, 0, 0},
    {3, 50, 3, 60, "TOP", nullptr, nullptr, 3, 0, 0},
    {3, 50, 3, 61, "B", nullptr, nullptr, 1, 0, 2},
    {7, 0x7FFFFFFF, 3, 62, "FPTW", nullptr, nullptr, 16, 0, 0},
    {7, 0x7FFFFFFF, 3, 63, "FPEIP", nullptr, nullptr, 32, 0, 0},
    {7, 0x7FFFFFFF, 3, 64, "FPCS", nullptr, nullptr, 16, 0, 0},
    {7, 0x7FFFFFFF, 3, 65, "FPEDP", nullptr, nullptr, 32, 0, 0},
    {7, 0x7FFFFFFF, 3, 66, "FPDS", nullptr, nullptr, 16, 0, 0},
    {0x0F, 0xFFFF, 3, 67, "ST0", nullptr, nullptr, 80, 0, 1},
    {0x0F, 0xFFFF, 3, 68, "ST1", nullptr, nullptr, 80, 0, 1},
    {0x0F, 0xFFFF, 3, 69, "ST2", nullptr, nullptr, 80, 0, 1},
    {0x0F, 0xFFFF, 3, 70, "ST3", nullptr, nullptr, 80, 0, 1},
    {0x0F, 0xFFFF, 3, 71, "ST4", nullptr, nullptr, 80, 0, 1},
    {0x0F, 0xFFFF, 3, 72, "ST5", nullptr, nullptr, 80, 0, 1},
    {0x0F, 0xFFFF, 3, 73, "ST6", nullptr, nullptr, 80, 0, 1},
    {0x0F, 0xFFFF, 3, 74, "ST7", nullptr, nullptr, 80, 0, 1},
    {7, 0x7FFFFFFF, 4, 75, "DR0", nullptr, nullptr, 32, 0, 0},
    {7, 0x7FFFFFFF, 4, 76, "DR1", nullptr, nullptr, 32, 0, 0},
    {7, 0x7FFFFFFF, 4, 77, "DR2", nullptr, nullptr, 32, 0, 0},
    {7, 0x7FFFFFFF, 4, 78, "DR3", nullptr, nullptr, 32, 0, 0},
    {7, 0xFFFF, 4, 79, "DR6", nullptr, nullptr, 32, 7, 2},
    {3, 79, 4, 80, "B0", nullptr, nullptr, 1, 0, 2},
    {3, 79, 4, 81, "B1", nullptr, nullptr, 1, 0, 2},
    {3, 79, 4, 82, "B2", nullptr, nullptr, 1, 0, 2},
    {3, 79, 4, 83, "B3", nullptr, nullptr, 1, 0, 2},
    {3, 79, 4, 84, "BD", nullptr, nullptr, 1, 0, 2},
    {3, 79, 4, 85, "BS", nullptr, nullptr, 1, 0, 2},
    {3, 79, 4, 86, "BT", nullptr, nullptr, 1, 0, 2},
    {7, 0xFFFF, 4, 87, "DR7", nullptr, nullptr, 32, 18, 2},
    {3, 87, 4, 88, "L0", nullptr, nullptr, 1, 0, 2},
    {3, 87, 4, 89, "G0", nullptr, nullptr, 1, 0, 2},
    {3, 87, 4, 90, "L1", nullptr, nullptr, 1, 0, 2},
    {3, 87, 4, 91, "G1", nullptr, nullptr, 1, 0, 2},
    {3, 87, 4, 92, "L2", nullptr, nullptr, 1, 0, 2},
    {3, 87, 4, 93, "G2", nullptr, nullptr, 1, 0, 2},
    {3, 87, 4, 94, "L3", nullptr, nullptr, 1, 0, 2},
    {3, 87, 4, 95, "G3", nullptr, nullptr, 1, 0, 2},
    {3, 87, 4, 96, "LE", nullptr, nullptr, 1, 0, 2},
    {3, 87, 4, 97, "GE", nullptr, nullptr, 1, 0, 2},
    {3, 87, 4, 98, "RW0", nullptr, nullptr, 2, 0, 2},
    {3, 87, 4, 99, "LEN0", nullptr, nullptr, 2, 0, 2},
    {3, 87, 4, 100, "RW1", nullptr, nullptr, 2, 0, 2},
    {3, 87, 4, 101, "LEN1", nullptr, nullptr, 2, 0, 2},
    {3, 87, 4, 102, "RW2", nullptr, nullptr, 2, 0, 2},
    {3, 87, 4, 103, "LEN2", nullptr, nullptr, 2, 0, 2},
    {3, 87, 4, 104, "RW3", nullptr, nullptr, 2, 0, 2},
    {3, 87, 4, 105, "LEN3", nullptr, nullptr, 2, 0, 2},
};

// These need static storage because the register table keeps their addresses.
HSL_Machine_Expression st_expressions[8];

// STi stands for physical register ((FPSW >> 11) + i) & 7. The expressions
// outlive every description, so they read a status-word register of their own.
void build_st_expressions() {
  static const HSL_Register fpsw_register(intel_registers[reg_FPSW], nullptr, nullptr);
  const HSL_Register *fpsw = &fpsw_register;
  for (uint32_t i = 0; i < 8; ++i) {
    HSL_Machine_Expression &expression = st_expressions[i];
    // The steps are pushed in postfix order, each operator following its operands. With a status
    // word of 0x2800 the shift gives 5, so ST4 yields (5 + 4) & 7 = 1 and is found in R1.
    expression.push_register(fpsw);
    expression.push_constant(Unsigned_Bits(fpsw_top_shift));
    expression.shift_right();
    // ST0 is the top of the stack itself, so it needs no offset.
    if (i > 0) {
      expression.push_constant(Unsigned_Bits(i));
      expression.add();
    }
    // The mask does two jobs: it removes the busy bit, which lies above TOP and survives the
    // shift, and it wraps the sum around the eight registers. A status word of 0xB800 shifts to
    // 23; for ST3 the sum is 26, and 26 & 7 gives 2, the same as TOP 7 plus 3 wrapped.
    expression.push_constant(Unsigned_Bits(7u));
    expression.bitwise_and();
    // Indexing from reg_ST0 relies on ST0 to ST7 being eight consecutive rows of the table. These
    // writes are also the reason why the table cannot be const.
    HSL_Register_Descriptor &st = intel_registers[reg_ST0 + i];
    st.expression = &expression;
    st.mapping = physical_registers;
  }
}

} // namespace

// The base class gets a plain pointer to the instruction set while the member takes ownership.
// Bases are initialised before members, so get() runs while the parameter still holds the object;
// after the move it would return null.
Intel_Processor_Description::Intel_Processor_Description(
    const char *name, uint32_t register_count,
    std::unique_ptr<Intel_Instruction_Set> instruction_set)
    : HSL_Machine_Description(name, group_descriptors(), intel_group_count, intel_registers,
                              register_count, reg_EIP, instruction_set.get()),
      owned_instruction_set_(std::move(instruction_set)) {}

Intel_Processor_Description::~Intel_Processor_Description() = default;

std::unique_ptr<Intel_Processor_Description>
build_intel_description(const char *name, uint32_t register_count, CUL_OS_Services *os) {
  // A larger count would make the base class read past the end of the table. A smaller one keeps
  // only the leading rows: 41 takes EAX through SS and stops before FPCW.
  if (register_count > intel_i386_register_count)
    register_count = intel_i386_register_count;
  auto description = std::make_unique<Intel_Processor_Description>(
      name, register_count, std::make_unique<Intel_Instruction_Set>());
  // Message texts replace the built-in English group names. Without OS services, or where a
  // message is empty, the built-in name stays.
  if (os != nullptr) {
    for (uint32_t i = 0; i < intel_group_count; ++i) {
      IString text;
      os->message_text(text, intel_groups[i].message);
      if (text.length() != 0)
        description->groups()[i]->set_name(text.view());
    }
  }
  // The expressions are shared, so a second run would push the same steps onto them again.
  // call_once also makes a concurrent caller wait until they are complete.
  static std::once_flag expressions_built;
  std::call_once(expressions_built, build_st_expressions);
  return description;
}

// The first call builds the description, so its os decides the group names and the argument of
// later calls is ignored. The static keeps ownership; callers must not delete the result.
const Intel_Processor_Description *intel_i386_description(CUL_OS_Services *os) {
  static const std::unique_ptr<Intel_Processor_Description> i386 =
      build_intel_description("i386", intel_i386_register_count, os);
  return i386.get();
}
