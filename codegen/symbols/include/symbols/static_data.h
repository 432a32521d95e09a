// Static data entry points used by the W-code interpreter.
#pragma once

#include <cstdint>

struct IlSymbol;

class StaticServices {
public:
  virtual ~StaticServices() = default;
  // Records of forms 22, 31 (initial values) and 23, 24 (constants); the
  // record is whole and its fields were checked against the profile.
  virtual void initial_value(const uint8_t *record, int32_t length) = 0;
  virtual void label_initial_value(const uint8_t *record, int32_t length) = 0;
  virtual void sym_define_static(const uint8_t *record, int32_t length) = 0;
  // The end of the unit's declarations (after ".wi").
  virtual void static_finish_unit() = 0;
};

StaticServices &static_services();
void set_static_services(StaticServices *services);

// A constant of the unit's constant table: its value (integers) and its data
// item (none for a value kept only as a value). False when not defined.
bool static_constant(uint32_t number, int32_t *value, IlSymbol **item);
uint8_t static_constant_type(uint32_t number);
// The bytes of a floating constant item (up to 16); false for another symbol.
bool static_float_value(const IlSymbol *item, uint8_t value[16]);
// Defines constant `number` (0: the next one); answers its data item.
IlSymbol *sym_define_static_item(uint32_t number, uint8_t type, uint8_t kind, uint32_t length,
                                 uint32_t count, const uint8_t *value);
// Gives an item its segment and offset; answers the segment.
int16_t static_item_place(IlSymbol *item, bool has_value, bool is_zero);
// Writes one initial value of an item.
void static_item_init(IlSymbol *item, int32_t offset, uint8_t type, uint32_t length, int32_t count,
                      const uint8_t *value);
void static_resolve_fixups(IlSymbol *target, int32_t first);
// Declares a referenced symbol to the object writer unless it has been.
void static_declare_reference(IlSymbol *target);
// Forgets the constant table and pending relocations (tests and run end).
void static_reset();

// A read-only string constant (a literal of data type 13 or 92) keeps its
// value bytes for the built-ins that use the length of a constant string.
// IlSymbol::flags: the value length was cut at the string's terminator.
constexpr uint32_t SYM_STRING_CUT = 0x00000100;
// Cut the item's value length at its first zero byte (16-bit unit): true when
// there is one, the length then the bytes before it. False, and nothing
// changed, for an item without kept bytes or without a terminator.
bool sym_const_string_length(IlSymbol *item);
bool sym_wide_const_length(IlSymbol *item);
// The item's value length in bytes (as cut), -1 when it keeps no bytes.
int32_t sym_const_value_length(const IlSymbol *item);
// The item's value bytes, null when it keeps none.
const uint8_t *sym_const_value(const IlSymbol *item);
