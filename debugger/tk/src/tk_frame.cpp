// The connection of the process, the processor table, the one-slot mailbox
// and the command thread.
#include "tk_private.hpp"

#include "orxdunf1.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

using processor_fn = uint16_t (*)(uint32_t, uint32_t, tk_connection *, void *, uint16_t);
using callback_fn = void (*)(tk_connection *, void *);

// One row of the two-row processor table, keyed by message; a row whose message is 0 is free. A
// null start or stop is skipped, and with a block_size of 0 the toolkit gets no block in the
// connection. The row owns name, a heap copy.
struct tk_registration {
  uint16_t message;
  char *name;
  processor_fn processor;
  callback_fn start;
  callback_fn stop;
  uint32_t block_size;
};

// Hands one command from the caller's thread to the command thread. The data fields belong to the
// sender from the reset of slot_free until command_ready is set, and then to the command thread
// until it sets slot_free again. Both events are manual-reset, so each side resets the one it has
// waited for.
struct tk_mailbox {
  uint32_t message;
  uint32_t command;
  uint16_t token;
  void *block;
  HANDLE slot_free;
  HANDLE command_ready;
};

tk_registration registrations[2];
int cm_index = -1;
int db_index = -1;
tk_mailbox mailbox;
HANDLE table_mutex;
uint16_t cm_msgnum;
uint16_t db_msgnum;
bool frame_initialised;
bool db_registered;
// Atomic because cm_thread stores it on the command thread while callers read it through
// tk_rc_from_last_cma_or_dba.
std::atomic<uint16_t> last_rc{0};
uint16_t termination_flag;
tk_connection *connection;
// The connection's command thread, and whether it has carried out the close
// (the session is over: lookups answer 127, the next cma_open releases it).
HANDLE command_thread;
std::atomic<bool> connection_closed{false};

void db_after_close(tk_connection *context, void *block);
void new_dbp(tk_connection *context, void *block);

// Runs on the command thread, through the table row that cminit registers. Commands other than
// connect and disconnect answer 99, as does a message that is not the current cm_msgnum.
uint16_t cmproc(uint32_t message, uint32_t command, tk_connection *context, void *, uint16_t) {
  if (message != cm_msgnum)
    return tk_trace(context, 99, "cmproc 1");
  uint16_t rc = 0;
  if (command == TKC_CONNECT) {
    const uint32_t mode = context->connect_mode == 2 ? 2 : 1;
    const int32_t result = context->remote_connect(context->service, context->partner, mode,
                                                   &context->transport_handle);
    if (result != 0)
      rc = tk_trace(context, static_cast<uint16_t>(result), "cmproc 2");
  } else if (command == TKC_DISCONNECT) {
    rc = remote_close(context);
  } else {
    rc = 99;
  }
  if (rc != 0)
    return tk_trace(context, rc, "cmproc 3");
  return 0;
}

int register_toolkit(uint16_t message, const char *name, uint32_t block_size,
                     processor_fn processor, callback_fn start, callback_fn stop);

// Once per process: a second call answers -1.
int cminit() {
  if (frame_initialised) {
    tk_trace(nullptr, 99, "cminit 1");
    return -1;
  }
  // Set before registering: register_toolkit calls cminit while the flag is false, and the two
  // would otherwise call each other without end.
  frame_initialised = true;
  std::memset(registrations, 0, sizeof registrations);
  if (cm_msgnum == 0)
    cm_msgnum = 1027;
  cm_index =
      register_toolkit(cm_msgnum, "Communications Session Manager", 0, cmproc, nullptr, nullptr);
  return cm_index;
}

