// One row of a thread's registers view: a register, or one field of a
// register with fields.
#pragma once

#include "cul/unsigned_bits.hpp"

#include <istring.hpp>

#include <cstdint>

class EPDC_Registers;
class EPDC_Thread;
class HSL_Register;

class Register_Item {
public:
  // State words.
  enum : uint32_t {
    row_new = 0x70000000,
    value_changed = 0x10000000,
    name_changed = 0x30000000,
    row_removed = 0x80000000
  };
  // Attribute bits.
  enum : uint32_t { one_bit = 0x80000000, read_only = 0x40000000 };

  Register_Item(const HSL_Register *reg, EPDC_Thread *thread, uint32_t row_number,
                EPDC_Registers *registers, uint32_t group_number);
  Register_Item(const Register_Item &) = delete;
  Register_Item &operator=(const Register_Item &) = delete;
  virtual ~Register_Item() = default;

  // 1 when the representation changed.
  virtual uint32_t set_representation(uint8_t representation);
  // 0 written, 1 refused or failed, 2 not writable.
  virtual uint32_t set_value(const IString &text);
  // Whether an entered value is taken as typed; otherwise it is evaluated as
  // an expression first.
  virtual bool takes_value_text() const { return true; }
  // 1 when the row changed and must be noted.
  virtual uint32_t refresh();
  // The register's name; a computed floating-point row adds " (R5)".
  virtual IString &name_text(IString &text);
  // A computed register takes its physical name again; 1 when it changed.
  uint32_t refresh_physical_name();

  const HSL_Register *hsl_register() const { return register_; }
  EPDC_Thread *thread() const { return thread_; }
  EPDC_Registers *registers() const { return registers_; }
  uint32_t row_number() const { return row_number_; }
  uint32_t group_number() const { return group_number_; }
  uint32_t state_word() const { return state_word_; }
  void set_state_word(uint32_t state) { state_word_ = state; }
  uint32_t attribute_word() const { return attribute_word_; }
  const IString &value_text() const { return value_text_; }
  const IString &physical_name() const { return physical_name_; }
  uint8_t kind() const { return kind_; }
  uint8_t representation() const { return representation_; }
  uint32_t write_pending() const { return write_pending_; }

  // Tag classes of a read.
  enum : uint8_t { tag_empty = 5 };

protected:
  // Attribute word from the descriptor: one bit wide, not writable.
  void take_attributes();
  // The thread's register read and write; 0 done.
  uint16_t read(Unsigned_Bits &value, uint8_t &tag);
  uint16_t write(const Unsigned_Bits &value);
  // Two digits per byte of the register's width; one digit under 5 bits.
  IString hex_text(const Unsigned_Bits &value) const;
  // Writes an entered value: 0 with write pending set, 1 when the write failed.
  uint32_t write_entry(const Unsigned_Bits &value);
  // The integer and field rows' first read, text, state and attributes.
  void take_first_value();
  // The integer and field rows' refresh.
  uint32_t refresh_integer();

  EPDC_Registers *registers_;
  uint32_t write_pending_ = 0;
  const HSL_Register *register_;
  uint8_t tag_ = 0;
  EPDC_Thread *thread_;
  uint32_t row_number_;
  uint32_t state_word_ = 0;
  uint8_t kind_;
  uint8_t representation_ = 1;
  IString value_text_;
  IString physical_name_;
  uint32_t group_number_;
  uint32_t attribute_word_ = 0;
  Unsigned_Bits value_;
};

// An integer register, or the register itself of a register with fields.
class Integer_Register_Item : public Register_Item {
public:
  Integer_Register_Item(const HSL_Register *reg, EPDC_Thread *thread, uint32_t row_number,
                        EPDC_Registers *registers, uint32_t group_number);
  uint32_t set_value(const IString &text) override;
  // An address expression may name the value.
  bool takes_value_text() const override { return false; }
  uint32_t refresh() override { return refresh_integer(); }
};

// A floating-point register; its texts follow the representation (1
// hexadecimal, 8 floating point).
class Float_Register_Item : public Register_Item {
public:
  Float_Register_Item(const HSL_Register *reg, EPDC_Thread *thread, uint32_t row_number,
                      EPDC_Registers *registers, uint32_t group_number);
  uint32_t set_representation(uint8_t representation) override;
  uint32_t set_value(const IString &text) override;
  uint32_t refresh() override;

private:
  void build_value_text();
};

// One field of a register with fields.
class Field_Register_Item : public Register_Item {
public:
  Field_Register_Item(const HSL_Register *reg, EPDC_Thread *thread, uint32_t row_number,
                      EPDC_Registers *registers, uint32_t group_number);
  uint32_t set_value(const IString &text) override;
  uint32_t refresh() override { return refresh_integer(); }
};
