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
  void *original_cell; // the first opener's own cell, given back on release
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
  uint8_t restart_flags; // keyed managers: 0x80 the next sequential READ starts at an end
  uint8_t reserved4;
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

// One entry of a compiled ENVIRONMENT: option code 1-24 (0: skipped), flags,
// and the value: even codes carry it, odd codes point at the variable that
// holds it (code 3 a 16-bit variable). Code 2 takes `second` as its second
// value.
struct PLI_ENV_ENTRY {
  uint8_t code;
  uint8_t flags;
  uint8_t spare[2];
  int32_t second;
  intptr_t value;
};

// The compiled ENVIRONMENT of a declaration: organization, option flag bytes
// and the entries.
struct PLI_ENV_BLOCK {
  uint8_t organization; // 0/128 CONSECUTIVE, 16 REGIONAL(1), 32 RELATIVE, 64 INDEXED, 224 HOLV
  uint8_t flags[7];
  uint32_t count;
  PLI_ENV_ENTRY entries[1]; // count of them
};

// What a TITLE or DD variable says about a file.
struct PLI_TITLE_OPTIONS {
  char dd_name[31]; // blank-filled
  uint8_t device;   // 0 not a device, 1 NUL ... 9 SCREEN$
  uint8_t f1;       // 0x01 an option string was parsed, 0x02 it named a file, 0x80 file exists
  uint8_t f2;       // 0x40 the TITLE began with '/'
  int32_t standard; // 1 SYSPRINT, 2 SYSIN, 3 PLIDUMP, 0 other
  int32_t slash_length;
  const char *slash_title;
  uint8_t option1; // 0x80 BUFSIZE, 0x40 SKIP0, 0x20 PROMPT, 0x10 BTRIEVE, 0x08 RETRY,
                   // 0x04 DELAY, 0x02 ISAM, 0x01 SAMELINE
  uint8_t option2; // 0x80 LRMSKIP, 0x40 DELIMIT, 0x20 AUTOPAGE, 0x10 KVX
  char *file_name;
  int16_t file_name_length;
  int16_t parsed;  // 1 after a successful parse or lookup
  uint8_t option3; // 0x80 FSYS, 0x40 RDX/REMOTE, 0x20 BLKSIZE, 0x10 LRECL, 0x08 RECCOUNT,
                   // 0x04 TERMLBUF, 0x02 KEYLOC, 0x01 KEYLENGTH
  uint8_t option4; // 0x80 EA, 0x40 APPEND, 0x20 WRITETHRU, 0x10 ASYNC, 0x08 ASA(N),
                   // 0x04 ASA(Y), 0x02 MEMORY, 0x01 CHGKEY(N)
  uint8_t option5; // SHARE 0x01 ALL 0x02 READ 0x04 NONE; CHARSET 0x08 ASIS 0x10 EBCDIC
                   // 0x20 ASCII; PUTPAGE 0x40 NOCR 0x80 CR
  uint8_t type;
  int32_t lrecl, blksize, reccount, termlbuf, keyloc, keylength, bufsize, retry, delay;
  int32_t capacity; // of file_name_field, without the NUL
  char file_name_field[1024];
};

// The working record of one file's OPEN.
struct PLI_OPEN_CONTEXT {
  PLI_FCB *fcb;
  PLI_FILE_BLOCK *previous;
  PLI_FILE_DCL *file;
  PLI_OPEN_REQUEST *request;
  const PLI_ENV_BLOCK *environment; // a zeroed block when the declaration has none
  PLI_TITLE_OPTIONS *title;
  uintptr_t spare;
  intptr_t previous_state;
  uint8_t subcode; // 0: no error
  uint8_t flags;   // 0x80 opened by the access method, 0x20 a program manager was attached
  uint8_t access_code;
  uint8_t spare2;
  uint32_t attributes;
};

enum : uint8_t { PLI_OPEN_OPENED = 0x80, PLI_OPEN_MANAGER = 0x20 };

// Title resolution: fills the context's title options and its access-method
// code, or its subcode.
void pliResolveTitle(PLI_OPEN_CONTEXT *context);
// Parses the value of the variable `variable` (or the '/' title, or the
// standard file's default) into the options; 0 when the option string is invalid.
int32_t pliParseFileOptions(const char *variable, PLI_TITLE_OPTIONS *options);
// The parse state of an option keyword, or 0.
int32_t pliFindOptionKeyword(int32_t length, const char *text);
// The device code of a device name, or 0.
int32_t pliFindDeviceName(int32_t length, const char *text);
// Copies length bytes turning a-z into A-Z.
void pliUppercase(char *target, const char *source, int32_t length);

