// The compiler interface of the PL/I preprocessors: the control block, the
// option block, the request blocks and the service call. Records that cross
// between the compiler and a preprocessor hold native pointers; fields keep
// their order and integer widths. Length words keep the historic values
// (PP_LEN_*) as marks, not sizeof.
#pragma once

#include <cstdint>

extern "C" {

// The compiler's token; its address is passed back with every service call.
typedef uintptr_t PP_TOKEN;

// A service: address of a word holding the request block's address, address of
// PP_TOKEN, addresses of the caller's return-code and reason-code words.
typedef void (*PP_SERVICE)(void **request, PP_TOKEN *token, int32_t *return_code,
                           int32_t *reason_code);

struct PP_OPTION_BLOCK;

struct PP_CONTROL_BLOCK {
  void *compiler;                // +0x00 the compiler's own word
  PP_TOKEN token;                // +0x04
  const char *option_string;     // +0x08 not terminated
  int32_t option_length;         // +0x0C below 1: no options; low 15 bits are the length
  PP_OPTION_BLOCK *option_block; // +0x10
  int32_t return_code;           // +0x14 PP_RETURN_CODE
  int32_t reason_code;           // +0x18 PP_REASON_CODE
  PP_SERVICE svc_input;          // +0x1C PP_SVC_INPUT
  PP_SERVICE svc_output;         // +0x20 PP_SVC_OUTPUT
  PP_SERVICE svc_print;          // +0x24 PP_SVC_PRINT
  PP_SERVICE svc_report;         // +0x28 PP_SVC_REPORT
  PP_SERVICE svc_message;        // +0x2C PP_SVC_MESSAGE
  PP_SERVICE svc_severity;       // +0x30 PP_SVC_SEVERITY
  PP_SERVICE svc_getstorage;     // +0x34 PP_SVC_GETSTORAGE
  PP_SERVICE svc_freestorage;    // +0x38 PP_SVC_FREESTORAGE
  PP_SERVICE svc_unused;         // +0x3C called by no preprocessor
  PP_SERVICE svc_loadmsg;        // +0x40 PP_SVC_LOADMSG
  PP_SERVICE svc_term;           // +0x44 PP_SVC_TERM
};

// Option flags byte (+0x04).
enum : uint8_t {
  PP_OPT_SOURCE = 0x80,
  PP_OPT_DBCS = 0x10,
  PP_OPT_DECK = 0x08,
  PP_OPT_MARK = 0x02,
  PP_OPT_LINE_FILE = 0x01,
};

// Data flags byte (+0x8A).
enum : uint8_t {
  PP_DATA_EBCDIC = 0x80,
  PP_DATA_NONNATIVE_INT = 0x40,
  PP_DATA_NONIEEE_FLOAT = 0x20,
};

struct PP_OPTION_BLOCK {
  uint8_t compiler0[4];              // +0x00
  uint8_t flags;                     // +0x04
  uint8_t compiler5;                 // +0x05
  int16_t target_system;             // +0x06 1..10
  char version[22];                  // +0x08 SYSVERSION
  uint8_t compiler1e;                // +0x1E
  uint8_t flags_1f;                  // +0x1F bit 0x80
  char sysparm[64];                  // +0x20
  int16_t sysparm_length;            // +0x60
  char date_year[4];                 // +0x62
  char date_month[2];                // +0x66
  char date_day[2];                  // +0x68
  char time_hour[2];                 // +0x6A
  char time_minute[2];               // +0x6C
  char time_second[2];               // +0x6E
  char time_thousandths[3];          // +0x70
  uint8_t compiler73;                // +0x73
  int16_t left_margin;               // +0x74
  int16_t right_margin;              // +0x76
  const uint8_t *collating_sequence; // +0x78 256 bytes
  const uint8_t *class_table;        // +0x7C 256 bytes
  const uint8_t *fold_table;         // +0x80 256 bytes
  const char *source_name;           // +0x84
  uint16_t source_name_length;       // +0x88 high bit not part of the length
  uint8_t data_flags;                // +0x8A
  uint8_t compiler8b;                // +0x8B
  uint16_t compiler8c;               // +0x8C
  int16_t identifier_length;         // +0x8E low byte used
};

// Length marks of the request blocks.
enum : int32_t {
  PP_LEN_INPUT = 60,
  PP_LEN_OUTPUT = 24,
  PP_LEN_PRINT = 40,
  PP_LEN_MESSAGE = 32,
  PP_LEN_SEVERITY = 16,
  PP_LEN_STORAGE = 12,
  PP_LEN_LOADMSG = 9,
};

// Input functions.
enum : int16_t { PP_INPUT_NEXT = 1, PP_INPUT_INCLUDE = 2 };
// Input return codes.
enum : int32_t { PP_INPUT_MEMBER_END = 3, PP_INPUT_END = 4 };

struct PP_INCLUDE_ORIGIN {
  int32_t position;   // +0x20 file * 2^20 + line of the %INCLUDE
  uint8_t flags;      // +0x24 0x80 parser state bit, 0x40 inside a record
  uint8_t reserved25; // +0x25
  int16_t statement;  // +0x26
  uint8_t reserved[12];
};

struct PP_INPUT_REQUEST {
  int32_t length;             // +0x00 60
  const char *text;           // +0x04 out
  int32_t word08;             // +0x08 out, kept with the record
  const char *member_name;    // +0x0C function 2
  int16_t text_length;        // +0x10 out
  int16_t word12;             // +0x12 out, kept with the record
  int16_t significant_length; // +0x14 out; function 2: member-name length
  int16_t function;           // +0x16
  uint8_t reserved18[8];      // +0x18
  PP_INCLUDE_ORIGIN origin;   // +0x20 function 2
  int32_t file;               // +0x34 out
  int32_t line;               // +0x38 out
};

struct PP_OUTPUT_REQUEST {
  int32_t length;      // +0x00 24
  int32_t word04;      // +0x04
  const char *text;    // +0x08
  int16_t text_length; // +0x0C
  uint8_t flags;       // +0x0E 0x80 DECK
  uint8_t reserved0f;  // +0x0F
  int32_t file;        // +0x10
  int32_t line;        // +0x14
};

enum : int16_t {
  PP_PRINT_LINE = 1,
  PP_PRINT_PAGE = 2,
  PP_PRINT_SKIP = 3,
  PP_PRINT_COLUMN20 = 4,
};

struct PP_PRINT_REQUEST {
  int32_t length;      // +0x00 40
  int16_t function;    // +0x04
  int16_t count;       // +0x06 function 3: lines to skip (SQL: source-line mark)
  const char *text;    // +0x08
  int16_t text_length; // +0x0C
  uint8_t flags;       // +0x0E
  uint8_t reserved0f;  // +0x0F
  const void *heading; // +0x10 16-bit length then the characters
  const void *title;   // +0x14 function 2: 16-bit length then the characters; null: none
  int32_t reserved18;  // +0x18
  int32_t statement;   // +0x1C
  int32_t file;        // +0x20
  int32_t line;        // +0x24
};

enum : int16_t { PP_INSERT_TEXT = 1, PP_INSERT_NAME = 2, PP_INSERT_INTEGER = 5 };

// The insert request carries no length word.
struct PP_REPORT_REQUEST {
  int16_t insert_number; // +0x00 from 1
  int16_t insert_type;   // +0x02
  const void *address;   // +0x04 text, or length-prefixed name; 0 for an integer
  int32_t length;        // +0x08 text length, 0 for a name, the value of an integer
};

struct PP_MESSAGE_REQUEST {
  int32_t length;      // +0x00 32
  const void *heading; // +0x04
  int32_t number;      // +0x08
  int32_t reserved0c;  // +0x0C
  int32_t statement;   // +0x10
  int16_t severity;    // +0x14 0..4
  uint8_t flags;       // +0x16
  uint8_t reserved17;  // +0x17
  int32_t file;        // +0x18
  int32_t line;        // +0x1C
};

struct PP_SEVERITY_REQUEST {
  int32_t length;     // +0x00 16
  char prefix[3];     // +0x04 "ORX" or "SQL"
  uint8_t reserved07; // +0x07
  int32_t number;     // +0x08
  int16_t proposed;   // +0x0C severity times 4
  int16_t effective;  // +0x0E in/out
};

struct PP_STORAGE_REQUEST {
  int32_t length; // +0x00 12
  void *address;  // +0x04
  int32_t size;   // +0x08
};

struct PP_LOADMSG_REQUEST {
  int32_t length; // +0x00 9
  char prefix[5]; // +0x04
};

// Two words, 0 then 0x40200000 (the double 8.0).
struct PP_TERM_REQUEST {
  int32_t word0;
  int32_t word1;
};

// A preprocessor entry (BMMACRO, ORXMAKRO, ORXMSQL, ORXMEXEC).
typedef void (*PP_ENTRY)(PP_CONTROL_BLOCK *control);

} // extern "C"

namespace pp {

// Calls one service with the request block; the return and reason words are the
// caller's.
inline void callService(PP_CONTROL_BLOCK *control, PP_SERVICE service, void *request,
                        int32_t &return_code, int32_t &reason_code) {
  void *request_word = request;
  service(&request_word, &control->token, &return_code, &reason_code);
}

} // namespace pp
