// DWARF location operations as the twin's records carry them (a variable's
// places, the call-frame rules, a call's values): evaluated for one frame of
// a stopped thread, whose registers, memory and frame addresses a context
// gives.
#pragma once

#include <cstdint>
#include <vector>

// What an expression reads of the frame it is evaluated for.
class Dwarf_Context {
public:
  virtual ~Dwarf_Context() = default;
  virtual bool read_memory(uint32_t address, uint32_t size, uint8_t *out) = 0;
  // A register of the frame (DWARF's i386 numbering) as a 32-bit word; false
  // when the frame has no value for it.
  virtual bool register_value(unsigned number, uint32_t &value) = 0;
  // The frame's canonical frame address (DW_OP_call_frame_cfa).
  virtual bool frame_address(uint32_t &value) {
    (void)value;
    return false;
  }
  // The bytes of a register of the frame, as wide as the register is
  // (DW_OP_regval_type); false when the frame has no value for it.
  virtual bool register_bytes(unsigned number, std::vector<uint8_t> &bytes) {
    uint32_t value = 0;
    if (!register_value(number, value))
      return false;
    bytes.assign(reinterpret_cast<const uint8_t *>(&value),
                 reinterpret_cast<const uint8_t *>(&value) + 4);
    return true;
  }
  // How far the program lies from the addresses its link gave it (a
  // position-independent one is loaded elsewhere), which DW_OP_addr names.
  virtual uint32_t link_distance() { return 0; }
  // The base DW_OP_fbreg counts from.
  virtual bool frame_base(uint32_t &value) {
    (void)value;
    return false;
  }
  // The value the register an entry value's operations name had when the
  // frame's function was entered (DW_OP_entry_value).
  virtual bool entry_value(const uint8_t *operations, uint32_t length, uint32_t &value) {
    (void)operations;
    (void)length;
    (void)value;
    return false;
  }
  // The value the caller passed for the parameter of that key that the
  // frame's function, a copy of its own, does not receive
  // (DW_OP_GNU_parameter_ref).
  virtual bool parameter_value(uint32_t key, uint32_t &value) {
    (void)key;
    (void)value;
    return false;
  }
};

// One piece of a value: where its bytes are.
struct Location_Piece {
  enum Kind : uint8_t {
    memory,   // at ADDRESS
    reg,      // in the register NUMBER
    computed, // the number VALUE (DW_OP_stack_value); BYTES when a typed operation made it
    implicit, // the bytes BYTES (DW_OP_implicit_value)
    none,     // no value (a piece the compiler kept nowhere)
  };
  Kind kind = none;
  uint32_t address = 0;
  unsigned number = 0;
  uint32_t value = 0;
  std::vector<uint8_t> bytes;
  uint32_t size = 0; // in bytes; 0: the whole value (an expression without pieces)
};

// OPERATIONS as a location description: its pieces, in order; false when
// they cannot be evaluated for the frame (a register or memory it has not, an
// operation not known).
bool evaluate_location(const uint8_t *operations, uint32_t length, Dwarf_Context &context,
                       std::vector<Location_Piece> &pieces);

// OPERATIONS as a DWARF expression: the value on top of its stack, the
// stack starting with PUSHED (the CFA, for a rule of the call-frame
// information); false when they cannot be evaluated.
bool evaluate_value(const uint8_t *operations, uint32_t length, Dwarf_Context &context,
                    uint32_t &value, const std::vector<uint32_t> &pushed = {});