// Returns the row's index or, since 0 is a valid index, the negated error code. A message already
// in the table has its row rewritten, so registering it again takes no second row. In an empty
// table 1027 gets row 0 and 1028 row 1; a third message then answers -8.
int register_toolkit(uint16_t message, const char *name, uint32_t block_size,
                     processor_fn processor, callback_fn start, callback_fn stop) {
  if (!frame_initialised)
    cminit();
  // cma_open makes the mutex, so before the first open this wait fails at once and owned is false.
  // The exits below release the mutex only if it was obtained.
  const bool owned = WaitForSingleObject(table_mutex, 5000) == WAIT_OBJECT_0;
  int index = -1;
  for (int i = 0; i < 2 && index < 0; ++i)
    if (registrations[i].message == message)
      index = i;
  for (int i = 0; i < 2 && index < 0; ++i)
    if (registrations[i].message == 0)
      index = i;
  if (index < 0) {
    if (owned)
      ReleaseMutex(table_mutex);
    return -tk_trace(nullptr, 8, "register_toolkit 1");
  }
  tk_registration &entry = registrations[index];
  if (entry.message == message) {
    std::free(entry.name);
    entry.name = nullptr;
  } else {
    entry.message = message;
  }
  entry.name = strdup(name);
  if (entry.name == nullptr) {
    if (owned)
      ReleaseMutex(table_mutex);
    return -tk_trace(nullptr, 1, "register_toolkit 2");
  }
  entry.block_size = block_size;
  entry.processor = processor;
  entry.start = start;
  entry.stop = stop;
  if (owned)
    ReleaseMutex(table_mutex);
  return index;
}

// db_registered must be false on entry. The negative result of register_toolkit is turned round
// for the caller, so -8 comes out as 8.
uint16_t dbs_init() {
  if (db_registered)
    return tk_trace(nullptr, 99, "dbs_init 1");
  if (db_msgnum == 0)
    db_msgnum = 1028;
  const int index =
      register_toolkit(db_msgnum, "Debug ToolKit", sizeof(dbp), dbproc, new_dbp, db_after_close);
  if (index < 0)
    return static_cast<uint16_t>(-index);
  db_index = index;
  db_registered = true;
  return 0;
}

uint16_t check_context(const tk_connection *context, int index) {
  if (context == nullptr)
    return 127;
  if (context->check_word != TK_CHECK_WORD)
    return 124;
  if (index != 0 && index != 1)
    return 8;
  return 0;
}

// Gives the toolkit a fresh zeroed block, then runs its start function on it. An earlier block is
// freed here without its stop function, so tk_stop must run first if that block owns memory. The
// start function returns nothing, so the result does not show its failures.
uint16_t tk_start(tk_connection *context, int index) {
  if (const uint16_t rc = check_context(context, index))
    return tk_trace(context, rc, "tk_start 1");
  const tk_registration &entry = registrations[index];
  if (entry.block_size != 0) {
    std::free(context->blocks[index]);
    context->blocks[index] = std::calloc(1, entry.block_size);
    if (context->blocks[index] == nullptr)
      return tk_trace(context, 1, "tk_start 2");
  }
  if (entry.start != nullptr) {
    entry.start(context, context->blocks[index]);
    context->started[index] = 1;
  }
  return 0;
}

// The stop function runs before the block is freed because it releases what the block points to.
// It is called even if the toolkit was not started, so it must accept a null block.
uint16_t tk_stop(tk_connection *context, int index) {
  if (const uint16_t rc = check_context(context, index))
    return tk_trace(context, rc, "tk_stop 1");
  const tk_registration &entry = registrations[index];
  if (entry.stop != nullptr)
    entry.stop(context, context->blocks[index]);
  if (entry.block_size != 0) {
    std::free(context->blocks[index]);
    context->blocks[index] = nullptr;
  }
  context->started[index] = 0;
  return 0;
}

void new_dbp(tk_connection *context, void *block) {
  auto *data = static_cast<dbp *>(block);
  if (data == nullptr)
    return;
  data->why_value = 1;
  if ((data->part_table = create_trie()) == nullptr)
    tk_trace(context, 1, "new_dbp 1");
  if ((data->entry_table = create_trie()) == nullptr)
    tk_trace(context, 1, "new_dbp 2");
  if ((data->class_table = create_trie()) == nullptr)
    tk_trace(context, 1, "new_dbp 3");
}

