// The toolkit's private frame: the connection, the debug toolkit's data
// block, the command table and the internal calls every toolkit unit uses.
#pragma once

#include "orxdftk1.h"
#include "transport/engine_transport.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

// The transport entry points, bound by name (the prototypes are the engine's).
using remote_connect_fn = decltype(&remote_connect);
using remote_send_fn = decltype(&remote_send);
using remote_receive_fn = decltype(&remote_receive);
using remote_disconnect_fn = decltype(&remote_disconnect);

inline constexpr uint32_t TK_CHECK_WORD = 23209;
inline constexpr int TK_LIST_KINDS = 18; // list kinds 0 to 17
inline constexpr uint32_t TK_CAPABILITY_KIND = 17;

// Toolkit command numbers of this frame.
enum : uint32_t {
  TKC_EXCEPTION_STATUS = 7,
  TKC_TERMINATE = 9,
  TKC_CXTENTRYS = 15,
  TKC_CONTEXT_CONVERT = 16,
  TKC_VERSION = 20,
  TKC_EVALEXPR = 21,
  TKC_PFGET = 22,
  TKC_FILEPATH_SET = 23,
  TKC_INITIALIZE = 33,
  TKC_JOBS_LIST_GET = 34,
  TKC_MODULE_ADD = 35,
  TKC_MODULE_REMOVE = 36,
  TKC_PART_OPEN = 43,
  TKC_VJDEBUGGING_SETMODE = 49,
  TKC_PREPARE_CHILD = 50,
  TKC_PREPARE_PGM = 51,
  TKC_SEARCH = 66,
  TKC_SETPTAB = 69,
  TKC_STARTPGM = 77,
  TKC_STEP = 78,
  TKC_VALIDITY = 93,
  TKC_VALIDITY_FE = 94,
  TKC_GET_CNTXT_FROM_ADDR = 27,
  TKC_GETENTRYS = 28,
  TKC_GETLINE_NO = 29,
  TKC_BKPT_CLEAR = 0,
  TKC_BKPT_CLEAR_ALL = 1,
  TKC_BKPT_SET = 2,
  TKC_BKPT_SET_ENABLE = 3,
  TKC_BKPT_AUTOSET_ENTRY = 4,
  TKC_BKPT_DATE = 5,
  TKC_DELSUBTREE = 17,
  TKC_GETSUBTREE = 91,
  TKC_MONCLOSE = 37,
  TKC_MONCLOSELV = 38,
  TKC_MONDEREF = 39,
  TKC_MONOPENLV = 40,
  TKC_MON_ENABLE = 41,
  TKC_MONSVALUE = 42,
  TKC_MONSREPTYPE = 67,
  TKC_ENVIRONMENT_DETAILS_GET = 18,
  TKC_ENVIRONMENT_SET = 19,
  TKC_GET_TYPES = 32,
  TKC_SET_TYPES = 68,
  TKC_GETCLASS_DETAILS = 8,
  TKC_FREECLASS_DETAILS = 24,
  TKC_GETCLASSES = 26,
  TKC_DISCONNECT = 240,
  TKC_CONNECT = 241,
};

// Toolkit command numbers of the stack and register caches.
enum : uint32_t {
  TKC_REGISTERS_SETENABLEMENT = 64,
  TKC_REGISTERS_CLOSE = 59,
  TKC_REGISTERS_CLOSE2 = 61,
  TKC_REGISTERS_DETAILS_GET = 62,
  TKC_REGISTERS_OPEN2 = 63,
  TKC_REGISTERS_OPEN = 60,
  TKC_REGISTERS_SETVALUE = 65,
  TKC_STACK_BUILDVIEW = 70,
  TKC_STACK_CLOSE = 71,
  TKC_STACK_DETAILS_GET = 72,
  TKC_STACK_OPEN = 73,
  TKC_STACK_OPENSTORAGE = 74,
  TKC_STACK_SETBREAKPOINT = 75,
  TKC_STACK_SETENABLEMENT = 76,
};

// Toolkit command numbers of the storage monitors.
enum : uint32_t {
  TKC_STORAGE_CLOSE = 80,
  TKC_STORAGE_ADDRSTYLE = 79,
  TKC_STORAGE_ENABLE = 81,
  TKC_STORAGE_OPEN = 82,
  TKC_STORAGE_REQUEST = 83,
  TKC_STORAGE_OPEN2 = 85,
  TKC_STORAGE_SETENABLEMENT = 86,
  TKC_STORAGE_SETRANGE = 87,
  TKC_STORAGE_SETSTYLE2 = 88,
  TKC_STORAGE_UPDATE = 89,
  TKC_STORAGE_SETSTYLE = 84,
  TKC_STORAGE_USAGE_CHECK = 90,
};

