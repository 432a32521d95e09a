// Numbered messages: catalog choice by language, filtering and the exit code.
#include "driver/messages.h"

#include "driver/options.h"
#include "msgcat.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pthread.h>
#include <unistd.h>

namespace {

// Prints numbered messages on standard output and ends the run for the fatal ones. Callers take
// the one shared context from msg_get and queue inserts on it; msg_issue then looks up the catalog
// text, expands it and empties the queue. The fatal paths run the stored clean-up routine before
// they print, then leave through msg_exit with code 16. The texts for processor faults are
// expanded ahead of time into static buffers, so a fault handler only has to read them.
std::unique_ptr<MsgContext> g_msg;
std::string g_source_name;
bool g_have_source = false;
// Atomic, like the state and thread below, because handlers can start the clean-up while ordinary
// code is running.
std::atomic<CleanupRoutine> g_cleanup{nullptr};
// 0 not begun, 1 running on g_cleanup_thread, 2 done.
std::atomic<int> g_cleanup_state{0};
std::atomic<pthread_t> g_cleanup_thread{};
// Kept outside the context so that a context made after msg_release does not report the same
// failure again.
bool g_open_failure_reported = false;
InputPosition g_input_position = nullptr;

// Prepared texts of messages 5 and 7 (see msg_prepared_fault_text).
char g_fault_text[2][1024];

struct CatalogChoice {
  const char *component;
  const char *file;
};

CatalogChoice catalog_for(uint8_t language) {
  switch (language) {
  case 3:
    return {"ORX", "ORXBEENU.CAT"};
  case 5:
    return {"TGV", "TGVCEN$B.CAT"};
  case 6:
    return {"HMWF", "HMWFBE.CAT"};
  default:
    return {"VUX", "ZKPCBE36.CAT"};
  }
}

const char *source_for_messages() { return g_have_source ? g_source_name.c_str() : "(N/A)"; }

void print(const std::string &text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Gives the number of the catalog text that holds the severity word. Only 4 and 8 have their own;
// other values, such as 12 and 16, share text 1.
int prefix_number(uint32_t severity) {
  if (severity == 4)
    return 3;
  if (severity == 8)
    return 4;
  return 1;
}

// Severity 16 and up passes at every level; 12 needs level 1, 8 needs level 2, and anything lower
// needs level 3.
bool passes_filter(uint32_t severity) {
  uint32_t level = backend_options.message_level;
  if (severity >= 16)
    return true;
  if (severity >= 12)
    return level >= 1;
  if (severity >= 8)
    return level >= 2;
  return level >= 3;
}

std::string severity_word(MsgContext *msg, uint32_t severity) {
  const char *prefix = msgcat_get(msg->catalog, 1, prefix_number(severity));
  if (prefix != nullptr)
    return prefix;
  return "severity " + std::to_string(severity);
}

// The line printed when the catalog has no text for a message.
std::string fixed_line(MsgContext *msg, int number, uint32_t severity) {
  // With no source name, no catalog word and component ORX, number 5 at severity 16 gives
  // "(N/A)(0:0) : severity 16 ORX4005:".
  std::string line = std::string(source_for_messages()) +
                     "(0:0) : " + severity_word(msg, severity) + " " + msg->component +
                     std::to_string(4000 + number) + ":";
  for (int i = 0; i < msg->insert_count; ++i) {
    line += ' ';
    if (auto *n = std::get_if<int64_t>(&msg->inserts[i]))
      line += std::to_string(*n);
    else
      line += std::get<std::string>(msg->inserts[i]);
  }
  return line + "\n";
}

std::string expand(MsgContext *msg, const char *text, const char *prefix, int number) {
  // Catalog texts take their arguments in this order: source, position, severity word, component,
  // number, then the inserts. The 8 slots are these 5 plus the 3 inserts that msg_add_insert
  // allows.
  MsgInsert args[8] = {std::string(source_for_messages()), std::string("(0:0) :"),
                       std::string(prefix), std::string(msg->component), int64_t{4000 + number}};
  for (int i = 0; i < msg->insert_count; ++i)
    args[5 + i] = msg->inserts[i];
  return msg_format(text, args, 5 + msg->insert_count);
}

bool g_fault_prepared = false;

void prepare_fault_texts(MsgContext *msg) {
  g_fault_prepared = true;
  const int numbers[2] = {MSG_PROCESSOR_EXCEPTION, MSG_STACK_OVERFLOW};
  for (int k = 0; k < 2; ++k) {
    // Works on a separate context so that inserts already queued on the real one are left alone.
    MsgContext copy;
    copy.component = msg->component;
    copy.catalog = msg->catalog;
    if (numbers[k] == MSG_PROCESSOR_EXCEPTION) {
      copy.inserts[0] = std::string(source_for_messages());
      copy.inserts[1] = std::string("\x01"); // the procedure name goes here
      copy.insert_count = 2;
    }
    const char *text = msgcat_get(msg->catalog, 1, numbers[k]);
    const char *prefix = msgcat_get(msg->catalog, 1, 1);
    std::string line = text && prefix ? expand(&copy, text, prefix, numbers[k])
                                      : fixed_line(&copy, numbers[k], 16);
    // Cuts the line to 1023 characters to leave room for the terminating zero.
    line.resize(std::min(line.size(), sizeof g_fault_text[k] - 1));
    std::copy(line.begin(), line.end(), g_fault_text[k]);
    g_fault_text[k][line.size()] = 0;
  }
}

} // namespace

// Makes the context on first use. The language and the suppression flag are read only then, so
// they must be set earlier to affect the catalog. g_msg keeps ownership, and the pointer is dead
// after msg_release.
MsgContext *msg_get() {
  if (g_msg)
    return g_msg.get();
  g_msg = std::make_unique<MsgContext>();
  CatalogChoice choice = catalog_for(backend_options.source_language);
  g_msg->component = choice.component;
  g_msg->catalog_name = choice.file;
  if (!backend_options.messages_suppressed) {
    g_msg->catalog = msgcat_open(choice.file);
    if (g_msg->catalog == nullptr && !g_open_failure_reported) {
      g_open_failure_reported = true;
      MsgInsert args[2] = {std::string(g_have_source ? g_source_name : "file N/A "),
                           std::string(choice.file)};
      print(
          msg_format("%s : severe error : The message catalog %s could not be opened.\n", args, 2));
      std::fflush(stdout);
    }
  }
  prepare_fault_texts(g_msg.get());
  return g_msg.get();
}

void msg_add_insert(MsgContext *msg, int64_t value) {
  // A fourth insert is dropped silently, which keeps within the slots of expand.
  if (backend_options.messages_suppressed || msg->insert_count >= 3)
    return;
  msg->inserts[msg->insert_count++] = value;
}

void msg_add_insert(MsgContext *msg, std::string_view text) {
  if (backend_options.messages_suppressed || msg->insert_count >= 3)
    return;
  msg->inserts[msg->insert_count++] = std::string(text);
}

void msg_issue(MsgContext *msg, int number, uint32_t severity) {
  // Recorded before the filter, so a message that is not printed still counts towards the final
  // severity.
  if (severity > msg->highest_severity)
    msg->highest_severity = severity;
  if (backend_options.messages_suppressed || !passes_filter(severity)) {
    // The queue is emptied here too; otherwise these inserts would turn up in the next message.
    msg->insert_count = 0;
    return;
  }
  const char *prefix = msgcat_get(msg->catalog, 1, prefix_number(severity));
  const char *text = msgcat_get(msg->catalog, 1, number);
  if (prefix == nullptr || text == nullptr)
    print(fixed_line(msg, number, severity));
  else
    print(expand(msg, text, prefix, number));
  msg->insert_count = 0;
}

void msg_fatal(MsgContext *msg, int number) {
  // If another thread has already begun the clean-up, this call does not return and the message is
  // not printed.
  msg_run_cleanup();
  msg_issue(msg, number, 16);
  msg_exit(16);
}

// Needs neither context nor catalog, so it works before the options are complete. The first
// conversion in format gets the source name, the second gets argument.
void msg_severe_error(const char *format, const char *argument, const char *trailer) {
  msg_run_cleanup();
  if (!backend_options.messages_suppressed) {
    MsgInsert args[2] = {std::string(g_have_source ? g_source_name : "file N/A "),
                         std::string(argument ? argument : "")};
    print(msg_format(format, args, 2));
    // Printed as it stands, so percent signs in the trailer are not expanded.
    if (trailer != nullptr)
      print(trailer);
  }
  msg_exit(16);
}

void msg_bad_input(const std::string &file, uint64_t offset) {
  MsgContext *msg = msg_get();
  msg_add_insert(msg, file);
  msg_add_insert(msg, static_cast<int64_t>(offset));
  msg_fatal(msg, MSG_INVALID_WCODE);
}

void msg_set_input_position(InputPosition position) { g_input_position = position; }

// Reports the position given by the registered routine, or "(N/A)" and 0 when none is set.
void msg_cannot_generate() {
  std::string file = "(N/A)";
  uint64_t offset = 0;
  if (g_input_position != nullptr)
    g_input_position(file, offset);
  msg_bad_input(file, offset);
}

void msg_set_source_name(const char *name) {
  if (backend_options.messages_suppressed)
    return;
  g_source_name = name ? name : "";
  // A null name goes back to the placeholder used when no source is known.
  g_have_source = name != nullptr;
}

uint32_t msg_highest_severity(const MsgContext *msg) { return msg->highest_severity; }

uint32_t msg_final_severity() { return g_msg ? g_msg->highest_severity : 0; }

// Discards the highest severity with the context, so msg_final_severity must be read before this
// or it gives 0.
void msg_release() {
  if (!g_msg)
    return;
  msgcat_close(g_msg->catalog);
  g_msg.reset();
}

void msg_set_cleanup(CleanupRoutine routine) { g_cleanup.store(routine); }

CleanupRoutine msg_cleanup() { return g_cleanup.load(); }

void msg_run_cleanup() {
  // Marked begun even before the routine is stored, so that a work file made meanwhile is seen.
  int expected = 0;
  // The exchange lets exactly one caller run the routine. A nested call on the same thread, say
  // from a routine that fails with msg_fatal, falls through and returns; a call from another
  // thread waits for the process to end.
  if (g_cleanup_state.compare_exchange_strong(expected, 1)) {
    g_cleanup_thread.store(pthread_self());
    if (CleanupRoutine routine = g_cleanup.load())
      routine();
    g_cleanup_state.store(2);
    return;
  }
  if (msg_cleanup_begun_elsewhere())
    msg_wait_for_end();
}

// Stays true after the routine has finished, since state 2 is also not 0.
bool msg_cleanup_begun_elsewhere() {
  return g_cleanup_state.load() != 0 && !pthread_equal(g_cleanup_thread.load(), pthread_self());
}

void msg_wait_for_end() {
  // pause returns after a handled signal, hence the loop.
  for (;;)
    ::pause();
}

void msg_prepare_fault_texts() {
  if (g_fault_prepared || backend_options.messages_suppressed)
    return;
  if (g_msg) {
    prepare_fault_texts(g_msg.get());
    return;
  }
  CatalogChoice choice = catalog_for(backend_options.source_language);
  // A temporary context leaves g_msg unset, so msg_get can still choose its catalog later from the
  // options of that time.
  MsgContext temp;
  temp.component = choice.component;
  temp.catalog = msgcat_open(choice.file);
  prepare_fault_texts(&temp);
  msgcat_close(temp.catalog);
}

// Null means that nothing has been prepared, and the caller must supply its own words. Numbers
// other than the stack overflow get the processor exception text.
const char *msg_prepared_fault_text(int number) {
  const char *text = g_fault_text[number == MSG_STACK_OVERFLOW ? 1 : 0];
  return *text ? text : nullptr;
}

void msg_exit(int code) {
  // Ends at once: no destructors run on a half-finished unit.
  std::fflush(nullptr);
  // _Exit need not flush stdio buffers, so the fflush has to come first or printed messages could
  // be lost.
  std::_Exit(code);
}

void msg_reset_for_tests() {
  msg_release();
  g_source_name.clear();
  g_have_source = false;
  g_cleanup.store(nullptr);
  g_cleanup_state.store(0);
  g_open_failure_reported = false;
  g_input_position = nullptr;
  g_fault_text[0][0] = g_fault_text[1][0] = 0;
  g_fault_prepared = false;
}
