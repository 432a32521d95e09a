// The request block exchanged with a command-translator back end, and its pair array. The
// block holds native pointers in the wire format's field order; eps_length keeps 106 as a mark.
#pragma once

#include <cstdint>

extern "C" {

// One (keyword, value) pair of a request.
struct EPS_PAIR {
  uint16_t reserved0;
  uint16_t keyword_length; // 0: no keyword
  const char *keyword;     // null-terminated; null when there is no keyword
  uint8_t reserved8[14];
  int16_t value_length; // -1: the keyword has no value
  const char *value;    // null-terminated; null when there is no value
  uint8_t reserved28[8];
};

struct EPS {
  uint16_t eps_length; // 106
  uint8_t constant02;  // 1
  uint8_t reserved03[3];
  uint8_t constant06;  // 1
  uint8_t constant07;  // '_'
  uint16_t constant08; // 31
  uint16_t constant0a; // 31
  uint8_t reserved0c[2];
  char monitor_name[8]; // "QUIL    "
  uint16_t func;
  uint16_t rc;
  uint8_t reserved1a[2];
  uint16_t pair_count;
  EPS_PAIR *pair_list;
  uint8_t *epit_list; // the answer; text addresses inside it are offsets from here
  int32_t epit_size;
  uint8_t option_bits;  // 0x80 pp_edf, 0x40 pp_debug
  uint8_t compile_bits; // 0x80 EBCDIC, 0x40 NONNATIVE, 0x20, 0x10
  uint8_t source_ctl;   // 0x80 main_proc
  uint8_t reserved2d;
  char position[12];     // line part (8), file part (4)
  char host_language[8]; // "PL/I    "
  uint8_t constant42[3];
  uint8_t reserved45[5];
  char backend_id[8];
  uint8_t backend_version;
  uint8_t backend_release;
  uint8_t backend_modification;
  uint8_t reserved55[5];
  uint32_t constant5a[4];
};

enum : uint16_t { EPS_LENGTH = 106 };

enum : uint16_t {
  EPS_FUNC_INIT = 1,
  EPS_FUNC_TERM = 2,
  EPS_FUNC_FTERM = 3,
  EPS_FUNC_START_LOCAL_DCLS = 4,
  EPS_FUNC_END_LOCAL_DCLS = 5,
  EPS_FUNC_START_PARM_DCLS = 6,
  EPS_FUNC_END_PARM_DCLS = 7,
  EPS_FUNC_START_CODE = 8,
  EPS_FUNC_END_CODE = 9,
  EPS_FUNC_XLATE_EXEC = 10,
  EPS_FUNC_XLATE_QLH_KEYWORD = 11,
};

enum : uint8_t {
  EPS_OPT_EDF = 0x80,
  EPS_OPT_DEBUG = 0x40,
  EPS_COMPILE_EBCDIC = 0x80,
  EPS_COMPILE_NONNATIVE = 0x40,
  EPS_SOURCE_MAIN_PROC = 0x80,
};

// A back end's entry: one argument, the block.
typedef void (*EPS_ENTRY)(EPS *block);

} // extern "C"
