// The symbol table: entries chained on their interned names, lookups,
// activation and the definitions made while the group tree is built.
#pragma once

#include "nmac_tree.h"
#include "nmac_values.h"

#include <cstdint>

namespace nmac {

enum : uint8_t {
  SYM_FIXED = 0x80,
  SYM_CHARACTER = 0x40,
  SYM_PROCEDURE = 0x20,
  SYM_BUILTIN = 0x10,
  SYM_LABEL = 0x08,
};
enum : uint8_t {
  SCAN_NORESCAN = 0x80,
  SCAN_RESCAN = 0x40,
  SCAN_INACTIVE = 0x20,
  SCAN_ACTIVE = 0,
};
enum : uint8_t {
  PROC_ASSIGNED = 0x80,
  PROC_PARAMETER = 0x40,
  PROC_RETURNS_CHAR = 0x20,
  PROC_RETURNS_FIXED = 0x10,
  PROC_STATEMENT = 0x08,
  PROC_RUNNING = 0x04,
};

struct ARRAY_DIM {
  int32_t lower;
  int32_t upper;
  int32_t multiplier;
};

struct SYM_ENTRY {
  uint8_t kind;
  uint8_t scan;
  uint8_t proc_flags;
  uint8_t dimensions;
  int32_t parameter;
  const int16_t *name;
  int32_t scope;
  int16_t builtin;
  ARRAY_DIM *bounds;
  int32_t position;
  uint8_t value_type; // 8 CHARACTER, 0 FIXED, 0x30 label
  uint8_t descriptor[3];
  TXT_NODE *declared_bounds;
  int32_t fixed;           // FIXED value
  CHAR_STORAGE chars;      // CHARACTER: capacity, length, buffer
  TXT_NODE *procedure;     // its PROCEDURE statement, 0 while only declared
  int32_t parameter_count; // procedure
  GRP_NODE *label;         // the labelled group; a procedure: its statement group
  void *elements;          // array element storage
  int32_t element_bytes;
  int32_t origin; // array virtual origin
  SYM_ENTRY *next;
};

SYM_ENTRY *LOOKUP_SYMBOL(const int16_t *name);
SYM_ENTRY *LOOKUP_OUTER_SYMBOL(const int16_t *name);
SYM_ENTRY *NEW_SYMBOL(const int16_t *name);

// One name element of an activation statement, and the keyword element after
// it (0 when none).
void ACTIVATE_NAME(const TXT_NODE &item, const TXT_NODE *option);
void SCAN_NAME(const TXT_NODE &item);
void DEACTIVATE_NAME(const TXT_NODE &item);
// One item (a DCL_LIST element) of an executed DECLARE statement.
void SET_SCAN_OPTIONS(const TXT_NODE &item);

SYM_ENTRY *DEFINE_LABEL(const int16_t *name, GRP_NODE *group);
SYM_ENTRY *DEFINE_PROC_ENTRY(const int16_t *name, TXT_NODE *procedure);
SYM_ENTRY *DEFINE_SECONDARY_ENTRY(const int16_t *name, TXT_NODE *procedure, SYM_ENTRY *primary);
void DEFINE_PARAMETER(TXT_NODE &name_node, int32_t index);
// One item (a DCL_LIST element) of a DECLARE statement.
void DECLARE_ITEM(const TXT_NODE &item);
SYM_ENTRY *NEW_IMPLICIT_VARIABLE(const int16_t *name);

int16_t BUILTIN_LOOKUP(const char *text, int32_t length);
const char *BUILTIN_NAME(int16_t number);
int COMPARE_TO_TRUTH(int16_t op, int32_t result);

} // namespace nmac