// The native access method's opener and its steps.
void pliOpenNative(PLI_OPEN_CONTEXT *context);
void pliSettleRecordFormat(PLI_OPEN_CONTEXT *context);
// Mode text: 16-bit length then the characters; *append set when the file
// must be positioned at its end after the open.
void pliBuildOpenMode(PLI_FCB *fcb, const PLI_TITLE_OPTIONS *options, char *mode, int32_t *append);
void pliFinishNativeOpen(PLI_OPEN_CONTEXT *context);
void pliPreformatRegional(PLI_OPEN_CONTEXT *context);
void pliPositionForAppend(PLI_OPEN_CONTEXT *context);
// The block's full-name entry: the file name made absolute, 256 characters.
void pliFillFullName(PLI_FCB *fcb, const PLI_TITLE_OPTIONS *options);

// The keyed record managers' openers (ISAM and Btrieve), and the close of
// such a file's manager file.
void pliOpenIsam(PLI_OPEN_CONTEXT *context);
void pliOpenBtrieve(PLI_OPEN_CONTEXT *context);
void pliCloseKeyed(PLI_FCB *fcb);
// RDX: binds the entry table to the library "rdxsvc" and marks RDX enabled
// (1), or leaves it disabled (0); the opener and the close of RDX files.
int32_t pliEnableRdx();
void pliOpenRdx(PLI_OPEN_CONTEXT *context);
void pliCloseRdx(PLI_FCB *fcb);
// KVX: the loader of the client libraries, the opener and the close.
void pliLoadKvx(PLI_OPEN_CONTEXT *context);
void pliOpenKvx(PLI_OPEN_CONTEXT *context);
void pliCloseKvx(PLI_FCB *fcb);

// File built-ins: attributes and options by keyword (ERROR 1010 when the
// file is not open or the keyword does not apply), the byte built-ins of
// TYPE(U) files and the comparison of FILE values (0: the same file).
int32_t ORXPBFDI(PLI_FILE_DCL *file, const char *keyword, int32_t length);
int32_t ORXPBFDT(PLI_FILE_DCL *file, const char *keyword, int32_t length);
int32_t ORXPBFDW(PLI_FILE_DCL *file, const char *keyword, int32_t length, char *result);
int32_t ORXPBFRD(PLI_FILE_DCL *file, void *buffer, int32_t count);
int32_t ORXPBFWR(PLI_FILE_DCL *file, const void *buffer, int32_t count);
int32_t ORXPBFSK(PLI_FILE_DCL *file, int32_t offset, int32_t origin); // origin -1, 0, 1
int32_t ORXPBFTL(PLI_FILE_DCL *file);
int32_t ORXPBFCM(const PLI_FILE_DCL *a, const PLI_FILE_DCL *b);
// FLUSH of one open file (its pending stream output line is written), the
// code-76 entry of open blocks, and FLUSH of every open file.
void ORXPFSHF(PLI_FCB *fcb);
intptr_t pliFlushFile(void *request);
void ORXPFSHA();
// Ends a pending line of an open SYSPRINT (before a message is written).
void pliEndSysprintLine();

// Output to an attached program manager: the stream output routine of
// OUTPUT stream files opened while one is attached, condition messages, and
// TRANSMIT then ERROR for a refused line.
int32_t pliPmStreamOutput(PLI_FCB *fcb);
void pliPmWriteText(int32_t length, const char *text);
void pliPmTransmitError(PLI_FCB *fcb);

// PLIDUMP: options text ("TFCANHNB" when empty) and title, each with its
// descriptor; a trace and the open files go to the PRINT file PLIDUMP.
void ORXPDUMP(const void *options, const void *title, const PLI_DESCRIPTOR *options_descriptor,
              const PLI_DESCRIPTOR *title_descriptor);
// The options parse: flags 0x80 trace, 0x40 files, 0x20 stop, 0x10 exit.
void pliDumpOptions(const char *text, int32_t length, uint8_t *flags);

// CLOSE of a request list (code 32).
intptr_t pliCloseList(void *first_request);
// Closes every open file (end of the program).
void pliCloseAllFiles();

