// Static data entry points used by the W-code interpreter.
#pragma once

#include <cstdint>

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
