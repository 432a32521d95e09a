// Numbered messages of the back end; the highest severity is the exit code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

using MsgInsert = std::variant<int64_t, std::string>;

struct MsgContext {
  const char *component = "VUX";
  const char *catalog_name = "ZKPCBE36.CAT";
  struct MsgCatalog *catalog = nullptr;
  MsgInsert inserts[3];
  int32_t insert_count = 0;
  uint32_t highest_severity = 0;
};

// Message numbers used by the back end.
enum : int {
  MSG_PROCESSOR_EXCEPTION = 5,
  MSG_OUT_OF_MEMORY = 6,
  MSG_STACK_OVERFLOW = 7,
  MSG_OPEN_INPUT = 9,
  MSG_CREATE_WORK_FILE = 12,
  MSG_READ_INPUT = 14,
  MSG_CLOSE_INPUT = 16,
  MSG_INVALID_WCODE = 17,
  MSG_NAME_TOO_LONG = 32,
  MSG_BAD_TMP = 33,
  MSG_IMPORT_NAME_TOO_LONG = 35,
};

MsgContext *msg_get();
void msg_add_insert(MsgContext *msg, int64_t value);
void msg_add_insert(MsgContext *msg, std::string_view text);
inline void msg_add_insert(MsgContext *msg, const char *text) {
  msg_add_insert(msg, std::string_view(text ? text : ""));
}
void msg_issue(MsgContext *msg, int number, uint32_t severity);
[[noreturn]] void msg_fatal(MsgContext *msg, int number);
// Prints the formatted error (and `trailer` after it, when given) unless
// messages are suppressed, and ends the run with exit code 16.
[[noreturn]] void msg_severe_error(const char *format, const char *argument,
                                   const char *trailer = nullptr);
void msg_set_source_name(const char *name);
uint32_t msg_highest_severity(const MsgContext *msg);
uint32_t msg_final_severity();
void msg_release();

// The unrecoverable message 17 for malformed input, with the input's name and
// the record offset as inserts.
[[noreturn]] void msg_bad_input(const std::string &file, uint64_t offset);

// Where the input is read: the reader registers it so that the code
// generator's message 17 names the input file and the last record's offset.
using InputPosition = void (*)(std::string &file, uint64_t &offset);
void msg_set_input_position(InputPosition position);
// Message 17 from the code generator, with the input position as inserts.
[[noreturn]] void msg_cannot_generate();

// Expands a catalog text with typed arguments: %s, %d, %i, %u, %x, %X, %c
// with flags, width and precision; %% is a percent sign. A conversion without
// an argument prints nothing; a number given to %s prints in decimal and a
// text given to a number conversion prints as the text.
std::string msg_format(std::string_view format, const MsgInsert *args, int count);

// The abort clean-up (stored after Initialization); run before the process
// ends on an unrecoverable message, an interrupt or a processor fault.
using CleanupRoutine = void (*)();
void msg_set_cleanup(CleanupRoutine routine);
CleanupRoutine msg_cleanup();
// Runs the stored clean-up once (a run that ends before it is stored has none); later calls on
// the same thread do nothing. A clean-up begun on
// another thread (a console event) ends the run there: the caller waits for that end.
void msg_run_cleanup();
// True when a clean-up has begun on another thread: a file made now may have been missed by it.
bool msg_cleanup_begun_elsewhere();
// Waits for the thread that ends the run to end the process.
[[noreturn]] void msg_wait_for_end();

// Texts of messages 5 and 7, prepared when the catalog opens so that the
// fault handler need not allocate.
const char *msg_prepared_fault_text(int number);
// Prepares them from the catalog of the current language when the message
// object does not exist yet (it opens no catalog with -E D).
void msg_prepare_fault_texts();

// Ends the process with `code` after flushing standard output.
[[noreturn]] void msg_exit(int code);

// Forgets every message state (tests).
void msg_reset_for_tests();