// The record and key operands of a record statement.
struct PLI_RECORD_OPERAND {
  void *data;    // READ IGNORE: the count; READ SET and LOCATE: the pointer variable
  uint8_t kind;  // 0 nonvarying, 2 NUL-terminated, 3-6 VARYING (4 bits, 5 big-endian, 6 both)
  uint8_t flags; // 0x80 EBCDIC data
  uint8_t spare[2];
  int32_t length;
};
struct PLI_KEY_OPERAND {
  void *key;
  uint32_t kind; // low byte flags (0x08 EBCDIC, 0x40 GRAPHIC, 0x80 VARYING KEYTO, 0x10
                 // byte-swapped prefix, 0x20 NUL-terminated KEYTO); high 16 bits the length
};

// The compiled block of a record statement.
struct PLI_RECORD_STATEMENT {
  uint32_t operation; // code in the low byte
  uint32_t options;
  PLI_RECORD_OPERAND *record;
  PLI_KEY_OPERAND *key;
  void *word5;
  uint8_t *locate_indicator;
};

// Record statement option bits.
enum : uint32_t {
  PLI_STMT_ACCESS = 0x00007E00,
  PLI_STMT_OPTIONS = 0x7FC00000,
  PLI_STMT_REGIONAL_END = 0x00400000,
  PLI_STMT_FROM = 0x01000000,
  PLI_STMT_INTO = 0x02000000,
  PLI_STMT_SET = 0x04000000,
  PLI_STMT_COUNT = 0x08000000,
  PLI_STMT_KEY = 0x10000000,
  PLI_STMT_KEYFROM = 0x20000000,
  PLI_STMT_KEYTO = 0x40000000,
};

// The work of one record statement; one per file, allocated with the record
// buffer that follows it.
struct PLI_TRANSMIT_NODE {
  PLI_TRANSMIT_NODE *link;
  uint8_t flags; // 0x40 a condition is recorded, 0x80 the run time handles a VARYING prefix
  uint8_t codes[2];
  uint8_t spare;
  int32_t status;
  uint32_t operation;
  uint32_t options;
  PLI_RECORD_OPERAND record;
  PLI_KEY_OPERAND key;
  int32_t continuation;
  char *record_buffer;
  char *key_record;
  intptr_t access_word; // CONSECUTIVE: where the record read lies
  int32_t transferred;
  int32_t data_length; // the record read without its line end
  uint8_t read_flags;  // 0x01 the record read ended at a line end, 0x02 at CR LF
};

using PLI_TRANSMIT_STEP = void (*)(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step);
// Each access method's table of step routines 1-23 (index 0 unused); null
// where the access method has no table here.
struct PLI_TRANSMIT_STEPS {
  const PLI_TRANSMIT_STEP *table[10];
};
extern const PLI_TRANSMIT_STEPS pliTransmitSteps;

// One entry of the transmission condition table.
struct PLI_TRANSMIT_CONDITION {
  uint8_t condition;
  uint8_t group;
  uint8_t subcode;
  uint8_t slot_flags;
};
extern const PLI_TRANSMIT_CONDITION PLI_TRANSMIT_CONDITIONS[50]; // indexed 1-49

intptr_t pliTransmitConsecutive(void *request);
intptr_t pliTransmitRegional(void *request);
intptr_t pliTransmitBtrieve(void *request);
intptr_t pliTransmitIsam(void *request);
intptr_t pliTransmitRdxDirect(void *request);
intptr_t pliTransmitRdxSequential(void *request);
intptr_t pliTransmitRdxKeyed(void *request);
intptr_t pliTransmitKvxRelative(void *request);
intptr_t pliTransmitKvxConsecutive(void *request);
intptr_t pliTransmitKvxIndexed(void *request);
intptr_t pliRaiseTransmitConditions(void *request);
// Records a condition code in the node (first free slot).
void pliTransmitRecord(PLI_TRANSMIT_NODE *node, uint8_t code);

// A value a stream statement transmits: address, type descriptor (its first
// byte the item type: 0-2 coded arithmetic, 4-7 numeric PICTURE, 8 CHARACTER,
// 9 BIT, 12 character PICTURE, 13 GRAPHIC) and string descriptor.
struct PLI_STREAM_SLOT {
  void *address;
  const PLI_DESCRIPTOR *type;
  const PLI_DESCRIPTOR *string;
};