void save_settings(tk_connection *context, const dbp *data) {
  auto *saved = static_cast<tk_saved_settings *>(std::calloc(1, sizeof(tk_saved_settings)));
  if (saved == nullptr) {
    tk_trace(context, 1, "db_after_close 1");
    return;
  }
  saved->heap_check = data->heap_check;
  saved->auto_entry_bkpt = data->auto_entry_bkpt;
  saved->deferred_bkpt = data->deferred_bkpt;
  std::memcpy(saved->mode_current, data->mode_current, 3);
  if (data->exception_count != 0 && data->exceptions != nullptr) {
    saved->exception_actions =
        static_cast<uint32_t *>(std::calloc(data->exception_count, sizeof(uint32_t)));
    // Without this array exception_count keeps the 0 from calloc, so the count does not promise
    // actions that are not there.
    if (saved->exception_actions != nullptr) {
      saved->exception_count = data->exception_count;
      for (uint32_t i = 0; i < data->exception_count; ++i)
        saved->exception_actions[i] = data->exceptions[i].action;
    }
  }
  if (context->saved_settings != nullptr)
    std::free(context->saved_settings->exception_actions);
  std::free(context->saved_settings);
  context->saved_settings = saved;
}

void db_after_close(tk_connection *context, void *block) {
  auto *data = static_cast<dbp *>(block);
  if (data == nullptr)
    return;
  // The settings are read out of the block, exception actions included, so this comes before the
  // calls that take it apart.
  save_settings(context, data);
  clear_changed_info(context, 16);
  exception_free(data);
  filepath_free(data);
  jobs_free(data);
  environment_free(data);
  language_free(data);
  reps_free(data);
  vtab_free(data->views);
  data->views = nullptr;
  module_free(data);
  entry_free(data);
  conduit_free(data);
  ptab_free(data);
  execution_free(data);
  bkpt_free(data);
  expr_free(data);
  class_free(data);
  stack_free(data);
  stkdetails_free(data);
  registers_free(data);
  regdetails_free(data);
  storage_free(data);
  plist_free(data);
  tlist_free(data);
  prcslist_free(data);
  prcsdetails_free(data);
  prcsactivelist_free(data);
  std::free(data->status_text);
  data->status_text = nullptr;
  cmdlog_free(data);
  passthru_free(data);
  ptdetails_free(data);
  free_trie(data->part_table);
  free_trie(data->entry_table);
  data->part_table = data->entry_table = nullptr;
  for (char **text : {&data->machine_name, &data->program_name, &data->stop_text,
                      &data->message_text, &data->help_file, &data->tutorial_file}) {
    std::free(*text);
    *text = nullptr;
  }
  std::free(data->held_reply);
  data->held_reply = nullptr;
}

// The code goes in the high word of wparam and the token in the low word: rc 3 with token 5 gives
// 0x00030005. A connection opened with mode 0 has no window, so code 5 is traced and nothing is
// posted.
void PostCompletionMsg(tk_connection *context, uint32_t message, uint16_t rc, uint16_t token) {
  if (context->notification_mode != 1) {
    tk_trace(context, 5, "PostCompletionMsg 1");
    return;
  }
  const WPARAM wparam = (static_cast<WPARAM>(rc) << 16) | token;
  auto *window = static_cast<HWND>(context->notification_window);
  if (PostMessageA(window, message, wparam, 0))
    return;
  // Five more tries at most, each after giving up the rest of the time slice; then the message is
  // dropped.
  for (int retry = 0; retry < 5; ++retry) {
    Sleep(0);
    if (PostMessageA(window, message, wparam, 0))
      return;
  }
}

