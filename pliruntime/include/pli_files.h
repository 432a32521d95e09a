// File blocks of the run time: the block kinds that answer for a file constant,
// the operation table and the requests compiled code passes to its entries.
#pragma once

#include "pli_types.h"

#include <cstdint>

extern "C" {

// Attribute set of declarations, OPEN options and open blocks.
enum : uint32_t {
  PLI_ATTR_RECORD = 0x00000001,
  PLI_ATTR_STREAM = 0x00000002,
  PLI_ATTR_STRING = 0x00000020,
  PLI_ATTR_PRINT_DECLARED = 0x00000040,
  PLI_ATTR_UNSUPPORTED = 0x00000200,
  PLI_ATTR_DIRECT = 0x00000400,
  PLI_ATTR_SEQUENTIAL = 0x00000800,
  PLI_ATTR_UPDATE = 0x00002000,
  PLI_ATTR_OUTPUT = 0x00004000,
  PLI_ATTR_INPUT = 0x00008000,
  PLI_ATTR_BUFFERED = 0x00010000,
  PLI_ATTR_UNBUFFERED = 0x00020000,
  PLI_ATTR_EXTERNAL = 0x00040000,
  PLI_ATTR_EXCLUSIVE = 0x00200000,
  PLI_ATTR_PRINT = 0x00400000,
  PLI_ATTR_KEYED = 0x00800000,
  PLI_ATTR_PAGESIZE_GIVEN = 0x04000000,
  PLI_ATTR_LINESIZE_GIVEN = 0x08000000,
};

// Operation codes of the file blocks' tables: entry i answers 12 + 4 * i.
enum : int32_t {
  PLI_OP_INVALID = 12,
  PLI_OP_TRANSMIT_CONDITIONS = 16,
  PLI_OP_QUERY = 20,
  PLI_OP_OPEN = 28,
  PLI_OP_CLOSE = 32,
  PLI_OP_STREAM = 36,
  PLI_OP_LOCATE = 40,
  PLI_OP_WRITE = 44,
  PLI_OP_REWRITE = 48,
  PLI_OP_DELETE = 52,
  PLI_OP_READ = 56,
  PLI_OP_PUT_ITEM = 68,
  PLI_OP_GET_ITEM = 72,
  PLI_OP_FLUSH = 76,
  PLI_OP_FIND = 92,
  PLI_OP_SET_STATE = 96,
  PLI_OP_STATE = 100,
  PLI_OP_FULL_NAME = 108,
};
constexpr int PLI_FILE_OPERATIONS = 25;

// State answers (code 100).
enum : intptr_t { PLI_STATE_OPEN = 0, PLI_STATE_CLOSED = 1, PLI_STATE_NEVER_OPENED = 2 };

// Every entry takes the address of its argument block.
using PLI_FILE_ENTRY = intptr_t (*)(void *argument);

struct PLI_FILE_RECORD;

// The head the three block kinds share.
struct PLI_FILE_BLOCK {
  PLI_FILE_BLOCK *self;
  PLI_FILE_RECORD *link;
  PLI_FILE_BLOCK *owner;
  PLI_FILE_ENTRY operations[PLI_FILE_OPERATIONS];
  PLI_FILE_DCL *declaration;
};

// One per distinct opened file, chained from the task area; the cell holds
// the open PLI_FCB, or the record itself while the file is closed.
struct PLI_FILE_RECORD {
  PLI_FILE_BLOCK head;
  PLI_FILE_DCL dcl;
  PLI_FILE_BLOCK *cell;
  int16_t name_length;
  char name[1]; // name_length characters
};

// The open file's control block.
struct PLI_FCB {
  PLI_FILE_BLOCK head; // owner: the PLI_FILE_RECORD; declaration word zero
  uint8_t reserved1[8];
  uint32_t options_allowed;
  uint16_t statement_forms[2];
  uint32_t attributes;
  PLI_FILE_DCL *file;
  void *close_word;
  uint32_t size; // 332, 416 for a string block
  intptr_t handle;
  char *record_buffer;
  int32_t physical_length;
  int32_t bytes_read;
  int32_t reserved2;
  int32_t line_word;
  int32_t last_length;
  int32_t logical_length;
  int32_t buffer_size;
  char *buffer;
  int32_t reserved3;
  uint8_t pending_conditions[2];
  uint8_t reserved4[2];
  uint8_t organization;
  uint8_t format_flags;
  uint8_t type;
  uint8_t environment_options;
  uint8_t access_method;
  uint8_t reader_selector;
  uint8_t device_code;
  uint8_t unusable_flags;
  uint8_t state_flags;
  uint8_t statement_flags;
  uint8_t sharing_flags;
  uint8_t line_flags;
  int32_t retry_count;
  int32_t delay;
  void *io_area;
  void *node_list;       // stream: scan cursor
  void *nodes_used;      // stream: record routine
  void *current;         // current node / line
  void *record_cell;     // record-number cell / last-key area / COPY mark
  intptr_t key_position; // stream: the COPY target file
  int16_t key_length;
  int16_t header_length;
  void *request; // stream: the current stream request block
  uint8_t record_flags;
  uint8_t translation_flags;
  uint16_t carried_bytes;
  void *tab_table; // stream OUTPUT: the tab table in effect
  int32_t reserved5;
  int32_t position;
  int32_t valid_bytes;
  char *current_record;
  int32_t page_number; // record: position of the next line end
  int32_t count;
  int32_t line_number; // record: step of the transmission state machine
  int16_t page_size;
  int16_t line_size;
  uint32_t stream_flags;
  int32_t value1;
  int32_t value2;
  intptr_t position_word1;
  intptr_t position_word2;
  intptr_t area_word1;
  intptr_t area_word2;
  intptr_t area_word3;
  int32_t reserved6;
  int32_t two_values[2];
  int32_t value3;
  int32_t kvx_count;
};

// Statement request (codes 36-56, 76).
struct PLI_STATEMENT_REQUEST {
  uintptr_t head;
  PLI_FILE_DCL *file;
  void *statement;
};

// File query (code 20): the kind and, for kind 0, the new value in *result.
struct PLI_QUERY_REQUEST {
  uintptr_t head;
  PLI_FILE_DCL *file;
  intptr_t *result;
  int32_t kind;
};

// Find by name (code 92): cell and found (1 open, 2 closed record only);
// found is left unchanged when nothing matches.
struct PLI_FIND_REQUEST {
  PLI_FILE_DCL *file;
  PLI_FILE_BLOCK **cell;
  int32_t found;
};

// Set state (code 96): the block answers 1 when flag is nonzero, else 0.
struct PLI_STATE_REQUEST {
  PLI_FILE_BLOCK *block;
  int32_t flag;
};

// OPEN options: attributes given and excluded, LINESIZE, PAGESIZE, TITLE.
struct PLI_OPEN_OPTIONS {
  uint32_t attributes;
  uint32_t excluded;
  int32_t line_size;
  int32_t page_size;
  const void *title;
  const PLI_DESCRIPTOR *title_descriptor;
  uintptr_t extra;
};

struct PLI_OPEN_REQUEST {
  PLI_OPEN_REQUEST *next;
  PLI_FILE_DCL *file;
  const PLI_OPEN_OPTIONS *options;
};

// The not-open block every file constant's cell holds until its first OPEN.
extern PLI_FILE_BLOCK ORXBOFC1;

// Calls the entry for `code` of the block that answers for the file.
intptr_t pliFileCall(PLI_FILE_BLOCK *block, int32_t code, void *argument);
// The block the file's cell holds.
PLI_FILE_BLOCK *pliFileBlock(const PLI_FILE_DCL *file);
// Head of the file-record chain.
PLI_FILE_RECORD *pliFileRecords();
// Pushes a record on the chain; removes one from it.
void pliChainFileRecord(PLI_FILE_RECORD *record);
void pliUnchainFileRecord(PLI_FILE_RECORD *record);

// Invalid operation: ERROR 1009 for the request's file.
intptr_t pliFileInvalid(void *request);
// OPEN of a request list (code 28).
intptr_t pliOpenFiles(void *first_request);

} // extern "C"
