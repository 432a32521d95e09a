/*
 * Turns constant descriptor tables into a linked model of registers, parents, children and groups,
 * and looks registers up by table position, number or name. The constructor builds the groups
 * first and then the registers in table order, filling an index from number to position on the
 * way. Registers are owned by the description; parents and groups hold plain pointers to them. A
 * computed register finds its physical entry by running its expression against a context.
 */
#include "hsl/hsl_machine.hpp"

#include "cul/cul_assert.hpp"
#include "cul/unsigned_bits.hpp"
#include "hsl/hsl_machine_expression.hpp"

#include <algorithm>
#include <limits>

namespace {
// Marks a number in positions_ that no register has claimed.
constexpr uint32_t no_position = std::numeric_limits<uint32_t>::max();

// Strips spaces but no other white space, so a name with a trailing tab stays unmatched.
std::string_view trim_blanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Folds ASCII letters by hand, so the result does not depend on the locale.
bool same_ignoring_case(std::string_view left, std::string_view right) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(),
                    [&](char a, char b) { return upper(a) == upper(b); });
}
} // namespace

HSL_Register_Group::HSL_Register_Group(const HSL_Register_Group_Descriptor &descriptor,
                                       const HSL_Machine_Description *owner)
    : descriptor_(descriptor), name_(descriptor.name), owner_(owner) {
  registers_.reserve(descriptor.capacity);
}

// Keeps the address of the descriptor, so the table must outlive the register.
HSL_Register::HSL_Register(const HSL_Register_Descriptor &descriptor, const HSL_Register *parent,
                           const HSL_Register_Group *group)
    : descriptor_(&descriptor), parent_(parent), group_(group) {
  children_.reserve(descriptor.field_count);
}

const char *const *HSL_Register::physical_entry(HSL_Context &context) const {
  // An ordinary register leaves here, before the context is read at all.
  if (descriptor_->expression == nullptr || descriptor_->mapping == nullptr)
    return nullptr;
  Unsigned_Bits value;
  descriptor_->expression->evaluate(value, context);
  const uint32_t index = value.low_word();
  const HSL_Machine_Description *owner = group_ == nullptr ? nullptr : group_->owner();
  // The number of mapping entries is kept by the description, which is reached through the group.
  if (owner != nullptr && index >= owner->mapping_size()) {
    cul_assert_failed("hslmach: mapping index in range");
    return nullptr;
  }
  return &descriptor_->mapping[index];
}

HSL_Machine_Description::HSL_Machine_Description(
    const char *name, const HSL_Register_Group_Descriptor *groups, uint32_t group_count,
    const HSL_Register_Descriptor *registers, uint32_t register_count,
    uint32_t program_counter_index, const Intel_Instruction_Set *instruction_set,
    const HSL_Register_Alias *aliases, uint32_t alias_count, uint32_t mapping_size)
    : instruction_set_(instruction_set), name_(name), aliases_(aliases), alias_count_(alias_count),
      mapping_size_(mapping_size) {
  groups_.reserve(group_count);
  for (uint32_t i = 0; i < group_count; ++i)
    groups_.push_back(std::make_unique<HSL_Register_Group>(groups[i], this));
  registers_.reserve(register_count);
  for (uint32_t i = 0; i < register_count; ++i) {
    const HSL_Register_Descriptor &descriptor = registers[i];
    // A parent must come earlier in the table. An index that is not below i, such as 0xFFFF, means
    // no parent.
    HSL_Register *parent =
        descriptor.parent_index < i ? registers_[descriptor.parent_index].get() : nullptr;
    HSL_Register_Group *group =
        descriptor.group_index < group_count ? groups_[descriptor.group_index].get() : nullptr;
    // The register lives on the heap, so the pointers given to the group and the parent stay valid
    // when ownership moves into registers_.
    auto reg = std::make_unique<HSL_Register>(descriptor, parent, group);
    if ((descriptor.flags & HSL_Register_Descriptor::listed) && group != nullptr)
      group->add_register(reg.get());
    if (parent != nullptr)
      parent->add_child(reg.get());
    // Numbers may come in any order. If 2 follows 0, the index grows to three slots and slot 1
    // stays no_position until its register arrives.
    if (descriptor.number >= positions_.size())
      positions_.resize(size_t(descriptor.number) + 1, no_position);
    // With duplicate numbers, the first register in the table keeps the number.
    if (positions_[descriptor.number] == no_position)
      positions_[descriptor.number] = i;
    registers_.push_back(std::move(reg));
  }
  // This index is a table position, not a register number.
  if (program_counter_index < register_count)
    program_counter_ = registers_[program_counter_index].get();
}

HSL_Machine_Description::~HSL_Machine_Description() = default;

const HSL_Register *HSL_Machine_Description::register_at_position(uint32_t position) const {
  return position < registers_.size() ? registers_[position].get() : nullptr;
}

const HSL_Register *HSL_Machine_Description::register_numbered(uint32_t number) const {
  if (number >= positions_.size() || positions_[number] == no_position)
    return nullptr;
  return registers_[positions_[number]].get();
}

// Register names are tried before aliases, so an alias cannot hide a register. Among equal names
// the first in table order wins. An alias refers to a table position.
const HSL_Register *HSL_Machine_Description::find_register(std::string_view name) const {
  const std::string_view wanted = trim_blanks(name);
  for (const auto &reg : registers_)
    if (same_ignoring_case(reg->name(), wanted))
      return reg.get();
  for (uint32_t i = 0; i < alias_count_; ++i)
    if (same_ignoring_case(aliases_[i].name, wanted))
      return register_at_position(aliases_[i].register_index);
  return nullptr;
}
