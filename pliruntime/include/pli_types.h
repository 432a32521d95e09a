// Records shared by the PL/I run time and its callers (compiled code, the
// expression evaluator, the PL/I-built components and the tests).
#pragma once

#include "kbrws20.h"

#include <cstdint>

extern "C" {

// Data descriptor. Arithmetic form: type, flags, precision, scale + 128 (4 bytes).
// String form: class 2, form, bit offset, flags, 32-bit length (8 bytes).
union PLI_DESCRIPTOR {
  struct {
    uint8_t type;
    uint8_t flags;
    uint8_t precision;
    uint8_t scale;
  } arith;
  struct {
    uint8_t cls;
    uint8_t form;
    uint8_t bit_offset;
    uint8_t flags;
    uint32_t length;
  } str;
  uint8_t bytes[8];
};
static_assert(sizeof(PLI_DESCRIPTOR) == 8);

enum : uint8_t {
  PLI_TYPE_FIXED_BIN = 0,
  PLI_TYPE_FIXED_DEC = 1,
  PLI_TYPE_FLOAT = 2,
  PLI_TYPE_PICTURE_FIXED = 5,
  PLI_TYPE_PICTURE_FLOAT = 7,

  PLI_FLAG_COMPLEX = 0x01,
  PLI_FLAG_LONG = 0x02,    // FLOAT: long; FIXED DECIMAL target: no SIZE
  PLI_FLAG_NO_SIZE = 0x02, // FIXED DECIMAL target of a decimal move
  PLI_FLAG_DECIMAL = 0x04,
  PLI_FLAG_UNSIGNED = 0x10, // FIXED BINARY
  PLI_FLAG_EXTENDED = 0x10, // FLOAT
  PLI_FLAG_REVERSED = 0x20, // FIXED BINARY big-endian
  PLI_FLAG_HEX = 0x20,      // FLOAT hexadecimal format

  PLI_FORM_CHAR = 2,
  PLI_FORM_CHAR_VARYINGZ = 3,
  PLI_FORM_CHAR_VARYING = 4,
  PLI_FORM_BIT = 6,
  PLI_FORM_BIT_VARYING = 7,
  PLI_FORM_GRAPHIC = 9,
  PLI_FORM_GRAPHIC_VARYINGZ = 10,
  PLI_FORM_GRAPHIC_VARYING = 11,
  PLI_STR_BIG_ENDIAN_PREFIX = 0x80,
  PLI_STR_EBCDIC = 0x40,
};

// The record that accompanies a string operand: a data kind (0 to 15) or a
// stream item ('P', 'X', 'T').
struct PLI_KIND_RECORD {
  uint8_t kind;
  uint8_t flags;
  uint16_t width;
  uint8_t fraction_digits;
  uint8_t scale_or_digits;
};

// Packed decimal work value: 34 digits least significant pair first, a sign
// byte (bit 7 negative) and a power-of-ten exponent.
struct PLI_BCD_WORK {
  uint8_t digits[17];
  uint8_t sign;
  int32_t exponent;
};

// A string slot of a condition record: string address and its string descriptor.
struct PLI_STRING_SLOT {
  void *address;
  PLI_DESCRIPTOR descriptor;
};

// One record of a thread's chain of condition records.
struct PLI_CONDITION_RECORD {
  char eyecatcher[3];
  PLI_CONDITION_RECORD *next;
  uint8_t code;
  uint8_t group;
  uint8_t subcode;
  uint8_t marker;
  void *qualifier;
  int16_t oncode;
  uint8_t slot_flags;
  uint8_t value_flags;
  uint8_t assign_flags;
  uint8_t raise_flags;
  uint8_t state_flags;
  uint32_t count;
  PLI_STRING_SLOT slots[8]; // 1 ONFILE, 2 ONCHAR, 3 ONSOURCE, 4 ONKEY, 5 NAME data,
                            // 6 ONGSOURCE, 7 unused, 8 ONLOC
  void *resume_buffer;
  uintptr_t location[2];
  uintptr_t exit_point;
  int32_t insert_value;
  int32_t subcode_value;
  uint32_t subcode_detail;
};

enum : uint8_t {
  PLI_VALUE_COUNT = 0x40,
  PLI_VALUE_ONLOC = 0x20,
  PLI_VALUE_ONCODE = 0x10,
  PLI_VALUE_SUBCODE = 0x08,

  PLI_ASSIGNED_ONSOURCE = 0x80,
  PLI_ASSIGNED_ONCHAR = 0x40,
  PLI_ASSIGNED_ONGSOURCE = 0x20,

  PLI_RAISE_SOURCE_KEPT = 0x08,
  PLI_RAISE_INFO_FLAG = 0x04,

  PLI_STATE_HANDLING = 0x02,
  PLI_STATE_RESIGNALLED = 0x10,
  PLI_STATE_NULL_AREA = 0x08,
  PLI_STATE_ENDPAGE_FOUND = 0x80,
  PLI_STATE_MESSAGE_WRITTEN = 0x20,
};

// Static handler descriptor of a module ("KBR4", base-library addresses, ORXBEBOP).
struct PLI_HANDLER_DESCRIPTOR : KBR_HANDLER_DESCRIPTOR {};

// Static information of one compiled block.
struct PLI_BLOCK_INFO {
  int32_t frame_offset;   // frame base to the block's PLI_FRAME_RECORD
  uint8_t onunit_mask[4]; // bit n (big-endian bit string): ON-unit entry for code n
  uint8_t enable_mask[4]; // bit n: condition n enabled
  uint8_t flags;    // 0x80 ON-units, 0x40 enablement, 0x20 UNDERFLOW by frame, 0x04 no traceback
  const void *name; // VARYING string: 16-bit length, characters
  const void *entry;
  const void *end;
};

enum : uint8_t {
  PLI_BLOCK_HAS_ONUNITS = 0x80,
  PLI_BLOCK_HAS_ENABLEMENT = 0x40,
  PLI_BLOCK_UNDERFLOW_BY_FRAME = 0x20,
  PLI_BLOCK_NO_TRACEBACK = 0x04,
};

struct PLI_ONUNIT_ENTRY;
typedef void (*PLI_ONUNIT_CODE)(const PLI_ONUNIT_ENTRY *unit, void *frame);

// An ON-unit entry; a table of plain entries ends with an entry of code 0.
struct PLI_ONUNIT_ENTRY {
  uint8_t code;
  uint8_t state;
  PLI_ONUNIT_CODE code_address;
  void *frame;
};

struct PLI_QUALIFIED_ONUNIT {
  PLI_ONUNIT_ENTRY entry;
  void *qualifier;
  PLI_QUALIFIED_ONUNIT *next;
};

enum : uint8_t {
  PLI_ONUNIT_ESTABLISHED = 0x10,
  PLI_ONUNIT_NULL = 0x40,
  PLI_ONUNIT_SYSTEM = 0x80,
  PLI_ONUNIT_SNAP = 0x01,
  PLI_ONUNIT_INACTIVE = 0x08,
};

// The record in the frame of each PL/I procedure or begin-block.
struct PLI_FRAME_RECORD {
  uint8_t onunit_mask[4];
  PLI_QUALIFIED_ONUNIT *qualified;
  uint16_t plain_offset;  // from this record to the plain ON-unit entries
  uint8_t flags;          // top bit: UNDERFLOW enabled
  intptr_t resume_buffer[KBR_RESUME_WORDS]; // its address names the frame's resume point
};

// The compiled declaration of a file constant.
struct PLI_FILE_DCL {
  void *cell;
  uint32_t attributes;
  uint32_t excluded;
  const void *name; // 16-bit length, characters
  const void *environment;
  uintptr_t extra;
};

// A library that FETCH loaded: the chain's next record, the module and the
// number of its fetched entries not yet released.
struct PLI_FETCH_LIBRARY {
  PLI_FETCH_LIBRARY *next;
  void *module;
  int32_t use_count;
};

// The pair compiled code keeps for each FETCHable entry: the entry (null until
// fetched and after RELEASE) and the library it came from.
struct PLI_FETCH_CONTROL {
  void *entry;
  PLI_FETCH_LIBRARY *library;
};

// The block a host's event handler receives: the event, the facility "ORX",
// flags (0x80 the program runs under a host that asked for it), the handler's
// error indicator and reply length, and the event's data.
struct PLI_EVENT_BLOCK {
  int32_t length;
  int32_t event;
  char facility[3];
  uint8_t flags;
  int32_t error;
  int32_t reply_length;
  void *data;
};

// The data of a DISPLAY event: the message and the reply buffer.
struct PLI_DISPLAY_EVENT {
  int32_t length;
  const char *message;
  int32_t message_length;
  char *reply;
  int32_t capacity;
};

// A host's event handler: the block, the caller's argument and the table's
// next slot.
typedef void (*PLI_EVENT_HANDLER)(PLI_EVENT_BLOCK *block, void *argument, void **next_slot);

// One program-manager level: what it saves of the enclosing level, the
// driver's resumption point, the user exit, FINISH's ONCODE and reason for
// the host, the host word, the driver's arguments, the return code to give
// back and the finish target (value, label, frame).
struct PLI_PM_BLOCK {
  uint16_t size;
  void *saved_heap;
  PLI_PM_BLOCK *previous;
  int32_t *work_word;
  intptr_t resume_label;
  void *resume_buffer;
  void *user_exit;
  int16_t finish_oncode;
  int32_t finish_reason;
  void *host_word;
  void *first;
  void *second;
  int32_t saved_return_code;
  uintptr_t finish_target[3];
};

// What ORXMCPPN hands its user exit "JOKFXITA" (76 bytes): function 1 before
// the main program, 2 after it with the result word set to PLIRETV.
struct PLI_PM_EXIT_BLOCK {
  int32_t length;
  int32_t function;
  int32_t result;
  void *first;
  void *second;
  uint8_t reserved[48];
};
typedef void (*PLI_PM_USER_EXIT)(PLI_PM_EXIT_BLOCK *exit_block);

// A host's service routine (the host word of a program-manager level): a
// 4-character request code, its text and length, and a result word.
typedef void (*PLI_PM_SERVICE)(const char code[4], const char *text, int32_t length,
                               int32_t *result);

// JOK2OPTX: function 1 queries the three option values; otherwise each value
// is set (98 leaves the option and answers it, 99 sets 1).
struct PLI_OPTION_REQUEST {
  int16_t function;
  int32_t must_be_zero;
  int16_t values[3];
};

// Condition codes.
enum : uint8_t {
  PLI_ZERODIVIDE = 1,
  PLI_FIXEDOVERFLOW = 2,
  PLI_SIZE = 3,
  PLI_CONVERSION = 4,
  PLI_OVERFLOW = 5,
  PLI_UNDERFLOW = 6,
  PLI_STRINGSIZE = 7,
  PLI_STRINGRANGE = 8,
  PLI_SUBSCRIPTRANGE = 9,
  PLI_AREA = 10,
  PLI_ERROR = 11,
  PLI_FINISH = 12,
  PLI_CHECK = 13,
  PLI_CONDITION = 14,
  PLI_KEY = 15,
  PLI_RECORD = 16,
  PLI_UNDEFINEDFILE = 17,
  PLI_ENDFILE = 18,
  PLI_TRANSMIT = 19,
  PLI_NAME = 20,
  PLI_ENDPAGE = 21,
  PLI_STORAGE = 22,
  PLI_INVALIDOP = 23,
  PLI_PENDING = 24,
  PLI_ATTENTION = 25,
  PLI_NEWCONDITION = 26,
};

// Double-byte character environment: four 256-entry tables (identity, lead
// bytes, character classes of the stream I/O, single-byte to double-byte pairs),
// the single-byte blank, the double-byte blank and the apostrophe.
struct PLI_DBCS_ENVIRONMENT {
  const uint8_t *identity;
  const uint8_t *lead_bytes;
  const uint8_t *char_classes;
  const uint8_t *single_to_double; // 256 pairs, first byte first
  uint8_t blank;
  uint8_t double_blank[2];
  uint8_t apostrophe;
};

// A decimal digit record: count, scale s, sign character and 34 digits; the
// value is the 34-digit integer times 10^-s.
struct PLI_DIGITS {
  int32_t count;
  int32_t scale;
  char sign;
  char digits[34];
};

// Numeric PICTURE descriptor: the arithmetic descriptor's four bytes, the code
// count n, the value's length, the field flags of the value (or mantissa) and
// of the exponent, n picture codes, then the currency character.
enum : uint8_t {
  PLI_PICTURE_FILL_STAR = 0x02,
  PLI_PICTURE_ALL_SUPPRESSED = 0x04,
  PLI_PICTURE_DRIFTING_PLUS = 0x20,
  PLI_PICTURE_EBCDIC = 0x20, // descriptor flags byte
};

// Run-time options block: message language and three program-manager bytes.
struct PLI_OPTIONS_BLOCK {
  char language[4];
  uint8_t pm_options[3];
};

// The table of an ORDINAL type: number of values, name size, the 32-bit
// values, then the names (a 16-bit length and the characters) at a stride of
// name size + 2. A descriptor's second word cannot hold a native address:
// compiled code registers each table once and passes the handle answered
// (never 0) in that word.
struct PLI_ORDINAL_TABLE {
  int32_t count;
  int32_t name_size;
  // int32_t values[count]; then the names
};
uint32_t pliRegisterOrdinalTable(const PLI_ORDINAL_TABLE *table);
const PLI_ORDINAL_TABLE *pliOrdinalTable(uint32_t handle); // null when not registered

} // extern "C"