// Toolkit command numbers of the processes, threads and status.
enum : uint32_t {
  TKC_FREEZE_THAW = 25,
  TKC_GET_STATUS_INFO = 31,
  TKC_PROCESS_ACTIVELIST_GET = 52,
  TKC_PROCESS_ATTACH = 53,
  TKC_PROCESS_ATTACH2 = 54,
  TKC_PROCESS_DETACH = 55,
  TKC_PROCESS_DETAILS_GET = 56,
  TKC_PROCESS_LIST_GET = 57,
  TKC_THREAD_INFO_GET = 92,
};

// Toolkit command numbers of the command log and pass-through.
enum : uint32_t {
  TKC_COMMAND_EXECUTE = 10,
  TKC_COMMAND_LOG_CLOSE = 11,
  TKC_COMMAND_LOG_GETTEXT = 12,
  TKC_COMMAND_LOG_OPEN = 13,
  TKC_COMMAND_LOG_SEARCH = 14,
  TKC_PASSTHRU_CLOSE = 44,
  TKC_PASSTHRU_DETAILS_GET = 45,
  TKC_PASSTHRU_OPEN = 46,
  TKC_PASSTHRU_SENDCOMMAND = 47,
  TKC_PASSTHRU_SETENABLEMENT = 48,
};

struct tk_change_node {
  tk_change_node *next;
  uint8_t *packet;
  uint32_t length;
};

struct tk_saved_settings {
  uint8_t heap_check;
  uint8_t auto_entry_bkpt;
  uint8_t deferred_bkpt;
  uint8_t mode_current[3];
  uint32_t exception_count;
  uint32_t *exception_actions;
};

struct tk_connection {
  uint32_t check_word;
  uint8_t notification_mode;
  void *notification_window;
  void *caller_value;
  void *blocks[2];
  uint8_t started[2];
  tk_change_node *change_head[TK_LIST_KINDS];
  tk_change_node *change_tail[TK_LIST_KINDS];
  uint32_t fct[10];
  uint32_t initial_fct[10];
  uint8_t *saved_init_reply;
  uint32_t saved_init_length;
  tk_saved_settings *saved_settings;
  uint32_t connection_type;
  char service[81];
  char partner[81];
  uint8_t remote;
  char engine_library[11];
  uint8_t connect_mode;
  void *transport_handle;
  void *library;
  remote_send_fn remote_send;
  remote_receive_fn remote_receive;
  remote_disconnect_fn remote_disconnect;
  remote_connect_fn remote_connect;
};

struct tk_view_kind {
  char *name;
  uint8_t view_class;
  uint8_t attrs;
};

struct tk_view_table {
  uint16_t count; // capacity, from the initialize reply
  uint16_t used;
  tk_view_kind *kinds;
};

struct tk_type_entry {
  char *name;
  uint32_t index;
  uint32_t rep_count;
  uint32_t default_rep;
  uint32_t *reps; // representation numbers
  tk_type_entry *next;
  tk_type_entry *previous;
};

struct tk_language_entry {
  char *name;
  uint32_t id;
  uint32_t type_count;
  uint32_t *type_indices;
  tk_language_entry *next;
  tk_language_entry *previous;
  tk_type_entry *types_head;
  tk_type_entry *types_tail;
};

struct tk_trie;
struct tk_entry;
struct tk_entry_search;
struct tk_conduit;
struct tk_module;
class Wire_Reader;

// A text of a record with its length (the bytes may hold NULs); null when absent.
struct tk_text {
  char *bytes;
  uint16_t length;
};

// One source file of a view of a part.
struct tk_source_file {
  tk_text file_name; // a missing name is one NUL character
  tk_text search_name;
  uint8_t
      flags; // 0x80 verified, 0x40 engine tried, 0x20 changeable, 0x10 local, 0x08 front end tried
  uint32_t record_length;
  uint32_t first_line;
  uint32_t line_count;
};

struct tk_view_entry {
  uint16_t file_count;
  uint8_t prefix_length;
  uint8_t validity;    // 0x80 the view is valid
  uint16_t file_slots; // entries allocated: at least one
  tk_source_file *files;
};

struct tk_part {
  uint16_t id;
  uint8_t flags; // 0x02 debug information, 0x10 removed, 0x08 set by a view update
  uint8_t language;
  tk_text part_name;
  tk_text file_name;
  tk_text path_name;
  uint32_t module_id;
  uint32_t debug_info; // 2 with debug information
  uint16_t view_count;
  tk_view_entry *views;
  uint32_t entries_fetched;
  tk_entry *first_entry;
  tk_entry *last_entry;
  uint32_t entry_count;
  // Classes: zero until the class cache fills them.
  uint32_t classes_fetched;
  uint16_t class_count;
  uint32_t *class_ids;
  uint32_t base_class_count;
  uint32_t *base_class_ids;
};

struct tk_module {
  char *name;
  uint32_t id;
  char *location;
  uint8_t flags; // 0x40 new, 0x20 removed; 0 once reported
  uint8_t bit08; // the 0x08 bit as received
  tk_module *previous;
  tk_module *next;
  uint16_t part_count;
  uint16_t *part_ids;
};