void cm_thread(uint32_t message, uint32_t command, uint16_t token, void *block) {
  int index = -1;
  for (int i = 0; i < 2; ++i)
    if (registrations[i].message != 0 && registrations[i].message == message)
      index = i;
  tk_connection *context = nullptr;
  uint16_t rc;
  if (index < 0 || registrations[index].processor == nullptr || getvbep(0, &context) != 0)
    rc = 99;
  else
    rc = registrations[index].processor(message, command, context, block, token);
  if (rc != 0)
    tk_trace(context, rc, "cm_thread 1");
  // Stored before the completion is posted, so a window that asks for the last code on receiving
  // the message does not get an older one.
  last_rc = rc;
  // getvbep leaves context null when it fails, and is not called at all without a processor; the
  // completion can still be posted through connection.
  if (context == nullptr)
    context = connection;
  // The close ends the session before its completion is posted: whoever sees
  // the completion finds it over.
  if (message == cm_msgnum && command == TKC_DISCONNECT)
    connection_closed = true;
  if (context != nullptr)
    PostCompletionMsg(context, message, rc, token);
}

// Ends after a disconnect, whatever code that gave, and release_connection waits for this end. The
// loop owns each block it takes out and frees it once the command has run.
DWORD WINAPI cm_thread_loop(LPVOID) {
  for (;;) {
    WaitForSingleObject(mailbox.command_ready, INFINITE);
    // Must come before slot_free is set: the other way round, a sender could fill the slot and
    // signal in between, and this reset would wipe out its signal.
    ResetEvent(mailbox.command_ready);
    const uint32_t message = mailbox.message;
    const uint32_t command = mailbox.command;
    const uint16_t token = mailbox.token;
    void *block = mailbox.block;
    SetEvent(mailbox.slot_free);
    cm_thread(message, command, token, block);
    std::free(block);
    if (command == TKC_DISCONNECT && message == cm_msgnum)
      return 0;
  }
}

// Releases what the last session holds once its command thread has ended
// (or never started): the debug toolkit's data, the change lists, the saved
// blocks, the context, the events and the recorded trace code, so that a new
// session starts afresh. The transport library and the packet dump file (the
// front end's, for the process) stay open.
void release_connection() {
  tk_connection *old = connection;
  if (command_thread != nullptr) {
    // The thread may still be posting the completion of the disconnect, which reads the old
    // context, so the context is freed only after the thread has ended.
    WaitForSingleObject(command_thread, INFINITE);
    CloseHandle(command_thread);
    command_thread = nullptr;
  }
  if (old != nullptr) {
    // Needs check_word intact, since tk_stop refuses a context without it. It also has to precede
    // the freeing of saved_settings, because the stop function stores a new copy there.
    if (db_registered) {
      tk_stop(old, db_index);
      db_registered = false;
    }
    clear_changed_info(old, TK_LIST_KINDS - 1);
    std::free(old->saved_init_reply);
    if (old->saved_settings != nullptr)
      std::free(old->saved_settings->exception_actions);
    std::free(old->saved_settings);
    for (void *&block : old->blocks) {
      std::free(block);
      block = nullptr;
    }
    old->check_word = 0;
    std::free(old);
  }
  connection = nullptr;
  connection_closed = false;
  for (HANDLE *handle : {&mailbox.slot_free, &mailbox.command_ready, &table_mutex}) {
    if (*handle != nullptr)
      CloseHandle(*handle);
    *handle = nullptr;
  }
  tk_trace_reset();
}

// A cma_open that failed after making its context: nothing of it stays.
uint16_t open_failed(uint16_t rc) {
  release_connection();
  return rc;
}

// The target must hold size + 1 bytes. The source need not be terminated within size: with an
// 18-byte target and size 17, a longer text is cut to 17 characters and the zero goes into the
// last byte.
void copy_text(char *target, const char *source, size_t size) {
  const size_t n = strnlen(source, size);
  std::memcpy(target, source, n);
  target[n] = '\0';
}

