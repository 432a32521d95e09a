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