// A format item; it doubles as the kind record of the field it describes.
// A P item (code 84) goes on past these six bytes: the picture's length at
// offset 8, the storage size of one part at 9, and from offset 12 the
// compiled numeric picture (the descriptor of a PICTURE variable).
struct PLI_FORMAT_ITEM {
  uint8_t code;  // 80 F/E, 84 P, 88 A/B/G, 92 complex, 96 X, 100 COLUMN, 104 SKIP,
                 // 108 LINE, 112 PAGE, 116 line item
  uint8_t flags; // 0x01 no width given, 0x08 E form, 0xC0 kind of code 88 (0 A, 0x40 B, 0xC0 G)
  int16_t width; // SKIP and LINE: the count
  uint8_t fraction_digits;
  uint8_t scale_or_digits; // F: scale factor + 128; E: significant digits
};

// One element of a compiled format list (the list is an array of pointers to
// them, ended by an element of kind 0).
struct PLI_FORMAT_ELEMENT {
  uint16_t size; // of the item template
  uint8_t kind;  // 1 data item, 2 control item, 3 repetition, 4 remote format, 5 end of group
  uint8_t flags; // 0x80 all values constant, 0x40 E item without s
  union {
    PLI_FORMAT_ITEM item; // constant items
    int32_t count;        // constant repetition count; remote format: closure offset
    struct {
      int16_t w, d, s; // expression indexes (-1: none) into the environment
      PLI_FORMAT_ITEM item;
    } varying;
  };
};

// An expression of a format list: called with itself and its data word.
struct PLI_FORMAT_CLOSURE {
  int32_t (*code)(const PLI_FORMAT_CLOSURE *closure, void *data);
  void *data;
};

// The closure of a remote format (R), held in the environment at the offset
// the remote element gives: answers the format list and sets the environment
// it runs with.
struct PLI_FORMAT_REMOTE {
  const PLI_FORMAT_ELEMENT *const *(*code)(const PLI_FORMAT_REMOTE *closure, void *data,
                                           void **environment);
  void *data;
};

// One level of a running format list.
struct PLI_FORMAT_FRAME {
  PLI_FORMAT_FRAME *next;
  const PLI_FORMAT_ELEMENT *const *base;
  const PLI_FORMAT_ELEMENT *const *current;
  const PLI_FORMAT_ELEMENT *const *group_start;
  void *environment;
  int32_t remaining;
  uint32_t flags; // 0x80 bottom, 0x40 repetition group, 0x20 remote format
};

// The request block compiled code fills for one GET or PUT statement.
struct PLI_STREAM_REQUEST {
  int32_t option_count; // n of SKIP(n) or LINE(n)
  PLI_FILE_DCL *copy_file;
  void *string;
  const PLI_DESCRIPTOR *string_descriptor;
  void *name_tables;
  PLI_STREAM_SLOT source; // PUT: the program's item; GET: the field read
  PLI_STREAM_SLOT target; // GET: the program's item
  uint16_t flags;
  uint8_t call_flags; // 0x01 the call ends the statement, 0x10 GET DATA met ';', 0x80 control item
  uint8_t spare;
  uint8_t active;
  uint8_t spare2;
  int16_t work;
  PLI_FCB *fcb; // the file's block or the string block
  int32_t item_count;
  void *blocks;
  PLI_FORMAT_FRAME *format_stack;
  PLI_FORMAT_FRAME bottom_format_frame;
  const PLI_FORMAT_ELEMENT *const *format_list;
  void *format_environment;     // expression indexes are byte offsets into it
  PLI_FORMAT_ITEM item_work[8]; // a non-constant item filled in
};

enum : uint16_t {
  PLI_STREAM_COPY = 0x0001,
  PLI_STREAM_GET = 0x0002,
  PLI_STREAM_EBCDIC = 0x0008,
  PLI_STREAM_STRING = 0x0010,
  PLI_STREAM_COMPILED = 0x0020,
  PLI_STREAM_LIST = 0x0040,
  PLI_STREAM_DATA = 0x0080,
  PLI_STREAM_STRINGSIZE = 0x0400,
  PLI_STREAM_SUBSCRIPTS = 0x1000,
  PLI_STREAM_PAGE = 0x2000,
  PLI_STREAM_SKIP = 0x4000,
  PLI_STREAM_LINE = 0x8000,
};