// The transport library's file name and the handle's value before the connect.
uint16_t choose_library(tk_connection *context, char (&name)[18]) {
  std::memset(name, 0, sizeof name);
  switch (context->connection_type) {
  case 4:
  case 6:
    fabricateName(name, "dfer");
    context->transport_handle =
        const_cast<char *>(context->connection_type == 4 ? "appc" : "tcpip");
    return 0;
  case 8:
    if (std::strcmp(context->engine_library, "vmq") == 0)
      fabricateName(name, "ddew");
    else if (context->engine_library[0] != '\0')
      copy_text(name, context->engine_library, sizeof name - 1);
    else
      fabricateName(name, "ddle");
    return 0;
  default:
    return 90;
  }
}

template <typename T> bool bind(tk_connection *context, T &slot, const char *name) {
  // Through a plain function pointer type, which any function pointer converts
  // from.
  slot = reinterpret_cast<T>(
      reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(context->library), name)));
  return slot != nullptr;
}

} // namespace

tk_connection *tk_context() { return connection; }
uint16_t tk_debug_msgnum() { return db_msgnum; }
void *tk_mailbox_slot_event() { return mailbox.slot_free; }

// The only handle accepted is 0, the value cma_open hands out. A closed connection answers 127
// although its context stays allocated until the next cma_open.
uint16_t getvbep(int16_t handle, tk_connection **context) {
  *context = nullptr;
  if (!frame_initialised)
    return 126;
  if (handle != 0)
    return 125;
  if (connection == nullptr || connection_closed)
    return 127;
  if (connection->check_word != TK_CHECK_WORD)
    return 124;
  *context = connection;
  return 0;
}

uint16_t vbepdat(int16_t handle, int index, tk_connection **context, void **block) {
  *block = nullptr;
  if (const uint16_t rc = getvbep(handle, context))
    return rc;
  if (index != 0 && index != 1)
    return 9;
  *block = (*context)->blocks[index];
  return 0;
}

// Answers 241 when the toolkit is not registered and 242 for the other failures. Both pointers are
// null on failure and set on success.
uint16_t dbpcheck(int16_t handle, tk_connection **context, dbp **data) {
  *context = nullptr;
  *data = nullptr;
  if (!db_registered)
    return tk_trace(nullptr, 241, "dbpcheck 1");
  void *block = nullptr;
  if (vbepdat(handle, db_index, context, &block) != 0 || block == nullptr) {
    *context = nullptr;
    return tk_trace(nullptr, 242, "dbpcheck 2");
  }
  *data = static_cast<dbp *>(block);
  return 0;
}

// A result of 0 means the command lies in the mailbox, not that it has been carried out; its own
// code comes later, with the token. The block is taken over in either case: freed here on refusal,
// otherwise by the command thread.
uint16_t SendCommand(uint32_t message, uint32_t command, uint16_t token, tk_connection *context,
                     void *block) {
  if (context == nullptr || context->check_word != TK_CHECK_WORD) {
    std::free(block);
    return tk_trace(context, 129, "SendCommand 1");
  }
  // Waits only until the previous command has been picked up, not until it has finished, so one
  // command can wait in the slot while another runs.
  WaitForSingleObject(mailbox.slot_free, INFINITE);
  ResetEvent(mailbox.slot_free);
  mailbox.message = message;
  mailbox.command = command;
  mailbox.token = token;
  mailbox.block = block;
  SetEvent(mailbox.command_ready);
  return 0;
}

