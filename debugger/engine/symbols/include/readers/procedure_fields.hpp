// The fields common to the procedure-like symbol records (kinds 1, 8, 17 and 29).
#pragma once

#include <cstdint>

struct Procedure_Fields {
  const char *name;
  const char *display_name;
  const char *stored_name;
  uint32_t section;
  uint32_t offset;
  uint32_t length;
  uint16_t prologue_length;
};

// False for a record of any other kind.
bool procedure_fields(const void *record, Procedure_Fields &out);