// DATA-directed name tables: each table is an array of entry pointers ended
// by a null one, which is followed by the next table (null: the end).
struct PLI_SYMBOL_BOUND {
  int32_t lower;
  int32_t extent;
  int32_t stride; // bytes between elements
};
struct PLI_SYMBOL_DESCRIPTOR {
  PLI_DESCRIPTOR type;
  PLI_DESCRIPTOR string;
  PLI_SYMBOL_BOUND bounds[15];
};
// Storage modes (low four bits): 1, 5 `address` points to the word holding
// the data's address; 2 `address` is the data; 4 frame + offset; 6 `address`
// points to a pointer to the data; 7 the frame word at the offset points to
// the data; 8 that word points to a pointer to the data; 9 member of the
// parent entry; 10 that word points to a control block whose first word is
// the data's address; 11-15 as 4, 7, 1, 6 and 8 with big-endian pointers.
// The frame is that of the statement's active block whose level is `level`;
// the offset is `address` taken as a number.
struct PLI_SYMBOL_ENTRY {
  uint8_t flags;      // 0x80 member of a structure
  uint8_t dimensions; // 0: scalar
  uint8_t mode;       // low four bits: the storage mode
  uint8_t level;      // block level of automatic storage
  void *address;      // by mode: a word, the data, a frame offset, or the parent entry
  const struct PLI_SYMBOL_ENTRY *parent;
  int32_t offset; // within the parent
  const PLI_SYMBOL_DESCRIPTOR *descriptor;
  const void *name; // 16-bit length, characters
};

// One record of a data-directed statement's block chain (request `blocks`):
// the frame of an active block by its level.
struct PLI_STREAM_BLOCK {
  uint8_t level;
  char *frame;
  const PLI_STREAM_BLOCK *next;
  // The module's 256-byte table applied to GET DATA names before they are
  // looked up (null: names are upper-cased).
  const uint8_t *name_translation;
};

// The argument list of every stream routine.
struct PLI_STREAM_ARGUMENTS {
  uintptr_t unused;
  PLI_FILE_DCL *file;
  PLI_STREAM_REQUEST *request;
};

// Record routine of a stream file: reads the next record or writes the line;
// answers 0, or -1 at end of file (input).
using PLI_STREAM_RECORD_ROUTINE = int32_t (*)(PLI_FCB *fcb);

