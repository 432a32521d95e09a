// The toolkit's private frame: the connection, the debug toolkit's data
// block, the command table and the internal calls every toolkit unit uses.
#pragma once

#include "engine_transport.h"
#include "orxdftk1.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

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
  TKC_VERSION = 20,
  TKC_FILEPATH_SET = 23,
  TKC_INITIALIZE = 33,
  TKC_JOBS_LIST_GET = 34,
  TKC_DISCONNECT = 240,
  TKC_CONNECT = 241,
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

struct tk_type_entry;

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
uint16_t trans_execrc(int32_t engine_code);
void tk_dump_packet(uint32_t kind, const void *bytes, uint32_t length);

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

// Environment (tk_environment.cpp).
void environment_free(dbp *data);

// Id trie (tk_trie.cpp).
tk_trie *create_trie();
uint16_t add_trie(tk_trie *root, void *record, int32_t key);
void *retrieve_trie(tk_trie *root, int32_t key);
uint16_t delete_trie_entry(tk_trie *root, int32_t key);
void free_trie(tk_trie *root);
// Nodes of the trie (root included); for tests.
size_t trie_node_count(const tk_trie *root);