// Moves ten words from the first queued capability packet into fct and drops that packet. Word i
// lies at byte 20 + 4 * i: word 2 is read at 28, and word 9 ends at byte 60, which the packet must
// reach. With nothing queued, fct stays as it is.
uint16_t load_fct(tk_connection *context) {
  tk_change_node *node = context->change_head[TK_CAPABILITY_KIND];
  if (node == nullptr)
    return 0;
  for (size_t i = 0; i < 10; ++i) {
    uint32_t word;
    std::memcpy(&word, node->packet + 20 + 4 * i, 4);
    context->fct[i] = byte_reverse4(word);
  }
  context->change_head[TK_CAPABILITY_KIND] = node->next;
  if (node->next == nullptr)
    context->change_tail[TK_CAPABILITY_KIND] = nullptr;
  std::free(node->packet);
  std::free(node);
  return 0;
}

void clear_changed_info(tk_connection *context, int last_kind) {
  for (int kind = 0; kind <= last_kind && kind < TK_LIST_KINDS; ++kind) {
    tk_change_node *node = context->change_head[kind];
    while (node != nullptr) {
      tk_change_node *next = node->next;
      std::free(node->packet);
      std::free(node);
      node = next;
    }
    context->change_head[kind] = context->change_tail[kind] = nullptr;
  }
}