struct tk_line {
  uint8_t attribute;
  char *text;
};

struct tk_line_window {
  uint32_t first;
  uint32_t last;
  uint32_t count;
  tk_line *lines;
};

struct tk_conduit {
  uint8_t in_use;
  uint16_t part;
  uint32_t file_index; // from 0 within the view
  uint16_t view;
  tk_line_window current;
  tk_line_window pending;
};

struct tk_entry {
  uint32_t id;
  char *name;
  char *base_name;
  uint32_t signature;
  char *third_text;
  uint32_t parameters;
  tk_location location; // as sent: the line is not converted
  uint32_t line_count;
  tk_location *lines; // one per view, view 1 first
  tk_entry *search_next;
  tk_entry *search_previous;
  tk_entry_search *search; // the search whose chain holds the entry
  tk_part *part;
  tk_entry *part_next;
  tk_entry *part_previous;
};

struct tk_entry_search {
  tk_entry_search *previous;
  tk_entry_search *next;
  uint32_t handle;
  uint32_t count;
  tk_entry *first;
};

// A counted text in host order (no terminator), owned; null when absent or empty.
struct tk_counted_text {
  uint16_t length;
  char bytes[1];
};

// The value record of a tree node; which fields hold what depends on the kind.
struct tk_node_value {
  uint16_t kind;
  uint8_t byte1;        // class attribute (11), access (13, 14, 16), the byte of 12
  uint8_t byte2;        // flag (13), scope (14, 16)
  uint8_t byte3;        // the third byte of 16
  uint16_t word;        // the 16-bit word of 8 and 11
  uint32_t count;       // item count (4, 11), extent (5), the word of 12
  uint32_t lower_bound; // 5
  uint32_t words[2];    // the further words of 5
  tk_counted_text *name;
  tk_counted_text *type_name; // the type text of 14, 16 and 17
  tk_counted_text *value;
  tk_counted_text *third;
  uint16_t representation;
  uint16_t rep_count;
  uint16_t reps[1]; // rep_count entries
};

struct tk_tree_node {
  uint32_t id;
  uint16_t word;
  uint16_t item_number;
  int16_t child_count;
  tk_tree_node *parent;
  tk_tree_node *first;
  tk_tree_node *last;
  tk_tree_node *previous;
  tk_tree_node *next;
  uint32_t reserved;
  tk_node_value *value;
};

struct tk_monitor {
  tk_tree_node *root;
  uint16_t id;
  char *expression;
  char *module_name;
  char *part_name;
  char *file_name;
  uint16_t word22;
  uint16_t reserved;
  uint16_t change_flags;
  uint8_t enabled;
  char *statement;
  tk_location *context;
  uint32_t thread;
  uint16_t word26;
  uint8_t type_flags;
  uint32_t context_word;
  tk_monitor *next;
  tk_monitor *previous;
};

// One class of the class table.
struct tk_class {
  uint32_t id;
  char *name;
  uint32_t super_count;
  uint32_t sub_count;
  uint32_t *super_ids;
  uint32_t *sub_ids;
  tk_tree_node *details;
};

// One cached breakpoint; its locations follow the record in the same allocation.
struct bkpt_entry {
  bkpt_entry *next; // newest first
  uint32_t id;
  uint32_t thread;            // 0: every thread
  bkpt_attributes attributes; // the texts are owned copies
  uint16_t location_count;
  tk_location expression_location;
  tk_location *locations;
};

// One entry of the breakpoint change list (ended by id 0).
struct bkpt_change {
  uint32_t id;
  uint16_t state;
};

// Description records of a held details reply, decoded once.
struct tk_details {
  uint32_t held; // 1 once decoded
  uint32_t count;
  tk_details_record **records;
  uint32_t word_count;
  uint32_t *words;
};

struct tk_stack_entry {
  tk_stack_entry *next;
  uint32_t id;
  uint8_t kind; // always 2
  char *texts[10];
  uint32_t location_count;
  tk_location *locations; // one per view
};

struct tk_stack {
  uint32_t thread;
  uint32_t entry_count;
  uint32_t first_changed; // from 1; 0 when none was replaced
  uint32_t flags;         // bit 0: the stack is gone; 0 once reported
  tk_stack_entry *entries;
  tk_stack *next;
  tk_stack_entry *old_entries; // cut off by the last packet, kept until the next decode
};

struct tk_register {
  uint32_t group;
  uint32_t number;
  char *text1;
  char *text2;
  uint32_t flags; // bit 31: the register is gone; 0 once reported
  uint32_t word;
  tk_register *next;
  tk_register *previous;
};

struct tk_register_set {
  uint32_t thread;
  tk_register *registers;
  tk_register_set *next;
};