intptr_t pliGetStart(void *arguments);
intptr_t pliPutStart(void *arguments);
intptr_t pliStreamItem(void *arguments);
int32_t pliReadStreamRecord(PLI_FCB *fcb);
// The console reader: an empty line is one blank, "/*" ends the file and a
// line ending in '-' goes on in the next one.
int32_t pliReadConsoleRecord(PLI_FCB *fcb);
int32_t pliWriteStreamLine(PLI_FCB *fcb);
// The record routines of stream files on RDX data sets: each record is one
// record object of the file.
int32_t pliReadRdxRecord(PLI_FCB *fcb);
int32_t pliWriteRdxLine(PLI_FCB *fcb);
// Line building on the request's block.
void pliPutChars(PLI_STREAM_REQUEST *request, const char *text, int32_t count);
void pliPutBlanks(PLI_STREAM_REQUEST *request, int32_t count);
void pliEndLine(PLI_STREAM_REQUEST *request);
void pliTabToNext(PLI_STREAM_REQUEST *request);
void pliStreamControl(PLI_STREAM_REQUEST *request);
void pliSkipLines(PLI_STREAM_REQUEST *request, int32_t count);
void pliNewPage(PLI_STREAM_REQUEST *request);
void pliPutListItem(PLI_STREAM_REQUEST *request);
void pliGetList(PLI_STREAM_REQUEST *request);
void pliStringEnd(PLI_STREAM_REQUEST *request);
// DATA-directed statements: PUT DATA of every table entry, the semicolon
// at its end, and GET DATA up to the semicolon.
void pliPutData(PLI_STREAM_REQUEST *request);
void pliPutDataEnd(PLI_STREAM_REQUEST *request);
void pliGetData(PLI_STREAM_REQUEST *request);
// The scanning copy of a stream input record: characters outside quoted
// strings go through the code-page set's table, quoted strings are copied
// unchanged, and a string that runs past the record end resumes at the next.
typedef struct PLI_SCAN_TRANSLATION {
  const uint8_t *lead_bytes; // 256 entries: nonzero = first byte of a double-byte character
  uint8_t quote;             // the single-byte quote
  uint16_t dbcs_quote;       // the double-byte quote (first byte in the high half)
  const uint8_t *source;     // the record
  int32_t source_length;
  uint8_t *target;              // room for the record plus one blank
  int32_t target_length;        // result: bytes stored
  int32_t copy_length;          // bytes copied in verbatim mode
  const uint8_t *single_table;  // 256-entry translation
  const uint8_t *double_table;  // 65536 entries by the two bytes; 0 = no single-byte form
  uint8_t flags;                // PLI_SCAN_*
  uint8_t continuation;         // PLI_SCAN_CONT_*
  uint8_t saved_state;          // 0 = none, else the state to resume with
  uint8_t last_char;            // last character stored from the previous record
  uint8_t flags2;               // PLI_SCAN2_*
  uint8_t keep_trailing_blanks; // nonzero: a final blank is stored like the others
} PLI_SCAN_TRANSLATION;
enum {
  PLI_SCAN_VERBATIM = 0x10,
  PLI_SCAN_BINARY_ONLY = 0x20,
  PLI_SCAN_HEX_ONLY = 0x40,
  PLI_SCAN_DOUBLE_BYTE = 0x80,
  PLI_SCAN_CONT_STOP = 0x80,
  PLI_SCAN_CONT_SPLIT_CHAR = 0x20,
  PLI_SCAN2_GRAPHIC = 0x80,
  PLI_SCAN2_IN_STRING = 0x10,
};
enum {
  PLI_SCAN_DECIDE = 1,
  PLI_SCAN_DONE = 2,
  PLI_SCAN_OUTSIDE = 3,
  PLI_SCAN_COPY = 4,
  PLI_SCAN_GRAPHIC_STRING = 5,
  PLI_SCAN_ALL = 6,
  PLI_SCAN_QUOTED = 7,
  PLI_SCAN_QUOTED_DBCS = 8,
};
int pliTranslateScanRecord(PLI_SCAN_TRANSLATION *request);
// GET ... COPY: writes the characters consumed since the copy mark to the
// COPY file as a line and moves the mark.
void pliCopyInputEcho(PLI_FCB *in);
// A number read from stream input, given the attributes of a written
// constant, then converted to a CHARACTER, BIT or picture target.
// The text descriptor may be an F or E format item (the field's text, its d
// the scale) and the target type an F or E item of PUT EDIT (the value laid
// out by the item). The E twin reads EBCDIC text and writes EBCDIC characters.
void pliConstantToTarget(const void *text, const PLI_DESCRIPTOR *text_descriptor, void *target,
                         const PLI_DESCRIPTOR *target_type, const PLI_DESCRIPTOR *target_string);
void pliConstantToTargetE(const void *text, const PLI_DESCRIPTOR *text_descriptor, void *target,
                          const PLI_DESCRIPTOR *target_type, const PLI_DESCRIPTOR *target_string);
// The CONVERSION subcode of a constant by the field or target it is read
// for: F 3, E 6, pictures of type codes 5 and 7 24, others 12.
int32_t pliConversionSubcode(const PLI_DESCRIPTOR *text_descriptor,
                             const PLI_DESCRIPTOR *target_type);
// Hexadecimal digits to bytes, the first digit of a pair high; an odd last
// digit fills the high half of the last byte. A character that is no digit
// raises CONVERSION 633 and the text is read again after the ON-unit; answers
// the number of bytes, or -1 when the ON-unit left the text as it was.
int32_t pliHexToBytes(char *text, int32_t length, uint8_t *bytes);
int32_t pliHexToBytesE(char *text, int32_t length, uint8_t *bytes);
// Edit-directed items: the format list walk up to the next data item (control
// items on the way are executed), and the items themselves.
const PLI_FORMAT_ITEM *pliNextFormatItem(PLI_STREAM_REQUEST *request);
void pliPutEditItem(PLI_STREAM_REQUEST *request, const PLI_FORMAT_ITEM *item);
void pliGetEditItem(PLI_STREAM_REQUEST *request, const PLI_FORMAT_ITEM *item);
void pliFreeFormatFrames(PLI_STREAM_REQUEST *request);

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
