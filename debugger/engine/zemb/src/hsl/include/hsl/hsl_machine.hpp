// The target processor's register model: groups, registers with their
// parents and sub-registers, and the handle the engine holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HSL_Context;
class HSL_Machine_Description;
class HSL_Machine_Expression;
class HSL_Register;
class Intel_Instruction_Set;

struct HSL_Register_Group_Descriptor {
  uint32_t capacity;
  uint32_t number;
  const char *name;
  // 1 general purpose, 0 floating point, 2 any other group.
  uint8_t kind;
};

struct HSL_Register_Descriptor {
  enum : uint8_t {
    present = 0x01,
    writable = 0x02,
    listed = 0x04,
    computed = 0x08,
    instruction_pointer = 0x10
  };

  uint8_t flags;
  // Not below the register's own index: no parent.
  uint32_t parent_index;
  uint32_t group_index;
  uint32_t number;
  const char *name;
  // Computed registers only: the expression and the names it selects from.
  const HSL_Machine_Expression *expression;
  const char *const *mapping;
  uint32_t bit_size;
  uint32_t field_count;
  // 0 integer, 1 floating point, 2 with fields.
  uint8_t kind;
};

struct HSL_Register_Alias {
  const char *name;
  uint32_t register_index;
};

class HSL_Register_Group {
public:
  HSL_Register_Group(const HSL_Register_Group_Descriptor &descriptor,
                     const HSL_Machine_Description *owner);

  std::string_view name() const { return name_; }
  void set_name(std::string_view name) { name_ = name; }
  uint32_t number() const { return descriptor_.number; }
  uint8_t kind() const { return descriptor_.kind; }
  bool is_general_purpose() const { return descriptor_.kind == 1; }
  const std::vector<const HSL_Register *> &registers() const { return registers_; }
  void add_register(const HSL_Register *reg) { registers_.push_back(reg); }
  const HSL_Machine_Description *owner() const { return owner_; }

private:
  std::vector<const HSL_Register *> registers_;
  HSL_Register_Group_Descriptor descriptor_;
  std::string name_;
  const HSL_Machine_Description *owner_;
};

class HSL_Register {
public:
  HSL_Register(const HSL_Register_Descriptor &descriptor, const HSL_Register *parent,
               const HSL_Register_Group *group);

  std::string_view name() const { return descriptor_->name; }
  uint32_t number() const { return descriptor_->number; }
  uint32_t bit_size() const { return descriptor_->bit_size; }
  uint8_t kind() const { return descriptor_->kind; }
  uint8_t flags() const { return descriptor_->flags; }
  bool is_writable() const { return flags() & HSL_Register_Descriptor::writable; }
  bool is_listed() const { return flags() & HSL_Register_Descriptor::listed; }
  bool is_computed() const { return flags() & HSL_Register_Descriptor::computed; }
  bool is_instruction_pointer() const {
    return flags() & HSL_Register_Descriptor::instruction_pointer;
  }
  const HSL_Register *parent() const { return parent_; }
  const HSL_Register_Group *group() const { return group_; }
  const std::vector<const HSL_Register *> &children() const { return children_; }
  void add_child(const HSL_Register *child) { children_.push_back(child); }
  const HSL_Machine_Expression *expression() const { return descriptor_->expression; }
  // The mapping entry the expression selects in the context; null for a
  // register that is not computed or a value past the mapping.
  const char *const *physical_entry(HSL_Context &context) const;

private:
  const HSL_Register_Descriptor *descriptor_;
  const HSL_Register *parent_;
  const HSL_Register_Group *group_;
  std::vector<const HSL_Register *> children_;
};

class HSL_Machine_Description {
public:
  // The descriptors must outlive the description. Each computed register's
  // mapping must have MAPPING_SIZE entries.
  HSL_Machine_Description(const char *name, const HSL_Register_Group_Descriptor *groups,
                          uint32_t group_count, const HSL_Register_Descriptor *registers,
                          uint32_t register_count, uint32_t program_counter_index,
                          const Intel_Instruction_Set *instruction_set,
                          const HSL_Register_Alias *aliases = nullptr, uint32_t alias_count = 0,
                          uint32_t mapping_size = 8);
  HSL_Machine_Description(const HSL_Machine_Description &) = delete;
  HSL_Machine_Description &operator=(const HSL_Machine_Description &) = delete;
  virtual ~HSL_Machine_Description();

  const Intel_Instruction_Set *instruction_set() const { return instruction_set_; }
  const HSL_Register *program_counter() const { return program_counter_; }
  std::string_view name() const { return name_; }
  const std::vector<std::unique_ptr<HSL_Register_Group>> &groups() const { return groups_; }
  uint32_t register_count() const { return uint32_t(registers_.size()); }
  // By list position.
  const HSL_Register *register_at_position(uint32_t position) const;
  // By register number.
  const HSL_Register *register_numbered(uint32_t number) const;
  // Blanks around the name are ignored, and so is ASCII case; registers
  // first, then aliases.
  const HSL_Register *find_register(std::string_view name) const;
  uint32_t mapping_size() const { return mapping_size_; }

private:
  const Intel_Instruction_Set *instruction_set_;
  const HSL_Register *program_counter_ = nullptr;
  const char *name_;
  const HSL_Register_Alias *aliases_;
  uint32_t alias_count_;
  uint32_t mapping_size_;
  std::vector<std::unique_ptr<HSL_Register_Group>> groups_;
  std::vector<std::unique_ptr<HSL_Register>> registers_;
  // Register number to list position.
  std::vector<uint32_t> positions_;
};

// The handle engine objects hold.
class HSL_Machine {
public:
  explicit HSL_Machine(const HSL_Machine_Description *description, uint32_t context_word = 0)
      : context_word_(context_word), description_(description) {}
  virtual ~HSL_Machine() = default;

  // The same handle.
  virtual bool operator==(const HSL_Machine &other) const { return this == &other; }

  const std::vector<std::unique_ptr<HSL_Register_Group>> *register_groups() const;
  const HSL_Register *program_counter() const;
  const HSL_Register *find_register(std::string_view name) const;
  // find_register through the handle's table, for code that does not link
  // the engine.
  virtual const HSL_Register *register_named(std::string_view name) const {
    return find_register(name);
  }
  // The register whose number this is; null when there is none.
  const HSL_Register *register_at(uint32_t number) const;
  // Null without a description.
  const Intel_Instruction_Set *instruction_set() const;

  uint32_t context_word() const { return context_word_; }
  const HSL_Machine_Description *description() const { return description_; }
  void set_description(const HSL_Machine_Description *description) { description_ = description; }

private:
  uint32_t context_word_;
  const HSL_Machine_Description *description_;
};