struct tk_storage {
  uint16_t id;
  tk_storage *next;
  tk_storage_base base;
  uint16_t flags;
  uint8_t enabled;  // 0 when flag 0x2000 was set
  uint8_t enabled2; // 0 when flag 0x40 was set
  char *expression;
  tk_location location;
  uint32_t word3;
  uint32_t word4;
  uint8_t unit;
  uint32_t units_per_line;
  uint8_t style;
  uint32_t columns[5]; // address 1, address 2, contents 1, contents 2, a fifth
  uint32_t line_count;
  char **lines;         // null until a line's text arrives
  uint32_t *line_sizes; // each line's length: its columns are NUL-separated
};

struct tk_process_item {
  uint32_t id;
  uint32_t word;
  char *name;
  uint8_t state;
  uint8_t change; // 0 unchanged, 1 gone, 2 new, 4 changed
  tk_process_item *next;
};

struct tk_view_location {
  uint32_t file; // source-file index, counted from 0
  uint32_t line; // counted from 1 (0 = none)
};

struct tk_thread_item {
  uint32_t id;
  uint32_t word;
  uint16_t part; // 0 when unknown
  uint16_t view_slots;
  tk_view_location *views; // one per view of the dbp
  uint8_t state;
  uint8_t second_state;
  uint8_t change; // 0 unchanged, 1 gone, 2 new, 4 changed
  uint8_t reserved;
  uint32_t word2;
  tk_thread_item *next;
};

struct tk_active_process {
  uint32_t id;
  uint32_t word;
  char *text;
  uint8_t state;
};

struct tk_log_line {
  uint32_t line;
  uint8_t kind;
  char *text;
};

// The debug toolkit's data block; allocated zeroed by tk_start.
struct dbp {
  char *machine_name;
  char *program_name;
  uint32_t program_time[3];
  char *message_text;
  char *stop_text;
  uint32_t changed_info;
  uint32_t changed_info_work;
  uint16_t request_token;
  uint32_t why_value;
  uint8_t why_reason;
  uint32_t process_id;
  uint32_t default_settings;
  uint8_t heap_check;
  uint8_t busy_box;
  uint8_t auto_entry_bkpt;
  uint8_t deferred_bkpt;
  uint8_t run_minimized;
  uint8_t detach_default;
  uint8_t mode_default[3];
  uint8_t mode_current[3];
  uint8_t status_byte;
  uint32_t engine_level;
  uint16_t engine_id;
  uint16_t engine_platform;
  char *help_file;
  char *tutorial_file;
  uint8_t *held_reply;
  uint32_t held_length;
  // Exceptions.
  uint32_t exception_count;
  uint32_t *exception_defaults;
  tk_exception_record *exceptions;
  // Representations and languages.
  uint32_t rep_count;
  char **rep_names; // rep_count + 1 entries, entry 0 unused
  uint32_t language_count;
  tk_language_record *languages;
  tk_language_entry *language_head;
  tk_language_entry *language_tail;
  // Environment.
  uint32_t env_details_held;
  uint32_t env_count;
  uint32_t env_set_error;
  char **env_defaults;
  char **env_currents;
  char **env_details;
  // Search path.
  uint32_t path_count;
  char **path_defaults;
  char **path_currents;
  uint32_t path_set_error;
  // Jobs.
  uint32_t job_count;
  char **jobs;
  // Views.
  uint16_t view_count;
  tk_view_table *views;
  // Id tables.
  tk_trie *part_table;
  tk_trie *entry_table;
  tk_trie *class_table;
  // Modules and parts.
  tk_module *module_head;
  tk_module *module_tail;
  uint16_t part_count;
  uint16_t part_highest;
  uint16_t open_part_count;
  uint16_t *open_part_ids;
  // Conduits.
  uint16_t conduit_count;
  tk_conduit *conduits;
  // Program and stops.
  char *profile_file_name;
  uint32_t stopped_count;
  uint32_t stopped_capacity;
  uint32_t *stopped_ids;
  // Entries.
  uint16_t entry_count;
  uint32_t entry_highest;
  uint32_t search_handle;
  tk_entry_search *search_head;
  tk_location convert_result;
  // Breakpoints.
  bkpt_entry *bkpt_head;
  bkpt_entry *bkpt_cursor; // next record dbs_bkpt_get_next looks at
  uint32_t bkpt_dup_id;
  bkpt_filter bkpt_list_filter;
  bkpt_change *bkpt_changes; // null or ended by id 0
  // Monitors.
  tk_monitor *monitor_head;
  // Each text array of the environment and search path has its own count
  // (env_count and path_count are the defaults').
  uint32_t env_current_count;
  uint32_t env_detail_count;
  uint32_t path_current_count;
  // Classes (the table is class_table).
  uint16_t class_count;
  uint32_t class_highest;
  // Call stacks.
  tk_stack *stack_head;
  tk_details stack_details;
  tk_location stack_view;
  // Registers.
  tk_register_set *register_head;
  tk_details register_details;
  // Storage monitors, in ascending id order.
  tk_storage *storage_head;
  tk_storage *storage_cursor; // returned last by dbs_storage_get_next_changed
  // Processes and threads being debugged.
  tk_process_item *plist_head;
  tk_process_item *plist_tail;
  tk_thread_item *tlist_head;
  tk_thread_item *tlist_tail;
  // Attachable processes, their details and the active processes (held replies).
  uint32_t process_rows;
  uint32_t process_columns;
  char **process_table; // rows of 10 slots
  tk_details process_details;
  uint32_t active_count;
  uint32_t *active_ids;
  tk_active_process *active_records;
  // Status line.
  uint32_t status_word;
  char *status_text;
  // Command log: lines keyed by line number.
  tk_trie *log_table;
  uint32_t log_count;
  uint32_t log_highest;
  uint32_t log_size;
  uint32_t log_words[2]; // words 2 and 3 of the open reply
  uint32_t search_words[2];
  // Pass-through lines and details.
  uint32_t passthru_state;
  uint32_t passthru_count;
  tk_passthru_line **passthru_lines;
  uint32_t passthru_first_word;
  tk_details passthru_details;
};