extern "C" {

// Sets up the session and queues the connect, whose own result comes with the completion. If the
// connect fails there, the session still counts as open, so cma_close has to run before another
// cma_open is accepted.
uint16_t cma_open(int16_t *handle, uint16_t token, const cma_connect_info *info, uint8_t mode,
                  void *notify) {
  *handle = -1;
  // One connection at a time: an open one must be closed first; a closed
  // one is released here.
  if (connection != nullptr && !connection_closed)
    return tk_trace(nullptr, 7, "cma_open 12");
  release_connection();
  mailbox.slot_free = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  mailbox.command_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetLastError(0);
  table_mutex = CreateMutexA(nullptr, FALSE, nullptr);
  if (mailbox.slot_free == nullptr || mailbox.command_ready == nullptr)
    return tk_trace(nullptr, 7, "cma_open 1");
  if (table_mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS)
    return tk_trace(nullptr, 7, "cma_open 2");
  if (!frame_initialised)
    cminit();
  auto *context = static_cast<tk_connection *>(std::calloc(1, sizeof(tk_connection)));
  if (context == nullptr)
    return tk_trace(nullptr, 1, "cma_open 3");
  context->check_word = TK_CHECK_WORD;
  context->notification_mode = 255;
  // Published this early because open_failed works on this pointer; a failure below then frees the
  // context too.
  connection = context;
  if (mode == 1)
    context->notification_window = notify;
  else if (mode == 0)
    context->caller_value = notify;
  else
    return open_failed(tk_trace(context, 10, "cma_open 4"));
  context->notification_mode = mode;
  context->connection_type = info->connection_type;
  copy_text(context->service, info->service, sizeof info->service);
  copy_text(context->partner, info->partner, sizeof info->partner);
  context->remote = info->remote;
  copy_text(context->engine_library, info->engine_library, sizeof info->engine_library);
  context->connect_mode = info->connect_mode;

  char name[18];
  if (choose_library(context, name) != 0)
    return open_failed(tk_trace(context, 90, "cma_open 5"));
  context->library = LoadLibraryA(name);
  if (context->library == nullptr) {
    // The system's error goes into the trace, while the caller gets a fixed code: 90 for the
    // library, 91 to 94 for its four functions.
    tk_trace(context, static_cast<uint16_t>(GetLastError()), "cma_open 6");
    return open_failed(90);
  }
  if (!bind(context, context->remote_connect, "remote_connect")) {
    tk_trace(context, static_cast<uint16_t>(GetLastError()), "cma_open 7");
    return open_failed(91);
  }
  if (!bind(context, context->remote_send, "remote_send")) {
    tk_trace(context, static_cast<uint16_t>(GetLastError()), "cma_open 8");
    return open_failed(92);
  }
  if (!bind(context, context->remote_receive, "remote_receive")) {
    tk_trace(context, static_cast<uint16_t>(GetLastError()), "cma_open 9");
    return open_failed(93);
  }
  if (!bind(context, context->remote_disconnect, "remote_disconnect")) {
    tk_trace(context, static_cast<uint16_t>(GetLastError()), "cma_open 10");
    return open_failed(94);
  }
  // Started after the other steps that can end in open_failed, because release_connection waits
  // for the thread and a running loop ends only with a disconnect.
  command_thread = CreateThread(nullptr, 512000, cm_thread_loop, nullptr, 0, nullptr);
  if (command_thread == nullptr)
    return open_failed(tk_trace(context, 3, "cma_open 11"));
  const uint16_t rc = SendCommand(cm_msgnum, TKC_CONNECT, token, context, nullptr);
  if (rc != 0)
    return rc;
  *handle = 0;
  return 0;
}

// The handle is not looked at. The session is over once the command thread has run the disconnect;
// its memory is released by the next cma_open.
uint16_t cma_close(int16_t, uint16_t token) {
  if (!frame_initialised || connection == nullptr || connection_closed)
    return tk_trace(nullptr, 127, "cma_close 1");
  return SendCommand(cm_msgnum, TKC_DISCONNECT, token, connection, nullptr);
}

// Renumbers the existing row as well, so that commands sent under the new number still find the
// processor.
uint16_t cms_msgnum(uint16_t message) {
  cm_msgnum = message;
  if (frame_initialised && cm_index >= 0)
    registrations[cm_index].message = message;
  return 0;
}

uint16_t dbs_msgnum(uint16_t message) {
  db_msgnum = message;
  return 0;
}

uint8_t cms_remote(void) { return connection != nullptr ? connection->remote : 0; }

// Closing does not clear these words: they stay readable until the next cma_open releases the
// context. Without a connection the answer is 0.
#define TK_FCT_READER(name, index)                                                                 \
  uint32_t name(void) { return connection != nullptr ? connection->fct[index] : 0; }
TK_FCT_READER(cms_fct_startup, 0)
TK_FCT_READER(cms_fct_general_functions, 1)
TK_FCT_READER(cms_fct_file_options, 2)
TK_FCT_READER(cms_fct_storage_options, 3)
TK_FCT_READER(cms_fct_breakpoint_options, 4)
TK_FCT_READER(cms_fct_monitor_options, 5)
TK_FCT_READER(cms_fct_windows_options, 6)
TK_FCT_READER(cms_fct_run_options, 7)
TK_FCT_READER(cms_fct_exception_options, 8)
TK_FCT_READER(cms_fct_stack_options, 9)
#undef TK_FCT_READER

uint16_t tk_rc_from_last_cma_or_dba(void) { return last_rc; }

// Doubles as a restart: a registered toolkit is stopped first, which saves its settings in the
// connection, and then gets a new block. db_registered has to be cleared in between, or dbs_init
// would answer 99.
uint16_t dbs_start(int16_t handle) {
  tk_connection *context = nullptr;
  if (db_registered) {
    if (const uint16_t rc = getvbep(handle, &context))
      return tk_trace(context, rc, "dbs_start 1");
    tk_stop(context, db_index);
    db_registered = false;
  }
  if (const uint16_t rc = dbs_init())
    return rc;
  if (const uint16_t rc = getvbep(handle, &context))
    return tk_trace(context, rc, "dbs_start 2");
  if (const uint16_t rc = tk_start(context, db_index))
    return rc;
  auto *data = static_cast<dbp *>(context->blocks[db_index]);
  data->request_token = 0;
  data->changed_info_work = 0;
  return 0;
}

uint16_t dbs_updateTerminationFlag(uint16_t flag) {
  termination_flag = flag;
  return 0;
}

// Decided by the connection type, not by the remote flag that cms_remote returns: type 8 alone
// counts as not remote.
uint16_t dbs_get_debug_engine_is_remote(int16_t handle, int *remote) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *remote = context->connection_type != 8 ? 1 : 0;
  return 0;
}
}