// Command blocks.
struct tk_initialize_block {
  uint32_t word;
  char *first_text;
  char *second_text;
};
struct tk_exception_block {
  uint32_t count;
  const uint32_t *actions;
};

// The search record of dba_view_search_via_conduit, owned by the caller.
struct tk_search_record;

// Command blocks of modules, parts, views, execution and entries.
struct tk_text_block { // a word, a byte and a name that follows the block
  uint32_t word;
  uint8_t byte;
  char name[1];
};
struct tk_pfget_block {
  uint16_t conduit;
  uint32_t first;
  uint32_t count;
};
struct tk_search_block {
  uint16_t conduit;
  tk_search_record *record;
  uint32_t before;
  uint32_t after;
};
struct tk_validity_block {
  uint16_t part;
  uint32_t file; // file index plus 1
};
struct tk_setptab_block {
  uint16_t part;
  uint32_t file; // from 0
  uint16_t view;
  char name[1];
};
struct tk_prepare_block {
  uint32_t notify[3];
  uint32_t words[2];
  char texts[1]; // seven texts, each with its NUL
};
struct tk_step_block {
  uint32_t thread;
  uint8_t kind;
  uint16_t part;
  uint16_t view;
  uint32_t line; // sent as it is (already counted from 1)
  uint32_t word_a;
  uint32_t word_b;
};
struct tk_evalexpr_block {
  const char *expression;
  uint32_t word4;
  tk_location context; // line stored plus 1
  uint32_t word7;
  uint8_t byte8;
  uint32_t word9;
  uint8_t flag10;
  uint8_t flag11;
  const char *texts[3];
};
struct tk_entry_block {
  uint16_t part;
  uint8_t flag;
  uint8_t search; // a name was given
  uint32_t words[4];
  tk_location location;
  uint16_t target;
  char name[1];
};

// Frame (tk_frame.cpp).
uint16_t vbepdat(int16_t handle, int index, tk_connection **context, void **block);
uint16_t getvbep(int16_t handle, tk_connection **context);
uint16_t dbpcheck(int16_t handle, tk_connection **context, dbp **data);
uint16_t SendCommand(uint32_t message, uint32_t command, uint16_t token, tk_connection *context,
                     void *block);
uint16_t load_fct(tk_connection *context);
tk_connection *tk_context();
uint16_t tk_debug_msgnum();
// The mailbox's slot-free event (a HANDLE): a deposit waits on it while the slot is full.
void *tk_mailbox_slot_event();
// Frees every node of the change lists 0 to LAST_KIND.
void clear_changed_info(tk_connection *context, int last_kind);

// Trace, codes and packet dump (tk_trace.cpp, tkutil1.cpp).
uint16_t tk_trace(tk_connection *context, uint16_t code, const char *text);
// Forgets the recorded code, 277 as well (a session ends, or a test feeds
// random codes); RESTART_FILE also truncates the trace file at its next line,
// as in a fresh process.
void tk_trace_reset(bool restart_file = false);
uint16_t trans_execrc(int32_t engine_code);
void tk_dump_packet(uint32_t kind, const void *bytes, uint32_t length);
// Closes the packet dump file (a later suiOpenDumpFile opens it again).
void tk_dump_close();

// Requests and replies (tkrmprcs.cpp).
uint16_t dbproc(uint32_t message, uint32_t command, tk_connection *context, void *block,
                uint16_t token);
uint16_t send_and_receive(const void *request, uint32_t length, tk_connection *context);
uint16_t remote_close(tk_connection *context);
// The standard reply steps on the reply just received, for replies with
// nothing request-specific: answers the mapped engine code.
uint16_t handle_standard_reply(tk_connection *context);
uint16_t process_changed_info_bits(tk_connection *context);
uint16_t process_change_packet(tk_connection *context, const uint8_t *packet, uint32_t length);
uint16_t update_msg_with_br(dbp *data, const char *text, uint16_t length);
uint16_t remote_de_initialization(tk_connection *context, dbp *data);
const uint8_t *tk_last_packet(uint32_t *length);
// The code-set name sent in the initialize request.
const char *tk_code_set_name(const char *current);

// Frees COUNT owned texts and their array (tkrmprcs.cpp).
void free_texts(char **&texts, uint32_t count);

// Frees of the engine description (tkrmprcs.cpp).
void exception_free(dbp *data);
void filepath_free(dbp *data);
void filepath_current_free(dbp *data);
void jobs_free(dbp *data);

// View-kind table (tk_views.cpp).
tk_view_table *vtab_create(uint16_t count);
uint16_t vtab_add(tk_view_table *table, const char *name, uint8_t view_class, uint8_t attrs);
void vtab_free(tk_view_table *table);

// Languages and representations (tk_monitors.cpp).
uint16_t append_language_entry(dbp *data, uint32_t id, const char *name);
void language_free(dbp *data);
void reps_free(dbp *data);

// Environment, search path and representation types (tk_environment.cpp, tk_types.cpp).
void environment_free(dbp *data);
void environment_current_free(dbp *data);
// A count and the texts, each with its NUL, one after the other.
struct tk_text_list_block {
  uint32_t count;
  char texts[1];
};
uint16_t remote_environment_set(tk_connection *context, const tk_text_list_block *block);
uint16_t remote_filepath_set(tk_connection *context, const tk_text_list_block *block);
uint16_t remote_environment_details_get(tk_connection *context);
uint16_t remote_get_types(tk_connection *context, uint32_t language);
struct tk_set_types_block {
  uint32_t language;
  uint32_t type;
  uint32_t representation;
};
uint16_t remote_set_types(tk_connection *context, const tk_set_types_block *block);
tk_language_entry *find_language_entry(dbp *data, uint32_t id);
tk_type_entry *find_type_entry(tk_language_entry *language, uint32_t index);
void append_type_entry(tk_language_entry *language, tk_type_entry *type);
void free_type_entries(tk_language_entry *language);
// Holds the reply just received (the decoders on the caller's thread read it).
uint16_t hold_reply(tk_connection *context, dbp *data);

// Id trie (tk_trie.cpp).
tk_trie *create_trie();
uint16_t add_trie(tk_trie *root, void *record, int32_t key);
void *retrieve_trie(tk_trie *root, int32_t key);
uint16_t delete_trie_entry(tk_trie *root, int32_t key);
void free_trie(tk_trie *root);
// Nodes of the trie (root included); for tests.
size_t trie_node_count(const tk_trie *root);

// Modules and parts (tk_modules.cpp, tk_parts.cpp).
uint16_t remote_module_add(tk_connection *context, const tk_text_block *block);
uint16_t remote_module_remove(tk_connection *context, const uint32_t *module_id);
uint16_t remote_part_open(tk_connection *context, const tk_text_block *block);
uint16_t remote_getmodule(tk_connection *context, dbp *data);
uint16_t remote_getptab(tk_connection *context, dbp *data);
void module_free(dbp *data);
tk_part *ptab_create(dbp *data, uint16_t id);
void ptab_free(dbp *data);
tk_part *ptab_part(dbp *data, uint16_t id);
// Replaces TEXT by a copy of BYTES (null for length 0 is kept as an empty text).
bool set_text(tk_text &text, std::string_view bytes);
bool same_text(const tk_text &text, std::string_view bytes);
void free_text(tk_text &text);

// Views, conduits and source files (tk_view_entries.cpp, tk_conduits.cpp, tk_local_files.cpp).
uint16_t ptab_vp(dbp *data, uint16_t part, uint32_t file, uint16_t view, tk_source_file **entry);
uint16_t ptab_view_check(dbp *data, uint16_t view);
void ptab_view_entries_free(tk_part *part);
uint16_t do_pfget(tk_connection *context, const tk_pfget_block *block);
uint16_t do_search(tk_connection *context, const tk_search_block *block);
uint16_t remote_validity(tk_connection *context, const tk_validity_block *block);
uint16_t remote_validity_fe(tk_connection *context, const tk_validity_block *block);
uint16_t remote_setptab(tk_connection *context, const tk_setptab_block *block);
void conduit_free(dbp *data);
// A window of fetched lines on a conduit: ask for COUNT lines from FIRST.
uint16_t remote_pfget(tk_connection *context, dbp *data, tk_conduit &conduit, uint32_t first,
                      uint32_t count);
void free_lines(tk_line_window &window);
// Front-end files: the lookup of a view's source file and line reading.
uint16_t fe_lookup(tk_connection *context, dbp *data, uint16_t part, uint32_t file_index,
                   tk_source_file &entry, std::string_view file_name, std::string_view search_name,
                   bool &found);
bool fe_read_line(const char *file_name, uint32_t line, std::string &text);
void fe_close();

// Program preparation and execution (tk_execution.cpp).
uint16_t do_prepare_pgm(tk_connection *context, const tk_prepare_block *block);
uint16_t do_prepare_child(tk_connection *context, const char *name);
uint16_t remote_startpgm(tk_connection *context);
uint16_t remote_step(tk_connection *context, const tk_step_block *block);
uint16_t remote_terminate(tk_connection *context);
uint16_t remote_vjdebugging_setmode(tk_connection *context, const uint8_t *modes);
uint16_t remote_evalexpr(tk_connection *context, const tk_evalexpr_block *block);
void execution_free(dbp *data);

// Breakpoints (tk_breakpoints.cpp).
struct tk_bkpt_set_block; // the attributes' texts follow it in the same allocation
struct tk_bkpt_enable_block {
  uint32_t id;
  uint8_t flag; // 1 enable, 0 disable
};
struct tk_bkpt_setting_block {
  uint8_t set_flag; // 1: the changed information is taken in
  uint8_t value;
};
uint16_t remote_bkpt_set(tk_connection *context, const tk_bkpt_set_block *block);
uint16_t remote_bkpt_clear(tk_connection *context, uint32_t id);
uint16_t remote_bkpt_set_enable(tk_connection *context, uint32_t id, uint8_t flag);
uint16_t remote_bkpt_date(tk_connection *context, const tk_bkpt_setting_block *block);
uint16_t remote_bkpt_autoset_entry(tk_connection *context, const tk_bkpt_setting_block *block);
uint16_t remote_bkpt_update(tk_connection *context, dbp *data);
void bkpt_free(dbp *data);

// Counted texts of the node records (tk_value_tree.cpp).
// An owned host-order copy of the counted text at OFFSET (null for 0 or an
// empty text). False when it does not fit (the reader is failed) or memory ran out.
bool dup_counted_text(Wire_Reader &packet, uint32_t offset, tk_counted_text **out);
// Copies TEXT into BUFFER (4096 bytes): at most 4095 bytes, stopping after a
// NUL, the rest NULs. Null in, null out.
char *copy_counted_text(const tk_counted_text *text, char *buffer);
// The process-wide buffer of the node texts.
char *tk_shared_text(const tk_counted_text *text);
// Decodes the value tree whose root node is at ROOT_OFFSET of PACKET; what
// was built stays in *ROOT when it fails (21 a link outside the packet or
// back into the tree, 1 memory, 99 an unknown kind).
uint16_t decode_value_tree(tk_connection *context, Wire_Reader &packet, uint32_t root_offset,
                           tk_tree_node **root);
void free_value_tree(tk_tree_node *root);
tk_tree_node *next_node_preorder(tk_tree_node *node);

// Monitors (tk_monitors.cpp).
struct tk_mon_block {
  uint16_t monitor;
  uint32_t node;
  uint32_t first; // first item; the representation of a rep-type request
  uint32_t count;
  char text[1];
};
struct tk_mon_local_block {
  uint32_t thread;
  uint16_t entry;
};
uint16_t remote_mon_simple(tk_connection *context, uint32_t code, const tk_mon_block *block);
uint16_t remote_monsvalue(tk_connection *context, const tk_mon_block *block);
uint16_t remote_mon_local(tk_connection *context, uint32_t code, const tk_mon_local_block *block);
uint16_t remote_mongnext(tk_connection *context, dbp *data);
// Removes every monitor of THREAD (a thread that is gone).
void monitors_item_free(dbp *data, uint32_t thread);
void expr_free(dbp *data);

// Classes (tk_classes.cpp).
uint16_t remote_getclasses(tk_connection *context, uint16_t part);
uint16_t remote_getclass_details(tk_connection *context, uint32_t id);
uint16_t remote_freeclass_details(tk_connection *context, uint32_t id);
void class_free(dbp *data);

// Contexts and entries (tk_entries.cpp).
uint16_t remote_getentrys(tk_connection *context, const tk_entry_block *block);
uint16_t remote_getline_no(tk_connection *context, const uint32_t *entry_id);
uint16_t remote_get_cntxt_from_addr(tk_connection *context, const tk_entry_block *block);
uint16_t remote_cxtentrys(tk_connection *context, const tk_entry_block *block);
uint16_t remote_context_convert(tk_connection *context, const tk_entry_block *block);
void entry_free(dbp *data);
// Unlinks ENTRY from its part's list; the entry that followed it.
tk_entry *entry_unlink_from_part(tk_entry *entry);
// Takes ENTRY out of its search chain.
void entry_unlink_from_search(tk_entry *entry);
void entry_record_free(tk_entry *entry);
// Takes a part item's view records from AT into PART's view entries.
uint16_t ptab_take_views(dbp *data, tk_part *part, Wire_Reader &packet, uint32_t at);
// Calls VISIT for every record of the trie.
void for_each_trie_record(tk_trie *root, void (*visit)(void *record, void *context), void *context);

// Queues COMMAND with a copy of VALUE as its block after the handle check;
// 1 (traced) when the block cannot be allocated. Answers 0, or with
// ANSWER_SEND the code of SendCommand (traced).
template <typename T>
uint16_t queue_copy(int16_t handle, uint16_t token, uint32_t command, const T &value,
                    const char *step, bool answer_send = false) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  auto *block = static_cast<T *>(std::malloc(sizeof(T)));
  if (block == nullptr)
    return tk_trace(context, 1, step);
  std::memcpy(block, &value, sizeof(T));
  const uint16_t rc = SendCommand(tk_debug_msgnum(), command, token, context, block);
  return answer_send && rc != 0 ? tk_trace(context, rc, step) : 0;
}

// Command block of the stack and register requests.
struct tk_thread_block {
  uint32_t thread;
  uint32_t word; // stack entry or register group
  uint8_t flag;
};
struct tk_register_value_block {
  uint32_t thread;
  uint32_t group;
  uint32_t number;
  char text[1];
};

// Command block of the storage requests: words, bytes and a location by
// request, the copied texts after the block.
struct tk_storage_block {
  uint16_t id;
  uint32_t words[6];
  uint8_t bytes[4];
  tk_location location;
  const char *text_a;
  const char *text_b;
  char texts[2];
};

// Command blocks of the process requests.
struct tk_attach_block {
  uint32_t process;
  uint32_t key;
  uint32_t notify[3];
  char name[1];
};

// Processes, threads and status (tk_processes.cpp).
uint16_t remote_process_request(tk_connection *context, uint32_t command, const void *block);
void plist_free(dbp *data);
void tlist_free(dbp *data);
void prcslist_free(dbp *data);
void prcsdetails_free(dbp *data);
void prcsactivelist_free(dbp *data);

// Command block of the command-log and pass-through requests.
struct tk_log_block {
  uint32_t words[4];
  tk_location location;
  uint8_t flag;
  char text[1];
};

// Command log and pass-through (tk_command_log.cpp).
uint16_t remote_command_log_request(tk_connection *context, uint32_t command,
                                    const tk_log_block *block);
void cmdlog_free(dbp *data);
void passthru_free(dbp *data);
void ptdetails_free(dbp *data);

// Storage monitors (tk_storage.cpp).
uint16_t remote_storage_request(tk_connection *context, uint32_t command,
                                const tk_storage_block *block);
uint16_t remote_getstorage(tk_connection *context, dbp *data);
void storage_free(dbp *data);

// Held details replies (tk_details.cpp): the request that keeps a copy of the
// reply (also of a failing one unless KEEP_FAILED is false), and the one
// decoder of every kind (records of RECORD_SIZE bytes).
uint16_t remote_details_get(tk_connection *context, uint32_t code, const char *step,
                            bool keep_failed = true);
// The held reply when it answers CODE; null (99 traced) when it is another's.
// FOUND is false when none is held.
uint8_t *held_reply_of(tk_connection *context, dbp *data, uint32_t code, bool &found,
                       const char *step);
// The counts and offsets start at AT (24; the pass-through details have a word before them).
uint16_t details_sync(tk_connection *context, dbp *data, tk_details &details, uint32_t code,
                      uint32_t record_size, const char *step, uint32_t at = 24);
void details_free(tk_details &details);
void drop_held_reply(dbp *data);

// Call stacks (tk_stack.cpp).
// Queues COMMAND with a copied thread block; the entry check's code, 1, or 0.
uint16_t queue_thread_block(int16_t handle, uint16_t token, uint32_t command,
                            const tk_thread_block &value, const char *step);
uint16_t remote_stack_request(tk_connection *context, uint32_t command,
                              const tk_thread_block *block);
uint16_t remote_stack_entry_change(tk_connection *context, dbp *data);
void stack_item_free(dbp *data, uint32_t thread);
void stack_free(dbp *data);
void stkdetails_free(dbp *data);

// Registers (tk_registers.cpp).
uint16_t remote_registers_request(tk_connection *context, uint32_t command,
                                  const tk_thread_block *block);
uint16_t remote_registers_setvalue(tk_connection *context, const tk_register_value_block *block);
uint16_t remote_getregisters(tk_connection *context, dbp *data);
void registers_item_free(dbp *data, uint32_t thread);
void registers_free(dbp *data);
void regdetails_free(dbp *data);

// BODY(context, dbp) after the handle check.
template <typename F> uint16_t with_dbp(int16_t handle, F body) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  return body(context, data);
}

// Reads one field of the dbp into *OUT after the handle check.
template <typename T, typename F> uint16_t read_dbp(int16_t handle, T *out, F field) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *out = field(*data);
  return 0;
}
